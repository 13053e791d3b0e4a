/*
 * Checks what a run tells its monitor, by comparing the monitor's recorded calls as text. The
 * first test drives the step updates directly; the others run the whole pipeline on fake engines
 * that answer, fail or wait at a named call. The monitor is handed to the fixture before the run,
 * and the attempt id it gives is then looked for in the record or the failure notice.
 */
#include "PipelineTestSupport.h"
#include "profiles/ReleaseNotificationEvent.h"

#include <QTimer>

TEST(PipelineAnalytics, StepUpdatesReportStageStartsAndEnds)
{
    auto monitor = std::make_shared<RecordingMonitor>();
    PipelineFixture f(monitor);
    f.manager->resetSteps(false);
    f.manager->updateStep(QStringLiteral("inspect"), StepStatus::running, QStringLiteral("Inspecting..."));
    f.manager->updateStep(QStringLiteral("inspect"), StepStatus::succeeded, QStringLiteral("v1"));
    f.manager->updateStep(QStringLiteral("dmg"), StepStatus::failed, QStringLiteral("Broken."));
    f.manager->updateStep(QStringLiteral("notes"), StepStatus::pending, QString());
    f.manager->updateStep(QStringLiteral("notes"), StepStatus::skipped, QString());
    // A row the list lacks still reports its stage.
    f.manager->updateStep(QStringLiteral("notarize"), StepStatus::running, QStringLiteral("Submitting to Apple..."));
    // Six updates give four entries: running reports a start, succeeded and failed report an end,
    // and pending and skipped report nothing.
    EXPECT_EQ(monitor->calls,
        (QStringList {"stage inspect", "completed inspect succeeded", "completed dmg failed", "stage notarize"}));
    EXPECT_EQ(f.manager->steps().size(), 3);
}

TEST(PipelineAnalytics, ACompletedRunReportsItsAttemptAndKeepsItsId)
{
    auto monitor = std::make_shared<RecordingMonitor>();
    PipelineFixture f(monitor);
    f.run();
    // The preflight reports only its end, and notarization and deployment, which this profile
    // leaves out, report nothing at all.
    EXPECT_EQ(monitor->calls,
        (QStringList {"started Orbit", "completed preflight succeeded", "stage version", "completed version succeeded",
            "stage archive", "completed archive succeeded", "stage inspect", "completed inspect succeeded",
            "stage notes", "completed notes succeeded", "stage dmg", "completed dmg succeeded",
            // A skipped stage reports nothing more.
            "stage sparkle", "release completed ATTEMPT-1 packaged"}));
    EXPECT_EQ(f.manager->completedManifest()->monitoringReleaseID, QStringLiteral("ATTEMPT-1"));
}

TEST(PipelineAnalytics, AFailureReportsTheRunningStageOrThePreflight)
{
    struct Case
    {
        const char *engine;
        const char *stage;
    };
    // The archive fails inside a running stage, while the Xcode check fails before a step has
    // started and so counts as preflight.
    for (const Case &c : {Case {"archive", "archive"}, Case {"validateXcode", "preflight"}}) {
        SCOPED_TRACE(c.engine);
        auto monitor = std::make_shared<RecordingMonitor>();
        PipelineFixture f(monitor);
        f.engines->failures.insert(
            QString::fromLatin1(c.engine), std::make_exception_ptr(makeVellportError(QStringLiteral("Broken."))));
        f.run();
        EXPECT_EQ(monitor->calls.last(),
            QStringLiteral("finished ATTEMPT-1 failed [Broken.] ") + QString::fromLatin1(c.stage));
        // The failed step is marked by the run itself, not reported as a stage outcome.
        EXPECT_FALSE(monitor->calls.contains(
            QStringLiteral("completed ") + QString::fromLatin1(c.stage) + QStringLiteral(" failed")));
        // value(0) gives an empty notice when none was posted, so a missing announcement fails the
        // comparison below instead of reading past the list.
        const auto event = f.noticesNamed(ReleaseNotificationEvent::notificationName())
                               .value(0)
                               .object.value<ReleaseNotificationEvent>();
        EXPECT_EQ(event.releaseID, QStringLiteral("ATTEMPT-1"));
    }
}

TEST(PipelineAnalytics, ACancellationReportsNeitherErrorNorStage)
{
    auto monitor = std::make_shared<RecordingMonitor>();
    PipelineFixture f(monitor);
    f.engines->holdAt = QStringLiteral("inspect");
    // Cancelling from the hold callback stops the run in the middle of a stage, since this engine
    // takes the run's cancellation.
    f.engines->onHold = [&](const QString &) { f.manager->cancel(); };
    f.run();
    // The empty brackets stand for no error text and the dash for no stage, although inspect was
    // under way.
    EXPECT_EQ(monitor->calls.last(), QStringLiteral("finished ATTEMPT-1 cancelled [] -"));
    EXPECT_FALSE(monitor->calls.contains(QStringLiteral("release completed ATTEMPT-1 packaged")));
}
