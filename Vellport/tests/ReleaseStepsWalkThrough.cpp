// The version-and-notes, update, hosting and summary steps driven through the real main window with mouse clicks
// and typing: real git for the notes import and the repositories, the xcodegen stand-in for the update set-up,
// release engines that answer at once and a loopback server for the publication check.

#include "GitSandbox.h"
#include "LoadedShell.h"
#include "LoopbackHttpServer.h"
#include "StudioCanvasController.h"
#include "onboarding/OnboardingProgressStore.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The main window over real git repositories: Orbit's project folder is a repository with one commit whose origin
// is "orbitlabs/orbit" on the code-hosting service.
struct ReleaseStepsShell
{
    GitSandbox git;
    LoadedShell shell;

    explicit ReleaseStepsShell(const std::function<void(LoadedShell &)> &beforeLoad = {})
        : shell(true, [this, beforeLoad](LoadedShell &loading) {
            const QString folder = loading.home.filePath(QStringLiteral("Projects/Orbit"));
            git.git(
                folder, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
            git.git(folder,
                {QStringLiteral("remote"), QStringLiteral("add"), QStringLiteral("origin"),
                    QStringLiteral("git@github.com:orbitlabs/orbit.git")});
            git.commit(folder, QStringLiteral("Sync orbits across Macs in the background"), QStringLiteral("README.md"),
                "Orbit\n");
            loading.endOnboardingGuide();
            if (beforeLoad)
                beforeLoad(loading);
        })
    {
        // Tall enough that every control of a screen is inside the window.
        mainWindow()->resize(1300, 1800);
        shell.settle();
    }

    QQuickWindow *mainWindow() const { return shell.window("mainWindow"); }
    StudioViewModel *studio() const { return shell.controller()->viewModel(); }
    ProfileStore *store() const { return shell.app->profileStore(); }
    ProjectProfile stored(const QUuid &id) const
    {
        for (const ProjectProfile &profile : store()->profiles())
            if (profile.id == id)
                return profile;
        return {};
    }

    // The shown item of that name; null when there is none.
    QQuickItem *item(const QString &name) const
    {
        // Loaded screens and delegates are items of their parents, not always their QObject children: walk the
        // item tree.
        QList<QQuickItem *> items {mainWindow()->contentItem()};
        for (qsizetype i = 0; i < items.size(); ++i) {
            QQuickItem *candidate = items.at(i);
            if (!candidate->isVisible())
                continue;
            if (candidate->objectName() == name && candidate->width() > 0 && candidate->height() > 0)
                return candidate;
            items.append(candidate->childItems());
        }
        return nullptr;
    }
    // A non-visual object (a dialog, a panel) of a shown item, by its name.
    QObject *object(const QString &name) const
    {
        QList<QQuickItem *> items {mainWindow()->contentItem()};
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (QObject *found = items.at(i)->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
                return found;
            items.append(items.at(i)->childItems());
        }
        return nullptr;
    }
    QQuickItem *waitForItem(const QString &name) const
    {
        QQuickItem *found = nullptr;
        waitUntil([&] { return (found = item(name)) != nullptr; });
        return found;
    }
    // Brings the item into the canvas's view and clicks its middle.
    bool click(const QString &name, Qt::KeyboardModifiers modifiers = {}) const
    {
        QQuickItem *target = waitForItem(name);
        if (!target)
            return false;
        QCoreApplication::processEvents();
        const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(mainWindow(), Qt::LeftButton, modifiers, centre);
        return true;
    }
    // Replaces a text field's text by typing.
    bool type(const QString &field, const QString &text) const
    {
        if (!click(field))
            return false;
        QTest::keyClick(mainWindow(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(mainWindow(), Qt::Key_Backspace);
        typeKeys(text);
        return true;
    }
    // Types the text key by key into the item with focus.
    void typeKeys(const QString &text) const
    {
        for (const QChar character : text) {
            if (character == QLatin1Char('\n'))
                QTest::keyClick(mainWindow(), Qt::Key_Return);
            else
                QTest::keyClick(mainWindow(), character.toLatin1());
        }
    }
    void go(int step) const
    {
        shell.controller()->router()->go(step);
        QCoreApplication::processEvents();
    }
    QString text(const QString &name) const
    {
        QQuickItem *found = waitForItem(name);
        return found ? found->property("text").toString() : QString();
    }
};

} // namespace

TEST(ReleaseStepsWalkThrough, VersionBumpsTheBlockersBuildAndNotesFromGit)
{
    ReleaseStepsShell walk;
    ReleaseNotesViewModel *editor = walk.studio()->releaseNotesVM();
    walk.go(4);

    ASSERT_TRUE(walk.type(QStringLiteral("targetVersionField"), QStringLiteral("1.4.2")));
    EXPECT_EQ(editor->targetVersion(), QStringLiteral("1.4.2"));
    editor->setTargetBuild(7);
    ASSERT_TRUE(walk.click(QStringLiteral("bump-minor")));
    EXPECT_EQ(editor->targetVersion(), QStringLiteral("1.5.0"));
    EXPECT_EQ(walk.text(QStringLiteral("targetVersionField")), QStringLiteral("1.5.0"));
    EXPECT_EQ(walk.text(QStringLiteral("buildLabel")), QString::number(editor->targetBuild()));

    // The published feed knows build 47: the red blocker offers build 48, which clears it.
    editor->updateVersionInfo({QStringLiteral("1.4.2"), 7, QStringLiteral("1.4.2"), 47, 48});
    ASSERT_NE(walk.waitForItem(QStringLiteral("validationCallout")), nullptr);
    EXPECT_EQ(walk.text(QStringLiteral("validationTitle")), QStringLiteral("Sparkle Update Will Be Ignored"));
    EXPECT_EQ(walk.text(QStringLiteral("useBuildButton")), QStringLiteral("Use Build 48"));
    ASSERT_TRUE(walk.click(QStringLiteral("useBuildButton")));
    EXPECT_EQ(editor->targetBuild(), 48);
    EXPECT_TRUE(waitUntil([&] { return walk.item(QStringLiteral("validationCallout")) == nullptr; }));

    // The stepper's arrows move the build one at a time.
    ASSERT_TRUE(walk.click(QStringLiteral("buildIncrement")));
    EXPECT_EQ(editor->targetBuild(), 49);

    // The notes come from the project's git history, and typing edits them.
    ASSERT_TRUE(walk.click(QStringLiteral("importNotesButton")));
    ASSERT_TRUE(waitUntil([&] {
        return editor->releaseNotesText().contains(QStringLiteral("Sync orbits across Macs in the background"));
    }));
    EXPECT_FALSE(editor->isGeneratingNotes());
    QQuickItem *notes = walk.waitForItem(QStringLiteral("notesTextArea"));
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->property("text").toString(), editor->releaseNotesText());
    ASSERT_TRUE(walk.click(QStringLiteral("notesTextArea")));
    QTest::keyClick(walk.mainWindow(), Qt::Key_End, Qt::ControlModifier);
    walk.typeKeys(QStringLiteral("\n- \"Quotes\" -- stay as typed"));
    EXPECT_TRUE(editor->releaseNotesText().endsWith(QStringLiteral("\n- \"Quotes\" -- stay as typed")));

    // Continue, its label 10 points in from the large button's own padding and 4 down, leads to the update
    // framework, whose Continue is padded alike.
    QQuickItem *toUpdates = walk.waitForItem(QStringLiteral("guide-next-action"));
    ASSERT_NE(toUpdates, nullptr);
    EXPECT_EQ(toUpdates->property("text").toString(), QStringLiteral("Continue to Sparkle Updates"));
    LoadedShell::expectLabelInset(toUpdates, QPointF(16 + 10, 7 + 4));
    ASSERT_TRUE(walk.click(QStringLiteral("guide-next-action")));
    EXPECT_EQ(walk.shell.controller()->router()->currentStep(), StudioStep::sparkle);
    QQuickItem *toDistribution = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        toDistribution = walk.item(QStringLiteral("guide-next-action"));
        return toDistribution
            && toDistribution->property("text").toString() == QLatin1String("Continue to Distribution");
    }));
    LoadedShell::expectLabelInset(toDistribution, QPointF(16 + 10, 7 + 4));
}

