// Draws the shell's states into build/screenshots, one picture per state and appearance, from a temporary home
// folder holding a sample app, so a reviewer can look at every state without clicking through the program.

#include "CanvasScreenshotSupport.h"
#include "CanvasTestSupport.h"
#include "DeleteAppConfirmation.h"
#include "DocsPicture.h"
#include "DrawnContrast.h"
#include "FeatureTipCenter.h"
#include "GitSandbox.h"
#include "LoadedShell.h"
#include "MirrorRefusingWebsite.h"
#include "OnboardingCoachmarkOverlayModel.h"
#include "ReleaseReviewBuilder.h"
#include "SigningViewModel.h"
#include "TestPaths.h"
#include "VellportQmlModules.h"
#include "WindowScreenshot.h"
#include "foundation/ManualClock.h"
#include "onboarding/OnboardingProgressStore.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Small text that says what to do next reads at 4.5:1 against what it is drawn on, measured on the drawn window.
void expectReadsAsSmallText(QQuickWindow *window, QQuickItem *text)
{
    EXPECT_GE(DrawnContrast::ofItem(window, text), 4.5) << text->property("text").toString().toStdString();
}

class ShellScreenshots : public ShellAppearances
{
};

// The inspector's website card, opened.
void openWebsiteCard(LoadedShell &shell)
{
    QQuickItem *webCard = shell.visibleItem(QStringLiteral("webCard"));
    ASSERT_NE(webCard, nullptr);
    if (!webCard->property("isExpanded").toBool())
        QMetaObject::invokeMethod(webCard, "toggle");
    shell.settle();
}

// Orbit v1.0.0 (build 8) shipped in a main window of 1300 by 1000 points, until its run has failed.
void shipUntilItFails(LoadedShell &shell)
{
    shell.mainWindow()->resize(1300, 1000);
    shell.settle();
    PipelineManager *pipeline = shell.app->pipelineManager();
    pipeline->start(*shell.orbit.sourceProjectPath, AppSourceSelection::workingCopy(), QStringLiteral("Orbit"),
        QStringLiteral("1.0.0"), 8, QStringLiteral("- Faster orbits"), shell.orbit);
    ASSERT_TRUE(waitUntil([&] { return !pipeline->isRunning() && pipeline->errorMessage(); }));
}

// Scrolls the list that holds the review's card `id` until the card stands near its top.
void scrollToReviewCard(const LoadedShell &shell, qint64 id)
{
    QQuickItem *card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        card = shell.visibleItem(QStringLiteral("itemCard_%1").arg(id));
        return card != nullptr;
    }));
    for (QQuickItem *list = card->parentItem(); list; list = list->parentItem()) {
        if (!list->inherits("QQuickFlickable"))
            continue;
        auto *content = list->property("contentItem").value<QQuickItem *>();
        const double most = std::max(0.0, list->property("contentHeight").toDouble() - list->height());
        list->setProperty("contentY", std::clamp(card->mapToItem(content, QPointF()).y() - 12, 0.0, most));
        break;
    }
}

// A user who has been through the guide: the plain empty state.
TEST_P(ShellScreenshots, MainWindowWithoutApps)
{
    LoadedShell shell(false, [](LoadedShell &fresh) { fresh.endOnboardingGuide(); });
    ASSERT_NE(shell.root, nullptr);
    EXPECT_EQ(shell.controller()->toolbarTitle(), QStringLiteral("Vellport Studio"));
    // Nothing under the pointer: no menu title of the bar drawn as hovered.
    const QList<QQuickItem *> hovered = shell.visibleItems([](QQuickItem *item) {
        return QByteArray(item->metaObject()->className()).contains("MenuBarItem") && item->property("hovered").toBool();
    });
    EXPECT_TRUE(hovered.isEmpty());
    shoot(shell.window("mainWindow"), QStringLiteral("shell-main-no-app"));
}

TEST_P(ShellScreenshots, MainWindowWithTheSampleAppSelected)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    EXPECT_EQ(shell.controller()->toolbarTitle(), QStringLiteral("Orbit"));
    EXPECT_EQ(shell.controller()->schemeControl(), QStringLiteral("menu"));
    shoot(shell.window("mainWindow"), QStringLiteral("shell-main-sample-app"));
    if (GetParam())
        return;
    // The light picture is the README's.
    const QString drawn = TestPaths::screenshots() + QStringLiteral("/shell-main-sample-app-light.png");
    if (DocsPicture::updateRequested()) {
        EXPECT_TRUE(DocsPicture::update(drawn)) << DocsPicture::committedPath().toStdString();
        return;
    }
    const QString difference = DocsPicture::difference(QImage(DocsPicture::committedPath()), QImage(drawn));
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString()
                                      << " Draw it anew with VELLPORT_UPDATE_DOCS_PICTURE=1 (docs/architecture.md).";
}

// The app's project folder moved away while the window is open: the canvas's placeholder, the sidebar's warning
// and readiness, the inspector's build source card and the command bar all say the project is missing.
TEST_P(ShellScreenshots, MainWindowWithTheProjectMovedAway)
{
    LoadedShell shell(true, [](LoadedShell &loading) { loading.endOnboardingGuide(); });
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    const QString folder = QFileInfo(*shell.orbit.sourceProjectPath).absolutePath();
    ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(" (moved)")));
    StudioInspectorController *controller = shell.controller();
    controller->setInspectorVisible(true);
    ASSERT_TRUE(waitUntil([&] {
        return !controller->isSelectedProjectValid()
            && controller->commandBarReadiness().value(QStringLiteral("text")).toString()
            == QStringLiteral("Project Missing");
    }));
    // The inspector slides in; its build source card names where the project was.
    QQuickWindow *window = shell.window("mainWindow");
    ASSERT_TRUE(waitUntil([&] {
        auto *sentence = window->findChild<QQuickItem *>(QStringLiteral("appSourceSentence"));
        auto *inspector = window->findChild<QQuickItem *>(QStringLiteral("releaseInspector"));
        return sentence && inspector && inspector->mapToScene(QPointF(inspector->width(), 0)).x() <= window->width()
            && sentence->property("text").toString().startsWith(QLatin1String("Vellport can't find"));
    }));
    shoot(window, QStringLiteral("shell-main-project-moved"));
}

