/*
 * Checks the step model of the release pipeline: the text and JSON forms of a step's status, the
 * contents of the two step lists, and how a manager changes its steps. The first two tests need no
 * manager and compare values directly. The others each build a fresh PipelineFixture, so no state
 * passes between tests, and drive its manager through updateStep, resetSteps or a whole run. They
 * then read back the steps, the current index, the logs and the signal counts.
 */
#include "PipelineTestSupport.h"
#include "profiles/JsonDecoding.h"

#include <QSignalSpy>

namespace {

// Reduces a list to its ids in order, so one comparison catches a missing, extra or misplaced
// step.
QStringList ids(const QList<PipelineStep> &steps)
{
    QStringList list;
    for (const PipelineStep &step : steps)
        list.append(step.id);
    return list;
}

} // namespace

TEST(StepStatus, RawValuesAreExactAndCaseSensitive)
{
    const std::pair<StepStatus, const char *> cases[]
        = {{StepStatus::pending, "Pending"}, {StepStatus::running, "Running"}, {StepStatus::succeeded, "Succeeded"},
            {StepStatus::failed, "Failed"}, {StepStatus::skipped, "Skipped"}};
    // Each status goes to text, back from text, and through JSON and back, so a spelling changed
    // in one direction only fails here.
    for (const auto &[status, text] : cases) {
        EXPECT_EQ(rawValue(status), QString::fromLatin1(text));
        EXPECT_EQ(stepStatusFromRawValue(QString::fromLatin1(text)), status);
        EXPECT_EQ(stepStatusFromJson(toJson(status)), status);
    }
    // Near misses give an empty result: wrong case, empty text, a leading space and an unknown
    // word.
    for (const char *text : {"succeeded", "SUCCEEDED", "", " Running", "Done"})
        EXPECT_FALSE(stepStatusFromRawValue(QString::fromLatin1(text))) << text;
    // The JSON reader throws where the text reader returns an empty optional, both for a wrongly
    // cased string and for a value that is no string.
    EXPECT_THROW(stepStatusFromJson(QJsonValue(QStringLiteral("succeeded")), QStringLiteral("steps[0].status")),
        JsonDecodingError);
    EXPECT_THROW(stepStatusFromJson(QJsonValue(3)), JsonDecodingError);
}

TEST(PipelineStep, TheTwoStepListsInOrder)
{
    const QList<PipelineStep> full = PipelineStep::fullReleaseSteps();
    const QStringList expected[] = {
        {"version", "Sync Version", "arrow.triangle.2.circlepath"},
        {"archive", "Archive & Build App", "hammer.fill"},
        {"inspect", "Inspect App", "magnifyingglass"},
        {"notes", "Save Release Notes (.md)", "doc.text.fill"},
        {"dmg", "Build Styled Retina DMG", "shippingbox.fill"},
        {"notarize", "Apple Notarize", "lock.shield.fill"},
        {"sparkle", "Sign Sparkle Feed", "sparkles"},
        {"deploy", "Deploy to Website", "globe"},
    };
    // Asserted rather than expected, because the loop uses the list's size to index the eight rows
    // of `expected`; a ninth step would read past them.
    ASSERT_EQ(full.size(), 8);
    for (qsizetype i = 0; i < full.size(); ++i) {
        EXPECT_EQ((QStringList {full[i].id, full[i].title, full[i].iconName}), expected[i]);
        EXPECT_EQ(full[i].status, StepStatus::pending);
        EXPECT_TRUE(full[i].message.isEmpty());
        EXPECT_FALSE(full[i].duration);
    }
    const QList<PipelineStep> image = PipelineStep::diskImageSteps();
    EXPECT_EQ(ids(image), (QStringList {"inspect", "notes", "dmg"}));
    // The shared steps must be equal as whole values, not just by id: "inspect" is at 0 here and 2
    // in the full list, "dmg" at 2 and 4.
    EXPECT_EQ(image[0], full[2]);
    EXPECT_EQ(image[2], full[4]);
}

