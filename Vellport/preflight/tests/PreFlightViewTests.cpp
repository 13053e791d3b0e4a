// The pre-flight sheets and the pipeline run view as QML: driven with mouse and key events, and drawn light and
// dark into the screenshot folder. Any warning of a QML file of the program fails the test.

#include "AwaitTask.h"
#include "CanvasScreenshotSupport.h"
#include "DrawnContrast.h"
#include "PipelineTestSupport.h"
#include "PreFlightRules.h"
#include "ReleaseReviewBuilder.h"
#include "StudioProfileValues.h"
#include "StudioTestSupport.h"
#include "TestFiles.h"
#include "VellportQmlModules.h"
#include "WaitUntil.h"
#include "pipeline/PipelineManager.h"
#include "tools/XcodeEnvironmentValidator.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVersionNumber>
#include <algorithm>

namespace {

ReleasePreFlightItem viewItem(qint64 id, StudioStep step, ReleasePreFlightStatus status,
    std::optional<QString> consequence = std::nullopt, std::optional<qint64> recommendedBuild = std::nullopt)
{
    return {id, step, rawValue(step), shortTitle(step), symbolName(step), status,
        QStringLiteral("Headline of item %1").arg(id),
        QStringLiteral("What the review found for this step, in a sentence or two."), std::move(consequence),
        recommendedBuild};
}

QVariant viewReview(QList<ReleasePreFlightItem> items)
{
    ReleasePreFlightCheck check;
    check.targetVersion = QStringLiteral("2.4.0");
    check.targetBuild = 57;
    check.items = std::move(items);
    return QVariant::fromValue(check);
}

using VS = ReleasePreFlightStatus;

// The sheets find the app's name in the studio's store by the app's id, as in the main window.
QVariantMap forOrbit(Studio &apps, QVariantMap properties)
{
    apps.studio->setProfileStore(apps.store.get());
    properties.insert(QStringLiteral("studio"), QVariant::fromValue<QObject *>(apps.studio.get()));
    properties.insert(QStringLiteral("profileID"), apps.orbit.id.toString(QUuid::WithoutBraces));
    return properties;
}

QVariant blockedReview()
{
    return viewReview({viewItem(1, StudioStep::sparkle, VS::blocker,
                           QStringLiteral("Users of the previous version will not be offered this update.")),
        viewItem(2, StudioStep::codeSigning, VS::blocker), viewItem(3, StudioStep::releaseNotes, VS::warning),
        viewItem(4, StudioStep::xcodeScheme, VS::ready)});
}

QVariant warningReview()
{
    return viewReview({viewItem(1, StudioStep::xcodeScheme, VS::ready),
        viewItem(2, StudioStep::releaseNotes, VS::warning, QStringLiteral("The build number was already shipped."), 58),
        viewItem(3, StudioStep::githubRelease, VS::skipped), viewItem(4, StudioStep::codeSigning, VS::ready)});
}

// The views under test fail on any warning a QML file of the program gives.
class PreFlightViews : public CheckedCanvasScreenshots
{
protected:
    // One view in a window, loaded for driving.
    struct Loaded
    {
        std::unique_ptr<QQmlApplicationEngine> engine;
        QQuickWindow *window = nullptr;
        QObject *view = nullptr;

        // Repeaters' rows are only in the item tree, so the search walks that.
        static QQuickItem *findItem(QQuickItem *root, const QString &name)
        {
            if (!root)
                return nullptr;
            if (root->objectName() == name)
                return root;
            for (QQuickItem *child : root->childItems()) {
                if (QQuickItem *found = findItem(child, name))
                    return found;
            }
            return nullptr;
        }
        // The texts shown under `root`, in the item tree's order.
        static QList<QQuickItem *> shownTexts(QQuickItem *root)
        {
            QList<QQuickItem *> texts;
            if (!root || !root->isVisible())
                return texts;
            if (root->inherits("QQuickText"))
                texts.append(root);
            for (QQuickItem *child : root->childItems())
                texts.append(shownTexts(child));
            return texts;
        }
        QQuickItem *item(const char *name) const
        {
            return findItem(qobject_cast<QQuickItem *>(view), QString::fromLatin1(name));
        }
        void click(QQuickItem *target) const
        {
            ASSERT_NE(target, nullptr);
            ASSERT_TRUE(target->isVisible());
            QTest::mouseClick(window, Qt::LeftButton, {},
                target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
        }
        void key(Qt::Key key) const { QTest::keyClick(window, key); }
        QString text(const char *name) const
        {
            QQuickItem *found = item(name);
            return found ? found->property("text").toString() : QString();
        }
    };

    // Where the explanation of each of the review's rows of `status` is drawn in the shown window, by row id, for
    // the rows the list shows whole.
    static QHash<qint64, QRectF> explanationsOf(
        QQuickWindow *window, const QVariant &check, ReleasePreFlightStatus status)
    {
        QHash<qint64, QRectF> drawn;
        QQuickItem *list = Loaded::findItem(window->contentItem(), QStringLiteral("itemsScroll"));
        if (!list)
            return drawn;
        const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        for (const ReleasePreFlightItem &item : check.value<ReleasePreFlightCheck>().items) {
            if (item.status != status)
                continue;
            QQuickItem *card = Loaded::findItem(window->contentItem(), QStringLiteral("itemCard_%1").arg(item.id));
            QQuickItem *text = Loaded::findItem(card, QStringLiteral("itemExplanation"));
            if (!text || !text->isVisible() || text->property("text").toString() != item.explanation)
                continue;
            const QRectF rect = text->mapRectToScene(QRectF(0, 0, text->width(), text->height()));
            if (shown.contains(rect))
                drawn.insert(item.id, rect);
        }
        return drawn;
    }