// The first start of a user past the guide whose app notarizes, before any credentials were stored: the sidebar's
// readiness and the command bar say the notary credentials are not set up, in the sidebar's orange of a step still
// to take; nothing says they failed.
TEST_P(ShellScreenshots, FirstStartBeforeNotaryCredentialsAreStored)
{
    LoadedShell shell(true, [](LoadedShell &loading) {
        loading.endOnboardingGuide();
        loading.orbit.notarization.enabled = true;
    });
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    StudioInspectorController *controller = shell.controller();
    ASSERT_TRUE(waitUntil([&] {
        return controller->commandBarReadiness().value(QStringLiteral("text")).toString()
            == QStringLiteral("Notary Not Set Up");
    }));
    QQuickItem *row = shell.sidebarRow(QStringLiteral("Orbit"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->property("readiness").value<ProfileReadiness>().text, QStringLiteral("Notary Not Set Up"));
    shoot(shell.window("mainWindow"), QStringLiteral("shell-first-start-notary-not-set-up"));
}

// An app whose icon is painted up to its square's corners: the sidebar, the toolbar and the inspector's card header
// each show it inside a rounded rectangle of their own (corner radius 6.5, 4 and 6), and so does the summary's
// hero after a release (19): at each corner the window's own colour, in the middle the icon's.
TEST_P(ShellScreenshots, AppIconsAreClippedToTheirRoundedRectangles)
{
    const QColor iconColour(0xe8, 0x4a, 0x2a);
    LoadedShell shell(true, [&](LoadedShell &loading) {
        loading.endOnboardingGuide();
        const QString set
            = loading.home.filePath(QStringLiteral("Projects/Orbit/Orbit/Assets.xcassets/AppIcon.appiconset"));
        ASSERT_TRUE(QDir().mkpath(set));
        QImage icon(512, 512, QImage::Format_RGB32);
        icon.fill(iconColour);
        ASSERT_TRUE(icon.save(set + QStringLiteral("/icon_512.png")));
    });
    ASSERT_NE(shell.root, nullptr);
    QQuickWindow *main = shell.mainWindow();
    ASSERT_TRUE(shell.activate(main));
    shell.setReduceMotion(true);
    main->resize(1280, 900);
    shell.settle();
    shell.controller()->setInspectorVisible(true);

    const auto expectClipped = [&](const char *name, double radius) {
        SCOPED_TRACE(name);
        QQuickItem *icon = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            const QList<QQuickItem *> shown = shell.visibleItems([&](QQuickItem *item) {
                return item->objectName() == QLatin1String(name) && item->width() > 0
                    && item->property("hasImage").toBool();
            });
            icon = shown.isEmpty() ? nullptr : shown.first();
            return icon != nullptr;
        }));
        EXPECT_DOUBLE_EQ(icon->property("cornerRadius").toDouble(), radius);
        const QImage frame = WindowScreenshot::grabWhenRendered(main);
        ASSERT_FALSE(frame.isNull());
        const qreal scale = frame.width() / qreal(main->width());
        const auto pixel
            = [&](QPointF inIcon) { return frame.pixelColor((icon->mapToScene(inIcon) * scale).toPoint()); };
        EXPECT_EQ(pixel({icon->width() / 2, icon->height() / 2}), iconColour);
        // Just inside each corner of the frame, outside its rounded corner.
        const qreal in = 0.5;
        for (const QPointF corner : {QPointF(in, in), QPointF(icon->width() - in, in), QPointF(in, icon->height() - in),
                 QPointF(icon->width() - in, icon->height() - in)})
            EXPECT_NE(pixel(corner), iconColour) << corner.x() << "," << corner.y();
        // The middle of each edge is the icon's.
        EXPECT_EQ(pixel({icon->width() / 2, in}), iconColour);
        EXPECT_EQ(pixel({in, icon->height() / 2}), iconColour);
    };
    expectClipped("sidebarAppIcon", 6.5);
    expectClipped("toolbarAppIcon", 4);
    expectClipped("sectionAppIcon", 6);
    shoot(main, QStringLiteral("shell-main-app-icon"));

    // A release shipped from the review: the summary's hero.
    shell.press(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil(
        [&] { return shell.controller()->showingPreFlightSheet() && !shell.controller()->isPreparingRelease(); }));
    shell.pauseBeforePressing();
    shell.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        return !shell.app->pipelineManager()->isRunning() && shell.app->pipelineManager()->completedManifest();
    }));
    expectClipped("heroAppIcon", 19);
    shoot(main, QStringLiteral("shell-summary-app-icon"));
}

TEST_P(ShellScreenshots, MainWindowWithAReleaseRunning)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    shell.startHeldRelease();
    shell.controller()->setConsoleExpanded(true);
    // The console slides in; draw it once it is all there.
    auto *console = shell.window("mainWindow")->findChild<QQuickItem *>(QStringLiteral("consoleSlot"));
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(waitUntil([console] { return console->height() >= 221 && console->opacity() >= 1; }))
        << console->height() << " " << console->opacity() << " " << console->isVisible();
    shoot(shell.window("mainWindow"), QStringLiteral("shell-main-release-running"));

    QQuickWindow *logs = shell.window("releaseLogs");
    QMetaObject::invokeMethod(logs, "present");
    shoot(logs, QStringLiteral("shell-release-logs"));
    shell.stopRelease();
}

