// Pictures of the version-and-notes, update, hosting and summary screens in their states, light and dark, in
// build/screenshots.

#include "CanvasScreenshotSupport.h"
#include "MacToolsEnvironment.h"
#include "ReleaseReviewBuilder.h"
#include "StepsTestSupport.h"
#include "StudioProfileValues.h"
#include "StudioRouter.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

namespace {

// The canvas's screenshots, failing on any warning a QML file of the program gives while they are drawn.
class StepsScreenshots : public CheckedCanvasScreenshots
{
};

// Holds headings of three levels, bold, italic and lists to show the rendering. It ends in a
// newline because the history test appends another list item to it.
const QString screenshotNotes = QStringLiteral(
    "# What's New in Orbit 2.1\n\n## Highlights\n- **Faster sync** across all your Macs\n"
    "- A new *Focus* view for long sessions\n\n### Fixes\n- The menu bar icon no longer flickers\n");

// A window holding one screen over the studio's store, its models and a router, on the canvas background.
QByteArray screenWindow(const QByteArray &screen, int width, int height)
{
    // The screen's text is spliced in as the Flickable's content and must give its item the id
    // "screen", since contentHeight reads screen.implicitHeight. The required properties have to
    // come with the window's initial properties or it is not created; "extra" may be left out, and
    // then is an empty object.
    return QByteArray(R"(
import QtQuick
import QtQuick.Controls
import Vellport.Canvas
import Vellport.Studio
import Vellport.Steps
Window {
    id: root
    required property ProfileStore store
    required property StudioViewModel studio
    required property StudioRouter router
    required property string profileID
    property var extra: ({})
    width: )") + QByteArray::number(width) + "; height: " + QByteArray::number(height) + R"(; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    // Drawn where the animations end: the hero's spring and burst, the disclosures.
    Binding {
        target: StudioDesignTokens
        property: "reduceMotion"
        value: true
    }
    Flickable {
        anchors.fill: parent
        contentHeight: screen.implicitHeight
        )" + screen + R"(
    }
})";
}

QVariantMap windowProperties(Studio &studio, StudioRouter &router, const ProjectProfile &profile)
{
    // The keys match the required properties of screenWindow by name. The models go in as
    // pointers, so the studio and the router must outlive the window that uses them.
    return {{QStringLiteral("store"), QVariant::fromValue(studio.store.get())},
        {QStringLiteral("studio"), QVariant::fromValue(studio.studio.get())},
        {QStringLiteral("router"), QVariant::fromValue(&router)},
        {QStringLiteral("profileID"), idOf(profile)}};
}

TEST_P(StepsScreenshots, VersionAndNotesStep)
{
    Studio studio;
    studio.select(studio.orbit);
    studio.answerScans();
    StudioRouter router([](const QString &) {});
    // The pictures below share one QML text and one set of properties; what changes between them
    // is the state of this model.
    ReleaseNotesViewModel &notes = *studio.studio->releaseNotesVM();
    notes.setTargetVersion(QStringLiteral("2.1.0"));
    notes.setTargetBuild(42);
    notes.setReleaseNotesText(screenshotNotes);
    const QByteArray qml = screenWindow(R"(
        ReleaseNotesStepView {
            id: screen
            width: parent.width
            profileStore: root.store; router: root.router; profileID: root.profileID
            viewModel: root.studio.releaseNotesVM
        })", 900, 820);
    const QVariantMap properties = windowProperties(studio, router, studio.orbit);
    shoot(QStringLiteral("steps-notes"), qml, properties);

    // The target stays at 2.1.0 and build 42, so the blocker comes from this information alone,
    // whose builds 47 and 48 lie above 42.
    notes.updateVersionInfo({QStringLiteral("2.0.3"), 40, QStringLiteral("2.0.3"), 47, 48});
    shoot(QStringLiteral("steps-notes-blocker"), qml, properties);

    notes.updateVersionInfo({QStringLiteral("2.1.0"), 42, std::nullopt, std::nullopt, 43});
    // The flag is set by hand, so the busy state can be drawn with no generation running and
    // nothing to wait for. It is cleared again after the picture.
    notes.setGeneratingNotes(true);
    shoot(QStringLiteral("steps-notes-generating"), qml, properties);
    notes.setGeneratingNotes(false);
}

TEST_P(StepsScreenshots, UpdateFrameworkStep)
{
    UpdateSetUpFixture updates;
    Studio studio;
    StudioRouter router([](const QString &) {});
    // This screen needs the SparkleViewModel, which screenWindow does not pass, so it has a window
    // of its own. findCard walks the children for the item that has showingExamplePopover, and
    // compares with undefined because the property exists but may be false. The advanced section
    // is closed for the popover picture and open for the others.
    const QByteArray qml = QByteArray(R"(
import QtQuick
import Vellport.Canvas
import Vellport.Studio
import Vellport.Steps
Window {
    id: root
    required property ProfileStore store
    required property SparkleViewModel sparkle
    required property StudioRouter router
    required property string profileID
    property bool popover: false
    width: 820; height: 760; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    // Drawn where the disclosures' animations end.
    Binding {
        target: StudioDesignTokens
        property: "reduceMotion"
        value: true
    }
    SparkleStepView {
        id: screen
        y: 24
        width: parent.width
        profileStore: root.store; router: root.router; profileID: root.profileID; viewModel: root.sparkle
        isAdvancedExpanded: !root.popover
    }
    function showPopover() {
        const card = findCard(screen)
        card.showingIntegrationDetails = true
        card.showingExamplePopover = true
    }
    function findCard(item) {
        if (item.showingExamplePopover !== undefined)
            return item
        for (let index = 0; index < item.children.length; ++index) {
            const found = findCard(item.children[index])
            if (found)
                return found
        }
        return null
    }
})");
    QVariantMap properties {{QStringLiteral("store"), QVariant::fromValue(&updates.store)},
        {QStringLiteral("sparkle"), QVariant::fromValue(updates.sparkle.get())},
        {QStringLiteral("router"), QVariant::fromValue(&router)},
        {QStringLiteral("profileID"), updates.profileID()}};
    shoot(QStringLiteral("steps-updates-setup"), qml, properties);

    // The request is recorded and stays unanswered, which holds the screen in its injecting state
    // for as long as the picture takes.
    updates.sparkle->setUpSparkle(updates.stored());
    ASSERT_EQ(updates.injections.count(), 1);
    shoot(QStringLiteral("steps-updates-injecting"), qml, properties);

    // The first argument is the position of the request, counted from zero, and the second its
    // outcome. The outcome reaches the model later, so the picture waits until it no longer
    // reports an injection.
    updates.injections.answer(0, false);
    ASSERT_TRUE(settle([&] { return !updates.sparkle->isInjectingSparkle(); }));
    shoot(QStringLiteral("steps-updates-failed"), qml, properties);

    // The set-up tried again, and this time it went through.
    updates.writeHelper();
    updates.sparkle->setUpSparkle(updates.stored());
    ASSERT_EQ(updates.injections.count(), 2);
    updates.injections.answer(1, true);
    ASSERT_TRUE(settle([&] { return !updates.sparkle->isInjectingSparkle(); }));
    updates.integrate();
    shoot(QStringLiteral("steps-updates-integrated"), qml, properties);

    // A reapply that fails shows its outcome in red on the integrated card.
    updates.sparkle->setUpSparkle(updates.stored());
    ASSERT_EQ(updates.injections.count(), 3);
    // The third request has index 2. The project is integrated by now, so this failure is drawn
    // differently from the first one.
    updates.injections.answer(2, false);
    ASSERT_TRUE(settle([&] { return !updates.sparkle->isInjectingSparkle(); }));
    shoot(QStringLiteral("steps-updates-reapply-failed"), qml, properties);

    properties.insert(QStringLiteral("popover"), true);
    // The popover is opened once the window is up, through a function that exists only in its QML
    // and so has to be called by name. Hidden windows are passed over.
    shoot(QStringLiteral("steps-updates-popover"), qml, properties, [] {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->isVisible())
                QMetaObject::invokeMethod(window, "showPopover");
        }
    });
}