    static Loaded load(const QByteArray &qml, const QVariantMap &properties)
    {
        Loaded loaded;
        loaded.engine = std::make_unique<QQmlApplicationEngine>();
        loaded.engine->addImportPath(QStringLiteral("qrc:/"));
        loaded.engine->setInitialProperties(properties);
        loaded.engine->loadData(qml, QUrl(QStringLiteral("qrc:/tests/preflight.qml")));
        EXPECT_EQ(loaded.engine->rootObjects().size(), 1);
        if (loaded.engine->rootObjects().isEmpty())
            return loaded;
        loaded.window = qobject_cast<QQuickWindow *>(loaded.engine->rootObjects().first());
        WindowScreenshot::grabWhenRendered(loaded.window);
        loaded.window->requestActivate();
        loaded.view = loaded.window->property("view").value<QObject *>();
        return loaded;
    }
};

const QByteArray releaseSheetWindow = R"(
import QtQuick
import Vellport.Canvas
import Vellport.Preflight
import Vellport.Studio
Window {
    id: root
    property var check
    property bool isChecking: false
    property StudioViewModel studio
    property string profileID
    property string checkingPhase: "Checking notarization credentials…"
    property var sourceStatus: ({ branch: "main", commit: "a1b2c3d", fullCommit: "a1b2c3d4e5f6", changedPaths: ["Orbit/App.swift", "Orbit/Info.plist"] })
    property var sourceBranches: []
    property var sourceSelection: ({ kind: "workingCopy" })
    property bool isSourceRead: true
    property alias view: sheet
    width: 640; height: 640; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    PreFlightReleaseSheet {
        id: sheet
        check: root.check
        isChecking: root.isChecking
        checkingPhase: root.checkingPhase
        sourceStatus: root.sourceStatus
        sourceBranches: root.sourceBranches
        sourceSelection: root.sourceSelection
        isSourceRead: root.isSourceRead
        viewModel: root.studio
        profileID: root.profileID
    }
})";

TEST_P(PreFlightViews, ReleaseSheetFixesTheFirstBlockerInReviewOrder)
{
    Studio apps;
    const QVariantMap properties = forOrbit(apps, {{QStringLiteral("check"), blockedReview()}});
    const Loaded sheet = load(releaseSheetWindow, properties);
    ASSERT_NE(sheet.view, nullptr);
    QSignalSpy steps(sheet.view, SIGNAL(goToStep(int, QString)));
    QSignalSpy ships(sheet.view, SIGNAL(shipAnyway()));
    QSignalSpy dismissals(sheet.view, SIGNAL(dismiss()));

    EXPECT_EQ(sheet.text("sheetTitle"), QStringLiteral("Cannot Ship Release Yet"));
    EXPECT_EQ(sheet.item("footerButton_main"), nullptr);
    EXPECT_EQ(sheet.item("footerButton_ship"), nullptr);
    // The signing blocker's card comes first, but Fix opens the update step, the first blocker of the review.
    const QString fix = sheet.text("footerButton_fix");
    EXPECT_EQ(fix, QStringLiteral("Fix ") + shortTitle(StudioStep::sparkle) + QStringLiteral(" \u2192"));
    sheet.click(sheet.item("footerButton_fix"));
    sheet.key(Qt::Key_Return);
    EXPECT_EQ(steps.size(), 2);
    for (const auto &call : steps) {
        EXPECT_EQ(call.first().toInt(), rawValue(StudioStep::sparkle));
        EXPECT_EQ(call.last().toString(), QString());
    }
    EXPECT_EQ(ships.size(), 0);

    sheet.key(Qt::Key_Escape);
    EXPECT_EQ(dismissals.size(), 1);

    // A blocker put right at one control of its step (the feed's address, at the Live Site URL): Fix, Return and the
    // card's own button all ask for that control.
    ReleasePreFlightItem address = viewItem(1, StudioStep::githubRelease, VS::blocker);
    address.control = ReleaseReviewBuilder::liveSiteURLControl;
    const Loaded addressSheet = load(releaseSheetWindow,
        forOrbit(
            apps, {{QStringLiteral("check"), viewReview({address, viewItem(2, StudioStep::xcodeScheme, VS::ready)})}}));
    ASSERT_NE(addressSheet.view, nullptr);
    QSignalSpy addressSteps(addressSheet.view, SIGNAL(goToStep(int, QString)));
    EXPECT_EQ(addressSheet.text("footerButton_fix"), QStringLiteral("Fix Distribute \u2192"));
    addressSheet.click(addressSheet.item("footerButton_fix"));
    addressSheet.key(Qt::Key_Return);
    QQuickItem *card = addressSheet.item("itemCard_1");
    ASSERT_NE(card, nullptr);
    addressSheet.click(Loaded::findItem(card, QStringLiteral("stepButton")));
    ASSERT_EQ(addressSteps.size(), 3);
    for (const auto &call : addressSteps) {
        EXPECT_EQ(call.first().toInt(), rawValue(StudioStep::githubRelease));
        EXPECT_EQ(call.last().toString(), ReleaseReviewBuilder::liveSiteURLControl);
    }
}

TEST_P(PreFlightViews, ReleaseSheetWhileCheckingOnlyCancels)
{
    Studio apps;
    const QVariantMap properties
        = forOrbit(apps, {{QStringLiteral("check"), blockedReview()}, {QStringLiteral("isChecking"), true}});
    const Loaded sheet = load(releaseSheetWindow, properties);
    ASSERT_NE(sheet.view, nullptr);
    QSignalSpy steps(sheet.view, SIGNAL(goToStep(int, QString)));
    QSignalSpy dismissals(sheet.view, SIGNAL(dismiss()));

    EXPECT_EQ(sheet.text("sheetTitle"), QStringLiteral("Checking Release"));
    // The signing step's card waits for its check.
    EXPECT_EQ(sheet.item("itemCard_2"), nullptr);
    ASSERT_NE(sheet.item("itemCard_1"), nullptr);
    EXPECT_FALSE(sheet.item("itemCard_1")->isEnabled());
    // Return presses nothing while checking; Escape cancels the checks.
    sheet.key(Qt::Key_Return);
    EXPECT_EQ(steps.size(), 0);
    sheet.key(Qt::Key_Escape);
    EXPECT_EQ(dismissals.size(), 1);
    sheet.click(sheet.item("cancelChecksButton"));
    EXPECT_EQ(dismissals.size(), 2);

    // Before the review has read the app's source, the box says it is checking it.
    QVariantMap unread = properties;
    unread.insert(QStringLiteral("sourceStatus"), QVariant());
    unread.insert(QStringLiteral("isSourceRead"), false);
    const Loaded reading = load(releaseSheetWindow, unread);
    EXPECT_EQ(reading.text("noBranchText"), QStringLiteral("Checking the app\u2019s Git branch\u2026"));
    ASSERT_NE(reading.item("sourceSentence"), nullptr);
    EXPECT_FALSE(reading.item("sourceSentence")->isVisible());
}

TEST_P(PreFlightViews, ReleaseSheetShipsWithReturnAndAutoFixes)
{
    Studio apps;
    const QVariantMap warnings = forOrbit(apps, {{QStringLiteral("check"), warningReview()}});
    const Loaded sheet = load(releaseSheetWindow, warnings);
    ASSERT_NE(sheet.view, nullptr);
    QSignalSpy steps(sheet.view, SIGNAL(goToStep(int, QString)));
    QSignalSpy ships(sheet.view, SIGNAL(shipAnyway()));
    QSignalSpy fixes(sheet.view, SIGNAL(autoFixBuild(QVariant)));

    EXPECT_EQ(sheet.text("sheetTitle"), QStringLiteral("Pre-Flight Release Check"));
    EXPECT_EQ(sheet.text("sheetSubtitle"), QStringLiteral("Review the release plan for Orbit v2.4.0 (Build 57)."));
    // No website folder: the main button builds a local disk image.
    EXPECT_EQ(sheet.text("footerButton_main"), QStringLiteral("Build Local DMG"));
    sheet.key(Qt::Key_Return);
    EXPECT_EQ(ships.size(), 1);
    EXPECT_EQ(steps.size(), 0);

    sheet.click(sheet.item("footerButton_configure"));
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps.first().first().toInt(), rawValue(StudioStep::releaseNotes));

