/*
 * Checks which D-Bus call DesktopStudioWorkspace makes to reveal a file, using fake services on a
 * private bus. Each test starts its own daemon, opens one connection for the fake and one for the
 * workspace, registers the fake, then calls selectFile() and waits for the signal the fake emits.
 * The fake has to own its service name before selectFile() runs. Connection names are shared by
 * the whole process and both tests use "studio", so each test disconnects its names at the end.
 */
#include "HangGuard.h"
#include "QtPrinters.h"
#include "StudioWorkspace.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The file manager's D-Bus interface, as the test's own service.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public Q_SLOTS:
    // Passes the call on as a signal, so that a QSignalSpy can wait for it and read its arguments.
    void ShowItems(const QStringList &uris, const QString &startupId) { Q_EMIT shown(uris, startupId); }

Q_SIGNALS:
    void shown(const QStringList &uris, const QString &startupId);
};

// The desktop portal's folder opener, as the test's own service: it reports which file it was handed.
class FakeDesktopPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.OpenURI")

public Q_SLOTS:
    // The options map is unused but must stay: QtDBus finds the slot by the argument types of the
    // incoming call.
    QDBusObjectPath OpenDirectory(const QString &parentWindow, const QDBusUnixFileDescriptor &fd, const QVariantMap &)
    {
        struct stat handed
        {
        };
        // The descriptor is looked at during the call, as it is closed with its
        // QDBusUnixFileDescriptor. The inode tells which file was handed over without needing a
        // path; 0 reports a descriptor that could not be used.
        const bool valid = fd.isValid() && ::fstat(fd.fileDescriptor(), &handed) == 0;
        Q_EMIT opened(parentWindow, valid ? quint64(handed.st_ino) : 0);
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/portal/desktop/request/1"));
    }

Q_SIGNALS:
    void opened(const QString &parentWindow, quint64 inode);
};

// A private message bus for one test: the daemon is a child process, its address read from its output.
struct PrivateBus
{
    QProcess daemon;
    QString address;

    // Returns false when the daemon is not installed, does not start or prints no address in time;
    // the tests then skip instead of failing.
    bool start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty())
            return false;
        // Without forking, the daemon stays the direct child of this process, so the destructor's
        // kill() reaches it.
        daemon.start(
            program, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!daemon.waitForStarted())
            return false;
        // Output can arrive in pieces, so this waits for a whole line and not just for the first
        // bytes.
        while (!daemon.canReadLine()) {
            if (!daemon.waitForReadyRead(kHangGuardMs))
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
    // connectToBus() hands back the existing connection for a name already in use, so the two
    // sides need different names to be two clients of the bus.
    QDBusConnection fileManagerSide = QDBusConnection::connectToBus(bus.address, QStringLiteral("file-manager"));
    QDBusConnection studioSide = QDBusConnection::connectToBus(bus.address, QStringLiteral("studio"));
    ASSERT_TRUE(fileManagerSide.isConnected());
    ASSERT_TRUE(studioSide.isConnected());

    FakeFileManager fileManager;
    // The object is registered before the service name, so a caller that sees the name also finds
    // the object.
    ASSERT_TRUE(fileManagerSide.registerObject(
        QStringLiteral("/org/freedesktop/FileManager1"), &fileManager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(fileManagerSide.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    QSignalSpy shown(&fileManager, &FakeFileManager::shown);
    DesktopStudioWorkspace workspace(studioSide);
    // The space in the name checks the encoding: it must arrive as %20 in a file URI. The file
    // need not exist, as only the URI is compared.
    workspace.selectFile(QStringLiteral("/tmp/out/Notes 1.0.dmg"), QString());
    // The fake lives in this thread, and wait() runs the event loop in which its slot is called.
    ASSERT_TRUE(shown.wait(kHangGuardMs));
    EXPECT_EQ(shown.at(0).at(0).toStringList(), QStringList {QStringLiteral("file:///tmp/out/Notes%201.0.dmg")});
    EXPECT_EQ(shown.at(0).at(1).toString(), QString());

    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    QDBusConnection::disconnectFromBus(QStringLiteral("studio"));
}

// Where no file manager offers its interface, the desktop portal shows the file in its folder; it is handed the
// file itself.
TEST(StudioWorkspace, WithoutAFileManagerInterfaceRevealGoesThroughTheDesktopPortal)
{
    PrivateBus bus;
    if (!bus.start())
        GTEST_SKIP() << "dbus-daemon is not available";
    QDBusConnection portalSide = QDBusConnection::connectToBus(bus.address, QStringLiteral("portal"));
    QDBusConnection studioSide = QDBusConnection::connectToBus(bus.address, QStringLiteral("studio"));
    ASSERT_TRUE(portalSide.isConnected());
    ASSERT_TRUE(studioSide.isConnected());
    // The portal is handed an open descriptor and not a path, so a bus that cannot carry one
    // cannot run this test.
    if (!studioSide.connectionCapabilities().testFlag(QDBusConnection::UnixFileDescriptorPassing))
        GTEST_SKIP() << "the bus does not pass file descriptors";

    FakeDesktopPortal portal;
    ASSERT_TRUE(portalSide.registerObject(
        QStringLiteral("/org/freedesktop/portal/desktop"), &portal, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portalSide.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

    QTemporaryDir folder;
    // An Xcode project is a directory. The inode expected below is that of the project itself, so
    // handing over its parent folder would fail the test.
    const QString project = folder.filePath(QStringLiteral("Notes.xcodeproj"));
    ASSERT_TRUE(QDir().mkpath(project));
    struct stat expected
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(project).constData(), &expected), 0);

    QSignalSpy opened(&portal, &FakeDesktopPortal::opened);
    DesktopStudioWorkspace workspace(studioSide);
    workspace.selectFile(project, QString());
    ASSERT_TRUE(opened.wait(kHangGuardMs));
    EXPECT_EQ(opened.at(0).at(0).toString(), QString());
    EXPECT_EQ(opened.at(0).at(1).toULongLong(), quint64(expected.st_ino));

    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    QDBusConnection::disconnectFromBus(QStringLiteral("studio"));
}

#include "StudioWorkspaceTests.moc"
