// After a restart the editor proposes the next version and build above what the app released, as it does after a
// completed release, although the project still holds the numbers it had before a release built from a snapshot
// of it; and every mark says the same of the version and build the release takes, with the same severity: the Notes
// step's callout, the stepper's Notes node, the readiness line, the command bar and the review. The project file, the
// published feed and the version reading are real; the keychain is the stand-in.

#include "PipelineManagerReleasePipeline.h"
#include "ReleaseNotesStudioModel.h"
#include "StartedWindows.h"
#include "StudioColors.h"
#include "StudioCommandBarRules.h"
#include "TestFiles.h"
#include "WaitUntil.h"
#include "profiles/ProfileFile.h"
#include "publishing/WebsitePublicationProbe.h"
#include "publishing/WebsitePushIncomplete.h"
#include "publishing/WebsitePushStopped.h"
#include "tools/VersionManager.h"

#include <QCoroSignal>
#include <QDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A release of Orbit as its history records it: published on the website, or not (still pending there, or
// built for this Mac only).
struct Recorded
{
    QString appName;
    QString version;
    QString build;
    bool live = false;
    // Saved as its website push began by a run a quit cut short, GitHub's release of it made: not settled yet.
    bool beforePush = false;
    // Pushed to the website (its publication pending until seen live); false for a release that never reached it.
    bool pushed = true;
};

// One item of the website's published feed.
struct Published
{
    QString version;
    qint64 build;
};

// Orbit, set up to ship (Developer ID certificate in the keychain, website repository, update key and helper;
// without notarization, so that no credentials are asked), with its project's numbers, its recorded releases and
// the feed its website publishes.
struct VersionWorld : StartedWindows
{
    VersionWorld(const QString &projectVersion, qint64 projectBuild, const QList<Recorded> &recorded,
        const QList<Published> &feed)
    {
        const QString home = sandbox.home.path();
        const QString project = sandbox.makeProject(QStringLiteral("Orbit"));
        writeFile(project + QStringLiteral("/project.pbxproj"),
            QStringLiteral("// !$*UTF8*$!\n{\n\tobjects = {\n\t\tA1 /* Release */ = {\n\t\t\tbuildSettings = {\n"
                           "\t\t\t\tMARKETING_VERSION = %1;\n\t\t\t\tCURRENT_PROJECT_VERSION = %2;\n\t\t\t};\n"
                           "\t\t};\n\t};\n}\n")
                .arg(projectVersion)
                .arg(projectBuild)
                .toUtf8());
        writeFile(home + QStringLiteral("/.sparkle/ed25519_priv"), "key");
        writeFile(home + QStringLiteral("/Projects/Orbit/Orbit/SparkleUpdater.swift"), "// helper");
        QDir().mkpath(home + QStringLiteral("/site/.git/objects"));
        QDir().mkpath(home + QStringLiteral("/site/.git/refs/heads"));
        writeFile(home + QStringLiteral("/site/.git/HEAD"), "ref: refs/heads/main\n");
        QString items;
        for (const Published &item : feed) {
            items += QStringLiteral("<item><title>%1</title><sparkle:version>%2</sparkle:version>"
                                    "<sparkle:shortVersionString>%1</sparkle:shortVersionString></item>")
                         .arg(item.version)
                         .arg(item.build);
        }
        writeFile(home + QStringLiteral("/site/downloads/appcast.xml"),
            (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\" "
                            "xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\"><channel>")
                + items + QStringLiteral("</channel></rss>"))
                .toUtf8());

        ProjectProfile orbit = StudioSandbox::profile(QStringLiteral("Orbit"), project);
        orbit.notarization.signingIdentity = kDeveloperID;
        orbit.notarization.enabled = false;
        orbit.sparkle.appcastPath = QStringLiteral("~/site/downloads/appcast.xml");
        orbit.sparkle.downloadURLPattern = QStringLiteral("https://orbit.dev/downloads/{dmg}");
        orbit.webDeploy.websiteRepoPath = QStringLiteral("~/site");
        orbit.webDeploy.gitCommitAndPush = true;
        QList<ReleaseManifest> releases;
        for (const Recorded &entry : recorded) {
            ReleaseManifest release;
            release.appName = entry.appName;
            release.version = entry.version;
            release.buildNumber = entry.build;
            release.releaseDate = 760000000;
            WebsitePublication publication;
            publication.state = entry.live ? WebsitePublicationState::live : WebsitePublicationState::pending;
            if (entry.pushed)
                release.websitePublication = publication;
            if (entry.beforePush) {
                release.recordedBeforePush = true;
                release.githubPublicationSucceeded = true;
            }
            releases.append(release);
        }
        orbit.setReleases(releases);