    QQuickItem *card = sheet.item("itemCard_2");
    ASSERT_NE(card, nullptr);
    QQuickItem *autoFix = Loaded::findItem(card, QStringLiteral("autoFixButton"));
    ASSERT_NE(autoFix, nullptr);
    EXPECT_EQ(autoFix->property("text").toString(), QStringLiteral("Auto-Fix (Build 58)"));
    sheet.click(autoFix);
    ASSERT_EQ(fixes.size(), 1);
    EXPECT_EQ(fixes.first().first().toLongLong(), 58);
    EXPECT_EQ(ships.size(), 1);

    // A website folder found in the app's output folder is published to, as one set in Distribution is.
    writeFile(apps.sandbox.home.filePath(QStringLiteral("Desktop/Vellport/Orbit/website/index.html")), "<html/>");
    const Loaded found = load(releaseSheetWindow, warnings);
    QSignalSpy shipsFound(found.view, SIGNAL(shipAnyway()));
    EXPECT_EQ(found.text("footerButton_main"), QStringLiteral("Ship Release"));
    found.key(Qt::Key_Return);
    EXPECT_EQ(shipsFound.size(), 1);
}

const QByteArray localTestWindow = R"(
import QtQuick
import Vellport.Canvas
import Vellport.Preflight
import Vellport.Studio
Window {
    id: root
    property var check
    property StudioViewModel studio
    property string profileID
    property alias view: sheet
    width: 640; height: 500; visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    LocalTestCheckSheet { id: sheet; check: root.check; profileStore: root.studio.profileStore; profileID: root.profileID }
})";

TEST_P(PreFlightViews, LocalTestSheetBuildsOrFixes)
{
    Studio apps;
    const QVariantMap blockedProperties = forOrbit(apps, {{QStringLiteral("check"), blockedReview()}});
    const QVariantMap readyProperties = forOrbit(apps, {{QStringLiteral("check"), warningReview()}});
    const Loaded blocked = load(localTestWindow, blockedProperties);
    ASSERT_NE(blocked.view, nullptr);
    QSignalSpy steps(blocked.view, SIGNAL(goToStep(int)));
    QSignalSpy builds(blocked.view, SIGNAL(buildTestDMG()));
    QSignalSpy dismissals(blocked.view, SIGNAL(dismiss()));
    EXPECT_EQ(blocked.text("sheetTitle"), QStringLiteral("Cannot Build Test DMG Yet"));
    QQuickItem *autoFix = Loaded::findItem(blocked.item("itemCard_1"), QStringLiteral("autoFixButton"));
    ASSERT_NE(autoFix, nullptr);
    EXPECT_FALSE(autoFix->isVisible());
    blocked.key(Qt::Key_Return);
    blocked.click(blocked.item("primaryButton"));
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps.last().first().toInt(), rawValue(StudioStep::sparkle));
    EXPECT_EQ(builds.size(), 0);
    blocked.key(Qt::Key_Escape);
    blocked.click(blocked.item("closeButton"));
    EXPECT_EQ(dismissals.size(), 2);
    EXPECT_EQ(steps.size(), 2);

    const Loaded ready = load(localTestWindow, readyProperties);
    QSignalSpy readyBuilds(ready.view, SIGNAL(buildTestDMG()));
    EXPECT_EQ(ready.text("sheetSubtitle"), QStringLiteral("Review local build configuration for Orbit v2.4.0 (Build 57)."));
    EXPECT_EQ(ready.text("primaryButton"), QStringLiteral("Build Test DMG"));
    ready.key(Qt::Key_Return);
    ready.click(ready.item("primaryButton"));
    EXPECT_EQ(readyBuilds.size(), 2);
}

// MARK: The sheets' pictures: the reviews the studio builds

// Orbit set up to ship everywhere (its Developer ID certificate in the keychain, notarization, Sparkle with its
// key and updater helper, website publishing and a GitHub release), in a clean git checkout, at version 2.4.0
// (build 57) with its notes; its project at build 57, 2.3.1 (build 56) published. `prepare` changes that before
// the app is selected. The studio reviews it as the main window asks it to.
struct ReviewedOrbit
{
    SigningTools tools;
    Studio apps;
    ProjectProfile orbit;