// The review opened while the keychain's first listing runs (the bar, the Signing node and the signing row say
// the keychain is being checked), the same review built again once the listing shows the certificate gone, and the
// review of the version 1.0.0 typed back over the editor's proposal above that release, whose row names the release
// it repeats.
TEST_P(ShellScreenshots, ReviewDuringAndAfterTheFirstKeychainListing)
{
    LoadedShell shell(true, [](LoadedShell &loading) {
        loading.endOnboardingGuide();
        loading.orbit.setReleases({LoadedShell::recordedRelease(QStringLiteral("1.0.0"), QStringLiteral("7"))});
        loading.signing.identities({});
        loading.signing.heldSecurity();
    });
    // The held listing ends however the test does.
    const std::unique_ptr<SigningTools, void (*)(SigningTools *)> releasing(
        &shell.signing, [](SigningTools *tools) { tools->release(); });
    ASSERT_NE(shell.root, nullptr);
    QQuickWindow *window = shell.mainWindow();
    window->resize(1300, 1000);
    shell.settle();
    ASSERT_TRUE(waitUntil([&] { return shell.signing.started(); }));
    StudioInspectorController *controller = shell.controller();
    controller->shipSelectedProfile();
    ASSERT_TRUE(waitUntil([&] { return !controller->isPreparingRelease() && controller->viewModel()->preFlightCheck(); }));
    const auto row = [&](qint64 id) { return itemWithID(*controller->viewModel()->preFlightCheck(), id).headline; };
    EXPECT_EQ(row(ReleaseReviewBuilder::signingItem), QStringLiteral("Checking Keychain for the certificate"));
    EXPECT_EQ(row(ReleaseReviewBuilder::versionItem), QStringLiteral("Version 1.0.1 (build 8)"));
    shoot(window, QStringLiteral("shell-review-keychain-checking"), {QStringLiteral("keychain listing")});

    shell.signing.release();
    ASSERT_TRUE(waitUntil([&] {
        return row(ReleaseReviewBuilder::signingItem) == QStringLiteral("Developer ID certificate not in Keychain");
    }));
    shoot(window, QStringLiteral("shell-review-certificate-missing"));

    const QString repeated = QStringLiteral("Version 1.0.0 was released before");
    controller->preFlightDismiss();
    ASSERT_TRUE(waitUntil([&] { return !controller->showingPreFlightSheet(); }));
    controller->viewModel()->releaseNotesVM()->setTargetVersion(QStringLiteral("1.0.0"));
    controller->shipSelectedProfile();
    ASSERT_TRUE(waitUntil([&] {
        return !controller->isPreparingRelease() && controller->viewModel()->preFlightCheck()
            && row(ReleaseReviewBuilder::versionItem) == repeated;
    }));
    // Further down, the version row.
    scrollToReviewCard(shell, ReleaseReviewBuilder::versionItem);
    ASSERT_FALSE(HasFatalFailure());
    shoot(window, QStringLiteral("shell-review-version-repeated"));
}

// A release whose website push was refused after its GitHub release went public: the run view and the command bar
// say that GitHub has the version, and so does the GitHub row of the next review, which puts its disk image there.
TEST_P(ShellScreenshots, AReleaseLeftOnGitHub)
{
    GitSandbox git;
    LoopbackHttpServer server;
    LoadedShell shell(true, [&](LoadedShell &loading) {
        loading.endOnboardingGuide();
        refusePushAfterGitHub(loading, git.makeRepositoryWithOrigin(QStringLiteral("site")), server);
        loading.engines->app.version = QStringLiteral("1.0.0");
        loading.engines->app.build = QStringLiteral("8");
    });
    ASSERT_NE(shell.root, nullptr);
    QQuickWindow *window = shell.mainWindow();
    shipUntilItFails(shell);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitUntil([&] {
        const auto stored = shell.app->profileStore()->selectedProfile();
        return stored && stored->unfinishedGitHubRelease;
    }));
    shoot(window, QStringLiteral("shell-release-left-on-github"));

    StudioInspectorController *controller = shell.controller();
    controller->shipSelectedProfile();
    ASSERT_TRUE(
        waitUntil([&] { return !controller->isPreparingRelease() && controller->viewModel()->preFlightCheck(); }));
    EXPECT_EQ(itemWithID(*controller->viewModel()->preFlightCheck(), ReleaseReviewBuilder::gitHubItem).headline,
        QStringLiteral("GitHub already has v1.0.0"));
    scrollToReviewCard(shell, ReleaseReviewBuilder::gitHubItem);
    ASSERT_FALSE(HasFatalFailure());
    shoot(window, QStringLiteral("shell-review-github-left"));
}

// A release the origin took and the mirror refused: the run view heads the run's error as the history heads the
// release and offers the next release; the command bar and the sidebar say the release needs a website check.
TEST_P(ShellScreenshots, AReleaseTheMirrorRefused)
{
    GitSandbox git;
    LoopbackHttpServer server;
    LoadedShell shell(true, [&](LoadedShell &loading) {
        loading.endOnboardingGuide();
        refusePushAtMirror(loading, git, server);
    });
    ASSERT_NE(shell.root, nullptr);
    QQuickWindow *window = shell.mainWindow();
    shipUntilItFails(shell);
    ASSERT_FALSE(HasFatalFailure());
    ProfileStore *store = shell.app->profileStore();
    ASSERT_TRUE(waitUntil([&] { return store->activeCheckingReleaseIDs().isEmpty(); }));
    QQuickItem *offer = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        offer = window->findChild<QQuickItem *>(QStringLiteral("retryReleaseButton"));
        return offer && offer->isVisible() && offer->property("text").toString() == QStringLiteral("Ship Next Release");
    }));
    // The website card, opened, says which address lacks the release.
    openWebsiteCard(shell);
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem *detail = shell.visibleItem(QStringLiteral("publicationDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(detail->property("text").toString().endsWith(
        QStringLiteral(" does not hold this release; the next release brings it up to date.")))
        << detail->property("text").toString().toStdString();
    shoot(window, QStringLiteral("shell-release-mirror-refused"));
    expectReadsAsSmallText(window, detail);
}