TEST_P(StepsScreenshots, HostingAndDistributionStep)
{
    // The GitHub Releases card asks the stand-in `gh`, which no account is signed in to.
    MacToolsEnvironment tools;
    Studio studio;
    StudioRouter router([](const QString &) {});
    // The folder exists from the start but is not a repository yet; the .git entries are added
    // further down, once the unlinked and missing pictures are done.
    const QString site = studio.sandbox.home.filePath(QStringLiteral("site"));
    QDir().mkpath(site);
    // A working copy that is edited from picture to picture. Changes reach the screen when the
    // copy is handed back to the store with setSelectedProfile, so each group of edits ends with
    // that call.
    ProjectProfile orbit = studio.stored(studio.orbit.id);
    orbit.webDeploy.websiteRepoPath.clear();
    orbit.webDeploy.siteURL.clear();
    studio.store->setSelectedProfile(orbit);
    studio.select(studio.stored(orbit.id));
    studio.answerScans();

    const QByteArray screen = R"(
        GitHubReleaseStepView {
            id: screen
            y: 24
            width: parent.width
            profileStore: root.store; router: root.router; profileID: root.profileID
            viewModel: root.studio
            isWebDeployConfigured: root.studio.hasWebsiteFolder(root.profileID)
            autoDetectGitHubRepo: id => root.extra.appRepository ?? null
            guideAction: root.extra.guideAction ?? -1
        })";
    const QByteArray qml = screenWindow(screen, 820, 1100);
    // The properties hold the app's ID and not its settings, so they stay valid through the later
    // edits.
    QVariantMap properties = windowProperties(studio, router, orbit);
    shoot(QStringLiteral("steps-hosting-unlinked"), qml, properties);

    // This folder is never created, which is what sets the picture apart from one with a linked
    // site.
    orbit.webDeploy.websiteRepoPath = studio.sandbox.home.filePath(QStringLiteral("moved-site"));
    studio.store->setSelectedProfile(orbit);
    shoot(QStringLiteral("steps-hosting-missing-folder"), qml, properties);

    // A linked repository with an uncommitted change and three commits origin lacks; the details open. Its last
    // release went live at the site's address.
    QDir().mkpath(site + QStringLiteral("/.git/objects"));
    QDir().mkpath(site + QStringLiteral("/.git/refs/heads"));
    writeFile(site + QStringLiteral("/.git/HEAD"), "ref: refs/heads/main\n");
    // The entry ends in a NUL, as in git's NUL-separated status output. The flag says that origin
    // has the publishing branch, and 3 is the number of commits it lacks.
    websiteRepository(*studio.git, site, true, QStringLiteral(" M index.html") + QChar(0), 3);
    orbit.webDeploy.websiteRepoPath = site;
    orbit.webDeploy.gitCommitAndPush = true;
    orbit.webDeploy.siteURL = QStringLiteral("https://orbit.app");
    ReleaseManifest live
        = withPublication(makeRelease(QStringLiteral("Orbit"), QStringLiteral("2.0.3")), WebsitePublicationState::live);
    // The feed lies under the same address as the Live Site URL set above, so the last release
    // counts as published to this site.
    live.websitePublication->feedURL = QUrl(QStringLiteral("https://orbit.app/downloads/appcast.xml"));
    orbit.setReleases({live});
    studio.store->setSelectedProfile(orbit);
    // Both conditions are needed: a status left from the picture before would satisfy the first
    // while the new one is still being fetched. The profile is captured by reference, so the same
    // function serves after later edits.
    const auto waitForStatus = [&studio, &orbit] {
        settle([&] {
            return studio.studio->websiteStatus(orbit).has_value()
                && !studio.studio->refreshingWebsiteProfileIDs().contains(orbit.id);
        });
    };
    shoot(QStringLiteral("steps-hosting-local-changes"), qml, properties, waitForStatus);

    // Origin lacks the publishing branch: the blocker wins.
    websiteRepository(*studio.git, site, false, QStringLiteral(" M index.html") + QChar(0), 3);
    shoot(QStringLiteral("steps-hosting-blocker"), qml, properties, waitForStatus);

    // The mirror points at the website's own repository.
    writeFile(site + QStringLiteral("/.git/config"), "[remote \"origin\"]\n\turl = https://github.com/orbit/site.git\n");
    // With no status text and no count passed, the repository has no local changes, so they do not
    // compete with the message about the mirror.
    websiteRepository(*studio.git, site, true);
    orbit.githubRelease.enabled = true;
    orbit.githubRelease.repoOwnerAndName = QStringLiteral("orbit/site");
    studio.store->setSelectedProfile(orbit);
    // The guide points into the publishing details, which open.
    properties.insert(QStringLiteral("extra"),
        QVariantMap {{QStringLiteral("appRepository"), QStringLiteral("orbit/app")}, {QStringLiteral("guideAction"), 2}});
    // The mirror is on: the card shows the tool's panel once its check has ended (signed out). The open details and
    // the panel make the screen taller: the window is too, so the picture ends below "Review Release".
    shoot(QStringLiteral("steps-hosting-website-repository"), screenWindow(screen, 820, 1180), properties, [&] {
        waitForStatus();
        // The panel appears after the tool's own check, which waitForStatus does not cover. The
        // search tolerates a missing window or title and keeps trying until the title is visible.
        EXPECT_TRUE(settle([&] {
            auto *title = shownWindow ? shownWindow->findChild<QQuickItem *>(QStringLiteral("ghProblemTitle")) : nullptr;
            return title && title->isVisible();
        }));
        // Another frame is rendered after the panel has appeared, so the button's position below
        // is measured in the final layout.
        WindowScreenshot::grabWhenRendered(shownWindow);
        auto *review = shownWindow->findChild<QQuickItem *>(QStringLiteral("guide-next-action"));
        ASSERT_NE(review, nullptr);
        // Takes the button's bottom edge in window coordinates and asks for 16 points beneath it.
        // At a height of 1180 the edge may lie at 1164 at most; a taller layout fails here and
        // does not just get cut off in the picture.
        EXPECT_LE(review->mapToScene(QPointF(0, review->height())).y() + 16, shownWindow->height());
    });

    // A plain folder linked in the repository's place: nothing of the site before, and nothing pushed from it.
    const QString plain = studio.sandbox.home.filePath(QStringLiteral("plain-folder"));
    // Unlike the site folder it gets no .git entries, so it exists but is not a repository.
    QDir().mkpath(plain);
    orbit.webDeploy.websiteRepoPath = plain;
    orbit.githubRelease.enabled = false;
    studio.store->setSelectedProfile(orbit);
    // Without "extra" the screen is back on its defaults: no detected repository and guideAction
    // -1.
    properties.remove(QStringLiteral("extra"));
    shoot(QStringLiteral("steps-hosting-plain-folder"), qml, properties, waitForStatus);

    // No folder set: the release publishes to the website repository it finds in the app's output folder.
    const QString found = studio.sandbox.home.filePath(QStringLiteral("Releases/website"));
    QDir().mkpath(found + QStringLiteral("/.git/objects"));
    QDir().mkpath(found + QStringLiteral("/.git/refs/heads"));
    writeFile(found + QStringLiteral("/.git/HEAD"), "ref: refs/heads/main\n");
    websiteRepository(*studio.git, found, true);
    orbit.webDeploy.websiteRepoPath.clear();
    orbit.outputDirectory = studio.sandbox.home.filePath(QStringLiteral("Releases"));
    studio.store->setSelectedProfile(orbit);
    shoot(QStringLiteral("steps-hosting-found-folder"), qml, properties, waitForStatus);

    // Its feed still on the placeholder address, and the review's blocker asked for the Live Site URL: the details
    // open on it, with nothing to unlink for a folder found.
    orbit.webDeploy.siteURL.clear();
    orbit.sparkle.downloadURLPattern = kDefaultDownloadURLPattern;
    studio.store->setSelectedProfile(orbit);
    // The request is made before the window exists, so the screen finds it waiting in the router
    // when it is created.
    router.go(StudioStep::githubRelease, ReleaseReviewBuilder::liveSiteURLControl);
    shoot(QStringLiteral("steps-hosting-found-folder-address"), screenWindow(screen, 820, 1180), properties, [&] {
        waitForStatus();
        auto *unlink
            = shownWindow ? shownWindow->findChild<QQuickItem *>(QStringLiteral("unlinkWebsiteButton")) : nullptr;
        // The button has to exist and be hidden. Checking for null first keeps a renamed button
        // from passing as a hidden one.
        ASSERT_NE(unlink, nullptr);
        EXPECT_FALSE(unlink->isVisible());
    });
}

