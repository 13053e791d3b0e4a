/*
 * Checks the decisions behind the canvas as functions of their arguments: what content it shows,
 * which release record, step screen and guide target apply, and which addresses may be opened.
 * Profiles and pipeline states are filled in by hand, with no controller or running pipeline, so a
 * case can combine states freely. Tables hold the cases where many inputs go through the same
 * check. The last test covers how a shortcut is written as text.
 */
#include "CanvasTestSupport.h"
#include "StudioCanvasRules.h"
#include "StudioRules.h"

#include <QKeySequence>
#include <gtest/gtest.h>

namespace {

// A run in progress with no error, cancellation or manifest set, so that only the app's name
// decides whose run it is.
StudioPipelineState runOf(const QString &appName)
{
    StudioPipelineState pipeline;
    pipeline.isRunning = true;
    pipeline.activeReleaseAppName = appName;
    return pipeline;
}

} // namespace

TEST(StudioCanvasRules, ContentPrecedence)
{
    const ProjectProfile notes = makeProfile(QStringLiteral("Notes"));
    StudioPipelineState failed;
    failed.activeReleaseAppName = QStringLiteral("Notes");
    failed.errorMessage = QStringLiteral("Archive failed.");
    // Differs from the failed state in this flag alone, which is enough to take the run off the
    // canvas.
    StudioPipelineState cancelled = failed;
    cancelled.isCancelled = true;
    StudioPipelineState completed;
    completed.activeReleaseAppName = QStringLiteral("Notes");
    // The manifest says "notes" and the profile "Notes": names are matched without regard to case.
    completed.completedManifest = makeRelease(QStringLiteral("notes"), QStringLiteral("1.0"));

    struct Case
    {
        const char *name;
        std::optional<ProjectProfile> profile;
        bool projectValid;
        bool unified;
        StudioPipelineState pipeline;
        CanvasContent content;
        bool header;
    };
    // Rows where two conditions hold at once fix the order: a missing project wins over the app's
    // own run, and that run wins over the unified mode. A run of another app changes nothing. The
    // header appears only together with the step screen.
    const Case cases[] = {
        {"no app", std::nullopt, true, false, runOf(QStringLiteral("Notes")), CanvasContent::emptyState, false},
        {"missing project while running", notes, false, false, runOf(QStringLiteral("Notes")),
            CanvasContent::unlinkedProject, false},
        {"run of the app", notes, true, false, runOf(QStringLiteral("NOTES")), CanvasContent::pipelineRun, false},
        {"run of another app", notes, true, false, runOf(QStringLiteral("Paint")), CanvasContent::stepScreen, true},
        {"failed run stays", notes, true, false, failed, CanvasContent::pipelineRun, false},
        {"cancelled run goes", notes, true, false, cancelled, CanvasContent::stepScreen, true},
        {"completed release", notes, true, false, completed, CanvasContent::releaseSuccess, false},
        {"unified mode", notes, true, true, {}, CanvasContent::fullOverview, false},
        {"unified mode under a run", notes, true, true, runOf(QStringLiteral("Notes")), CanvasContent::pipelineRun,
            false},
        {"guided mode", notes, true, false, {}, CanvasContent::stepScreen, true},
    };
    for (const Case &test : cases) {
        const CanvasLayout layout
            = StudioCanvasRules::layout(test.profile, test.projectValid, test.unified, test.pipeline);
        EXPECT_EQ(layout.content, test.content) << test.name;
        EXPECT_EQ(layout.showsStepperHeader, test.header) << test.name;
    }
}

TEST(StudioCanvasRules, ASummaryNeedsTheRunAndTheManifestToBeTheApps)
{
    const ProjectProfile notes = makeProfile(QStringLiteral("Notes"));
    StudioPipelineState pipeline;
    pipeline.completedManifest = makeRelease(QStringLiteral("Notes"), QStringLiteral("1.0"));
    // The manifest already fits the app, but no app is named for the run, so there is no summary.
    // Naming another app does not help either; both names have to match.
    EXPECT_FALSE(StudioCanvasRules::showsReleaseSuccess(notes, pipeline));
    pipeline.activeReleaseAppName = QStringLiteral("Paint");
    EXPECT_FALSE(StudioCanvasRules::showsReleaseSuccess(notes, pipeline));
    pipeline.activeReleaseAppName = QStringLiteral("notes");
    EXPECT_TRUE(StudioCanvasRules::showsReleaseSuccess(notes, pipeline));
}

