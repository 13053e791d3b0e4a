#include "QtPrinters.h"
#include "StudioWorkspace.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The file manager's D-Bus interface, as the test's own service.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId) { Q_EMIT shown(uris, startupId); }

Q_SIGNALS:
    void shown(const QStringList &uris, const QString &startupId);
};

// A private message bus for one test: the daemon is a child process, its address read from its output.
struct PrivateBus
{
    QProcess daemon;
    QString address;

    bool start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return false;
        daemon.start(
            program, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon.waitForStarted())
            return false;
        while (!daemon.canReadLine()) {
            if (!daemon.waitForReadyRead())
                return false;
        }
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        return !address.isEmpty();
    }
    ~PrivateBus()
    {
        daemon.kill();
        daemon.waitForFinished();
    }
};

} // namespace

TEST(StudioWorkspace, RevealAsksTheFileManagerToShowTheFile)
{
    PrivateBus bus;
    if (!bus.start())
        GTEST_SKIP() << "dbus-daemon is not available";
    QDBusConnection fileManagerSide = QDBusConnection::connectToBus(bus.address, QStringLiteral("file-manager"));
    QDBusConnection studioSide = QDBusConnection::connectToBus(bus.address, QStringLiteral("studio"));
    ASSERT_TRUE(fileManagerSide.isConnected());
    ASSERT_TRUE(studioSide.isConnected());

    FakeFileManager fileManager;
    ASSERT_TRUE(fileManagerSide.registerObject(
        QStringLiteral("/org/freedesktop/FileManager1"), &fileManager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(fileManagerSide.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    QSignalSpy shown(&fileManager, &FakeFileManager::shown);
    DesktopStudioWorkspace workspace(studioSide);
    workspace.selectFile(QStringLiteral("/tmp/out/Notes 1.0.dmg"), QString());
    ASSERT_TRUE(shown.wait(30000));
    EXPECT_EQ(shown.at(0).at(0).toStringList(), QStringList {QStringLiteral("file:///tmp/out/Notes%201.0.dmg")});
    EXPECT_EQ(shown.at(0).at(1).toString(), QString());

    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    QDBusConnection::disconnectFromBus(QStringLiteral("studio"));
}

#include "StudioWorkspaceTests.moc"