    explicit ReviewedOrbit(const std::function<void(ReviewedOrbit &)> &prepare = {})
    {
        tools.identities({{QStringLiteral("5E0A3C1B7D9F2E4A6C8B0D1F3E5A7C9B1D3F5A7C"), kDeveloperID}});
        tools.xcrun(QStringLiteral("exit 0"));
        appRepository(*apps.git);
        // At a commit named as git names one.
        const QString commit = QStringLiteral("3f9c2e17a4b8d05c6e1f9a2b7c4d8e0f1a3b5c7d");
        apps.git->replies.insert(QStringLiteral("rev-parse --short HEAD"), printed(commit.left(7) + QLatin1Char('\n')));
        apps.git->replies.insert(QStringLiteral("rev-parse HEAD"), printed(commit + QLatin1Char('\n')));
        apps.git->replies.insert(QStringLiteral("for-each-ref --format=%(refname)%09%(objectname) refs/heads"),
            printed(QStringLiteral("refs/heads/main\t") + commit + QLatin1Char('\n')));
        orbit = publishingOrbit(apps);
        orbit.githubRelease.enabled = true;
        orbit.githubRelease.repoOwnerAndName = QStringLiteral("orbitlabs/orbit");
        apps.store->setSelectedProfile(orbit);
        websiteRepository(*apps.git, apps.sandbox.home.filePath(QStringLiteral("site")));
        writeFile(apps.sandbox.home.filePath(QStringLiteral(".sparkle/ed25519_priv")), "seed");
        writeFile(apps.sandbox.home.filePath(QStringLiteral("Projects/Orbit/Orbit/SparkleUpdater.swift")),
            "import Sparkle\n");
        apps.studio->sparkleVM()->refreshKeyState();
        apps.nextAllowedBuild = 57;
        project({QStringLiteral("2.4.0"), 57, QStringLiteral("2.3.1"), 56, 57});
        if (prepare)
            prepare(*this);
        apps.select(orbit);
        apps.answerScans();
        // The keychain has been listed once, as a while after the window opens.
        SigningViewModel &signing = *apps.studio->signingVM();
        signing.scanCertificates();
        EXPECT_TRUE(waitUntil([&] { return !signing.isScanningCerts(); }));
        apps.edit(QStringLiteral("2.4.0"), 57,
            QStringLiteral("# What's New in Orbit 2.4\n\n- Faster sync across your Macs\n- A new Focus view"));
    }
    // What the project file and the published feed say of the version.
    void project(const VersionInfo &info) { apps.versions->infos.insert(*orbit.sourceProjectPath, info); }
    // The check of the review, run to its end.
    QVariant review() const
    {
        awaitTask(apps.studio->reviewRelease(orbit));
        return apps.studio->preFlightCheck() ? QVariant::fromValue(*apps.studio->preFlightCheck()) : QVariant();
    }
    QVariant localTestReview() const { return QVariant::fromValue(awaitTask(apps.studio->buildLocalTestCheck(orbit))); }
    QVariantMap localTestProperties(const QVariant &check) const
    {
        return {{QStringLiteral("check"), check},
            {QStringLiteral("studio"), QVariant::fromValue<QObject *>(apps.studio.get())},
            {QStringLiteral("profileID"), orbit.id.toString(QUuid::WithoutBraces)}};
    }
    // The release sheet as the main window fills it: the review's phase and the app source from the studio.
    QVariantMap properties(const QVariant &check, bool isChecking = false) const
    {
        QVariantMap shown = localTestProperties(check);
        shown.insert(QStringLiteral("isChecking"), isChecking);
        const StudioViewModel &studio = *apps.studio;
        shown.insert(QStringLiteral("sourceStatus"), studio.property("preFlightSourceStatus"));
        shown.insert(QStringLiteral("sourceBranches"), studio.property("preFlightSourceBranches"));
        shown.insert(QStringLiteral("sourceSelection"), studio.property("preFlightSourceSelection"));
        shown.insert(QStringLiteral("isSourceRead"), studio.isPreFlightSourceRead());
        shown.insert(QStringLiteral("checkingPhase"), studio.releaseReviewPhase());
        return shown;
    }
};

// "<status> <headline>" of each item, for a failure's message.
std::string statuses(const QVariant &check)
{
    QStringList found;
    for (const ReleasePreFlightItem &item : check.value<ReleasePreFlightCheck>().items)
        found.append(QString::number(int(item.status)) + QLatin1Char(' ') + item.headline);
    return found.join(QLatin1Char('\n')).toStdString();
}

ReleasePreFlightStatus statusOf(const QVariant &check, qint64 id)
{
    return itemWithID(check.value<ReleasePreFlightCheck>(), id).status;
}

// Each explanation is body text, which reads at 4.5:1 against its card, measured on the drawn sheet.
void expectExplanationsRead(const QImage &picture, const QHash<qint64, QRectF> &drawn)
{
    for (auto it = drawn.cbegin(); it != drawn.cend(); ++it)
        EXPECT_GE(DrawnContrast::ofDrawing(picture, *it, picture.devicePixelRatio()), 4.5) << "row " << it.key();
}

