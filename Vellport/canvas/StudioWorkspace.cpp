#include "StudioWorkspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <mutex>

namespace {

std::mutex sharedLock;
std::shared_ptr<StudioWorkspace> &sharedWorkspace()
{
    static std::shared_ptr<StudioWorkspace> workspace = std::make_shared<DesktopStudioWorkspace>();
    return workspace;
}

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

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
    if (busInterface
        && (busInterface->isServiceRegistered(fileManagerService).value()
            || busInterface->activatableServiceNames().value().contains(fileManagerService))) {
        QDBusMessage call = QDBusMessage::createMethodCall(fileManagerService,
            QStringLiteral("/org/freedesktop/FileManager1"), fileManagerService, QStringLiteral("ShowItems"));
        call << QStringList {QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
        // The file manager's answer does not matter: like the Finder's, a refusal is ignored.
        bus.call(call, QDBus::NoBlock);
        return;
    }
    const QString folder = rootPath.isEmpty() ? QFileInfo(absolute).absolutePath() : rootPath;
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
