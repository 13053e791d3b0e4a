// The settings window driven with the mouse and keys: it has no close control of its own, so Ctrl+W and Escape
// close it (a sheet inside takes Escape first), the tool rows of its Advanced tab keep each status at the
// trailing edge, also when the checks answered while the tab was hidden, and the certificate list's buttons are of
// the regular size.

#include "LoadedShell.h"
#include "SettingsViewModel.h"
#include "onboarding/OnboardingProgressStore.h"

#include <QFont>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The settings window of the program over the sample app, opened from the main window's toolbar.
struct SettingsWalk
{
    LoadedShell shell;
    QQuickWindow *settings = nullptr;

    // `prepare` runs as the shell's, after the onboarding guide is ended.
    explicit SettingsWalk(const std::function<void(LoadedShell &)> &prepare = {})
        : shell(true, [prepare](LoadedShell &loading) {
            loading.endOnboardingGuide();
            if (prepare)
                prepare(loading);
        })
    {
        settings = shell.window("settings");
        shell.settle();
    }

    // The items of the settings window with that name, in drawing order: the visible ones with a size, or all.
    QList<QQuickItem *> named(const QString &name, bool shownOnly = true) const
    {
        QList<QQuickItem *> found;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (shownOnly && !item->isVisible())
                return;
            if (item->objectName() == name && (!shownOnly || item->width() > 0))
                found.append(item);
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(settings->contentItem());
        return found;
    }
    QQuickItem *waitFor(const QString &name) const
    {
        QQuickItem *found = nullptr;
        waitUntil([&] { return (found = named(name).value(0)) != nullptr; });
        return found;
    }
    void click(QQuickItem *target) const
    {
        ASSERT_NE(target, nullptr);
        LoadedShell::layOutPending(settings);
        QTest::mouseClick(settings, Qt::LeftButton, {}, LoadedShell::centre(target));
    }
    // The toolbar's settings button, and the window in front.
    bool open()
    {
        shell.click(shell.waitForItem(QStringLiteral("settingsButton")));
        return waitUntil([&] { return settings->isVisible(); }) && shell.activate(settings);
    }
};

} // namespace

TEST(SettingsWindowWalkThrough, CtrlWAndEscapeCloseItAndASheetInsideTakesEscapeFirst)
{
    SettingsWalk walk;
    ASSERT_NE(walk.settings, nullptr);

    ASSERT_TRUE(walk.open());
    QTest::keyClick(walk.settings, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return !walk.settings->isVisible(); }));

    ASSERT_TRUE(walk.open());
    QTest::keyClick(walk.settings, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !walk.settings->isVisible(); }));

    // The credentials sheet of the Signing tab closes on Escape; the window stays until the next one.
    ASSERT_TRUE(walk.open());
    walk.click(walk.waitFor(QStringLiteral("signingTab")));
    // Showing the tab checks the saved credentials first; the card's button waits for the answer.
    QQuickItem *addCredentials = walk.waitFor(QStringLiteral("notaryPrimaryButton"));
    ASSERT_NE(addCredentials, nullptr);
    ASSERT_TRUE(waitUntil([&] { return addCredentials->isEnabled(); }));
    walk.click(addCredentials);
    ASSERT_NE(walk.waitFor(QStringLiteral("appleIDField")), nullptr);
    QTest::keyClick(walk.settings, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return walk.named(QStringLiteral("appleIDField")).isEmpty(); }));
    EXPECT_TRUE(walk.settings->isVisible());
    QTest::keyClick(walk.settings, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !walk.settings->isVisible(); }));

    // Opened again, it starts afresh on General.
    ASSERT_TRUE(walk.open());
    EXPECT_NE(walk.waitFor(QStringLiteral("releaseNotificationsSwitch")), nullptr);
}

