#include "StudioWorkspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex sharedLock;
std::shared_ptr<StudioWorkspace> &sharedWorkspace()
{
    static std::shared_ptr<StudioWorkspace> workspace = std::make_shared<DesktopStudioWorkspace>();
    return workspace;
}

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString desktopPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
#ifdef O_PATH
constexpr int workspacePathOnly = O_PATH;
#else
constexpr int workspacePathOnly = O_RDONLY;
#endif

bool workspaceBusOffers(QDBusConnectionInterface *bus, const QString &service)
{
    return bus
        && (bus->isServiceRegistered(service).value() || bus->activatableServiceNames().value().contains(service));
}

} // namespace

std::shared_ptr<StudioWorkspace> StudioWorkspace::shared()
{
    const std::lock_guard guard(sharedLock);
    return sharedWorkspace();
}

void StudioWorkspace::setShared(std::shared_ptr<StudioWorkspace> workspace)
{
    const std::lock_guard guard(sharedLock);
    sharedWorkspace() = workspace ? std::move(workspace) : std::make_shared<DesktopStudioWorkspace>();
}

DesktopStudioWorkspace::DesktopStudioWorkspace(std::optional<QDBusConnection> bus)
    : m_bus(std::move(bus))
{
}

bool DesktopStudioWorkspace::openURL(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

void DesktopStudioWorkspace::selectFile(const QString &path, const QString &rootPath)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QDBusConnection bus = m_bus.value_or(QDBusConnection::sessionBus());
    // A file manager that is not running yet is often started by the bus on the first call.
    QDBusConnectionInterface *busInterface = bus.isConnected() ? bus.interface() : nullptr;
    if (workspaceBusOffers(busInterface, fileManagerService)) {
        QDBusMessage call = QDBusMessage::createMethodCall(fileManagerService,
            QStringLiteral("/org/freedesktop/FileManager1"), fileManagerService, QStringLiteral("ShowItems"));
        call << QStringList {QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
        // The file manager's answer does not matter: like the Finder's, a refusal is ignored.
        bus.call(call, QDBus::NoBlock);
        return;
    }
    // Without that interface, the desktop portal opens the file's folder with the file selected. It is handed the
    // file itself (a project is a folder: only a path descriptor fits both), so it shows exactly that file.
    if (rootPath.isEmpty() && workspaceBusOffers(busInterface, desktopPortalService)) {
        const int handle = ::open(QFile::encodeName(absolute).constData(), workspacePathOnly | O_CLOEXEC);
        if (handle >= 0) {
            QDBusMessage call = QDBusMessage::createMethodCall(desktopPortalService,
                QStringLiteral("/org/freedesktop/portal/desktop"), QStringLiteral("org.freedesktop.portal.OpenURI"),
                QStringLiteral("OpenDirectory"));
            // The message holds a duplicate of the descriptor.
            call << QString() << QVariant::fromValue(QDBusUnixFileDescriptor(handle)) << QVariantMap();
            ::close(handle);
            bus.call(call, QDBus::NoBlock);
            return;
        }
    }
    const QString folder = rootPath.isEmpty() ? QFileInfo(absolute).absolutePath() : rootPath;
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