TEST_P(PreFlightViews, ThePicturesShowTheReviewsTheStudioBuilds)
{
    {
        ReviewedOrbit ready;
        const QVariant check = ready.review();
        const ReleasePreFlightCheck review = check.value<ReleasePreFlightCheck>();
        EXPECT_FALSE(review.hasBlockers()) << statuses(check);
        EXPECT_TRUE(review.warnings().isEmpty()) << statuses(check);
        shoot(QStringLiteral("preflight-ready"), releaseSheetWindow, ready.properties(check));
    }
    {
        // Two files changed in the checkout, the project a build ahead of the editor, GitHub CLI signed out.
        ReviewedOrbit warned([](ReviewedOrbit &orbit) {
            orbit.apps.git->replies.insert(QStringLiteral("status --porcelain=v1 --untracked-files=all"),
                printed(QStringLiteral(" M Orbit/OrbitView.swift\n M Orbit/Info.plist\n")));
            orbit.project({QStringLiteral("2.4.0"), 58, QStringLiteral("2.3.1"), 56, 59});
            orbit.apps.gitHubReadiness = GitHubReleaseEngine::Readiness::signedOut;
        });
        const QVariant check = warned.review();
        EXPECT_FALSE(check.value<ReleasePreFlightCheck>().hasBlockers()) << statuses(check);
        EXPECT_EQ(statusOf(check, ReleaseReviewBuilder::versionItem), VS::warning) << statuses(check);
        EXPECT_EQ(statusOf(check, ReleaseReviewBuilder::gitHubItem), VS::warning) << statuses(check);
        QHash<qint64, QRectF> explanations;
        const QImage warnings = shoot(QStringLiteral("preflight-warnings"), releaseSheetWindow,
            warned.properties(check), [&] { explanations = explanationsOf(shownWindow, check, VS::warning); });
        EXPECT_EQ(explanations.size(), 2);
        expectExplanationsRead(warnings, explanations);
        // Scrolled to its end: the last card stands as far above the list's end as the first below its top.
        shoot(QStringLiteral("preflight-warnings-end"), releaseSheetWindow, warned.properties(check), [this] {
            QQuickItem *scroll = Loaded::findItem(shownWindow->contentItem(), QStringLiteral("itemsScroll"));
            ASSERT_NE(scroll, nullptr);
            auto *list = scroll->property("contentItem").value<QQuickItem *>();
            ASSERT_NE(list, nullptr);
            const double end = list->property("contentHeight").toDouble() - list->height();
            ASSERT_GT(end, 0);
            list->setProperty("contentY", end);
        });
    }
    {
        // Build 57 is already in the published feed, and Apple refuses the stored notary password.
        ReviewedOrbit blocked([](ReviewedOrbit &orbit) {
            orbit.tools.xcrun(QStringLiteral("echo 'Error: HTTP status code: 401. Invalid credentials. Username or "
                                             "password is incorrect.' >&2\nexit 69"));
            orbit.apps.nextAllowedBuild = 58;
            orbit.project({QStringLiteral("2.4.0"), 57, QStringLiteral("2.4.0"), 57, 58});
        });
        const QVariant check = blocked.review();
        EXPECT_EQ(statusOf(check, ReleaseReviewBuilder::notarizationItem), VS::blocker) << statuses(check);
        EXPECT_EQ(statusOf(check, ReleaseReviewBuilder::updatesItem), VS::blocker) << statuses(check);
        QHash<qint64, QRectF> explanations;
        const QImage blockers = shoot(QStringLiteral("preflight-blocked"), releaseSheetWindow,
            blocked.properties(check), [&] { explanations = explanationsOf(shownWindow, check, VS::blocker); });
        EXPECT_FALSE(explanations.isEmpty());
        expectExplanationsRead(blockers, explanations);
    }
    {
        // The feed still on the placeholder address: the one blocker, put right at the Distribution step's Live Site
        // URL, whose Fix button leads there.
        ReviewedOrbit placeholder([](ReviewedOrbit &orbit) {
            orbit.orbit.sparkle.downloadURLPattern = kDefaultDownloadURLPattern;
            orbit.orbit.webDeploy.siteURL.clear();
            orbit.apps.store->setSelectedProfile(orbit.orbit);
        });
        const QVariant check = placeholder.review();
        const ReleasePreFlightItem updates
            = itemWithID(check.value<ReleasePreFlightCheck>(), ReleaseReviewBuilder::updatesItem);
        EXPECT_EQ(updates.status, VS::blocker) << statuses(check);
        EXPECT_EQ(updates.step, StudioStep::githubRelease);
        EXPECT_EQ(updates.control, ReleaseReviewBuilder::liveSiteURLControl);
        shoot(QStringLiteral("preflight-feed-address"), releaseSheetWindow, placeholder.properties(check));
    }
    {
        // While the review checks, the sheet shows the provisional review: first during the feed and notary
        // phase, then while the app source is read.
        ReviewedOrbit checking;
        checking.apps.gatedFeeds = true;
        checking.apps.git->gated = true;
        const QVariant provisional
            = QVariant::fromValue(checking.apps.studio->buildReleasePreFlightCheck(checking.orbit));
        auto review = checking.apps.studio->reviewRelease(checking.orbit);
        ASSERT_TRUE(waitUntil([&] { return checking.apps.feeds.count() == 1; }));
        EXPECT_EQ(checking.apps.studio->releaseReviewPhase(), StudioViewModel::feedAndNotaryPhase);
        shoot(QStringLiteral("preflight-checking"), releaseSheetWindow, checking.properties(provisional, true));
        checking.apps.feeds.answer(0, 57);
        ASSERT_TRUE(waitUntil([&] { return checking.apps.git->gate.count() > 0; }));
        EXPECT_FALSE(checking.apps.studio->isPreFlightSourceRead());
        // The review's reading of the app source and the website, held at git, is what the picture shows running.
        shoot(QStringLiteral("preflight-checking-source"), releaseSheetWindow, checking.properties(provisional, true),
            {}, {QStringLiteral("app source"), QStringLiteral("website status")});
        // The time limit ends the held review.
        checking.apps.clock->advance(30);
        awaitTask(std::move(review));
    }
    {
        ReviewedOrbit local;
        const QVariant ready = local.localTestReview();
        EXPECT_FALSE(ready.value<ReleasePreFlightCheck>().hasBlockers()) << statuses(ready);
        shoot(QStringLiteral("localtest-ready"), localTestWindow, local.localTestProperties(ready));
        local.apps.xcodeProblem = XcodeEnvironmentValidator::notSelectedMessage();
        const QVariant blocked = local.localTestReview();
        EXPECT_EQ(statusOf(blocked, ReleaseReviewBuilder::xcodeItem), VS::blocker) << statuses(blocked);
        shoot(QStringLiteral("localtest-blocked"), localTestWindow, local.localTestProperties(blocked));
    }
}

const QByteArray runWindow = R"(
import QtQuick
import Vellport.Canvas
import Vellport.Preflight
Window {
    id: root
    property PipelineManager pipeline
    property var release: ({})
    property string icon
    property string targetVersion: "2.4.0"
    property int dismissals: 0
    property int retries: 0
    // Drawn where the hero's spring and burst end.
    property bool reduceMotion: false
    property alias view: run
    // The canvas scrolls a long run view; this window grows with it instead, so a picture shows all of it.
    width: 820; height: Math.max(960, run.implicitHeight); visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    Binding {
        target: StudioDesignTokens
        property: "reduceMotion"
        value: root.reduceMotion
    }
    PipelineExecutionCanvasView {
        id: run
        width: parent.width
        pipelineManager: root.pipeline
        appName: "Orbit"
        appIcon: root.icon
        targetVersion: root.targetVersion
        completedRelease: root.release
        dismiss: () => root.dismissals++
        retry: () => root.retries++
    }
})";