TEST(StudioCanvasRules, TheSummaryShowsTheStoredCopyOfTheRelease)
{
    ReleaseManifest manifest = withPublication(
        makeRelease(QStringLiteral("Notes"), QStringLiteral("1.0")), WebsitePublicationState::pending);
    ProjectProfile notes = makeProfile(QStringLiteral("Notes"));
    StudioPipelineState pipeline;
    EXPECT_FALSE(StudioCanvasRules::matchingReleaseRecord(notes, pipeline));

    pipeline.completedManifest = manifest;
    // With no stored copy in the profile, the run's own manifest is returned.
    EXPECT_EQ(StudioCanvasRules::matchingReleaseRecord(notes, pipeline), manifest);

    // The same release with its website state moved from pending to live, so the result reveals
    // which copy was returned. The 0.9 release stands first in the list to show that the version
    // is matched and the first entry is not simply taken.
    const ReleaseManifest stored = withPublication(manifest, WebsitePublicationState::live);
    notes.setReleases({makeRelease(QStringLiteral("Notes"), QStringLiteral("0.9")), stored});
    EXPECT_EQ(StudioCanvasRules::matchingReleaseRecord(notes, pipeline), stored);
}

TEST(StudioCanvasRules, StepScreens)
{
    const std::tuple<StudioStep, const char *, bool> cases[] = {
        {StudioStep::xcodeScheme, "BuildStepView", true},
        {StudioStep::codeSigning, "SigningStepView", true},
        {StudioStep::dmgPresentation, "DMGStepView", false},
        {StudioStep::releaseNotes, "ReleaseNotesStepView", false},
        {StudioStep::sparkle, "SparkleStepView", true},
        {StudioStep::githubRelease, "GitHubReleaseStepView", true},
        {StudioStep::fullOverview, "StudioFullOverviewView", false},
    };
    for (const auto &[step, name, padded] : cases) {
        const auto screen = StudioCanvasRules::stepScreen(step);
        // The screen is optional and is dereferenced below, so a step without one has to end the
        // test here.
        ASSERT_TRUE(screen) << name;
        EXPECT_EQ(screen->name, QString::fromLatin1(name));
        EXPECT_EQ(screen->verticallyPadded, padded) << name;
    }
    EXPECT_FALSE(StudioCanvasRules::stepScreen(StudioStep::distributionSuccess));
}