TEST(ReleaseStepsWalkThrough, UpdateSetUpIntegratesTheSampleProjectAndAFailedReapplyShowsRed)
{
    ProjectProfile demo;
    ReleaseStepsShell walk([&](LoadedShell &loading) {
        demo = loading.xcodeGenApp(QStringLiteral("Demo"), QStringLiteral("com.example.demo"));
        loading.moreApps.append(demo);
    });
    walk.store()->setSelectedProfileID(demo.id);
    walk.shell.settle();
    walk.go(5);
    SparkleViewModel *sparkle = walk.studio()->sparkleVM();

    ASSERT_NE(walk.waitForItem(QStringLiteral("guide-updates-setup")), nullptr);
    ASSERT_TRUE(walk.click(QStringLiteral("guide-action-5-0")));
    ASSERT_TRUE(waitUntil([&] { return !sparkle->isInjectingSparkle() && sparkle->sparkleInjectionStatus(); }));
    EXPECT_EQ(sparkle->sparkleInjectionStatus(),
        QStringLiteral("✓ Sparkle package & SparkleUpdater.swift successfully injected into Demo!"));
    EXPECT_TRUE(QFileInfo::exists(walk.shell.home.filePath(QStringLiteral(".sparkle/ed25519_priv"))));
    EXPECT_TRUE(QFileInfo::exists(walk.shell.home.filePath(QStringLiteral("Projects/Demo/Demo/SparkleUpdater.swift"))));
    ASSERT_NE(walk.waitForItem(QStringLiteral("guide-updates-verified")), nullptr);
    EXPECT_EQ(walk.item(QStringLiteral("guide-updates-setup")), nullptr);

    // project.yml lost its package and xcodegen now rejects it: the reapply fails, and the card says so in red.
    writeFile(walk.shell.home.filePath(QStringLiteral("Projects/Demo/project.yml")),
        LoadedShell::xcodeGenSpec(QStringLiteral("Demo")));
    walk.shell.tools.setFailure(QStringLiteral("xcodegen"), QStringLiteral("invalid-spec"));
    EXPECT_EQ(walk.item(QStringLiteral("reapplyFailure")), nullptr);
    ASSERT_TRUE(walk.click(QStringLiteral("integrationDetails")));
    ASSERT_TRUE(walk.click(QStringLiteral("reapplyButton")));
    ASSERT_TRUE(waitUntil([&] { return walk.item(QStringLiteral("reapplyFailure")) != nullptr; }));
    EXPECT_TRUE(
        walk.text(QStringLiteral("statusText"))
            .startsWith(QStringLiteral("❌ Sparkle was added to project.yml, but xcodegen could not regenerate")));
    EXPECT_TRUE(sparkle->sparkleInjectionStatus()->startsWith(QStringLiteral("❌ Sparkle was added to project.yml")));
    walk.shell.tools.setFailure(QStringLiteral("xcodegen"), QString());

    // A typed download pattern is saved exactly as typed.
    ASSERT_TRUE(walk.click(QStringLiteral("advancedFeedSettings")));
    const QString typed = QStringLiteral("https://demo.app/files/{dmg} ");
    ASSERT_TRUE(walk.type(QStringLiteral("downloadPatternFieldInput"), typed));
    EXPECT_EQ(walk.stored(demo.id).sparkle.downloadURLPattern, typed);
}