        hold({orbit});
    }

    ProjectProfile orbit() const { return store->profiles().constFirst(); }

    // A release of Orbit as `version` (build `build`): the app the archive makes carries these numbers and the feed
    // the profile names, and the release publishes through its website.
    void releasesAs(const QString &version, const QString &build)
    {
        engines->app.version = version;
        engines->app.build = build;
        engines->app.sparkleFeedURL = QStringLiteral("https://orbit.dev/downloads/appcast.xml");
        ResolvedDeliveryConfig delivery;
        delivery.websiteRepoURL = engines->websiteCheckoutFolder();
        delivery.appcastURL = engines->websiteCheckoutFolder() + QStringLiteral("/downloads/appcast.xml");
        delivery.publicAppcastURL = QUrl(*engines->app.sparkleFeedURL);
        delivery.downloadBaseURL = QStringLiteral("https://orbit.dev/downloads/");
        delivery.downloadURLPattern = delivery.downloadBaseURL + QStringLiteral("{dmg}");
        delivery.releaseNotesURLPattern = delivery.downloadBaseURL + QStringLiteral("{app}.md");
        engines->delivery = delivery;
    }
    // The editor of `window` set to release Orbit as `version` (build `build`), with notes, and the release made to
    // match (releasesAs).
    void typeRelease(StudioInspectorController &window, const QString &version, qint64 build)
    {
        ReleaseNotesViewModel &editor = *window.viewModel()->releaseNotesVM();
        editor.setTargetVersion(version);
        editor.setTargetBuild(build);
        editor.setReleaseNotesText(QStringLiteral("# What's New\n\n- Fixes the crash on launch."));
        releasesAs(version, QString::number(build));
    }

    // A start of the program, once its first frame is drawn, the keychain listed and the app's version facts read
    // from its project and its website's feed.
    std::unique_ptr<StudioInspectorController> startAndSettle()
    {
        auto window = start(std::make_shared<VersionManager>());
        window->handleFirstFrame();
        StudioViewModel *model = window->viewModel();
        EXPECT_TRUE(waitUntil([model] {
            return model->signingVM()->hasListedKeychain() && model->readsInFlight().isEmpty()
                && model->isSparkleConfigured(model->profileStore()->profiles().constFirst());
        }));
        return window;
    }
};

// What each mark says of the version and build in the editor.
struct VersionMarks
{
    VersionValidationCallout callout;
    WizardStepStatus notesNode;
    ProfileReadiness readiness;
    QString bar;
    QString barColor;
    ReleasePreFlightItem review;
};

VersionMarks readMarks(VersionWorld &world, StudioInspectorController &window)
{
    StudioViewModel &studio = *window.viewModel();
    const ProjectProfile app = world.orbit();
    VersionMarks marks;
    ReleaseNotesStudioModel notesStep;
    notesStep.setViewModel(studio.releaseNotesVM());
    marks.callout = notesStep.callout();
    marks.notesNode = studio.stepStatus(StudioStep::releaseNotes, app);
    marks.readiness = studio.profileReadiness(app);
    const QVariantMap bar = window.commandBarReadiness();
    marks.bar = bar.value(QStringLiteral("text")).toString();
    marks.barColor = bar.value(QStringLiteral("color")).toString();
    marks.review = itemWithID(studio.buildReleasePreFlightCheck(app), ReleaseReviewBuilder::versionItem);
    return marks;
}

// What the version and build are worth: nothing to say, a warning or a blocker, with the title and message every
// mark shows.
struct Verdict
{
    VersionValidation::Severity severity = VersionValidation::Severity::none;
    QString title;
    QString message;
};

