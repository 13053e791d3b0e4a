/*
 * Checks the app object from outside: what its start registers and creates, how the profile file
 * is read and left on disk, how the icon is drawn and picked, and what the menu commands do. The
 * start-up and menu tests each build an AppFixture, which holds the app together with the
 * defaults, home folder, engines, alerts and notifications it works on. The icon tests call static
 * functions and need no app. Order matters where the profile store is involved, since it is
 * created on first request and its file is checked after the app is destroyed.
 */
#include "QtPrinters.h"
#include "ShellAppFixture.h"
#include "TestFiles.h"
#include "VellportApp.h"
#include "VellportCommands.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Masks off the file type and special bits, so a regular file's 0100600 comes back as 0600. The
// struct starts zeroed, so a path that can't be read gives 0 and fails the comparisons with 0600
// and 0700.
unsigned modeOf(const QString &path)
{
    struct stat info
    {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

} // namespace

TEST(ApplicationStartUp, RegistersTheWindowDefaultAndStartsConsentFirst)
{
    AppFixture fixture;
    EXPECT_EQ(fixture.defaults->value(QStringLiteral("NSQuitAlwaysKeepsWindows")), QVariant(false));
    // The value reads false while no such key is stored, so it has to come from a registered
    // fallback and not from a written setting.
    EXPECT_FALSE(fixture.defaults->contains(QStringLiteral("NSQuitAlwaysKeepsWindows")));
    EXPECT_TRUE(fixture.monitoring->isStarted());
    EXPECT_EQ(VellportApp::instance(), fixture.app.get());
    // Nothing of the windows' objects exists before a window asks.
    EXPECT_FALSE(fixture.app->hasCreatedProfileStore());
    EXPECT_FALSE(fixture.app->hasCreatedPipelineManager());
}

TEST(ApplicationStartUp, OneStoreAndOnePipelineReportingThroughTheConsentRecorder)
{
    AppFixture fixture;
    ProfileStore *store = fixture.app->profileStore();
    PipelineManager *pipeline = fixture.app->pipelineManager();
    // Asking a second time must return the same object, since the windows and the commands would
    // otherwise work on separate lists and runs.
    EXPECT_EQ(fixture.app->profileStore(), store);
    EXPECT_EQ(fixture.app->pipelineManager(), pipeline);
    EXPECT_EQ(store->monitoring(), fixture.monitoring->recorder());
    EXPECT_EQ(pipeline->monitoring(), fixture.monitoring->recorder());
    EXPECT_EQ(fixture.app->updaterVM(), fixture.app->updaterVM());
    EXPECT_EQ(SparkleUpdaterViewModel::shared(), fixture.app->updaterVM());
}

// Started in an empty home: a new "[]" profile file, owner-only, written when the program ends.
TEST(ApplicationStartUp, AnEmptyHomeGetsAnEmptyPrivateProfileFile)
{
    AppFixture fixture;
    // Called only for its effect: without this request no store would exist to write the file.
    fixture.app->profileStore();
    fixture.app.reset();
    const QString file = fixture.home.filePath(QStringLiteral(".vellport/profiles.json"));
    EXPECT_EQ(readFile(file), QByteArray("[]"));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(fixture.home.filePath(QStringLiteral(".vellport"))), 0700u);
}

TEST(ApplicationStartUp, AnUnreadableProfileFileIsKeptAside)
{
    AppFixture fixture;
    // The broken file has to be in place before the first profileStore() call, which creates the
    // store that reads it.
    writeFile(fixture.home.filePath(QStringLiteral(".vellport/profiles.json")), "{ not a list");
    // The captured text is dropped unchecked; capturing only keeps the expected complaint out of
    // the test's output.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(fixture.app->profileStore()->profiles().isEmpty());
    testing::internal::GetCapturedStderr();
    fixture.app.reset();
    EXPECT_EQ(readFile(fixture.home.filePath(QStringLiteral(".vellport/profiles.unreadable.json"))),
        QByteArray("{ not a list"));
    // Nothing overwrote it: the first change of the list writes the new file.
    EXPECT_FALSE(QFileInfo::exists(fixture.home.filePath(QStringLiteral(".vellport/profiles.json"))));
}

// On a 512-point canvas the 40.96-point inset leaves the picture spanning 40.96 to 471.04. Column
// 50 is therefore inside it and column 38 outside. Rows 36 and 475 lie equally far beyond the top
// and bottom edges, about 4.5 points, so a difference in their alpha comes from the shadow's
// offset alone.
TEST(ApplicationIcon, ThePictureIsInsetRoundedAndShadowedBelow)
{
    QImage picture(64, 64, QImage::Format_ARGB32);
    picture.fill(QColor(200, 0, 0));
    const QImage icon = VellportApp::renderApplicationIcon(picture, 512);
    ASSERT_EQ(icon.size(), QSize(512, 512));
    EXPECT_EQ(icon.pixelColor(256, 256), QColor(200, 0, 0));
    EXPECT_EQ(icon.pixelColor(50, 256), QColor(200, 0, 0)); // inside the 40.96-point inset
    EXPECT_NE(icon.pixelColor(38, 256).red(), 200);
    // The corner is rounded with a radius of 96 points: its tip is empty.
    EXPECT_EQ(icon.pixelColor(45, 45).red(), 0);
    // The shadow falls below, not above.
    EXPECT_GT(qAlpha(icon.pixel(256, 475)), qAlpha(icon.pixel(256, 36)));
    EXPECT_GT(qAlpha(icon.pixel(256, 475)), 0);
}