TEST(ReleaseStepsWalkThrough, HostingFillsTheMirrorAndTheSiteAndAsksForTheReview)
{
    ReleaseStepsShell walk;
    const QUuid orbit = walk.shell.orbit.id;
    walk.go(6);

    // Nothing linked: the hint shows and the review waits.
    ASSERT_NE(walk.waitForItem(QStringLiteral("websiteHint")), nullptr);
    QQuickItem *review = walk.waitForItem(QStringLiteral("guide-next-action"));
    ASSERT_NE(review, nullptr);
    EXPECT_FALSE(review->isEnabled());
    // Its label, the "checklist" symbol and then the text 6 points after it, stands 16 points in from the large
    // button's own padding and 6 down.
    EXPECT_EQ(review->property("text").toString(), QStringLiteral("Review Release"));
    LoadedShell::expectLabelInset(review, QPointF(16 + 16, 7 + 6));
    QQuickItem *symbol = LoadedShell::labelPart(review, false);
    QQuickItem *label = LoadedShell::labelPart(review, true);
    ASSERT_TRUE(symbol && label);
    EXPECT_EQ(symbol->property("name").toString(), QStringLiteral("checklist"));
    EXPECT_EQ(label->property("text").toString(), QStringLiteral("Review Release"));
    EXPECT_NEAR(LoadedShell::sceneRect(symbol).left() - LoadedShell::sceneRect(review).left(), 16 + 16, 0.5);
    EXPECT_NEAR(LoadedShell::sceneRect(label).left() - LoadedShell::sceneRect(symbol).right(), 6, 0.5);

    // The mirror takes the app's own repository from its origin.
    ASSERT_TRUE(walk.click(QStringLiteral("guide-action-6-3")));
    ASSERT_TRUE(waitUntil([&] { return walk.stored(orbit).githubRelease.enabled; }));
    EXPECT_EQ(walk.stored(orbit).githubRelease.repoOwnerAndName, QStringLiteral("orbitlabs/orbit"));
    EXPECT_EQ(walk.item(QStringLiteral("websiteHint")), nullptr);
    ASSERT_TRUE(walk.type(QStringLiteral("guide-action-6-4"), QStringLiteral("  orbitlabs/orbit-app ")));
    EXPECT_EQ(walk.stored(orbit).githubRelease.repoOwnerAndName, QStringLiteral("orbitlabs/orbit-app"));

    // An existing website folder with a CNAME: the site address and the feed's addresses follow it.
    const QString site = walk.shell.home.filePath(QStringLiteral("Sites/orbit"));
    writeFile(site + QStringLiteral("/CNAME"), "orbit.app\n");
    ASSERT_TRUE(walk.click(QStringLiteral("chooseWebsiteFolderButton")));
    QObject *panel = walk.object(QStringLiteral("websiteFolderPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([&] { return panel->property("visible").toBool(); }));
    panel->setProperty("selectedFolder", QUrl::fromLocalFile(site));
    QMetaObject::invokeMethod(panel, "accept");
    ASSERT_TRUE(waitUntil([&] { return walk.stored(orbit).webDeploy.websiteRepoPath == site; }));
    const ProjectProfile linked = walk.stored(orbit);
    EXPECT_TRUE(linked.webDeploy.gitCommitAndPush);
    EXPECT_EQ(linked.webDeploy.siteURL, QStringLiteral("https://orbit.app"));
    EXPECT_EQ(linked.sparkle.downloadURLPattern, QStringLiteral("https://orbit.app/downloads/{dmg}"));
    EXPECT_EQ(linked.sparkle.releaseNotesURLPattern, QStringLiteral("https://orbit.app/downloads/{app}.md"));
    EXPECT_EQ(linked.sparkle.appcastPath, site + QStringLiteral("/downloads/appcast.xml"));
    // The card follows the store at once: the folder counts as linked.
    ASSERT_NE(walk.waitForItem(QStringLiteral("websiteLinked")), nullptr);
    EXPECT_EQ(walk.text(QStringLiteral("branchLine")), QStringLiteral("Website publishing branch: main"));
    // "Open Site": the arrow out of the window, then the text.
    QQuickItem *openSite = walk.waitForItem(QStringLiteral("openSiteButton"));
    ASSERT_NE(openSite, nullptr);
    LoadedShell::layOutPending(openSite->window());
    QQuickItem *arrow = LoadedShell::labelPart(openSite, false);
    QQuickItem *siteText = LoadedShell::labelPart(openSite, true);
    ASSERT_TRUE(arrow && siteText);
    EXPECT_EQ(arrow->property("name").toString(), QStringLiteral("arrow.up.right"));
    EXPECT_EQ(siteText->property("text").toString(), QStringLiteral("Open Site"));
    EXPECT_NEAR(LoadedShell::sceneRect(siteText).left() - LoadedShell::sceneRect(arrow).right(), 6, 0.5);

    // "Review Release" opens the pre-flight sheet.
    ASSERT_TRUE(walk.click(QStringLiteral("guide-next-action")));
    EXPECT_TRUE(waitUntil([&] { return walk.shell.controller()->showingPreFlightSheet(); }));
}

// With a website linked (so "Create Website…" and its GitHub panel are gone) and the GitHub command-line tool
// signed out, the hosting step's GitHub Releases card offers the tool's sign-in, and the review warns that the
// GitHub release fails until the tool is signed in.
TEST(ReleaseStepsWalkThrough, TheMirrorsSignInIsOfferedBesideALinkedWebsiteAndTheReviewFollowsIt)
{
    ReleaseStepsShell walk([](LoadedShell &loading) {
        const QString site = loading.home.filePath(QStringLiteral("site"));
        QDir().mkpath(site);
        loading.orbit.webDeploy.websiteRepoPath = site;
        loading.orbit.webDeploy.gitCommitAndPush = true;
        loading.orbit.webDeploy.siteURL = QStringLiteral("https://orbit.example.org");
        loading.orbit.githubRelease.enabled = true;
        loading.orbit.githubRelease.repoOwnerAndName = QStringLiteral("orbitlabs/orbit");
    });
    StudioInspectorController *controller = walk.shell.controller();
    walk.go(6);
    ASSERT_NE(walk.waitForItem(QStringLiteral("websiteLinked")), nullptr);
    EXPECT_EQ(walk.item(QStringLiteral("createWebsiteButton")), nullptr);
    ASSERT_NE(walk.waitForItem(QStringLiteral("gitHubCLIPanel")), nullptr);
    ASSERT_TRUE(waitUntil([&] { return walk.item(QStringLiteral("ghProblemTitle")) != nullptr; }));
    EXPECT_EQ(walk.text(QStringLiteral("ghProblemTitle")), QStringLiteral("GitHub CLI (gh) is not authenticated"));
    EXPECT_NE(walk.item(QStringLiteral("ghTerminalLogin")), nullptr);

    // The review, asked for from the step: the GitHub release is a warning, not a blocker, and says why.
    // The texts of the review's GitHub row, as the sheet shows them (status, headline, explanation, ...).
    const auto reviewedGitHubRow = [&]() -> QStringList {
        if (!walk.click(QStringLiteral("guide-next-action")))
            return {};
        if (!waitUntil([&] { return controller->showingPreFlightSheet() && !controller->isPreparingRelease(); }))
            return {};
        QQuickItem *card = walk.waitForItem(QStringLiteral("itemCard_9"));
        QStringList texts;
        QList<QQuickItem *> items {card};
        for (qsizetype i = 0; card && i < items.size(); ++i) {
            if (!items.at(i)->isVisible())
                continue;
            const QString shown = items.at(i)->property("text").toString();
            if (!shown.isEmpty() && !texts.contains(shown))
                texts.append(shown);
            items.append(items.at(i)->childItems());
        }
        // Escape presses the footer's Cancel.
        QTest::keyClick(walk.mainWindow(), Qt::Key_Escape);
        waitUntil([&] { return !controller->showingPreFlightSheet(); });
        return texts;
    };
    QStringList row = reviewedGitHubRow();
    EXPECT_TRUE(row.contains(QStringLiteral("Warning"))) << row.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(row.contains(QStringLiteral("GitHub CLI not signed in")));
    EXPECT_TRUE(row.contains(QStringLiteral("Sign in to GitHub CLI (gh) to publish the release to orbitlabs/orbit.")));
    EXPECT_TRUE(row.contains(QStringLiteral(
        "The GitHub release fails until GitHub CLI is signed in. The rest of the release goes on, and the release "
        "ends needing attention: “GitHub publication failed”.")));
    EXPECT_FALSE(controller->showingPreFlightSheet());

    // Signed in from the card with a token, typed.
    ASSERT_TRUE(walk.click(QStringLiteral("ghTokenToggle")));
    // Typed once the form has opened.
    ASSERT_TRUE(waitUntil([&] {
        QQuickItem *form = walk.item(QStringLiteral("ghTokenFormReveal"));
        return form && form->property("openness").toReal() == 1;
    }));
    ASSERT_TRUE(walk.type(QStringLiteral("ghTokenField"), QStringLiteral("ghp_orbit")));
    ASSERT_TRUE(walk.click(QStringLiteral("ghConnectToken")));
    ASSERT_TRUE(waitUntil([&] { return walk.item(QStringLiteral("ghConnected")) != nullptr; }));
    EXPECT_TRUE(walk.text(QStringLiteral("ghLogin")).contains(QStringLiteral("@octo")));
    const QList<MacToolsEnvironment::Call> logins = walk.shell.tools.calls(QStringLiteral("gh"));
    ASSERT_FALSE(logins.isEmpty());
    EXPECT_TRUE(std::any_of(logins.cbegin(), logins.cend(), [](const MacToolsEnvironment::Call &call) {
        return call.arguments == QStringList({"auth", "login", "--with-token"})
            && call.standardInput == QByteArray("ghp_orbit\n");
    }));

    row = reviewedGitHubRow();
    EXPECT_TRUE(row.contains(QStringLiteral("Ready"))) << row.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(row.contains(QStringLiteral("Publishing to GitHub Releases")));
    EXPECT_TRUE(row.contains(QStringLiteral("orbitlabs/orbit")));
}

namespace {

// The item of that name in the window, shown or not.
QQuickItem *anyItem(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> items {window->contentItem()};
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i)->objectName() == name)
            return items.at(i);
        items.append(items.at(i)->childItems());
    }
    return nullptr;
}