// `pushNotConfirmed`: the app's last release was saved as its push began and not settled since, so nothing calls the
// app ready.
void expectMarksSay(const VersionMarks &marks, const Verdict &verdict, bool pushNotConfirmed = false)
{
    using Severity = VersionValidation::Severity;
    const bool blocks = verdict.severity == Severity::blocker;
    const bool warns = verdict.severity == Severity::warning;
    EXPECT_EQ(marks.callout.isShown, verdict.severity != Severity::none);
    EXPECT_EQ(marks.review.status,
        blocks ? ReleasePreFlightStatus::blocker
               : (warns ? ReleasePreFlightStatus::warning : ReleasePreFlightStatus::ready));
    if (verdict.severity != Severity::none) {
        EXPECT_EQ(marks.callout.color, blocks ? StudioColor::red : StudioColor::orange);
        EXPECT_EQ(marks.callout.title, verdict.title);
        EXPECT_EQ(marks.callout.message, verdict.message);
        EXPECT_EQ(marks.review.headline, verdict.title);
        EXPECT_EQ(marks.review.explanation, verdict.message);
        EXPECT_EQ(marks.notesNode, WizardStepStatus::warning(verdict.title));
    } else {
        EXPECT_EQ(marks.notesNode, WizardStepStatus::complete());
    }
    if (blocks) {
        EXPECT_EQ(marks.readiness.text, QStringLiteral("Version Blocked"));
        EXPECT_EQ(marks.readiness.color, StudioColor::red);
        EXPECT_EQ(marks.readiness.help, verdict.message);
    } else if (warns) {
        EXPECT_EQ(marks.readiness.text, QStringLiteral("Check Version"));
        EXPECT_EQ(marks.readiness.color, StudioColor::orange);
        EXPECT_EQ(marks.readiness.help, verdict.message);
    } else if (pushNotConfirmed) {
        EXPECT_EQ(marks.readiness.text, QStringLiteral("Website Not Confirmed"));
        EXPECT_EQ(marks.readiness.color, StudioColor::orange);
    } else {
        EXPECT_EQ(marks.readiness.text, QStringLiteral("Ready to Ship"));
        EXPECT_EQ(marks.readiness.color, StudioColor::green);
    }
    EXPECT_EQ(marks.bar, marks.readiness.text);
    EXPECT_EQ(marks.barColor, marks.readiness.color);
}

TEST(VersionMarksAgreement, AfterARestartTheEditorProposesTheNextVersionAboveWhatWasReleased)
{
    const struct
    {
        const char *name;
        QString projectVersion;
        qint64 projectBuild;
        QList<Recorded> recorded;
        QList<Published> feed;
        QString version;
        qint64 build;
    } rows[] = {
        {"nothing released yet", QStringLiteral("1.0.0"), 7, {}, {}, QStringLiteral("1.0.0"), 8},
        {"a release from a snapshot, its website publication pending", QStringLiteral("1.0.1"), 3,
            {{QStringLiteral("Orbit"), QStringLiteral("1.0.1"), QStringLiteral("4")}}, {}, QStringLiteral("1.0.2"), 5},
        {"a release published above the project", QStringLiteral("1.0.4"), 7,
            {{QStringLiteral("Orbit"), QStringLiteral("1.0.5"), QStringLiteral("9"), true}},
            {{QStringLiteral("1.0.5"), 9}}, QStringLiteral("1.0.6"), 10},
        {"a published feed whose releases are not recorded here", QStringLiteral("1.0.4"), 7, {},
            {{QStringLiteral("1.0.3"), 8}, {QStringLiteral("1.0.5"), 9}}, QStringLiteral("1.0.6"), 10},
        {"a newer release than the feed's, still pending", QStringLiteral("1.0.4"), 7,
            {{QStringLiteral("Orbit"), QStringLiteral("1.1.0"), QStringLiteral("12")},
                {QStringLiteral("Orbit"), QStringLiteral("1.0.5"), QStringLiteral("9"), true}},
            {{QStringLiteral("1.0.5"), 9}}, QStringLiteral("1.1.1"), 13},
        {"a project ahead of every release", QStringLiteral("2.0.0"), 12,
            {{QStringLiteral("orbit"), QStringLiteral("1.2.0"), QStringLiteral("11"), true}},
            {{QStringLiteral("1.2.0"), 11}}, QStringLiteral("2.0.0"), 13},
        {"a release of another app name", QStringLiteral("1.0.0"), 7,
            {{QStringLiteral("Comet"), QStringLiteral("3.0"), QStringLiteral("40")}}, {}, QStringLiteral("1.0.0"), 8},
        // Not settled since a quit cut its push short: the website may never have taken it, so the proposal is that
        // release again, as after a stop.
        {"a release saved before a push a quit cut short", QStringLiteral("1.0.6"), 9,
            {{QStringLiteral("Orbit"), QStringLiteral("1.0.7"), QStringLiteral("10"), false, true},
                {QStringLiteral("Orbit"), QStringLiteral("1.0.6"), QStringLiteral("9"), true}},
            {{QStringLiteral("1.0.6"), 9}}, QStringLiteral("1.0.7"), 10},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        VersionWorld world(row.projectVersion, row.projectBuild, row.recorded, row.feed);
        {
            // What was typed before the restart is gone with the window.
            auto before = world.startAndSettle();
            before->viewModel()->releaseNotesVM()->setTargetVersion(QStringLiteral("9.9.9"));
            before->viewModel()->saveDraft(world.orbit().id);
        }
        auto window = world.startAndSettle();
        const ReleaseNotesViewModel &editor = *window->viewModel()->releaseNotesVM();
        EXPECT_EQ(editor.targetVersion(), row.version);
        EXPECT_EQ(editor.targetBuild(), row.build);
        // The proposal is what every mark calls ready, but while the last release's push is not confirmed.
        expectMarksSay(readMarks(world, *window), {}, !row.recorded.isEmpty() && row.recorded.constFirst().beforePush);
    }
}

