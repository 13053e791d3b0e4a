#pragma once

// The whole program over a temporary home folder with the stand-in developer tools, its windows loaded from the
// real QML: what the shell's screenshots and walk-throughs drive.

#include "CanvasScreenshotSupport.h"
#include "LoopbackHttpServer.h"
#include "MacToolsEnvironment.h"
#include "PresentedFrameWatch.h"
#include "ReplacedButtonGuard.h"
#include "ShellAppFixture.h"
#include "SigningViewModel.h"
#include "StudioInspectorController.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"
#include "TestPaths.h"
#include "WindowScreenshot.h"
#include "foundation/VellportError.h"
#include "onboarding/OnboardingProgressStore.h"
#include "profiles/ProfileFile.h"
#include "updates/SparkleEngine.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

// The program over a temporary home, with the stand-in developer tools (and room for an `xcrun` of the test's
// own, `signing`); with `sampleApp` the home holds the profile of "Orbit" whose Xcode project (two shared schemes)
// lies in the home folder too.
struct LoadedShell : AppFixture
{
    SigningTools signing;
    MacToolsEnvironment &tools = signing.tools;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QObject *root = nullptr;
    ProjectProfile orbit;
    // Further apps, listed after Orbit (`prepare` may add them).
    QList<ProjectProfile> moreApps;

    // `prepare` runs before the profile is written and the windows load (to lay out defaults, tool failures or the
    // sample app's settings).
    // A user who has been through the onboarding guide: no coach marks over the screens.
    void endOnboardingGuide()
    {
        OnboardingProgress ended;
        ended.isComplete = true;
        defaults->setValue(OnboardingProgressStore::standardKey(), ended.toJson());
    }

    explicit LoadedShell(bool sampleApp, const std::function<void(LoadedShell &)> &prepare = {})
    {
        // The keychain's Developer ID certificates that the signing tab lists.
        signing.identities({{QStringLiteral("5E0A3C1B7D9F2E4A6C8B0D1F3E5A7C9B1D3F5A7C"),
                                QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)")},
            {QStringLiteral("9B7D5F3A1C8E6B4D2F0A9C7E5B3D1F8A6C4E2B0D"),
                QStringLiteral("Developer ID Application: Orbit Labs Contracting (CONTRACT42)")}});
        if (sampleApp) {
            orbit = ProjectProfile::forNewApp(QStringLiteral("Orbit"), QStringLiteral("com.orbitlabs.orbit"));
            orbit.sourceProjectPath = writeOrbitProject();
            orbit.selectedScheme = QStringLiteral("Orbit");
            orbit.notarization.signingIdentity = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");
        }
        if (prepare)
            prepare(*this);
        if (sampleApp || !moreApps.isEmpty()) {
            QList<ProjectProfile> apps = moreApps;
            if (sampleApp)
                apps.prepend(orbit);
            writeFile(home.filePath(QStringLiteral(".vellport/profiles.json")), encodeProfileFile(apps));
        }
        load();
    }

    // A release of Orbit as its history records one that was published on GitHub.
    static ReleaseManifest recordedRelease(const QString &version, const QString &build)
    {
        ReleaseManifest release;
        release.appName = QStringLiteral("Orbit");
        release.version = version;
        release.buildNumber = build;
        release.releaseDate = 760000000;
        release.githubPublicationSucceeded = true;
        return release;
    }

    // Orbit's Xcode project in the home folder, with two shared schemes.
    QString writeOrbitProject()
    {
        return makeProject(
            QStringLiteral("Orbit"), QStringLiteral("1.0.0"), {QStringLiteral("Orbit"), QStringLiteral("Orbit Beta")});
    }