TEST(ApplicationIcon, TheFirstCandidateThatLoadsIsUsed)
{
    QTemporaryDir folder;
    QImage green(8, 8, QImage::Format_ARGB32);
    green.fill(Qt::green);
    green.save(folder.filePath(QStringLiteral("Vellport app icon.png")));
    writeFile(folder.filePath(QStringLiteral("Vellport-app-icon-iOS-Default-1024x1024@1x.png")), "not a picture");
    const QStringList candidates = VellportApp::iconCandidatePaths(folder.path());
    ASSERT_EQ(candidates.size(), 7);
    EXPECT_EQ(candidates[0], QStringLiteral(":/shell/AppIcon.png"));
    // Our own picture is the named image "Vellport app icon", the third candidate.
    EXPECT_FALSE(VellportApp::loadApplicationIconImage({candidates[2]}).isNull());
    // The last check shows that entries 3 and 4 give nothing by themselves, so the green picture
    // is found further down the list: a candidate that doesn't load is passed over and does not
    // end the search.
    EXPECT_EQ(VellportApp::loadApplicationIconImage(candidates.mid(3)).pixelColor(0, 0), QColor(Qt::green));
    EXPECT_TRUE(VellportApp::loadApplicationIconImage({candidates[4], candidates[3]}).isNull());
}

TEST(MenuCommands, EachCommandPostsItsNotificationWithNothingAttached)
{
    AppFixture fixture;
    VellportCommands *commands = fixture.app->commands();
    struct Case
    {
        std::function<void()> command;
        QString notification;
    };
    const QList<Case> cases {
        {[&] { commands->newMacApp(); }, QStringLiteral("VellportShowAddApp")},
        {[&] { commands->toggleAppsSidebar(); }, QStringLiteral("VellportToggleSidebar")},
        {[&] { commands->toggleReleaseLogs(); }, QStringLiteral("VellportToggleConsole")},
        {[&] { commands->toggleReleaseInspector(); }, QStringLiteral("VellportToggleInspector")},
        {[&] { commands->shipActiveRelease(); }, QStringLiteral("VellportTriggerActiveRelease")},
        {[&] { commands->setUpDeveloperID(); }, QStringLiteral("VellportOpenDeveloperIDGuide")},
    };
    for (const Case &c : cases) {
        QList<AppNotification> posted;
        // Connected and disconnected within each round because the lambda holds a reference to
        // this round's list, which is gone when the round ends.
        auto connection = QObject::connect(&fixture.notifications, &AppNotificationCenter::posted,
            [&](const AppNotification &n) { posted.append(n); });
        c.command();
        // Delivers anything still queued, so a late or second notification is counted before the
        // size is checked.
        QCoreApplication::sendPostedEvents();
        QObject::disconnect(connection);
        ASSERT_EQ(posted.size(), 1);
        EXPECT_EQ(posted[0].name, c.notification);
        EXPECT_FALSE(posted[0].object.isValid());
        EXPECT_TRUE(posted[0].userInfo.isEmpty());
    }
}

TEST(MenuCommands, ShipAndStopFollowTheRunningRelease)
{
    AppFixture fixture;
    VellportCommands *commands = fixture.app->commands();
    PipelineManager *pipeline = fixture.app->pipelineManager();
    EXPECT_TRUE(commands->canShipActiveRelease());
    EXPECT_FALSE(commands->showsStopActiveBuild());

    // The hold is set before the start so that the run pauses at its archive step, leaving a
    // steady moment in which to check the commands of a running release.
    fixture.engines->holdAt = QStringLiteral("archive");
    bool held = false;
    fixture.engines->onHold = [&](const QString &) { held = true; };
    QDir().mkpath(fixture.home.filePath(QStringLiteral("Orbit/Orbit.xcodeproj")));
    ProjectProfile profile = ProjectProfile::forNewApp(
        QStringLiteral("Orbit"), QStringLiteral("com.example.orbit"), fixture.home.filePath(QStringLiteral("output")));
    profile.sourceProjectPath = fixture.home.filePath(QStringLiteral("Orbit/Orbit.xcodeproj"));
    pipeline->start(*profile.sourceProjectPath, AppSourceSelection::workingCopy(), QStringLiteral("Orbit"),
        QStringLiteral("1.0"), 2, QString(), profile);
    ASSERT_TRUE(waitUntil([&] { return held; }));
    EXPECT_TRUE(pipeline->isRunning());
    EXPECT_FALSE(commands->canShipActiveRelease());
    EXPECT_TRUE(commands->showsStopActiveBuild());
    EXPECT_TRUE(fixture.postedNames([&] { commands->shipActiveRelease(); }).isEmpty());

    commands->stopActiveBuild();
    // Stopping only asks the run to end, so the message and the commands are read after it is no
    // longer running.
    ASSERT_TRUE(waitUntil([&] { return !pipeline->isRunning(); }));
    EXPECT_EQ(pipeline->errorMessage(), QStringLiteral("Pipeline cancelled by user."));
    EXPECT_TRUE(commands->canShipActiveRelease());
    EXPECT_FALSE(commands->showsStopActiveBuild());
    commands->stopActiveBuild(); // no longer does anything
}

TEST(MenuCommands, TheUpdateItemFollowsTheCheck)
{
    AppFixture fixture;
    VellportCommands *commands = fixture.app->commands();
    EXPECT_EQ(commands->checkForUpdatesTitle(), QStringLiteral("Check for Updates…"));
    // A development build explains instead of checking.
    QList<QString> titles;
    QObject::connect(&fixture.alerts, &AlertPresenter::alertRequested,
        [&](int, const QString &title, const QString &, const QStringList &, QWindow *) { titles.append(title); });
    commands->checkForUpdates();
    // Compared straight after the call without waiting, so the alert must be requested before
    // checkForUpdates() returns, and exactly once.
    EXPECT_EQ(titles, QList<QString> {QStringLiteral("Updates Unavailable in Development")});
    EXPECT_FALSE(commands->isCheckingForUpdates());
}