// After a restart, a release whose run a quit cut short before its website push landed: its record went, and the
// command bar and the inspector's website card say the release is not on the website, with what GitHub holds.
TEST_P(ShellScreenshots, AReleaseAQuitKeptOffTheWebsite)
{
    LoadedShell shell(true, [](LoadedShell &loading) {
        loading.endOnboardingGuide();
        const QString site = loading.home.filePath(QStringLiteral("Sites/orbit-site"));
        QDir().mkpath(site + QStringLiteral("/.git/objects"));
        QDir().mkpath(site + QStringLiteral("/.git/refs/heads"));
        writeFile(site + QStringLiteral("/.git/HEAD"), "ref: refs/heads/main\n");
        loading.orbit.webDeploy.websiteRepoPath = site;
        loading.orbit.webDeploy.gitCommitAndPush = true;
        loading.orbit.webDeploy.siteURL = QStringLiteral("https://orbit.example.org");
        ReleaseManifest earlier = LoadedShell::recordedRelease(QStringLiteral("0.9.0"), QStringLiteral("7"));
        WebsitePublication live;
        live.state = WebsitePublicationState::live;
        live.feedURL = QUrl(QStringLiteral("https://orbit.example.org/downloads/appcast.xml"));
        live.downloadURL = QUrl(QStringLiteral("https://orbit.example.org/downloads/Orbit.dmg"));
        live.expectedSignature = QStringLiteral("SIGNATURE==");
        live.pushedAt = 760000000;
        earlier.websitePublication = live;
        loading.orbit.setReleases({earlier});
        loading.orbit.releaseNotOnWebsite = ReleaseNotOnWebsite {QStringLiteral("1.0.0"), QStringLiteral("8")};
        loading.orbit.unfinishedGitHubRelease = UnfinishedGitHubRelease {QStringLiteral("1.0.0"), QStringLiteral("8"),
            GitHubReleaseHolding::published, UnfinishedGitHubRelease::RunEnd::quit};
    });
    ASSERT_NE(shell.root, nullptr);
    QQuickWindow *window = shell.mainWindow();
    window->resize(1300, 900);
    shell.settle();
    openWebsiteCard(shell);
    ASSERT_FALSE(HasFatalFailure());
    QQuickItem *row = shell.visibleItem(QStringLiteral("publicationText"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->property("text").toString(), QStringLiteral("v1.0.0 did not reach the website"));
    // What GitHub holds of it, and what shipping it again does, once.
    QQuickItem *detail = shell.visibleItem(QStringLiteral("publicationDetail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->property("text").toString(),
        QStringLiteral("The GitHub release v1.0.0 is already public. Shipping v1.0.0 again publishes it on the website "
                       "and puts its disk image there, in place of the one GitHub has."));
    shoot(window, QStringLiteral("shell-release-not-on-website"));
    expectReadsAsSmallText(window, detail);
}

// The review's blocker of a found website folder's feed still on the placeholder address, pressed: the Distribution
// step with its publishing details open, the Live Site URL field in view and focused, and the command bar blocked.
TEST_P(ShellScreenshots, TheFeedAddressBlockerLandsOnTheLiveSiteURL)
{
    GitSandbox git;
    LoadedShell shell(true, [&git](LoadedShell &loading) {
        loading.endOnboardingGuide();
        git.makeRepositoryWithOrigin(QStringLiteral("site"));
        git.git(git.path(QString()),
            {QStringLiteral("clone"), QStringLiteral("-q"), git.path(QStringLiteral("site-origin.git")),
                loading.home.filePath(QStringLiteral("Releases/website"))});
        loading.orbit.outputDirectory = loading.home.filePath(QStringLiteral("Releases"));
        loading.orbit.webDeploy.gitCommitAndPush = true;
    });
    ASSERT_NE(shell.root, nullptr);
    QQuickWindow *window = shell.mainWindow();
    window->resize(1300, 900);
    shell.settle();
    shell.controller()->router()->go(StudioStep::githubRelease, ReleaseReviewBuilder::liveSiteURLControl);
    QQuickItem *field = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        field = shell.visibleItem(ReleaseReviewBuilder::liveSiteURLControl);
        return field && field->hasActiveFocus() && shell.controller()->router()->focusedControl().isEmpty();
    }));
    ASSERT_TRUE(waitUntil([&] {
        return shell.controller()->commandBarReadiness().value(QStringLiteral("text")).toString()
            == QStringLiteral("Publishing Blocked");
    }));
    shoot(window, QStringLiteral("shell-feed-address-live-site-url"));
}