// The run view's picture, once the window has grown to the whole view; a finished run's hero at its full size.
void shootRun(PreFlightViews &test, const QString &name, const QVariantMap &properties)
{
    test.shoot(name, runWindow, properties, [&test] {
        QQuickWindow *window = test.shownWindow;
        auto *view = window->property("view").value<QQuickItem *>();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(
            waitUntil([&] { return view->implicitHeight() > 0 && window->height() >= view->implicitHeight(); }));
        auto *hero = view->findChild<QQuickItem *>(QStringLiteral("publicationHero"));
        if (hero && hero->isVisible()) {
            EXPECT_EQ(hero->property("iconScale").toDouble(), 1.0);
            EXPECT_EQ(hero->property("burstProgress").toDouble(), 1.0);
        }
    });
}

// A finished run's picture: the hero drawn where its animations end.
QVariantMap settled(QVariantMap properties)
{
    properties.insert(QStringLiteral("reduceMotion"), true);
    return properties;
}

// A run of fake release engines that stops where the test says: the view follows the same manager it draws.
struct HeldRun
{
    PipelineFixture run;
    bool held = false;

    // Starts the release; with `holdAt`, returns once that call waits.
    explicit HeldRun(const QString &holdAt = {})
    {
        run.engines->holdAt = holdAt;
        run.engines->onHold = [this](const QString &) { held = true; };
        start(QStringLiteral("2.4.0"));
        if (!holdAt.isEmpty()) {
            EXPECT_TRUE(waitUntil([this] { return held; }));
        }
    }
    // Starts the release of `version` and `build` once `prepare` has set the run up.
    HeldRun(const QString &version, const std::function<void(PipelineFixture &)> &prepare, qint64 build = 58)
    {
        prepare(run);
        start(version, build);
    }
    // The app comes out of the build as the release it is for: its version and build are the run's.
    void start(const QString &version, qint64 build = 58)
    {
        targetVersion = version;
        run.engines->app.version = version;
        run.engines->app.build = QString::number(build);
        run.manager->start(run.projectURL(), AppSourceSelection::workingCopy(), QStringLiteral("Orbit"), version, build,
            QStringLiteral("- Faster orbits"), run.profile);
    }
    QString targetVersion;
    QVariantMap properties(const QVariantMap &release = {}) const
    {
        return {{QStringLiteral("pipeline"), QVariant::fromValue(run.manager.get())},
            {QStringLiteral("targetVersion"), targetVersion}, {QStringLiteral("release"), release},
            {QStringLiteral("icon"),
                writeIcon(
                    run.folder.path(), QStringLiteral("Orbit"), QColor(0x5b, 0x8d, 0xef), QColor(0x2f, 0x4f, 0xb8))}};
    }
    void waitForEnd() const
    {
        EXPECT_TRUE(waitUntil([this] { return !run.manager->isRunning(); }));
    }
};

// A release that goes all the way: notarized, its feed signed and its website pushed.
void publishEverything(PipelineFixture &f)
{
    publishToWebsite(f);
    f.profile.notarization.enabled = true;
    f.profile.notarization.signingIdentity = QStringLiteral("Developer ID Application: Orbit Labs (ORBIT12345)");
}

TEST_P(PreFlightViews, RunViewFollowsARunThatIsStopped)
{
    HeldRun stopped(QStringLiteral("archive"));
    const Loaded running = load(runWindow, stopped.properties());
    ASSERT_NE(running.view, nullptr);
    EXPECT_EQ(running.text("runTitle"), QStringLiteral("Shipping Release\u2026"));
    EXPECT_TRUE(running.item("shippingIcon")->isVisible());
    EXPECT_FALSE(running.item("runButtons")->isVisible());
    EXPECT_FALSE(running.item("errorCard")->isVisible());
    ASSERT_NE(running.item("stepRow_archive"), nullptr);
    EXPECT_EQ(running.item("stepRow_archive")->property("status").toString(), QStringLiteral("Running"));
    shootRun(*this, QStringLiteral("run-running"), stopped.properties());

    stopped.run.manager->cancel();
    stopped.waitForEnd();
    EXPECT_EQ(running.text("runTitle"), QStringLiteral("Release Pipeline Cancelled"));
    EXPECT_TRUE(running.item("outcomeBadge")->isVisible());
    EXPECT_FALSE(running.item("shippingIcon")->isVisible());
    EXPECT_EQ(running.text("errorHeadline"), QStringLiteral("Release Blocked"));
    running.click(running.item("retryReleaseButton"));
    EXPECT_EQ(running.window->property("retries").toInt(), 1);
    EXPECT_EQ(running.window->property("dismissals").toInt(), 0);
    shootRun(*this, QStringLiteral("run-cancelled"), stopped.properties());

    // A call that does not take the cancel keeps the run cancelling until it answers.
    HeldRun cancelling(QStringLiteral("readVersionInfo"));
    cancelling.run.manager->cancel();
    const Loaded stopping = load(runWindow, cancelling.properties());
    EXPECT_EQ(stopping.text("runTitle"), QStringLiteral("Cancelling Release Pipeline\u2026"));
    EXPECT_FALSE(stopping.item("runButtons")->isVisible());
    shootRun(*this, QStringLiteral("run-cancelling"), cancelling.properties());
    cancelling.run.engines->release();
    cancelling.waitForEnd();
}