// The app's notary credentials from the first start on, as the windows show them: the sidebar's readiness, the
// command bar and the settings window's card say the same, that a keychain profile never stored is not set up;
// after a restart with credentials stored, that they are verified.
TEST(SettingsWindowWalkThrough, TheNotaryCredentialsReadTheSameInEveryWindowFromTheFirstStart)
{
    SettingsWalk walk([](LoadedShell &loading) { loading.orbit.notarization.enabled = true; });
    LoadedShell &shell = walk.shell;
    ASSERT_NE(walk.settings, nullptr);
    const auto commandBar = [&shell] {
        for (QQuickItem *bar : shell.visibleItems([](QQuickItem *item) {
                 return QByteArray(item->metaObject()->className()).startsWith("StudioCommandBar");
             })) {
            for (QObject *model : bar->findChildren<QObject *>())
                if (QByteArray(model->metaObject()->className()) == "StudioCommandBarModel")
                    return model->property("statusText").toString();
        }
        return QString();
    };
    const auto sidebar = [&shell] {
        QQuickItem *row = shell.sidebarRow(QStringLiteral("Orbit"));
        return row ? row->property("readiness").value<ProfileReadiness>().text : QString();
    };
    const auto headline = [&walk] {
        QQuickItem *text = walk.named(QStringLiteral("notaryHeadline")).value(0);
        return text ? text->property("text").toString() : QString();
    };

    EXPECT_TRUE(waitUntil([&] { return commandBar() == QStringLiteral("Notary Not Set Up: Orbit v1.0.0"); }))
        << commandBar().toStdString();
    EXPECT_EQ(sidebar(), QStringLiteral("Notary Not Set Up"));
    ASSERT_TRUE(walk.open());
    walk.click(walk.waitFor(QStringLiteral("signingTab")));
    EXPECT_TRUE(waitUntil([&] { return headline() == QStringLiteral("No saved credentials found"); }))
        << headline().toStdString();
    // One state behind both windows: the settings window shows the main window's signing model.
    auto *settingsModel = walk.settings->findChild<SettingsViewModel *>();
    ASSERT_NE(settingsModel, nullptr);
    EXPECT_EQ(settingsModel->signing(), shell.controller()->viewModel()->signingVM());
    QTest::keyClick(walk.settings, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !walk.settings->isVisible(); }));

    // Credentials stored since, then a restart.
    QProcess xcrun;
    xcrun.start(MacToolsEnvironment::toolsDirectory() + QStringLiteral("/xcrun"),
        {QStringLiteral("notarytool"), QStringLiteral("store-credentials"), QStringLiteral("JM_DBOFBHGY"),
            QStringLiteral("--apple-id"), QStringLiteral("jo@example.org"), QStringLiteral("--team-id"),
            QStringLiteral("ORBIT12345"), QStringLiteral("--validate")});
    xcrun.write("abcd-efgh-ijkl-mnop\n");
    xcrun.closeWriteChannel();
    ASSERT_TRUE(xcrun.waitForFinished(kHangGuardMs));
    ASSERT_EQ(xcrun.exitCode(), 0);
    shell.relaunch();
    ASSERT_NE(shell.root, nullptr);
    walk.settings = shell.window("settings");
    shell.settle();
    // Verified, the line goes on to what is left: the website.
    EXPECT_TRUE(waitUntil([&] { return commandBar() == QStringLiteral("Signing Set: Orbit v1.0.0"); }))
        << commandBar().toStdString();
    EXPECT_EQ(sidebar(), QStringLiteral("Signing Set"));
    ASSERT_TRUE(walk.open());
    walk.click(walk.waitFor(QStringLiteral("signingTab")));
    EXPECT_TRUE(waitUntil([&] { return headline() == QStringLiteral("Notarization credentials verified"); }))
        << headline().toStdString();
}

TEST(SettingsWindowWalkThrough, EachToolsStatusStandsAtTheTrailingEdgeBesideItsName)
{
    SettingsWalk walk;
    ASSERT_NE(walk.settings, nullptr);
    ASSERT_TRUE(walk.open());
    // The checks answer while the Advanced tab is still hidden.
    const auto answered = [&] {
        const QList<QQuickItem *> rows = walk.named(QStringLiteral("toolStatusRow"), false);
        return rows.size() == 4 && std::all_of(rows.begin(), rows.end(), [](QQuickItem *row) {
            return row->property("shownState").toString() != QLatin1String("spinner");
        });
    };
    ASSERT_TRUE(waitUntil(answered));

    walk.click(walk.waitFor(QStringLiteral("advancedTab")));
    ASSERT_TRUE(waitUntil([&] { return walk.named(QStringLiteral("toolLine")).size() == 4; }));
    LoadedShell::layOutPending(walk.settings);
    const QList<QQuickItem *> lines = walk.named(QStringLiteral("toolLine"));
    for (QQuickItem *line : lines) {
        QQuickItem *name = line->findChild<QQuickItem *>(QStringLiteral("toolName"));
        QQuickItem *status = line->findChild<QQuickItem *>(QStringLiteral("toolStatus"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(status, nullptr);
        const QRectF nameArea = name->mapRectToScene(QRectF(0, 0, name->width(), name->height()));
        const QRectF statusArea = status->mapRectToScene(QRectF(0, 0, status->width(), status->height()));
        const QRectF lineArea = line->mapRectToScene(QRectF(0, 0, line->width(), line->height()));
        const std::string tool = name->property("text").toString().toStdString();
        EXPECT_GT(statusArea.width(), 0) << tool;
        EXPECT_LT(nameArea.right(), statusArea.left()) << tool;
        EXPECT_DOUBLE_EQ(statusArea.right(), lineArea.right()) << tool;
        EXPECT_DOUBLE_EQ(nameArea.left(), lineArea.left()) << tool;
    }
}

// The Signing tab's certificate list: the row's "Use Certificate" or "Selected" and "Refresh Certificates" are
// buttons of the regular size with the body text, the refresh a text without a symbol.
TEST(SettingsWindowWalkThrough, TheCertificateButtonsAreOfTheRegularSize)
{
    SettingsWalk walk;
    ASSERT_NE(walk.settings, nullptr);
    ASSERT_TRUE(walk.open());
    walk.click(walk.waitFor(QStringLiteral("signingTab")));
    walk.click(walk.waitFor(QStringLiteral("availableCertificates")));
    QQuickItem *use = walk.waitFor(QStringLiteral("useCertificateButton"));
    QQuickItem *refresh = walk.waitFor(QStringLiteral("refreshCertificates"));
    ASSERT_TRUE(use && refresh);
    LoadedShell::layOutPending(walk.settings);
    EXPECT_EQ(LoadedShell::labelPart(refresh, false), nullptr);
    for (QQuickItem *button : {use, refresh}) {
        const std::string title = button->property("text").toString().toStdString();
        EXPECT_EQ(button->height(), 24) << title;
        QQuickItem *text = LoadedShell::labelPart(button, true);
        ASSERT_NE(text, nullptr) << title;
        EXPECT_EQ(text->property("font").value<QFont>().pixelSize(), 13) << title;
    }
}