TEST_P(StepsScreenshots, ReleaseSummary)
{
    Studio studio;
    StudioRouter router([](const QString &) {});
    const QString icon = writeIcon(folder.path(), QStringLiteral("Orbit"), QColor(0x5b, 0x8d, 0xef), QColor(0x2f, 0x4f, 0xb8));
    ProjectProfile orbit = studio.stored(studio.orbit.id);
    // This app has both a website and a GitHub mirror, while the local one below has neither, so
    // the summaries cover both ends.
    orbit.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    orbit.webDeploy.siteURL = QStringLiteral("https://orbit.app");
    orbit.githubRelease.enabled = true;
    orbit.githubRelease.repoOwnerAndName = QStringLiteral("orbit/app");
    studio.store->setSelectedProfile(orbit);
    ProjectProfile localOnly = studio.stored(studio.comet.id);
    localOnly.webDeploy.websiteRepoPath.clear();
    localOnly.githubRelease.enabled = false;
    studio.store->setSelectedProfile(localOnly);

    // The variants are copies of this release, so the pictures differ by publication state and not
    // by version, size or date.
    ReleaseManifest release = makeRelease(QStringLiteral("Orbit"), QStringLiteral("2.1.0"), QStringLiteral("42"));
    release.dmgFileSize = 48'213'504;
    release.wasNotarized = true;
    ReleaseManifest pending = withPublication(release, WebsitePublicationState::pending);
    // Set relative to now, so the last check is about a minute old whenever the test runs.
    pending.websitePublication->lastCheckedAt = instantFromDateTime(QDateTime::currentDateTime().addSecs(-60));
    ReleaseManifest live = withPublication(release, WebsitePublicationState::live);
    live.githubPublicationSucceeded = true;
    ReleaseManifest attention = withPublication(release, WebsitePublicationState::needsAttention);
    // Reuses the same instant, so the age shown cannot differ between the two pictures.
    attention.websitePublication->lastCheckedAt = pending.websitePublication->lastCheckedAt;
    ReleaseManifest gitHubFailed = withPublication(release, WebsitePublicationState::live);
    // The website is live and GitHub alone failed: a partial failure, which must not look like the
    // fully live summary.
    gitHubFailed.githubPublicationSucceeded = false;
    // Copied from the release without a publication record, as nothing was put online for it.
    ReleaseManifest local = release;
    local.appName = QStringLiteral("Comet");
    local.wasNotarized = false;

    const QByteArray qml = screenWindow(R"(
        DistributionSuccessStepView {
            id: screen
            width: parent.width
            profileStore: root.store; profileID: root.profileID
            appIcon: root.extra.icon ?? ""
            manifest: root.extra.manifest ?? ({})
        })", 820, 1000);
    // Builds the properties afresh for each summary, so no icon or manifest carries over from the
    // one before. A missing manifest is passed as an empty map, which is the no-record case.
    const auto shootSummary = [&](const QString &name, const ProjectProfile &app,
                                  const std::optional<ReleaseManifest> &manifest, const QString &appIcon) {
        QVariantMap properties = windowProperties(studio, router, app);
        properties.insert(QStringLiteral("extra"),
            QVariantMap {{QStringLiteral("icon"), appIcon},
                {QStringLiteral("manifest"), manifest ? StudioProfileValues::toVariant(*manifest) : QVariantMap {}}});
        shoot(name, qml, properties, [&] {
            // Only the guidance and the details stop at 600 points; the explanation takes the screen's width.
            const auto widthOf = [&](const char *item) {
                // A missing or hidden item gives -1, which matches no expected width, so the
                // comparison fails with the picture's name and no null pointer is followed.
                auto *found = shownWindow->findChild<QQuickItem *>(QLatin1String(item));
                return found && found->isVisible() ? found->width() : -1.0;
            };
            // The window is 820 wide with a margin of 32 on either side, which leaves 756.
            EXPECT_EQ(widthOf("summaryExplanation"), 820 - 2 * 32) << name.toStdString();
            // Without a manifest the guidance is not measured; the explanation's width is checked
            // in both cases.
            if (manifest) {
                EXPECT_EQ(widthOf("publicationGuidance"), 600) << name.toStdString();
            }
        });
    };
    shootSummary(QStringLiteral("steps-summary-local"), localOnly, local, QString());
    shootSummary(QStringLiteral("steps-summary-pending"), orbit, pending, icon);
    shootSummary(QStringLiteral("steps-summary-live"), orbit, live, icon);
    shootSummary(QStringLiteral("steps-summary-needs-attention"), orbit, attention, icon);
    shootSummary(QStringLiteral("steps-summary-github-failed"), orbit, gitHubFailed, icon);
    shootSummary(QStringLiteral("steps-summary-no-record"), orbit, std::nullopt, icon);
}