// The app's checkout is one git gives no answer about (its file-system monitor hook hangs until git's limit cuts
// it off): the inspector's build source card says the branch could not be read, and so do the review's source box
// and source row, which blocks the release.
TEST_P(ShellScreenshots, AnAppSourceGitGaveNoAnswerAbout)
{
    GitSandbox git;
    const QString started = git.path(QStringLiteral("monitor-started"));
    LoadedShell shell(true, [&](LoadedShell &loading) {
        loading.endOnboardingGuide();
        const QString folder = loading.home.filePath(QStringLiteral("Projects/Orbit"));
        git.git(folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        git.commit(folder, QStringLiteral("First"));
        const QString monitor
            = git.writeScript(QStringLiteral("monitor.sh"), "touch '" + started.toUtf8() + "'\nexec sleep 60");
        git.git(folder, {QStringLiteral("config"), QStringLiteral("core.fsmonitor"), monitor});
    });
    ASSERT_NE(shell.root, nullptr);
    QQuickWindow *window = shell.mainWindow();
    window->resize(1300, 1000);
    StudioInspectorController *controller = shell.controller();
    StudioViewModel *studio = controller->viewModel();
    ASSERT_TRUE(shell.timeOutHeldRuns(started, 15, [&] {
        return studio->appSourceFailures().contains(shell.orbit.id)
            && !studio->readsInFlight().contains(QStringLiteral("app source"));
    }));
    shell.settle();
    controller->setInspectorVisible(true);
    ASSERT_TRUE(waitUntil([&] {
        auto *sentence = window->findChild<QQuickItem *>(QStringLiteral("appSourceSentence"));
        auto *inspector = window->findChild<QQuickItem *>(QStringLiteral("releaseInspector"));
        return sentence && inspector && inspector->mapToScene(QPointF(inspector->width(), 0)).x() <= window->width()
            && sentence->property("text").toString().startsWith(QStringLiteral("The app’s Git branch could not be"));
    }));
    shoot(window, QStringLiteral("shell-main-app-source-unread"));
    // Why, in the inspector's card and on Build Setup's, is body text, not a quiet caption.
    for (const char *name : {"appSourceSentence", "buildSourceAbsentText"}) {
        QQuickItem *sentence = shell.visibleItem(QString::fromLatin1(name));
        ASSERT_NE(sentence, nullptr) << name;
        expectReadsAsSmallText(window, sentence);
    }

    shell.press(Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(shell.timeOutHeldRuns(
        started, 15, [&] { return controller->showingPreFlightSheet() && !controller->isPreparingRelease(); }));
    EXPECT_FALSE(studio->preFlightSourceFailure().isEmpty());
    shoot(window, QStringLiteral("shell-review-app-source-unread"));
    // So it is in the review's source box and in its blocking row.
    QQuickItem *box = shell.visibleItem(QStringLiteral("noBranchText"));
    ASSERT_NE(box, nullptr);
    expectReadsAsSmallText(window, box);
    scrollToReviewCard(shell, ReleaseReviewBuilder::appSourceItem);
    QQuickItem *row = shell.visibleItem(QStringLiteral("itemCard_%1").arg(ReleaseReviewBuilder::appSourceItem));
    ASSERT_NE(row, nullptr);
    QQuickItem *explanation = nullptr;
    for (QQuickItem *item : row->findChildren<QQuickItem *>(QStringLiteral("itemExplanation")))
        explanation = item->isVisible() ? item : explanation;
    ASSERT_NE(explanation, nullptr);
    EXPECT_TRUE(
        explanation->property("text").toString().endsWith(QStringLiteral("Git did not answer within 15 seconds.")));
    expectReadsAsSmallText(window, explanation);
}

// Test DMG: the local build's review, in its sheet over the main window.
TEST_P(ShellScreenshots, LocalTestCheck)
{
    LoadedShell shell(true, [](LoadedShell &loading) { loading.endOnboardingGuide(); });
    ASSERT_NE(shell.root, nullptr);
    QQuickWindow *window = shell.mainWindow();
    window->resize(1300, 1000);
    shell.settle();
    const QList<QQuickItem *> testDMG = shell.visibleItems([](QQuickItem *item) {
        return item->property("text").toString() == QLatin1String("Test DMG") && item->property("symbol").isValid();
    });
    ASSERT_EQ(testDMG.size(), 1);
    shell.click(testDMG.first());
    ASSERT_TRUE(waitUntil([&] {
        auto *sheet = window->findChild<QObject *>(QStringLiteral("localTestSheet"));
        return sheet && sheet->property("opened").toBool() && shell.controller()->viewModel()->localTestCheck();
    }));
    shoot(window, QStringLiteral("shell-local-test-check"));
}

TEST_P(ShellScreenshots, DeleteConfirmation)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    ASSERT_TRUE(shell.activate(shell.mainWindow()));
    shell.setReduceMotion(true);
    shell.controller()->setProfileToDeleteText(shell.orbit.id.toString(QUuid::WithoutBraces));
    // The field is handed the keyboard focus a tenth of a second after the sheet shows, to let it come into view;
    // with motion reduced, as for every picture, at once: each picture shows it focused.
    QQuickItem *field = shell.item(QStringLiteral("confirmationField"));
    ASSERT_NE(field, nullptr);
    for (int turn = 0; turn < 3 && !field->hasActiveFocus(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(field->hasActiveFocus());
    shoot(shell.window("mainWindow"), QStringLiteral("shell-delete-app"));

    // With the name typed the delete button is enabled.
    auto *confirmation = shell.window("mainWindow")->findChild<DeleteAppConfirmation *>();
    ASSERT_NE(confirmation, nullptr);
    confirmation->setConfirmationInput(QStringLiteral("Orbit"));
    EXPECT_TRUE(confirmation->canDelete());
    shoot(shell.window("mainWindow"), QStringLiteral("shell-delete-app-typed"));
}

TEST_P(ShellScreenshots, SettingsTabs)
{
    LoadedShell shell(true);
    QQuickWindow *settings = shell.window("settings");
    ASSERT_NE(settings, nullptr);
    QMetaObject::invokeMethod(settings, "present");
    QObject *view = settings->property("view").value<QObject *>();
    ASSERT_NE(view, nullptr);
    QObject *model = view->property("model").value<QObject *>();
    const QStringList tabs {QStringLiteral("general"), QStringLiteral("signing"), QStringLiteral("advanced")};
    for (int tab = 0; tab < tabs.size(); ++tab) {
        model->setProperty("selectedTab", tab);
        model->setProperty("showsCertificateDetails", true);
        // The signing tab scans the keychain and checks the saved notary credentials when it is shown; draw the
        // list it found and the check's answer.
        auto *signing = model->property("signing").value<SigningViewModel *>();
        ASSERT_NE(signing, nullptr);
        waitUntil([signing] { return !signing->isScanningCerts(); });
        if (tabs[tab] == QLatin1String("signing")) {
            EXPECT_TRUE(waitUntil([signing] {
                return signing->notaryTestStatus().isSuccess() || signing->notaryTestStatus().isFailure();
            }));
        }
        shoot(settings, QStringLiteral("shell-settings-") + tabs[tab]);
    }
}

// The alerts: "Unable to Add App" on the main window, an alert of the shell as a sheet, and one in a window of
// its own when no window can take a sheet.
TEST_P(ShellScreenshots, Alerts)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    QQuickWindow *main = shell.mainWindow();
    QDir().mkpath(shell.home.filePath(QStringLiteral("Empty")));
    shell.controller()->projectImport()->resolveProjectURL(shell.home.filePath(QStringLiteral("Empty")));
    ASSERT_TRUE(shell.controller()->projectImport()->showingError());
    shoot(main, QStringLiteral("shell-alert-unable-to-add-app"));
    shell.controller()->projectImport()->setShowingError(false);

    const auto alert = [] {
        AlertPresenter::Alert shown;
        shown.title = QStringLiteral("Update Available");
        shown.text = QStringLiteral("Vellport 2.4 is available. You have 2.3.1. Install it now?");
        shown.buttons = {QStringLiteral("Install Update"), QStringLiteral("Later")};
        return shown;
    };
    shell.windows.window = main;
    const AlertPresenter::Presentation onSheet = shell.alerts.present(alert());
    ASSERT_EQ(onSheet.sheetWindow, main);
    shoot(main, QStringLiteral("shell-alert-sheet"));
    shell.alerts.answer(onSheet.alertID, 1);

    shell.windows.window = nullptr;
    const AlertPresenter::Presentation alone = shell.alerts.present(alert());
    ASSERT_EQ(alone.sheetWindow, nullptr);
    QQuickWindow *alertWindow = nullptr;
    for (QWindow *candidate : QGuiApplication::topLevelWindows()) {
        if (candidate->objectName() == QLatin1String("alertWindow") && candidate->isVisible())
            alertWindow = qobject_cast<QQuickWindow *>(candidate);
    }
    ASSERT_NE(alertWindow, nullptr);
    shoot(alertWindow, QStringLiteral("shell-alert-window"));
    // The buttons are a repeater's delegates: they belong to the visual tree only.
    QQuickItem *later = nullptr;
    const std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("alertButton1"))
            later = item;
        for (QQuickItem *child : item->childItems())
            find(child);
    };
    find(alertWindow->contentItem());
    ASSERT_NE(later, nullptr);
    QTest::mouseClick(alertWindow, Qt::LeftButton, Qt::NoModifier, LoadedShell::centre(later));
    EXPECT_EQ(shell.alerts.pendingCount(), 0);
}