    // An Xcode project "<home>/Projects/<name>/<name>.xcodeproj" with its marketing version and shared schemes.
    QString makeProject(const QString &name, const QString &version, const QStringList &schemes)
    {
        const QString project = home.filePath(QStringLiteral("Projects/%1/%1.xcodeproj").arg(name));
        const QString settings = QStringLiteral("MARKETING_VERSION = %1;\n\t\t\t\tCURRENT_PROJECT_VERSION = 7;\n"
                                                "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = com.example.%2;\n"
                                                "\t\t\t\tPRODUCT_NAME = %3;")
                                     .arg(version, name.toLower(), name);
        writeFile(project + QStringLiteral("/project.pbxproj"),
            QStringLiteral("// !$*UTF8*$!\n{\n\tobjects = {\n\t\tA1B2C3D4E5F6A7B8C9D0E1F2 /* Release */ = {\n"
                           "\t\t\tisa = XCBuildConfiguration;\n\t\t\tbuildSettings = {\n\t\t\t\t%1\n\t\t\t};\n"
                           "\t\t\tname = Release;\n\t\t};\n\t};\n}\n")
                .arg(settings)
                .toUtf8());
        for (const QString &scheme : schemes)
            writeFile(project + QStringLiteral("/xcshareddata/xcschemes/") + scheme + QStringLiteral(".xcscheme"),
                "<Scheme/>\n");
        return project;
    }

    // The XcodeGen spec of `xcodeGenApp`'s project, before the update framework is added to it.
    static QByteArray xcodeGenSpec(const QString &name)
    {
        return QStringLiteral("name: %1\ntargets:\n  %1:\n    type: application\n    dependencies:\n"
                              "      - sdk: Cocoa.framework\n")
            .arg(name)
            .toUtf8();
    }
    // An app whose project "<home>/Projects/<name>" is generated by XcodeGen from its project.yml, with a SwiftUI
    // entry point in "<name>/<name>App.swift": what the one-click update set-up works on.
    ProjectProfile xcodeGenApp(const QString &name, const QString &bundleID)
    {
        const QString folder = home.filePath(QStringLiteral("Projects/") + name);
        writeFile(
            folder + QLatin1Char('/') + name + QStringLiteral(".xcodeproj/project.pbxproj"), "// !$*UTF8*$!\n{\n}\n");
        writeFile(folder + QStringLiteral("/project.yml"), xcodeGenSpec(name));
        writeFile(folder + QLatin1Char('/') + name + QLatin1Char('/') + name + QStringLiteral("App.swift"),
            QStringLiteral("import SwiftUI\n\n@main\nstruct %1: App {\n    var body: some Scene {\n"
                           "        WindowGroup {\n            ContentView()\n        }\n    }\n}\n")
                .arg(name)
                .toUtf8());
        ProjectProfile app = ProjectProfile::forNewApp(name, bundleID);
        app.sourceProjectPath = folder + QLatin1Char('/') + name + QStringLiteral(".xcodeproj");
        return app;
    }