TEST_P(StepsScreenshots, HeroesAsThePipelineRunViewShowsThem)
{
    // Holds the icon file until the function ends, so it is still there while the picture is
    // drawn.
    QTemporaryDir icons;
    const QString icon = writeIcon(icons.path(), QStringLiteral("Notes"), QColor(0xf5, 0xb0, 0x41), QColor(0xe0, 0x6b, 0x1f));
    // Both kinds of hero appear with an icon and without one, where they have just the app's name
    // to go by. With reduced motion the picture does not depend on the moment it is taken.
    shoot(QStringLiteral("steps-heroes"), R"(
import QtQuick
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Steps
Window {
    id: root
    required property string icon
    width: 760; height: 230; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    Binding {
        target: StudioDesignTokens
        property: "reduceMotion"
        value: true
    }
    RowLayout {
        anchors.centerIn: parent
        spacing: 24
        ShippingAppIconView { appName: "Notes"; appIcon: root.icon }
        ShippingAppIconView { appName: "Notes" }
        PublicationHeroView { appName: "Notes"; appIcon: root.icon; publicationState: "needsAttention" }
        PublicationHeroView { appName: "Notes"; publicationState: "live"; particleCount: 0 }
    }
})",
        {{QStringLiteral("icon"), icon}});
}

// The ring around a shipping app's icon turns as one drawn layer. Sampled without smoothing, a turned layer only
// repeats the upright picture's own pixels, a step at every edge; smoothed, its edges blend into shades of their own.
TEST_P(StepsScreenshots, TheShippingRingIsSmoothWhenTurned)
{
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.loadData(R"(
import QtQuick
import Vellport.Canvas
import Vellport.Steps
Window {
    width: 140; height: 140; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    // Turned by the test alone.
    Binding {
        target: StudioDesignTokens
        property: "reduceMotion"
        value: true
    }
    ShippingAppIconView { anchors.centerIn: parent; appName: "Notes" }
})",
        QUrl(QStringLiteral("qrc:/tests/shipping-ring.qml")));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    auto *ring = window->findChild<QQuickItem *>(QStringLiteral("shippingRing"));
    ASSERT_NE(ring, nullptr);
    // Both pictures are brought to the same pixel format, so that equal colours compare as equal
    // values in the set below.
    const QImage upright = WindowScreenshot::grabWhenRendered(window).convertToFormat(QImage::Format_RGB32);
    // 30 degrees puts the edges across the pixel grid. At a multiple of 90 they could line up with
    // it again and give no blended shades even with smoothing on.
    ring->setRotation(30);
    const QImage turned = WindowScreenshot::grabWhenRendered(window).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(turned.size(), upright.size());

    // Colours are collected without their positions, since turning moves the pixels. What matters
    // is whether a shade occurred in the upright picture at all.
    QSet<QRgb> uprightColours;
    for (int y = 0; y < upright.height(); ++y)
        for (int x = 0; x < upright.width(); ++x)
            uprightColours.insert(upright.pixel(x, y));
    // Counts the pixels whose shade the upright picture lacks. Copied pixels add nothing, so an
    // unsmoothed ring stays near 0, while blending along the edges gives hundreds; the limit of
    // 200 lies between the two.
    int blended = 0;
    for (int y = 0; y < turned.height(); ++y)
        for (int x = 0; x < turned.width(); ++x)
            blended += uprightColours.contains(turned.pixel(x, y)) ? 0 : 1;
    // The ring's edges run some 550 pixels long.
    EXPECT_GT(blended, 200);
}