// Right after every change of the release's view (a step of the run, the summary and its record), before the next
// frame: what the change replaced is deleted, and the window is a point wider or narrower, as when its edge is
// dragged, so every layout of the view places its items again at once. A layout that still listed an item replaced
// under it read the deleted item there. `changed` is told of each change as it happens.
void resizeAfterEveryChange(ReleaseStepsShell &walk, const std::function<void()> &changed)
{
    auto *canvas = walk.mainWindow()->findChild<StudioCanvasController *>();
    ASSERT_NE(canvas, nullptr);
    const auto resize = [&walk, wider = true]() mutable {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QQuickWindow *window = walk.mainWindow();
        const QSize before = window->size();
        window->resize(before.width() + (wider ? 1 : -1), before.height());
        wider = !wider;
        // Delivered now, as the window system's own resize is.
        QResizeEvent resized(window->size(), before);
        QCoreApplication::sendEvent(window, &resized);
    };
    const auto afterChange = [canvas, changed, resize] {
        changed();
        QMetaObject::invokeMethod(canvas, resize, Qt::QueuedConnection);
    };
    QObject::connect(canvas, &StudioCanvasController::stateChanged, canvas, afterChange);
    QObject::connect(walk.shell.app->pipelineManager(), &PipelineManager::stepsChanged, canvas, afterChange);
}

} // namespace