TEST_P(PreFlightViews, RunViewReturnsToTheStudio)
{
    // The release after v2.4.1 (Build 58), whose archive fails.
    HeldRun failing(
        QStringLiteral("2.4.2"),
        [](PipelineFixture &run) {
            run.engines->failures.insert(QStringLiteral("archive"),
                std::make_exception_ptr(makeVellportError(
                    QStringLiteral("xcodebuild exited with code 65.\n\n** ARCHIVE FAILED **\nThe following build "
                                   "commands failed:\n\tCompileSwift normal arm64 Orbit/OrbitView.swift"))));
        },
        59);
    failing.waitForEnd();
    const Loaded failed = load(runWindow, failing.properties());
    ASSERT_NE(failed.view, nullptr);
    EXPECT_EQ(failed.text("runTitle"), QStringLiteral("Release Pipeline Failed"));
    EXPECT_EQ(failed.text("errorHeadline"), QStringLiteral("Release Blocked"));
    EXPECT_FALSE(failed.item("preservedRelease")->isVisible());
    EXPECT_EQ(failed.item("stepRow_archive")->property("status").toString(), QStringLiteral("Failed"));
    // The row holds the error's first line whole; the card below it the whole error.
    const QList<QQuickItem *> archiveTexts = Loaded::shownTexts(failed.item("stepRow_archive"));
    const auto archiveMessage = std::find_if(archiveTexts.cbegin(), archiveTexts.cend(),
        [](QQuickItem *text) { return text->property("text").toString().startsWith(QLatin1String("xcodebuild")); });
    ASSERT_NE(archiveMessage, archiveTexts.cend());
    EXPECT_EQ((*archiveMessage)->property("text").toString(), QStringLiteral("xcodebuild exited with code 65."));
    EXPECT_FALSE((*archiveMessage)->property("truncated").toBool());
    EXPECT_TRUE(failed.text("errorText").startsWith(QStringLiteral("xcodebuild exited with code 65.\n\n** ARCHIVE")));
    EXPECT_TRUE(failed.item("retryReleaseButton")->isVisible());
    failed.click(failed.item("returnToStudioButton"));
    EXPECT_EQ(failed.window->property("dismissals").toInt(), 1);
    EXPECT_EQ(failed.window->property("retries").toInt(), 0);
    shootRun(*this, QStringLiteral("run-failed"), failing.properties());

    // The record of a release that went out wins; the run's error then concerns the next release.
    const QVariantMap pending {
        {"appName", "Orbit"}, {"version", "2.4.1"}, {"buildNumber", "58"}, {"websitePublicationState", "pending"}};
    const Loaded withError = load(runWindow, failing.properties(pending));
    EXPECT_EQ(withError.text("runTitle"), QStringLiteral("Website Publishing"));
    EXPECT_EQ(withError.text("errorHeadline"), QStringLiteral("Next release blocked"));
    EXPECT_TRUE(withError.item("preservedRelease")->isVisible());
    // The error is caption text like the sentence above it, not a larger size of its own.
    const auto fontOf = [&](const char *name) { return withError.item(name)->property("font").value<QFont>(); };
    EXPECT_EQ(fontOf("errorText").pixelSize(), fontOf("preservedRelease").pixelSize());
    EXPECT_EQ(fontOf("errorText").family(), fontOf("preservedRelease").family());
    EXPECT_TRUE(withError.item("retryReleaseButton")->isVisible());
    // The run that failed is the next release after the one shown above it, as only such a run can be: a higher
    // version and a higher build than the record's.
    const QList<QQuickItem *> versionTexts = Loaded::shownTexts(withError.item("stepRow_version"));
    const auto synced = std::find_if(versionTexts.cbegin(), versionTexts.cend(),
        [](QQuickItem *text) { return text->property("text").toString().startsWith(QLatin1Char('v')); });
    ASSERT_NE(synced, versionTexts.cend());
    const QRegularExpressionMatch run = QRegularExpression(QStringLiteral("^v([0-9.]+) \\(Build ([0-9]+)\\)$"))
                                            .match((*synced)->property("text").toString());
    ASSERT_TRUE(run.hasMatch()) << (*synced)->property("text").toString().toStdString();
    EXPECT_GT(
        QVersionNumber::fromString(run.captured(1)), QVersionNumber::fromString(pending.value("version").toString()));
    EXPECT_GT(run.captured(2).toInt(), pending.value("buildNumber").toInt());
    shootRun(*this, QStringLiteral("run-completed-with-error"), settled(failing.properties(pending)));

    // A run that did nothing and left no error: failed, without a card, and only the way back.
    PipelineManager idle;
    const QVariantMap live {
        {"appName", "Orbit"}, {"version", "2.4.1"}, {"buildNumber", "58"}, {"websitePublicationState", "live"}};
    const QVariantMap nothing {{QStringLiteral("pipeline"), QVariant::fromValue(&idle)}};
    const Loaded empty = load(runWindow, nothing);
    EXPECT_EQ(empty.text("runTitle"), QStringLiteral("Release Pipeline Failed"));
    EXPECT_FALSE(empty.item("errorCard")->isVisible());
    EXPECT_FALSE(empty.item("retryReleaseButton")->isVisible());

    // A release that went out: the run's steps all ended, and the record the profile keeps of it.
    HeldRun shipped(QStringLiteral("2.4.1"), publishEverything);
    shipped.waitForEnd();
    ASSERT_FALSE(shipped.run.manager->errorMessage()) << shipped.run.manager->errorMessage()->toStdString();
    const Loaded completed = load(runWindow, shipped.properties(live));
    EXPECT_EQ(completed.text("runTitle"), QStringLiteral("Website Live"));
    EXPECT_EQ(completed.item("versionBadge")->property("text").toString(), QStringLiteral("2.4.1"));
    EXPECT_FALSE(completed.item("errorCard")->isVisible());
    EXPECT_FALSE(completed.item("retryReleaseButton")->isVisible());
    ASSERT_FALSE(shipped.run.manager->steps().isEmpty());
    for (const PipelineStep &step : shipped.run.manager->steps()) {
        QQuickItem *row = completed.item(("stepRow_" + step.id).toLatin1().constData());
        ASSERT_NE(row, nullptr) << step.id.toStdString();
        EXPECT_NE(row->property("status").toString(), QStringLiteral("Pending")) << step.id.toStdString();
    }
    shootRun(*this, QStringLiteral("run-completed"), settled(shipped.properties(live)));
}