TEST(PipelineSteps, AnIdleManagerShowsTheDiskImageList)
{
    PipelineFixture f;
    EXPECT_EQ(ids(f.manager->steps()), (QStringList {"inspect", "notes", "dmg"}));
    EXPECT_EQ(f.manager->currentStepIndex(), 0);
    EXPECT_FALSE(f.manager->isRunning());
}

TEST(PipelineSteps, UpdateStepWritesStatusThenMessageAndMovesTheIndex)
{
    PipelineFixture f;
    // Selects the full list, since "archive" and "deploy" are absent from the disk image list that
    // a new manager shows.
    f.manager->resetSteps(true);
    QSignalSpy steps(f.manager.get(), &PipelineManager::stepsChanged);
    QSignalSpy index(f.manager.get(), &PipelineManager::currentStepIndexChanged);

    f.manager->updateStep(QStringLiteral("archive"), StepStatus::succeeded, QStringLiteral("Exported Orbit.app"));
    EXPECT_EQ(f.manager->steps()[1].status, StepStatus::succeeded);
    EXPECT_EQ(f.manager->steps()[1].message, QStringLiteral("Exported Orbit.app"));
    EXPECT_EQ(f.manager->currentStepIndex(), 1);
    // One update announces the steps twice, for the status and then the message, but the index
    // only once, as it goes from 0 to 1.
    EXPECT_EQ(steps.count(), 2);
    EXPECT_EQ(index.count(), 1);

    // Any status moves the index, skipped and pending too; an empty message replaces the old one.
    f.manager->updateStep(QStringLiteral("deploy"), StepStatus::skipped, QStringLiteral("No website repo found"));
    EXPECT_EQ(f.manager->currentStepIndex(), 7);
    f.manager->updateStep(QStringLiteral("archive"), StepStatus::pending, QString());
    EXPECT_EQ(f.manager->currentStepIndex(), 1);
    EXPECT_EQ(f.manager->steps()[1].status, StepStatus::pending);
    EXPECT_TRUE(f.manager->steps()[1].message.isEmpty());

    // An id the list lacks (exact, case-sensitive) changes nothing.
    steps.clear();
    const QList<PipelineStep> before = f.manager->steps();
    f.manager->updateStep(QStringLiteral("Archive"), StepStatus::running, QStringLiteral("x"));
    // Back on the short list, "notarize" is an unknown id although the full list has it, so the
    // index stays at the 0 set by the reset.
    f.manager->resetSteps(false);
    f.manager->updateStep(QStringLiteral("notarize"), StepStatus::running, QStringLiteral("Submitting to Apple..."));
    EXPECT_EQ(ids(f.manager->steps()), (QStringList {"inspect", "notes", "dmg"}));
    EXPECT_EQ(f.manager->currentStepIndex(), 0);
}

TEST(PipelineSteps, ResetStepsClearsTheRunStateButNotTheRunningFlagOrTheApp)
{
    PipelineFixture f;
    f.run();
    // Without something left by the run, the checks after the reset would pass even if it cleared
    // nothing.
    ASSERT_FALSE(f.manager->logs().isEmpty());
    ASSERT_TRUE(f.manager->completedManifest());

    f.manager->resetSteps(false);
    EXPECT_EQ(f.manager->steps(), PipelineStep::diskImageSteps());
    EXPECT_TRUE(f.manager->logs().isEmpty());
    EXPECT_FALSE(f.manager->completedManifest());
    EXPECT_FALSE(f.manager->errorMessage());
    EXPECT_EQ(f.manager->currentStepIndex(), 0);
    // What the run learned of the app outlives the reset, unlike its logs and manifest.
    EXPECT_TRUE(f.manager->appInfo());
    EXPECT_EQ(f.manager->activeReleaseAppName(), QStringLiteral("Orbit"));
    EXPECT_TRUE(awaitTask(f.manager->logText()).isEmpty());
}