TEST_P(ShellScreenshots, ConsentSheet)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    shell.monitoring->setShowingConsentInvitation(true);
    shoot(shell.mainWindow(), QStringLiteral("shell-consent"));
}

// The menu bar's Release menu (with Stop while a release runs), an app's context menu in the sidebar and the
// toolbar's scheme menu, each opened by a click.
TEST_P(ShellScreenshots, Menus)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    // The canvas fades a new screen in (a release's run view, the studio after it): drawn at once instead.
    shell.setReduceMotion(true);
    QQuickWindow *main = shell.mainWindow();
    ASSERT_TRUE(shell.activate(main));
    shell.startHeldRelease();
    const auto openedMenuItems = [&] {
        return shell.visibleItems(
            [](QQuickItem *item) { return QByteArray(item->metaObject()->className()).startsWith("StudioMenuItem"); });
    };
    const QList<QQuickItem *> release = shell.visibleItems([](QQuickItem *item) {
        return QByteArray(item->metaObject()->className()).contains("MenuBarItem")
            && item->property("text").toString() == QStringLiteral("Release");
    });
    ASSERT_EQ(release.size(), 1);
    shell.click(release.first());
    ASSERT_TRUE(waitUntil([&] { return openedMenuItems().size() == 3; }));
    shoot(main, QStringLiteral("shell-menu-release"));
    shell.press(Qt::Key_Escape);
    waitUntil([&] { return openedMenuItems().isEmpty(); });
    shell.stopRelease();

    shell.click(shell.sidebarRow(QStringLiteral("Orbit")), Qt::RightButton);
    ASSERT_TRUE(waitUntil([&] { return openedMenuItems().size() == 2; }));
    shoot(main, QStringLiteral("shell-menu-app"));
    shell.press(Qt::Key_Escape);
    waitUntil([&] { return openedMenuItems().isEmpty(); });

    shell.click(shell.item(QStringLiteral("schemeMenuButton")));
    ASSERT_TRUE(waitUntil([&] { return openedMenuItems().size() == 2; }));
    shoot(main, QStringLiteral("shell-menu-scheme"));
    shell.press(Qt::Key_Escape);
}

// The tool tip of the toolbar's settings button, under the button.
TEST_P(ShellScreenshots, ToolTip)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    QQuickItem *settings = shell.item(QStringLiteral("settingsButton"));
    ASSERT_NE(settings, nullptr);
    // The one tool tip the program shows, shown at once instead of after the pointer rests.
    QQmlExpression lookUp(qmlContext(settings), settings, QStringLiteral("ToolTip.toolTip"));
    auto *tip = qvariant_cast<QObject *>(lookUp.evaluate());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->objectName(), QStringLiteral("studioToolTip"));
    tip->setProperty("parent", QVariant::fromValue(settings));
    QMetaObject::invokeMethod(tip, "show", Q_ARG(QString, shell.controller()->settingsHelp()), Q_ARG(int, -1));
    ASSERT_TRUE(waitUntil([tip] { return tip->property("opened").toBool(); }));
    auto *background = tip->property("background").value<QQuickItem *>();
    ASSERT_NE(background, nullptr);
    EXPECT_GT(background->mapToScene(QPointF()).y(), settings->mapToScene(QPointF(0, settings->height())).y());
    shoot(shell.mainWindow(), QStringLiteral("shell-tooltip"));
}

// The floating Developer ID guide at each of its steps, still watching the keychain (which holds the sample
// certificates): its poll waits on the guide's clock, held while the pictures are taken, so each picture shows the
// step it is named after. Moved on, the poll finds the certificate.
TEST_P(ShellScreenshots, DeveloperIDGuide)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    // Reduced motion: each drawn pointer rests on the control to click.
    shell.setReduceMotion(true);
    FloatingXcodeGuideController &guide = shell.app->guides()->developerID();
    guide.show(false, std::nullopt, [] {});
    ASSERT_NE(guide.panel(), nullptr);
    const auto expectShown = [&](int step, bool detected) {
        XcodeGuideViewModel *model = guide.viewModel();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->currentStep(), step);
        EXPECT_EQ(model->isCertificateDetected(), detected) << step;
        EXPECT_EQ(model->statusText(), detected ? QStringLiteral("Certificate Active")
                                                : QStringLiteral("Monitoring Keychain\u2026"));
    };
    for (int step = 1; step <= 5; ++step) {
        guide.viewModel()->goToStep(step);
        expectShown(step, false);
        shoot(guide.panel(), QStringLiteral("guides-developer-id-step-%1").arg(step));
        expectShown(step, false);
    }
    guide.viewModel()->setShowTroubleshooting(true);
    shoot(guide.panel(), QStringLiteral("guides-developer-id-troubleshooting"));
    expectShown(5, false);
    EXPECT_TRUE(guide.isPolling());

    // The poll's interval passes: the certificate is found, and the guide goes to its last step.
    guide.viewModel()->goToStep(2);
    shell.guideClock->advance(FloatingXcodeGuideController::pollInterval / 1000.0);
    ASSERT_TRUE(waitUntil([&] { return guide.viewModel()->isCertificateDetected(); }));
    expectShown(5, true);
    guide.close();

    guide.show(true, QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)"), [] {});
    guide.viewModel()->goToStep(3);
    shoot(guide.panel(), QStringLiteral("guides-developer-id-detected"));
    expectShown(3, true);
    guide.close();

    shell.controller()->setShowingXcodeGuideModal(true);
    shoot(shell.window("mainWindow"), QStringLiteral("guides-developer-id-sheet"));
    shell.controller()->setShowingXcodeGuideModal(false);
}

TEST_P(ShellScreenshots, AppSpecificPasswordGuide)
{
    ScopedRecordingWorkspace browser;
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    shell.setReduceMotion(true);
    AppPasswordGuideController &guide = shell.app->guides()->appPassword();
    guide.show(true, [] {});
    ASSERT_NE(guide.panel(), nullptr);
    EXPECT_EQ(browser.workspace->openedURLs.size(), 1);
    for (int step = 1; step <= 7; ++step) {
        guide.viewModel()->setCurrentStep(step);
        shoot(guide.panel(), QStringLiteral("guides-app-password-step-%1").arg(step));
    }
}