TEST_P(StepsScreenshots, HistorySheetNotes)
{
    ProjectProfile orbit = ProjectProfile::forNewApp(QStringLiteral("Orbit"), QStringLiteral("com.orbitlabs.orbit"));
    ReleaseManifest newest = makeRelease(QStringLiteral("Orbit"), QStringLiteral("2.1.0"), QStringLiteral("42"));
    // Adds what the shared notes lack: a link inside a list item, and a closing line with no
    // bullet.
    newest.releaseNotes = screenshotNotes
        + QStringLiteral("- Read the [full changelog](https://orbit.app/changes) for details\nThanks to everyone who sent feedback!");
    ReleaseManifest older = makeRelease(QStringLiteral("Orbit"), QStringLiteral("2.0.3"), QStringLiteral("40"), 690000000.0);
    // An empty text gives the second picture its state, where the sheet has a release to show but
    // no notes.
    older.releaseNotes.clear();
    orbit.setReleases({withPublication(newest, WebsitePublicationState::live), older});
    // Built after the releases are set, because the list takes a copy of the profile.
    ProfileStore store(QList<ProjectProfile> {orbit});
    // The sheet needs neither the studio nor a router, so the window asks for the store and the
    // app's ID. "version" has a default and picks the release the sheet opens on.
    const QByteArray qml = R"(
import QtQuick
import QtQuick.Controls
import Vellport.Canvas
Window {
    id: root
    required property ProfileStore store
    required property string profileID
    property string version: "2.1.0"
    width: 820; height: 560; visible: true
    color: StudioDesignTokens.surfacePanelBackground
    StudioHistorySheet {
        profileStore: root.store
        profileID: root.profileID
        initialVersion: root.version
    }
})";
    QVariantMap properties {{QStringLiteral("store"), QVariant::fromValue(&store)}, {QStringLiteral("profileID"), idOf(orbit)}};
    shoot(QStringLiteral("steps-history-notes"), qml, properties);
    // Replaces the default 2.1.0, so the sheet opens on the older release; the store and its
    // history stay as they were.
    properties.insert(QStringLiteral("version"), QStringLiteral("2.0.3"));
    shoot(QStringLiteral("steps-history-no-notes"), qml, properties);
}