// While GitHub publishes, the deployment's row runs and says so. Stopped then while the website is pushed, the run
// is a stopped run whose error says the GitHub release is public.
TEST_P(PreFlightViews, RunViewShowsGitHubsTurnAndAStopAfterIt)
{
    bool atGitHub = false;
    HeldRun stopped(QStringLiteral("2.4.1"), [&](PipelineFixture &f) {
        publishEverything(f);
        f.profile.githubRelease.enabled = true;
        f.profile.githubRelease.repoOwnerAndName = QStringLiteral("orbitlabs/orbit");
        f.engines->holdAt = QStringLiteral("publishGitHubRelease");
        f.engines->onHold = [&](const QString &) { atGitHub = true; };
    });
    ASSERT_TRUE(waitUntil([&] { return atGitHub; }));
    const Loaded running = load(runWindow, stopped.properties());
    QQuickItem *deploy = running.item("stepRow_deploy");
    ASSERT_NE(deploy, nullptr);
    EXPECT_EQ(deploy->property("status").toString(), QStringLiteral("Running"));
    EXPECT_EQ(deploy->property("modelData").toMap().value(QStringLiteral("message")).toString(),
        QStringLiteral("Publishing to GitHub Releases..."));
    QQuickItem *feed = running.item("stepRow_sparkle");
    ASSERT_NE(feed, nullptr);
    EXPECT_EQ(feed->property("status").toString(), QStringLiteral("Succeeded"));
    shootRun(*this, QStringLiteral("run-publishing-github"), stopped.properties());

    stopped.run.engines->holdAt = QStringLiteral("deploy");
    stopped.run.engines->onHold = [&](const QString &) { stopped.run.manager->cancel(); };
    stopped.run.engines->release();
    stopped.waitForEnd();
    EXPECT_EQ(running.text("runTitle"), QStringLiteral("Release Pipeline Cancelled"));
    EXPECT_EQ(running.text("errorText"),
        QStringLiteral(
            "Pipeline cancelled by user. The GitHub release v2.4.1 is already public, but the website update "
            "was stopped before it finished."));
    QQuickItem *stoppedRow = running.item("stepRow_deploy");
    ASSERT_NE(stoppedRow, nullptr);
    EXPECT_EQ(stoppedRow->property("status").toString(), QStringLiteral("Failed"));
    shootRun(*this, QStringLiteral("run-cancelled-after-github"), stopped.properties());
}

// A release whose notes file could not be saved: the run goes on, and its notes row says the file was not saved.
TEST_P(PreFlightViews, RunViewOfAReleaseWhoseNotesWereNotSaved)
{
    HeldRun shipped(QStringLiteral("2.4.1"), [](PipelineFixture &f) {
        // A folder in the notes file's place.
        QDir().mkpath(f.outputFolder() + QStringLiteral("/Orbit.md/inside"));
    });
    shipped.waitForEnd();
    ASSERT_FALSE(shipped.run.manager->errorMessage()) << shipped.run.manager->errorMessage()->toStdString();
    const QVariantMap packaged {{"appName", "Orbit"}, {"version", "2.4.1"}, {"buildNumber", "58"}};
    const Loaded completed = load(runWindow, shipped.properties(packaged));
    QQuickItem *notes = completed.item("stepRow_notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->property("status").toString(), QStringLiteral("Skipped"));
    EXPECT_EQ(
        notes->property("modelData").toMap().value(QStringLiteral("message")).toString(), QStringLiteral("Not saved"));
    // The app the run inspected is the release the page is about.
    QQuickItem *inspected = completed.item("stepRow_inspect");
    ASSERT_NE(inspected, nullptr);
    EXPECT_EQ(inspected->property("modelData").toMap().value(QStringLiteral("message")).toString(),
        QStringLiteral("v2.4.1 (Build 58)"));
    shootRun(*this, QStringLiteral("run-completed-notes-not-saved"), settled(shipped.properties(packaged)));
}

// MARK: A local test build's result page

const QByteArray testBuildSummaryWindow = R"(
import QtQuick
import Vellport.Canvas
import Vellport.Steps
Window {
    id: root
    property ProfileStore store
    property string profileID
    property var release: ({})
    property bool isLocalTestBuild: false
    property string icon
    property alias view: summary
    width: 820; height: Math.max(600, summary.implicitHeight); visible: true
    color: StudioDesignTokens.surfaceCanvasBackground
    Binding {
        target: StudioDesignTokens
        property: "reduceMotion"
        value: true
    }
    DistributionSuccessStepView {
        id: summary
        width: parent.width
        profileStore: root.store
        profileID: root.profileID
        appIcon: root.icon
        manifest: root.release
        isLocalTestBuild: root.isLocalTestBuild
    }
})";

// The page a test build ends on, as the canvas shows it, for an app whose website and GitHub release are set up.
TEST_P(PreFlightViews, TestBuildSummary)
{
    Studio apps;
    ProjectProfile orbit = apps.stored(apps.orbit.id);
    orbit.webDeploy.websiteRepoPath = QStringLiteral("~/site");
    orbit.webDeploy.siteURL = QStringLiteral("https://orbit.app");
    orbit.githubRelease.enabled = true;
    orbit.githubRelease.repoOwnerAndName = QStringLiteral("orbit/app");
    apps.store->setSelectedProfile(orbit);

    PipelineFixture test;
    RunRequest testBuild;
    testBuild.kind = PipelineRunKind::localTestBuild;
    test.run(testBuild);
    ASSERT_TRUE(test.manager->completedManifest());
    ASSERT_TRUE(test.manager->isCompletedLocalTestBuild());
    const QVariantMap properties {{QStringLiteral("store"), QVariant::fromValue(apps.store.get())},
        {QStringLiteral("profileID"), orbit.id.toString(QUuid::WithoutBraces)},
        {QStringLiteral("release"), StudioProfileValues::toVariant(*test.manager->completedManifest())},
        {QStringLiteral("isLocalTestBuild"), true},
        {QStringLiteral("icon"),
            writeIcon(folder.path(), QStringLiteral("Orbit"), QColor(0x5b, 0x8d, 0xef), QColor(0x2f, 0x4f, 0xb8))}};
    shoot(QStringLiteral("run-completed-test-build"), testBuildSummaryWindow, properties, [this] {
        auto *view = shownWindow->property("view").value<QQuickItem *>();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(waitUntil([&] { return shownWindow->height() >= view->implicitHeight(); }));
    });
}

INSTANTIATE_TEST_SUITE_P(Appearances, PreFlightViews, testing::Values(false, true),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

} // namespace