// The website folder panel of a linked site, opened beside it among its neighbours with the site's row lit.
TEST_P(ShellScreenshots, WebsiteFolderPanelBesideTheLinkedSite)
{
    LoadedShell shell(true);
    ASSERT_NE(shell.root, nullptr);
    for (const char *folder : {"Sites/live", "Sites/Orbit", "Sites/site", "Sites/site-origin.git"})
        QDir().mkpath(shell.home.filePath(QString::fromLatin1(folder)));
    ProjectProfile linked = shell.app->profileStore()->profiles().first();
    linked.webDeploy.websiteRepoPath = shell.home.filePath(QStringLiteral("Sites/site"));
    shell.app->profileStore()->setSelectedProfile(linked);
    shell.settle();
    shell.controller()->chooseWebsiteFolder();
    QObject *panel = shell.openPanel(QStringLiteral("websiteFolderPanel"));
    ASSERT_NE(panel, nullptr);
    const auto siteLit = [&] {
        const QList<QQuickItem *> lit = shell.visibleItems([](QQuickItem *item) {
            return item->objectName().startsWith(QLatin1String("folderDialogDelegate"))
                && item->property("highlighted").toBool()
                && item->property("fileName").toString() == QLatin1String("site");
        });
        return !lit.isEmpty();
    };
    ASSERT_TRUE(waitUntil(siteLit));
    shoot(shell.mainWindow(), QStringLiteral("shell-website-folder-panel"));
    QMetaObject::invokeMethod(panel, "reject");
}

INSTANTIATE_TEST_SUITE_P(Appearances, ShellScreenshots, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

// MARK: The onboarding guide

// The guide's overlay in the main window, once its card has been measured and placed.
OnboardingCoachmarkOverlayModel *guideOverlay(QQuickWindow *window)
{
    auto *overlay = window->findChild<QQuickItem *>(QStringLiteral("onboardingOverlay"));
    return overlay ? overlay->property("model").value<OnboardingCoachmarkOverlayModel *>() : nullptr;
}

// Lets the window show and draw until the guide's card is measured and placed. (Grabbing a frame by hand here
// would stop the window from reporting the frames the screenshot waits for.)
void renderFrames(QQuickWindow *window)
{
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window, kHangGuardMs));
    OnboardingCoachmarkOverlayModel *overlay = guideOverlay(window);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(waitUntil([overlay] { return !overlay->shown() || overlay->measuredCardSize().height() > 0; }));
}

TEST_P(ShellScreenshots, GuideAtAddAppAndItsCardDragged)
{
    LoadedShell shell(false);
    ASSERT_NE(shell.root, nullptr);
    QQuickWindow *window = shell.window("mainWindow");
    renderFrames(window);
    OnboardingCoachmarkOverlayModel *overlay = guideOverlay(window);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->title(), QStringLiteral("Add an app"));
    EXPECT_TRUE(overlay->hasSpotlight());
    shoot(window, QStringLiteral("onboarding-add-app"));

    // Dragged away, the card stays where it was put.
    overlay->dragChanged(QPointF(240, 180));
    overlay->dragEnded(QPointF(260, 200));
    renderFrames(window);
    EXPECT_TRUE(overlay->isCardDragged());
    shoot(window, QStringLiteral("onboarding-dragged-card"));
}

// A replay at Build on a machine with only the command-line tools: the card warns about Xcode.
TEST_P(ShellScreenshots, GuideAtBuildWithTheXcodeWarning)
{
    LoadedShell shell(true, [](LoadedShell &fresh) {
        fresh.tools.setFailure(QStringLiteral("xcodebuild"), QStringLiteral("command-line-tools"));
        fresh.endOnboardingGuide();
    });
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    StudioInspectorController *controller = shell.controller();
    ASSERT_TRUE(waitUntil([controller] { return !controller->onboardingPrerequisites()->hasXcode(); }));
    controller->runOnboardingGuide();
    QQuickWindow *window = shell.window("mainWindow");
    renderFrames(window);
    ASSERT_TRUE(controller->onboardingOverlay());
    EXPECT_EQ(controller->onboardingOverlay()->prerequisiteHint, OnboardingPrerequisitesViewModel::xcodeUnavailableHint);
    shoot(window, QStringLiteral("onboarding-build-xcode-warning"));
}

// The last action of a stage: the screen's own continue button continues, the card has no Next.
TEST_P(ShellScreenshots, GuideAtAContinuation)
{
    LoadedShell shell(true, [](LoadedShell &fresh) { fresh.endOnboardingGuide(); });
    ASSERT_NE(shell.root, nullptr);
    shell.setReduceMotion(true);
    shell.settle();
    StudioInspectorController *controller = shell.controller();
    controller->runOnboardingGuide();
    controller->router()->setCurrentStep(StudioStep::codeSigning);
    controller->onboardingGuide()->nextAction();
    controller->onboardingGuide()->nextAction();
    EXPECT_TRUE(controller->isGuideContinuationActive());
    QQuickWindow *window = shell.window("mainWindow");
    renderFrames(window);
    // The ring on the signing screen's continue button once the screen has come in.
    OnboardingCoachmarkOverlayModel *overlay = guideOverlay(window);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(waitUntil([overlay] { return overlay->hasSpotlight(); }));
    shoot(window, QStringLiteral("onboarding-continuation"));
}