// The summary is made as a release ends: first without its record, whose advice is for a release published nowhere
// (one paragraph), then at once with it, waiting for the hosting provider (two); Check Publication finds the release
// live and turns it into the test of the update (one). The window is resized right after every change; the guidance
// and the status rows keep their items, whose texts change.
TEST(ReleaseStepsWalkThrough, CheckPublicationTurnsAPublishingReleaseLiveAndTheSummaryKeepsItsItems)
{
    LoopbackHttpServer server;
    server.setReply("GET", QStringLiteral("/downloads/appcast.xml"), {404, {}, {}, false});
    ReleaseStepsShell walk;
    // At its narrowest: the guidance is less than its 600 points wide and follows the canvas.
    walk.mainWindow()->resize(walk.mainWindow()->minimumWidth(), 1800);
    const QString site = walk.shell.home.filePath(QStringLiteral("site"));
    QDir().mkpath(site);
    const ProjectProfile orbit = publishingThrough(walk.stored(walk.shell.orbit.id), site, server, *walk.shell.engines);
    walk.store()->setSelectedProfile(orbit);

    // The advice after each change of the summary, and its items as first shown.
    QStringList states;
    QList<QPointer<QQuickItem>> items;
    const QStringList itemNames {QStringLiteral("guidanceParagraph1"), QStringLiteral("guidanceParagraph2"),
        QStringLiteral("status-notarization"), QStringLiteral("status-website")};
    resizeAfterEveryChange(walk, [&] {
        QQuickItem *guidance = walk.item(QStringLiteral("publicationGuidance"));
        const QString state = guidance ? guidance->property("publicationState").toString() : QString();
        if (!guidance || (!states.isEmpty() && states.last() == state))
            return;
        states.append(state);
        if (items.isEmpty()) {
            for (const QString &name : itemNames)
                items.append(anyItem(walk.mainWindow(), name));
        }
    });
    // The paragraphs the guidance shows.
    const auto paragraphs = [&] {
        QStringList shown;
        for (const QString &name : {QStringLiteral("guidanceParagraph1"), QStringLiteral("guidanceParagraph2")}) {
            if (QQuickItem *paragraph = walk.item(name))
                shown.append(paragraph->property("text").toString());
        }
        return shown;
    };

    walk.shell.app->pipelineManager()->start(*orbit.sourceProjectPath, AppSourceSelection::workingCopy(),
        QStringLiteral("Orbit"), QStringLiteral("1.4.0"), 42, QStringLiteral("- Faster orbits"), orbit);
    ASSERT_TRUE(waitUntil([&] { return walk.shell.app->pipelineManager()->completedManifest().has_value(); }))
        << walk.shell.app->pipelineManager()->errorMessageText().toStdString();
    ASSERT_EQ(walk.text(QStringLiteral("summaryHeadline")), QStringLiteral("Website Publishing"));
    EXPECT_EQ(walk.text(QStringLiteral("guidanceTitle")), QStringLiteral("Waiting for your hosting provider"));
    EXPECT_EQ(paragraphs(),
        QStringList({QStringLiteral("Vellport checks the public update feed and download every 30 seconds for up to 15 "
                                    "minutes while the app is open. You can return to Studio while it checks."),
            QStringLiteral(
                "Check Publication runs that check now. Open in Browser opens the site, which may still show "
                "the previous release.")}));
    // The automatic check found no feed; the release stays pending.
    ASSERT_TRUE(waitUntil([&] { return server.requestCount(QStringLiteral("/downloads/appcast.xml")) >= 1; }));
    ASSERT_TRUE(waitUntil([&] { return walk.item(QStringLiteral("checkPublicationButton")) != nullptr; }));

    // The hosting provider has published: the feed carries the release and the download has its size.
    const ReleaseManifest manifest = *walk.shell.app->pipelineManager()->completedManifest();
    ASSERT_TRUE(manifest.websitePublication);
    servePublishedRelease(server, manifest, walk.shell.home.filePath(QStringLiteral("published-appcast.xml")));
    ASSERT_TRUE(walk.click(QStringLiteral("checkPublicationButton")));
    ASSERT_TRUE(
        waitUntil([&] { return walk.text(QStringLiteral("summaryHeadline")) == QStringLiteral("Website Live"); }));
    EXPECT_EQ(walk.item(QStringLiteral("checkPublicationButton")), nullptr);
    EXPECT_EQ(walk.stored(orbit.id).releases().first().websitePublication->state, WebsitePublicationState::live);
    EXPECT_EQ(walk.text(QStringLiteral("guidanceTitle")), QStringLiteral("Ready to test the update"));
    EXPECT_EQ(paragraphs(),
        QStringList({QStringLiteral("Open an older installed version of your app and choose Check for Updates. Install "
                                    "the update and confirm the new version and changes. Downloading the new DMG alone "
                                    "does not test in-app updates.")}));

    EXPECT_EQ(states, QStringList({QStringLiteral("pending"), QStringLiteral("live")}));
    ASSERT_EQ(items.size(), itemNames.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_FALSE(items.at(i).isNull()) << itemNames.at(i).toStdString();
        EXPECT_EQ(items.at(i), anyItem(walk.mainWindow(), itemNames.at(i))) << itemNames.at(i).toStdString();
    }
}