// MARK: The version row's alignment

// Every row of the body is padded 24 from its edge, the version group (the guide's spotlight) too; the group's own
// padding of 6 puts its captions and fields at 30.
TEST_P(StepsScreenshots, TheVersionRowSitsInsideItsPaddedGroup)
{
    Studio studio;
    studio.select(studio.orbit);
    studio.answerScans();
    StudioRouter router([](const QString &) {});
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    // Has to come before loadData: the window's required properties are checked when it is
    // created, and without them there would be no root object.
    engine.setInitialProperties(windowProperties(studio, router, studio.orbit));
    engine.loadData(screenWindow(R"(
        ReleaseNotesStepView {
            id: screen
            width: parent.width
            profileStore: root.store; router: root.router; profileID: root.profileID
            viewModel: root.studio.releaseNotesVM
        })", 900, 820));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    // A null image would mean the window was never drawn, and positions read from it would not be
    // the laid-out ones.
    ASSERT_FALSE(WindowScreenshot::grabWhenRendered(window).isNull());
    // Gives an item's left edge in window coordinates, whatever it is nested in. A missing item is
    // reported by name and yields -1, so the remaining edges are still checked.
    const auto left = [window](const char *name) {
        const auto *item = window->findChild<QQuickItem *>(QString::fromLatin1(name));
        EXPECT_NE(item, nullptr) << name;
        return item ? item->mapToScene(QPointF()).x() : -1;
    };
    // Edges are compared with the body's own, so the test holds wherever the body lies in the
    // window.
    const qreal body = left("releaseNotesBody");
    EXPECT_EQ(left("releaseNotesSectionSymbol"), body + 24);
    EXPECT_EQ(left("guide-notes-editor"), body + 24);
    // The group starts at 24 like the other rows, and its padding of 6 moves the caption and the
    // field inside it to 24 + 6 = 30. Padding the group from 18 would line up its text and push
    // its own edge out of the column.
    EXPECT_EQ(left("guide-action-4-0"), body + 24);
    EXPECT_EQ(left("targetVersionCaption"), body + 30);
    EXPECT_EQ(left("targetVersionField"), body + 30);
}

// The parameter is the appearance, false for light and true for dark, and the function turns it
// into the readable end of the test's name. Each TEST_P of this suite therefore runs twice.
INSTANTIATE_TEST_SUITE_P(Appearances, StepsScreenshots, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

} // namespace