// The coach mark on the step screens' own controls: the Build step's scheme menu, the installer background choice
// and the installer preview of the disk-image step and the website card that stands for the live site address.
TEST_P(ShellScreenshots, GuideOnTheStepScreens)
{
    LoadedShell shell(true, [](LoadedShell &fresh) { fresh.endOnboardingGuide(); });
    ASSERT_NE(shell.root, nullptr);
    shell.setReduceMotion(true);
    shell.settle();
    StudioInspectorController *controller = shell.controller();
    QQuickWindow *window = shell.window("mainWindow");
    const auto shootAt = [&](const char *target, const QString &name) {
        renderFrames(window);
        OnboardingCoachmarkOverlayModel *overlay = guideOverlay(window);
        ASSERT_NE(overlay, nullptr);
        // The canvas scrolls the control into view; the ring follows it there.
        const QList<QQuickItem *> shown = shell.visibleItems([&](QQuickItem *item) {
            return item->objectName() == QLatin1String(target) && item->width() > 0
                && window->findChild<QQuickItem *>(QStringLiteral("centerCanvas"))->isAncestorOf(item);
        });
        ASSERT_FALSE(shown.isEmpty()) << target;
        QQuickItem *control = shown.first();
        EXPECT_TRUE(waitUntil([&] {
            const QRectF place = overlay->space()->mapRectFromItem(control, QRectF(0, 0, control->width(), control->height()));
            return overlay->hasSpotlight() && overlay->spotlight().contains(place.center());
        })) << target;
        shoot(window, name);
    };
    controller->runOnboardingGuide();
    shootAt("guide-action-1-0", QStringLiteral("onboarding-build-scheme"));
    controller->router()->setCurrentStep(StudioStep::dmgPresentation);
    shootAt("guide-action-3-0", QStringLiteral("onboarding-dmg-artwork"));
    controller->onboardingGuide()->nextAction();
    shootAt("guide-action-3-1", QStringLiteral("onboarding-dmg-preview"));
    controller->router()->setCurrentStep(StudioStep::githubRelease);
    controller->onboardingGuide()->nextAction();
    shootAt("guide-action-6-1", QStringLiteral("onboarding-distribute-site"));
}

// Sent back to add app with the sidebar hidden and an app selected: nothing to spotlight, so no dim and the
// card in the middle, offering the selected app.
TEST_P(ShellScreenshots, GuideWithNoTarget)
{
    LoadedShell shell(true, [](LoadedShell &fresh) {
        const OnboardingProgress sentBack {OnboardingStage::addApp, fresh.orbit.id, true, false, false};
        fresh.defaults->setValue(OnboardingProgressStore::standardKey(), sentBack.toJson());
    });
    ASSERT_NE(shell.root, nullptr);
    shell.settle();
    shell.controller()->toggleSidebar();
    QQuickWindow *window = shell.window("mainWindow");
    renderFrames(window);
    // The sidebar slides away; the picture waits for its end.
    QQuickItem *sidebarColumn = window->findChild<QQuickItem *>(QStringLiteral("appsSidebar"))->parentItem();
    EXPECT_TRUE(waitUntil([sidebarColumn] { return sidebarColumn->width() == 0; }));
    OnboardingCoachmarkOverlayModel *overlay = guideOverlay(window);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(waitUntil([overlay] { return !overlay->hasSpotlight(); }));
    EXPECT_TRUE(overlay->showsUseSelectedApp());
    EXPECT_EQ(overlay->cardCenter().x(), overlay->space()->width() / 2);
    shoot(window, QStringLiteral("onboarding-no-target"));
}

// The all-in-one studio of a user past the guide: the inspector's "Show Guided Steps" with its tip below it.
TEST_P(ShellScreenshots, GuidedStepsTipInTheInspector)
{
    LoadedShell shell(true, [](LoadedShell &fresh) { fresh.endOnboardingGuide(); });
    ASSERT_NE(shell.root, nullptr);
    shell.setReduceMotion(true);
    shell.settle();
    shell.controller()->switchToUnifiedMode();
    QQuickWindow *window = shell.window("mainWindow");
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window, kHangGuardMs));
    auto *tip = window->findChild<QQuickItem *>(QStringLiteral("guidedStepsTip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(waitUntil([tip] { return tip->isVisible() && tip->height() > 0; }));
    auto *scroll = window->findChild<QQuickItem *>(QStringLiteral("inspectorScroll"));
    ASSERT_NE(scroll, nullptr);
    scroll->setProperty("contentY", std::max(0.0, scroll->property("contentHeight").toDouble() - scroll->height()));
    shoot(window, QStringLiteral("onboarding-guided-steps-tip"));
}

// The build source's "Include local app changes" toggle (the picker's own control) with its discovery tip shown
// inline below it; the click on the toggle that a user would make retires the tip, which leaves the toggle alone.
TEST_P(ShellScreenshots, TipInlineBelowItsControl)
{
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    FeatureTipCenter tips(defaults, std::make_shared<ManualClock>(700000000));
    ASSERT_TRUE(tips.configure(QString()));
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setInitialProperties({{QStringLiteral("tipCenter"), QVariant::fromValue<QObject *>(&tips)}});
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Vellport.Canvas
import Vellport.Onboarding
import Vellport.Shell
import Vellport.Steps

ShellWindow {
    required property QtObject tipCenter
    width: 520; height: 240
    visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    StudioCard {
        x: 24; y: 24; width: 472
        ColumnLayout {
            width: 440
            spacing: 8
            OnboardingEnvironment.tips: tipCenter
            StudioText { text: "App build source"; textStyle: "headline" }
            StepToggle {
                objectName: "includeLocalChanges"
                text: "Include local app changes"
                onToggled: if (checked) tipCenter.invalidateTip("IncludeLocalChangesTip")
            }
            DiscoveryTipView { objectName: "tip"; tip: "IncludeLocalChangesTip"; eligible: true }
        }
    }
}
)",
        QUrl(QStringLiteral("qrc:/screenshots/tip-inline.qml")));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    ASSERT_NE(window, nullptr);
    // The first frame is the picture: a frame grabbed by hand before it would leave none to wait for.
    shoot(window, QStringLiteral("onboarding-tip-inline"));
    auto *tip = window->findChild<QQuickItem *>(QStringLiteral("tip"));
    auto *toggle = window->findChild<QQuickItem *>(QStringLiteral("includeLocalChanges"));
    ASSERT_TRUE(tip && toggle);
    EXPECT_TRUE(tip->property("shown").toBool());
    EXPECT_GE(tip->mapToScene(QPointF()).y(), toggle->mapToScene(QPointF(0, toggle->height())).y());

    QTest::mouseClick(window, Qt::LeftButton, {}, toggle->mapToScene(QPointF(20, toggle->height() / 2)).toPoint());
    EXPECT_TRUE(toggle->property("checked").toBool());
    EXPECT_TRUE(tips.isInvalidated(FeatureTip::includeLocalChanges));
    EXPECT_TRUE(waitUntil([tip] { return !tip->property("shown").toBool(); }));
    EXPECT_TRUE(toggle->isVisible());
}

} // namespace