// Only a build installed copies would ignore blocks; a build below the project's, a version below the published
// one, a version released before (a second build of it) and a version below a released one warn, in orange, in
// every mark, and the release ships.
TEST(VersionMarksAgreement, EveryMarkGivesAVersionVerdictTheSameSeverity)
{
    using Severity = VersionValidation::Severity;
    // The project is at 1.0.4 (build 11); v1.0.5 (build 9) is published, v1.1.0 (build 13) and v1.0.3 (build 6)
    // were released without reaching the website.
    VersionWorld world(QStringLiteral("1.0.4"), 11,
        {{QStringLiteral("Orbit"), QStringLiteral("1.1.0"), QStringLiteral("13"), false, false, false},
            {QStringLiteral("Orbit"), QStringLiteral("1.0.5"), QStringLiteral("9"), true},
            {QStringLiteral("Orbit"), QStringLiteral("1.0.3"), QStringLiteral("6"), false, false, false}},
        {{QStringLiteral("1.0.5"), 9}});
    auto window = world.startAndSettle();
    ReleaseNotesViewModel &editor = *window->viewModel()->releaseNotesVM();
    const auto regression = [](const QString &version, qint64 build) {
        return QStringLiteral(
            "Target version v%1 is lower than published v1.0.5. Sparkle will deliver it via Build %2, "
            "but users will see an older version string.")
            .arg(version)
            .arg(build);
    };
    const auto releasedBefore = [](const QString &version, const QString &build) {
        return QStringLiteral("v%1 (build %2) is in this app's release history. This release ships as another build of "
                              "v%1; raise the version if it is a new release.")
            .arg(version, build);
    };
    const struct
    {
        QString version;
        qint64 build;
        Verdict verdict;
    } rows[] = {
        {QStringLiteral("1.1.1"), 14, {}},
        {QStringLiteral("1.1.1"), 9,
            {Severity::blocker, QStringLiteral("Sparkle Update Will Be Ignored"),
                QStringLiteral("Build 9 is ≤ highest known published build (9 (v1.0.5)). Sparkle clients already on "
                               "build 9 will ignore this release. Set build to at least 10.")}},
        {QStringLiteral("1.1.1"), 10,
            {Severity::warning, QStringLiteral("Build Number Decreased"),
                QStringLiteral("Build 10 is lower than current Xcode project build (11). Recommended build: 11.")}},
        {QStringLiteral("1.1.0"), 14,
            {Severity::warning, QStringLiteral("Version 1.1.0 was released before"),
                releasedBefore(QStringLiteral("1.1.0"), QStringLiteral("13"))}},
        {QStringLiteral("1.0.5"), 14,
            {Severity::warning, QStringLiteral("Version 1.0.5 was released before"),
                releasedBefore(QStringLiteral("1.0.5"), QStringLiteral("9"))}},
        // Below the published version, the version check's own verdict is the one shown.
        {QStringLiteral("1.0.3"), 14,
            {Severity::warning, QStringLiteral("Marketing Version Regression"),
                regression(QStringLiteral("1.0.3"), 14)}},
        {QStringLiteral("1.0.4"), 14,
            {Severity::warning, QStringLiteral("Marketing Version Regression"),
                regression(QStringLiteral("1.0.4"), 14)}},
        // A build below the project's is reported alone, as the version check says.
        {QStringLiteral("1.0.4"), 10,
            {Severity::warning, QStringLiteral("Build Number Decreased"),
                QStringLiteral("Build 10 is lower than current Xcode project build (11). Recommended build: 11.")}},
        {QStringLiteral("1.0.9"), 14,
            {Severity::warning, QStringLiteral("Version 1.0.9 is lower than a recorded release"),
                QStringLiteral("v1.1.0 (build 13) is in this app's release history. This release ships, but users "
                               "would see an older version string; raise the version above v1.1.0 to avoid that.")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.version.toStdString() + " build " + std::to_string(row.build));
        editor.setTargetVersion(row.version);
        editor.setTargetBuild(row.build);
        const VersionMarks marks = readMarks(world, *window);
        expectMarksSay(marks, row.verdict);
        // Nothing but the ignored build keeps the review from shipping it.
        EXPECT_EQ(window->viewModel()->buildReleasePreFlightCheck(world.orbit()).hasBlockers(),
            row.verdict.severity == Severity::blocker);
    }
}

// A second build of a version released before ships: the run takes it, and the editor then proposes above it.
TEST(VersionMarksAgreement, ASecondBuildOfAReleasedVersionShips)
{
    VersionWorld world(
        QStringLiteral("1.1.0"), 13, {{QStringLiteral("Orbit"), QStringLiteral("1.1.0"), QStringLiteral("13")}}, {});
    auto window = world.startAndSettle();
    StudioViewModel &studio = *window->viewModel();
    ReleaseNotesViewModel &editor = *studio.releaseNotesVM();
    world.typeRelease(*window, QStringLiteral("1.1.0"), 14);
    ASSERT_EQ(readMarks(world, *window).review.status, ReleasePreFlightStatus::warning);

    world.engines->versionInfo = VersionInfo {QStringLiteral("1.1.0"), 13, std::nullopt, std::nullopt, 14};
    PipelineManagerReleasePipeline pipeline(world.pipeline.get());
    ASSERT_TRUE(studio.startRelease(world.orbit(), pipeline, AppSourceSelection::workingCopy()));
    ASSERT_TRUE(waitUntil([&] { return world.pipeline->completedManifest() || world.pipeline->errorMessage(); }));
    ASSERT_TRUE(world.pipeline->completedManifest()) << world.pipeline->errorMessageText().toStdString();
    EXPECT_EQ(world.pipeline->completedManifest()->version, QStringLiteral("1.1.0"));
    EXPECT_EQ(world.pipeline->completedManifest()->buildNumber, QStringLiteral("14"));
    EXPECT_EQ(world.engines->writtenVersions, (QList<std::pair<QString, qint64>> {{QStringLiteral("1.1.0"), 14}}));
    EXPECT_TRUE(waitUntil([&] { return editor.targetVersion() == QStringLiteral("1.1.1"); }));
    EXPECT_EQ(editor.targetBuild(), 15);
}

// While a release pushes, its own record stands first in the app's history, so that a kill leaves the release known;
// until the run ends, no mark counts that record as a version released before. An earlier build of the version in the
// history still counts, and once the run has completed the editor proposes above the release.
TEST(VersionMarksAgreement, TheRecordOfAReleaseUnderWayIsNoVersionReleasedBefore)
{
    const struct
    {
        const char *name;
        QList<Recorded> recorded;
        Verdict whileHeld;
    } rows[] = {
        {"nothing released yet", {}, {}},
        {"an earlier build of the version released",
            {{QStringLiteral("Orbit"), QStringLiteral("1.1.0"), QStringLiteral("12")}},
            {VersionValidation::Severity::warning, QStringLiteral("Version 1.1.0 was released before"),
                QStringLiteral("v1.1.0 (build 12) is in this app's release history. This release ships as another "
                               "build of v1.1.0; raise the version if it is a new release.")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        VersionWorld world(QStringLiteral("1.1.0"), 13, row.recorded, {});
        auto window = world.startAndSettle();
        StudioViewModel &studio = *window->viewModel();
        ReleaseNotesViewModel &editor = *studio.releaseNotesVM();
        world.typeRelease(*window, QStringLiteral("1.1.0"), 14);
        bool held = false;
        world.engines->holdAt = QStringLiteral("deploy");
        world.engines->onHold = [&held](const QString &) { held = true; };
        PipelineManagerReleasePipeline pipeline(world.pipeline.get());
        ASSERT_TRUE(studio.startRelease(world.orbit(), pipeline, AppSourceSelection::workingCopy()));
        ASSERT_TRUE(waitUntil([&held] { return held; }));
        world.engines->onHold = {};

        const QList<ReleaseManifest> history = world.orbit().releases();
        ASSERT_EQ(history.size(), row.recorded.size() + 1);
        EXPECT_EQ(history.constFirst().buildNumber, QStringLiteral("14"));
        EXPECT_EQ(history.constFirst().recordedBeforePush, true);
        expectMarksSay(readMarks(world, *window), row.whileHeld);

        world.engines->release();
        ASSERT_TRUE(waitUntil([&] { return !world.pipeline->isRunning(); }));
        ASSERT_TRUE(world.pipeline->completedManifest()) << world.pipeline->errorMessageText().toStdString();
        EXPECT_TRUE(waitUntil([&] { return !world.pipeline->recordedBeforePush(); }));
        EXPECT_EQ(editor.targetVersion(), QStringLiteral("1.1.1"));
        EXPECT_EQ(editor.targetBuild(), 15);
        expectMarksSay(readMarks(world, *window), {});
    }
}

// A release that ends while another app is shown moves that app's editor values on too: shown again, it proposes
// above the release instead of the version just released.
TEST(VersionMarksAgreement, AReleaseEndingWhileAnotherAppIsShownMovesItsEditorOn)
{
    VersionWorld world(QStringLiteral("1.0.0"), 7, {}, {});
    const ProjectProfile comet
        = StudioSandbox::profile(QStringLiteral("Comet"), world.sandbox.makeProject(QStringLiteral("Comet")));
    world.hold({world.orbit(), comet});
    auto window = world.startAndSettle();
    StudioViewModel &studio = *window->viewModel();
    ReleaseNotesViewModel &editor = *studio.releaseNotesVM();
    editor.setTargetVersion(QStringLiteral("1.2.0"));
    editor.setTargetBuild(20);
    const QUuid orbitID = world.orbit().id;

    world.store->setSelectedProfileID(comet.id);
    ASSERT_TRUE(waitUntil([&] { return studio.activeProfileID() == comet.id; }));
    ReleaseManifest released;
    released.appName = QStringLiteral("Orbit");
    released.version = QStringLiteral("1.2.0");
    released.buildNumber = QStringLiteral("20");
    released.releaseDate = 760000000;
    world.notifications.post(AppNotificationName::releaseCompleted, QVariant::fromValue(released));
    // The program's store records it as it hears of it; this one holds its apps in memory only.
    QList<ProjectProfile> apps = world.store->profiles();
    apps.first().setReleases({released});
    world.store->setProfiles(apps);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);

    // The app shown keeps its own values.
    EXPECT_EQ(studio.activeProfileID(), comet.id);
    world.store->setSelectedProfileID(orbitID);
    ASSERT_TRUE(waitUntil([&] { return studio.activeProfileID() == orbitID; }));
    EXPECT_EQ(editor.targetVersion(), QStringLiteral("1.2.1"));
    EXPECT_EQ(editor.targetBuild(), 21);
    expectMarksSay(readMarks(world, *window), {});
}

// The origin takes the release's push and a mirror refuses it: the run fails, but the release is public where the
// push landed. It counts as released: the editor moves on above it, as after a completed release, and no mark offers
// that build again as "another build" of its version: a build the website holds is the one blocker, in every mark,
// although this Mac's copy of the feed doesn't list it yet. The sidebar's readiness and the command bar say that the
// release needs attention, as the history does, until the next release brings the mirror up.
TEST(VersionMarksAgreement, AReleaseAMirrorRefusedCountsAsReleased)
{
    VersionWorld world(QStringLiteral("1.0.2"), 5,
        {{QStringLiteral("Orbit"), QStringLiteral("1.0.2"), QStringLiteral("5"), true}},
        {{QStringLiteral("1.0.2"), 5}});
    auto window = world.startAndSettle();
    StudioViewModel &studio = *window->viewModel();
    ReleaseNotesViewModel &editor = *studio.releaseNotesVM();
    world.typeRelease(*window, QStringLiteral("1.0.3"), 6);
    const QString mirror = QStringLiteral("/srv/mirror.git");
    world.engines->failures.insert(QStringLiteral("deploy"),
        std::make_exception_ptr(WebsitePushIncomplete(QStringLiteral("Could not publish to /srv/mirror.git: "
                                                                     "rejected. origin took the release; "
                                                                     "/srv/mirror.git does not hold it."),
            {QStringLiteral("origin")}, {mirror})));
    PipelineManagerReleasePipeline pipeline(world.pipeline.get());
    ASSERT_TRUE(studio.startRelease(world.orbit(), pipeline, AppSourceSelection::workingCopy()));
    ASSERT_TRUE(waitUntil([&] {
        return !world.pipeline->isRunning() && (world.pipeline->errorMessage() || world.pipeline->completedManifest());
    }));
    ASSERT_TRUE(world.pipeline->errorMessage());
    const ReleaseManifest pushed = world.orbit().releases().constFirst();
    ASSERT_EQ(pushed.buildNumber, QStringLiteral("6"));
    ASSERT_FALSE(pushed.isUnconfirmedPush());
    ASSERT_EQ(pushed.websitePublication->pushAddressesNotReached, QStringList {mirror});

    EXPECT_EQ(editor.targetVersion(), QStringLiteral("1.0.4"));
    EXPECT_EQ(editor.targetBuild(), 7);
    VersionMarks marks = readMarks(world, *window);
    EXPECT_EQ(marks.review.status, ReleasePreFlightStatus::ready);
    EXPECT_EQ(marks.readiness.text, QStringLiteral("Website Needs Attention"));
    EXPECT_EQ(marks.readiness.color, StudioColor::orange);
    EXPECT_EQ(marks.readiness.help, pushed.publicationStatusMessage());
    EXPECT_TRUE(marks.readiness.help.endsWith(
        QStringLiteral("/srv/mirror.git does not hold this release; the next release brings it up to date.")))
        << marks.readiness.help.toStdString();
    // The bar names the release the failed run published, not the version the editor holds now.
    const StudioPipelineState state = StudioPipelineState::of(world.pipeline.get());
    const CommandBarStatus bar = StudioCommandBarRules::status(world.orbit(), editor.targetVersion(),
        {marks.readiness.color, marks.readiness.text, marks.readiness.help}, state);
    EXPECT_EQ(bar.text, QStringLiteral("Uploaded Orbit v1.0.3; check website"));
    EXPECT_EQ(bar.colorRole, StudioColor::orange);

    // That build again is ignored by the copies that took it; another build of the version ships.
    editor.setTargetVersion(QStringLiteral("1.0.3"));
    editor.setTargetBuild(6);
    marks = readMarks(world, *window);
    expectMarksSay(marks,
        {VersionValidation::Severity::blocker, QStringLiteral("Sparkle Update Will Be Ignored"),
            QStringLiteral("Build 6 is \u2264 highest known published build (6 (v1.0.3)). Sparkle clients already on "
                           "build 6 will ignore this release. Set build to at least 7.")});
    EXPECT_EQ(marks.review.recommendedBuild, 7);
    editor.setTargetBuild(7);
    expectMarksSay(readMarks(world, *window),
        {VersionValidation::Severity::warning, QStringLiteral("Version 1.0.3 was released before"),
            QStringLiteral("v1.0.3 (build 6) is in this app's release history. This release ships as another build "
                           "of v1.0.3; raise the version if it is a new release.")});

    // Once the pipeline is reset, the bar's line is the app's: its last release still needs attention.
    world.pipeline->reset();
    const CommandBarStatus after = StudioCommandBarRules::status(world.orbit(), editor.targetVersion(),
        {marks.readiness.color, marks.readiness.text, marks.readiness.help},
        StudioPipelineState::of(world.pipeline.get()));
    EXPECT_EQ(after.kind, CommandBarStatus::Kind::websiteNeedsAttention);
    EXPECT_EQ(after.text, QStringLiteral("Uploaded Orbit v1.0.3; check website"));
}

// A push Stop ended, which every address was seen holding right after.
QCoro::Task<bool> stoppedAfterEveryAddressTookIt()
{
    throw WebsitePushStopped({QStringLiteral("origin")}, {});
    co_return false;
}

// The public site, which does not show the release yet.
QCoro::Task<PublicationAnswer> notLiveYet(ReleaseManifest, CancellationToken)
{
    co_return false;
}

// What the website's publishing branch says of every record asked about once `gate` fires: the push landed at every
// address.
QCoro::Task<QList<PushSettlement>> landedOnceOpened(
    QTimer *gate, ProjectProfile, QList<ReleaseManifest> records, CancellationToken)
{
    co_await qCoro(gate, &QTimer::timeout);
    PushSettlement landed;
    landed.outcome = PushSettlement::Outcome::landed;
    co_return QList<PushSettlement>(records.size(), landed);
}

// The program quit while the host had applied the push and held its answer: the release's record stays marked, and
// the next start reads the website's publishing branch, which holds it, after the window came up and the editor
// proposed from the history it had then. The editor moves on above the release, as after a Stop at the same moment:
// no mark blocks the version the editor holds, and nothing offers the published build again (the Auto-Fix of a build
// the website holds would ship its version again). Values typed above the release stay.
TEST(VersionMarksAgreement, AReleaseTheNextStartFindsOnTheWebsiteMovesTheEditorOn)
{
    const struct
    {
        const char *name;
        // Typed before the branch answered; none: the editor's own proposal.
        std::optional<std::pair<QString, qint64>> typed;
        QString version;
        qint64 build;
    } rows[] = {
        {"proposed", std::nullopt, QStringLiteral("1.0.1"), 5},
        {"the released build typed", std::pair {QStringLiteral("1.0.0"), qint64(4)}, QStringLiteral("1.0.1"), 5},
        {"a later version typed", std::pair {QStringLiteral("2.0.0"), qint64(9)}, QStringLiteral("2.0.0"), 9},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Both outlive the store.
        QTimer gate;
        gate.setSingleShot(true);
        WebsitePublicationProbe probe(notLiveYet);
        VersionWorld world(QStringLiteral("1.0.0"), 3,
            {{QStringLiteral("Orbit"), QStringLiteral("1.0.0"), QStringLiteral("4"), false, true}}, {});
        // The program's store, on its file, which asks the branch about the marked record as it starts.
        const QString file = world.sandbox.home.filePath(QStringLiteral(".vellport/profiles.json"));
        ProjectProfile app = world.orbit();
        QList<ReleaseManifest> releases = app.releases();
        releases[0].websitePublication->feedURL = QUrl(QStringLiteral("https://orbit.dev/downloads/appcast.xml"));
        releases[0].websitePublication->downloadURL = QUrl(QStringLiteral("https://orbit.dev/downloads/Orbit.dmg"));
        app.setReleases(releases);
        // The scheme the project lists, chosen before.
        app.selectedScheme = QStringLiteral("Orbit");
        writeFile(file, encodeProfileFile({app}));
        ProfileStoreEnvironment environment;
        environment.probe = &probe;
        environment.notifications = &world.notifications;
        environment.homeDirectory = world.sandbox.home.path();
        environment.settlePushes
            = [&gate](ProjectProfile profile, QList<ReleaseManifest> records, CancellationToken cancel) {
                  return landedOnceOpened(&gate, std::move(profile), std::move(records), std::move(cancel));
              };
        world.store = std::make_unique<ProfileStore>(nullptr, environment);
        ASSERT_EQ(world.store->profiles().size(), 1);
        world.store->setSelectedProfileID(app.id);
        ASSERT_TRUE(world.orbit().releases().constFirst().isUnconfirmedPush());

        auto window = world.startAndSettle();
        ReleaseNotesViewModel &editor = *window->viewModel()->releaseNotesVM();
        // Proposed above what the history counted at the start: the project's numbers.
        EXPECT_EQ(editor.targetVersion(), QStringLiteral("1.0.0"));
        EXPECT_EQ(editor.targetBuild(), 4);
        if (row.typed) {
            editor.setTargetVersion(row.typed->first);
            editor.setTargetBuild(row.typed->second);
        }

        gate.start(0);
        ASSERT_TRUE(waitUntil([&] { return !world.orbit().releases().constFirst().isUnconfirmedPush(); }));
        EXPECT_EQ(editor.targetVersion(), row.version);
        EXPECT_EQ(editor.targetBuild(), row.build);
        expectMarksSay(readMarks(world, *window), {});
    }
}

// Stop pressed while the push was under way, seen afterwards at every address: the release is public, and the editor
// moves on above it as its record is kept, before the run has finished ending (its temporary items still being
// removed), so that no mark calls the editor's version blocked for a moment, nor offers the published build again.
TEST(VersionMarksAgreement, AStopAfterThePushLandedMovesTheEditorOnAtOnce)
{
    VersionWorld world(QStringLiteral("1.0.0"), 3, {}, {});
    auto window = world.startAndSettle();
    StudioViewModel &studio = *window->viewModel();
    ReleaseNotesViewModel &editor = *studio.releaseNotesVM();
    world.typeRelease(*window, QStringLiteral("1.0.0"), 4);
    world.engines->deployer = [&world](WebDeployConfig, ReleaseEngines::Log, CancellationToken) {
        world.pipeline->cancel();
        return stoppedAfterEveryAddressTookIt();
    };
    std::optional<ProfileReadiness> whileEnding;
    std::optional<std::pair<QString, qint64>> editorWhileEnding;
    world.engines->holdAt = QStringLiteral("removeTemporaryItems");
    world.engines->onHold = [&](const QString &) {
        whileEnding = studio.profileReadiness(world.orbit());
        editorWhileEnding = std::pair {editor.targetVersion(), editor.targetBuild()};
        QTimer::singleShot(0, [&] { world.engines->release(); });
    };
    PipelineManagerReleasePipeline pipeline(world.pipeline.get());
    ASSERT_TRUE(studio.startRelease(world.orbit(), pipeline, AppSourceSelection::workingCopy()));
    ASSERT_TRUE(waitUntil([&] { return whileEnding && !world.pipeline->isRunning(); }));
    ASSERT_FALSE(world.orbit().releases().constFirst().isUnconfirmedPush());

    EXPECT_EQ(editorWhileEnding, (std::pair {QStringLiteral("1.0.1"), qint64(5)}));
    EXPECT_NE(whileEnding->text, QStringLiteral("Version Blocked"));
    EXPECT_NE(whileEnding->color, StudioColor::red);
    EXPECT_EQ(editor.targetVersion(), QStringLiteral("1.0.1"));
    EXPECT_EQ(editor.targetBuild(), 5);
    expectMarksSay(readMarks(world, *window), {});
}

} // namespace