    // Loads the windows, as a launch of the program does.
    void load()
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->load(QUrl(QStringLiteral("qrc:/Vellport/Shell/Main.qml")));
        root = engine->rootObjects().isEmpty() ? nullptr : engine->rootObjects().first();
    }
    // Closes the windows and loads them again over the same defaults, profiles and models.
    void relaunch()
    {
        root = nullptr;
        engine.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        load();
    }

    // The guides' panels go before the windows' engine.
    ~LoadedShell()
    {
        app->guides()->closeDeveloperIDGuide();
        app->guides()->closeAppPasswordGuide();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The design's reduced-motion setting, which every animated drawing follows.
    void setReduceMotion(bool reduce) { SettledScreenshot::setReduceMotion(*engine, reduce); }

    QQuickWindow *window(const char *name) const
    {
        return root ? qobject_cast<QQuickWindow *>(root->property(name).value<QObject *>()) : nullptr;
    }
    QQuickWindow *mainWindow() const { return window("mainWindow"); }
    StudioInspectorController *controller() const
    {
        QObject *studio = window("mainWindow")->property("studio").value<QObject *>();
        return studio ? qobject_cast<StudioInspectorController *>(studio->property("controller").value<QObject *>())
                      : nullptr;
    }
    // Lets the window's scheme scan and folder checks finish.
    void settle()
    {
        StudioInspectorController *studio = controller();
        waitUntil([studio] { return studio->schemeControl() != QLatin1String("none"); });
    }
    // A release of the sample app that stays in its archive stage until it is stopped.
    void startHeldRelease()
    {
        bool held = false;
        engines->holdAt = QStringLiteral("archive");
        engines->logLines.insert(QStringLiteral("archive"),
            {QStringLiteral("   Building Orbit (Release) for Any Mac..."),
                QStringLiteral("   Compiling 42 Swift files"), QStringLiteral("   Linking Orbit")});
        engines->onHold = [&](const QString &) { held = true; };
        ReleaseNotesViewModel *editor = controller()->viewModel()->releaseNotesVM();
        editor->setTargetVersion(QStringLiteral("1.4.0"));
        editor->setTargetBuild(42);
        app->pipelineManager()->start(*orbit.sourceProjectPath, AppSourceSelection::workingCopy(),
            QStringLiteral("Orbit"), QStringLiteral("1.4.0"), 42, QStringLiteral("- Faster orbits"), orbit);
        waitUntil([&] { return held; });
        engines->onHold = {};
        // The batched log reaches the views at its next flush.
        waitUntil([this] { return !app->pipelineManager()->logs().isEmpty(); });
    }
    // Once the main window has presented a frame made after now: what the models changed so far is on the screen.
    void waitForFrame()
    {
        PresentedFrameWatch frames;
        frames.setWindow(mainWindow());
        bool presented = false;
        QObject::connect(&frames, &PresentedFrameWatch::presented, [&presented] { presented = true; });
        frames.expect();
        waitUntil([&presented] { return presented; });
    }
    // The user takes in what just came up: the window shows it, long enough for a button that came up in another's
    // place to take presses.
    void pauseBeforePressing()
    {
        waitForFrame();
        interactionClock->advance(ReplacedButtonGuard::guardSeconds);
    }
    // Cuts off, at the studio tools' time limit of `seconds`, every run held by a hook that creates `started` as it
    // runs, one after the other as each starts, until `done` holds: a read superseded by a later one still waits.
    bool timeOutHeldRuns(const QString &started, double seconds, const std::function<bool()> &done)
    {
        return waitUntil([&] {
            if (QFile::exists(started) && toolClock->sleeperCount() > 0) {
                QFile::remove(started);
                toolClock->advance(seconds);
            }
            return done();
        });
    }
    void stopRelease()
    {
        app->pipelineManager()->cancel();
        waitUntil([this] { return !app->pipelineManager()->isRunning(); });
    }

    bool activate(QQuickWindow *shown)
    {
        shown->show();
        shown->requestActivate();
        return QTest::qWaitForWindowActive(shown, kHangGuardMs);
    }

    // The first item of the window with that name, or null.
    QQuickItem *item(const QString &objectName) const { return mainWindow()->findChild<QQuickItem *>(objectName); }
    // The visible items of the window for which `matches` holds, sheets and menus included, in drawing order.
    // The visual tree is walked: a view's delegates belong to no object but their view's content.
    QList<QQuickItem *> visibleItems(const std::function<bool(QQuickItem *)> &matches) const
    {
        QList<QQuickItem *> found;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            if (matches(item))
                found.append(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(mainWindow()->contentItem());
        return found;
    }
    // The first visible item of that name with a size, sheets and delegates included; null when none shows.
    QQuickItem *visibleItem(const QString &objectName) const
    {
        const QList<QQuickItem *> found = visibleItems([&](QQuickItem *candidate) {
            return candidate->objectName() == objectName && candidate->width() > 0 && candidate->height() > 0;
        });
        return found.isEmpty() ? nullptr : found.first();
    }
    // The same, once it shows.
    QQuickItem *waitForItem(const QString &objectName) const
    {
        QQuickItem *found = nullptr;
        waitUntil([&] { return (found = visibleItem(objectName)) != nullptr; });
        return found;
    }
    // The open panel (a file or folder dialog) of that name, once one shows; null when none opens. A panel belongs
    // to the item that asked for it, so the shown items' own objects are searched.
    QObject *openPanel(const QString &objectName) const
    {
        QObject *found = nullptr;
        waitUntil(
            [&] {
                for (QQuickItem *shown : visibleItems([](QQuickItem *) { return true; })) {
                    for (QObject *candidate : shown->findChildren<QObject *>(objectName, Qt::FindDirectChildrenOnly)) {
                        if (!qobject_cast<QQuickItem *>(candidate) && candidate->property("visible").toBool()) {
                            found = candidate;
                            return true;
                        }
                    }
                }
                return false;
            });
        return found;
    }
    // Answers an open folder panel with that folder, as its default button does.
    static void chooseFolder(QObject *panel, const QString &path)
    {
        panel->setProperty("selectedFolder", QUrl::fromLocalFile(path));
        QMetaObject::invokeMethod(panel, "accept");
    }
    // The rows of the apps sidebar, top to bottom, by their app names.
    QStringList sidebarApps() const
    {
        QList<QQuickItem *> rows = visibleItems([](QQuickItem *candidate) {
            return QByteArray(candidate->metaObject()->className()).startsWith("StudioSidebarRow");
        });
        std::sort(rows.begin(), rows.end(),
            [](QQuickItem *a, QQuickItem *b) { return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y(); });
        QStringList names;
        for (QQuickItem *row : rows)
            names.append(row->property("title").toString());
        return names;
    }
    QQuickItem *sidebarRow(const QString &appName) const
    {
        const QList<QQuickItem *> rows = visibleItems([&](QQuickItem *candidate) {
            return QByteArray(candidate->metaObject()->className()).startsWith("StudioSidebarRow")
                && candidate->property("title").toString() == appName;
        });
        return rows.isEmpty() ? nullptr : rows.first();
    }
    // The model of the shown command bar, whose status line ("Ready to Ship: Orbit v1.0.0", ...) and its tool tip
    // are what the bar draws; null when no bar shows.
    QObject *commandBarModel() const
    {
        const QList<QQuickItem *> bars = visibleItems([](QQuickItem *item) {
            return QByteArray(item->metaObject()->className()).startsWith("StudioCommandBar");
        });
        for (QQuickItem *bar : bars)
            for (QObject *model : bar->findChildren<QObject *>())
                if (QByteArray(model->metaObject()->className()) == "StudioCommandBarModel")
                    return model;
        return nullptr;
    }

    // An item of an open menu, once the menu has opened and laid its items out; null when none shows.
    QQuickItem *openMenuItem(const std::function<bool(QQuickItem *)> &matches) const
    {
        QQuickItem *found = nullptr;
        QPointF last(-1, -1);
        waitUntil([&] {
            const QList<QQuickItem *> items = visibleItems([&](QQuickItem *item) {
                auto *menu = item->property("menu").value<QObject *>();
                return menu && menu->property("opened").toBool() && item->width() > 0 && matches(item);
            });
            if (items.isEmpty())
                return false;
            // Laid out: the same place in two turns of the event loop.
            const QPointF place = items.first()->mapToScene(QPointF());
            const bool settled = found == items.first() && place == last;
            found = items.first();
            last = place;
            return settled;
        });
        return found;
    }

    // The middle of an item, in the window.
    static QPoint centre(QQuickItem *target)
    {
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    // How far a button's label (its symbol and text) stands in from the button's top-left corner.
    static QPointF labelInset(QQuickItem *button)
    {
        auto *content = button ? button->property("contentItem").value<QQuickItem *>() : nullptr;
        if (!content)
            return {-1, -1};
        return content->mapRectToItem(button, content->childrenRect()).topLeft();
    }
    // Where an item lies in the window.
    static QRectF sceneRect(QQuickItem *item)
    {
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    }
    // The shown child of a button's label that is a text, or else its symbol.
    static QQuickItem *labelPart(QQuickItem *button, bool text)
    {
        QList<QQuickItem *> items {button};
        for (qsizetype i = 0; i < items.size(); ++i) {
            QQuickItem *item = items.at(i);
            if (!item->isVisible())
                continue;
            const bool isText = item->inherits("QQuickText");
            const bool isSymbol = QByteArray(item->metaObject()->className()).startsWith("StudioSymbol");
            if ((text && isText) || (!text && isSymbol))
                return item;
            items.append(item->childItems());
        }
        return nullptr;
    }
    // The label inset as expected, up to the half point a layout's whole-point width leaves on each side.
    static void expectLabelInset(QQuickItem *button, QPointF expected)
    {
        ASSERT_NE(button, nullptr);
        const QPointF inset = labelInset(button);
        EXPECT_NEAR(inset.x(), expected.x(), 0.5) << button->property("text").toString().toStdString();
        EXPECT_NEAR(inset.y(), expected.y(), 0.5) << button->property("text").toString().toStdString();
    }
    // Lays out what is pending, so an item's place is the one it will have: a press lets events run, and a layout
    // that moved the item then would send the release elsewhere.
    static void layOutPending(QQuickWindow *window) { window->grabWindow(); }
    void click(QQuickItem *target, Qt::MouseButton button = Qt::LeftButton) const
    {
        if (!target) {
            ADD_FAILURE() << "nothing to click";
            return;
        }
        layOutPending(mainWindow());
        QTest::mouseClick(mainWindow(), button, Qt::NoModifier, centre(target));
    }
    // Waits for the item named `objectName` and clicks it; false when it never came.
    bool clickItem(const QString &objectName) const
    {
        QQuickItem *target = waitForItem(objectName);
        if (!target)
            return false;
        click(target);
        return true;
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(mainWindow(), key, modifiers);
    }
    // One key press per character (Latin-1), as the keyboard sends them.
    void type(const QString &text)
    {
        for (const QChar character : text)
            QTest::keyClick(mainWindow(), character.toLatin1());
    }
};

// The hosting of a release's website has published it: `server` serves the release's feed with its item (download,
// signature and size) and answers for the download with its size. The feed is written to the file `scratch` first;
// with `dripIntervalMs` it is sent a byte at a time, so a check of it lasts.
inline void servePublishedRelease(
    LoopbackHttpServer &server, const ReleaseManifest &release, const QString &scratch, int dripIntervalMs = 0)
{
    const WebsitePublication &publication = release.websitePublication.value();
    SparkleEngine::createAppcast(scratch, release.appName, publication.feedURL.toString(QUrl::FullyEncoded));
    SparkleEngine().insertAppcastItem(scratch, release.appName, release.version, release.buildNumber,
        publication.downloadURL.toString(QUrl::FullyEncoded),
        publication.downloadURL.resolved(QUrl(release.appName + QStringLiteral(".md"))).toString(QUrl::FullyEncoded),
        publication.expectedSignature, QString::number(publication.expectedSize), QStringLiteral("14.0"));
    LoopbackHttpServer::Reply feed {200, readFile(scratch), {}, false};
    feed.dripIntervalMs = dripIntervalMs;
    server.setReply("GET", publication.feedURL.path(), feed);
    server.setReply("HEAD", publication.downloadURL.path(),
        {200, {}, {{"Content-Length", QByteArray::number(publication.expectedSize)}}, false});
}

// The app publishes its releases through the website folder `site`, which `server` serves as its hosting: the
// app's website and feed settings, and the release engines' delivery there. Returns the app so set.
inline ProjectProfile publishingThrough(
    ProjectProfile app, const QString &site, const LoopbackHttpServer &server, FakeReleaseEngines &engines)
{
    app.webDeploy.websiteRepoPath = site;
    app.webDeploy.gitCommitAndPush = true;
    app.webDeploy.siteURL = server.url().toString();
    app.sparkle.appcastPath = site + QStringLiteral("/downloads/appcast.xml");
    // Written out: an address would escape the braces of the placeholder.
    app.sparkle.downloadURLPattern = server.url(QStringLiteral("/downloads/")).toString() + QStringLiteral("{dmg}");

    const QString feedURL = server.url(QStringLiteral("/downloads/appcast.xml")).toString();
    engines.app.sparkleFeedURL = feedURL;
    ResolvedDeliveryConfig delivery;
    delivery.websiteRepoURL = engines.websiteCheckoutFolder();
    delivery.appcastURL = engines.websiteCheckoutFolder() + QStringLiteral("/downloads/appcast.xml");
    delivery.publicAppcastURL = QUrl(feedURL);
    delivery.downloadBaseURL = server.url(QStringLiteral("/downloads/")).toString();
    delivery.downloadURLPattern = delivery.downloadBaseURL + QStringLiteral("{dmg}");
    delivery.releaseNotesURLPattern = delivery.downloadBaseURL + QStringLiteral("{app}.md");
    engines.delivery = delivery;
    return app;
}

// Orbit published to the website repository `site` as publishingThrough sets it up and mirrored to GitHub, GitHub CLI
// signed in, and the website refusing the push, which comes after the GitHub release: a release leaves its version
// public on GitHub alone.
inline void refusePushAfterGitHub(LoadedShell &loading, const QString &site, const LoopbackHttpServer &server)
{
    loading.orbit = publishingThrough(loading.orbit, site, server, *loading.engines);
    loading.orbit.githubRelease.enabled = true;
    loading.orbit.githubRelease.repoOwnerAndName = QStringLiteral("orbitlabs/orbit");
    writeFile(QDir(loading.tools.stateDirectory()).filePath(QStringLiteral("gh/account.json")), R"({"login":"octo"})");
    loading.engines->failures.insert(QStringLiteral("deploy"),
        std::make_exception_ptr(
            makeVellportError(QStringLiteral("Could not publish release to origin/main: rejected"))));
}

// Tests of the loaded program drawn light (false) and dark (true): each fails on any warning of the program's QML,
// and `shoot` saves a window's next frame as "<name>-light.png" or "<name>-dark.png" in the screenshot folder. The
// pointer rests outside every window, so a window that opens is not hovered where the pointer happens to be (at
// first the screen's corner, the main window's menu bar); the test's own mouse events still hover what they touch.
class ShellAppearances : public testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        m_saved = QGuiApplication::palette();
        QGuiApplication::setPalette(appearancePalette(GetParam()));
        // Moved once and left there: each move reaches the next window shown as a mouse move of its own.
        if (QCursor::pos() != offWindows)
            QCursor::setPos(offWindows);
        m_warnings = std::make_unique<QmlWarningTrap>();
    }
    void TearDown() override
    {
        const QStringList warnings = m_warnings->take();
        m_warnings.reset();
        QGuiApplication::setPalette(m_saved);
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    }

    // Each shot is taken once the window has settled (SettledScreenshot), so the light and the dark picture of a
    // state show the same; `held` names the reads the test holds on purpose to show them running.
    void shoot(QQuickWindow *window, const QString &name, const QStringList &held = {})
    {
        ASSERT_NE(window, nullptr);
        // The drawn pointers find their controls and take their places once the layouts have settled.
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        const QImage frame = SettledScreenshot::frame(window, appModels(), held);
        ASSERT_FALSE(frame.isNull()) << name.toStdString();
        SheetDrawingChecks::expectSheetsDrawnWhole(window, frame);
        const QString suffix = GetParam() ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        EXPECT_TRUE(WindowScreenshot::save(frame, TestPaths::screenshots() + QLatin1Char('/') + name + suffix));
    }

    // The process-wide models whose reads a picture waits for, beside those of its window.
    static QList<QObject *> appModels()
    {
        VellportApp *app = VellportApp::instance();
        return app ? QList<QObject *> {app, app->profileStore()} : QList<QObject *> {};
    }

private:
    std::unique_ptr<QmlWarningTrap> m_warnings;
    QPalette m_saved;
    static constexpr QPoint offWindows {-10000, -10000};
};