TEST(StudioCanvasRules, GuideScrollTargets)
{
    // Each entry holds a target index and whether the action continues on the screen.
    const QList<GuideActionTarget> actions {{0, false}, {2, false}, {0, true}};
    using Rules = StudioCanvasRules;
    // Without a stage, or with the fourth argument false, there is no target, even though an
    // action is given.
    EXPECT_FALSE(Rules::guideScrollTargetID(std::nullopt, 0, actions, true, false));
    EXPECT_FALSE(Rules::guideScrollTargetID(2, 0, actions, false, false));
    // Position 1 holds target index 2, hence "guide-action-2-2": the stage, then the index.
    // Position 2 is a continuation, so its index 0 is not used and the shared "guide-next-action"
    // is returned.
    EXPECT_EQ(Rules::guideScrollTargetID(2, 1, actions, true, false), QStringLiteral("guide-action-2-2"));
    EXPECT_EQ(Rules::guideScrollTargetID(2, 2, actions, true, false), QStringLiteral("guide-next-action"));
    // An index past the end stands for the last action.
    EXPECT_EQ(Rules::guideScrollTargetID(2, 9, actions, true, false), QStringLiteral("guide-next-action"));

    // With no action chosen, the stage alone names the target, although the list of actions is
    // still passed. For stage 5 the flag switches between the setup and the verified target.
    const std::tuple<int, bool, const char *> defaults[] = {
        {1, false, "guide-build-scheme"},
        {2, false, "guide-signing-credentials"},
        {3, false, "guide-dmg-artwork"},
        {4, false, "guide-notes-editor"},
        {5, false, "guide-updates-setup"},
        {5, true, "guide-updates-verified"},
        {6, false, "guide-distribute-website"},
    };
    for (const auto &[stage, sparkle, target] : defaults)
        EXPECT_EQ(Rules::guideScrollTargetID(stage, std::nullopt, actions, true, sparkle), QString::fromLatin1(target));
    // Stage 0 has no default target.
    EXPECT_FALSE(Rules::guideScrollTargetID(0, std::nullopt, actions, true, false));

    const QUuid id(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"));
    EXPECT_EQ(Rules::guideScrollTaskKey(QStringLiteral("guide-dmg-artwork"), StudioStep::dmgPresentation, id),
        QStringLiteral("guide-dmg-artwork-3-1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    // A missing target leaves its part of the key empty but keeps the dash, so the key starts with
    // "-8-".
    EXPECT_EQ(Rules::guideScrollTaskKey(std::nullopt, StudioStep::fullOverview, id),
        QStringLiteral("-8-1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
}

TEST(StudioCanvasRules, TheSiteAddressOpensOnlyAsAWebAddress)
{
    const std::pair<const char *, const char *> cases[] = {
        {"https://notes.example.com", "https://notes.example.com"},
        {"http://notes.example.com/download", "http://notes.example.com/download"},
        {"HTTPS://notes.example.com", "https://notes.example.com"},
        {"file:///etc/passwd", nullptr},
        {"javascript:alert(1)", nullptr},
        {"notes.example.com", nullptr},
        {"", nullptr},
        {"https://", nullptr},
    };
    for (const auto &[site, opened] : cases) {
        const auto url = StudioCanvasRules::publishedWebsiteURL(QString::fromLatin1(site));
        if (opened) {
            ASSERT_TRUE(url) << site;
            EXPECT_EQ(url->toString(), QString::fromLatin1(opened));
        } else {
            EXPECT_FALSE(url) << site;
        }
    }
}

TEST(StudioCanvasRules, TheReleasesPageOfTheRepository)
{
    // An empty repository name gives no address at all, rather than a link with a gap in its path.
    EXPECT_FALSE(StudioCanvasRules::gitHubReleasesURL(QString()));
    EXPECT_EQ(StudioCanvasRules::gitHubReleasesURL(QStringLiteral("jane/notes")),
        QUrl(QStringLiteral("https://github.com/jane/notes/releases")));
}

// Menus write a shortcut as this desktop does, whether the action holds it as text or as a key sequence.
TEST(StudioRules, AShortcutAsTheDesktopWritesIt)
{
    struct Case
    {
        QVariant shortcut;
        QString shown;
    };
    // The comma case matters because a comma also separates the chords of a key sequence; here it
    // is the key itself. An invalid variant and an empty string both give empty text.
    const QList<Case> cases {
        {QStringLiteral("Ctrl+N"), QStringLiteral("Ctrl+N")},
        {QStringLiteral("Ctrl+Alt+S"), QStringLiteral("Ctrl+Alt+S")},
        {QStringLiteral("Ctrl+."), QStringLiteral("Ctrl+.")},
        {QStringLiteral("Ctrl+,"), QStringLiteral("Ctrl+,")},
        {QVariant::fromValue(QKeySequence(Qt::CTRL | Qt::Key_0)), QStringLiteral("Ctrl+0")},
        {QVariant(), QString()},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        // Names the shortcut in a failure message, since the cases share one expectation.
        SCOPED_TRACE(c.shortcut.toString().toStdString());
        EXPECT_EQ(StudioRules::keySequenceText(c.shortcut), c.shown);
    }
}
