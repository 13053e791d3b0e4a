#pragma once

// How the studio reaches the desktop: opening a web address in the default browser and showing a file selected
// in the file manager. The desktop one uses QDesktopServices, the file manager's D-Bus interface
// (org.freedesktop.FileManager1) and, where no file manager offers it, the desktop portal's OpenDirectory; tests
// put a recording one in its place.

#include <QDBusConnection>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class StudioWorkspace
{
public:
    virtual ~StudioWorkspace() = default;

    // True when the address was handed to a browser.
    virtual bool openURL(const QUrl &url) = 0;
    // Shows the file selected in a file manager window; `rootPath` empty means the file's own folder.
    virtual void selectFile(const QString &path, const QString &rootPath) = 0;

    // The desktop's workspace, shared by the process; tests replace it with setShared.
    static std::shared_ptr<StudioWorkspace> shared();
    static void setShared(std::shared_ptr<StudioWorkspace> workspace);
};

class DesktopStudioWorkspace : public StudioWorkspace
{
public:
    // The file manager is asked on the given bus; the session bus when none.
    explicit DesktopStudioWorkspace(std::optional<QDBusConnection> bus = std::nullopt);

    bool openURL(const QUrl &url) override;
    // Asks the file manager over the session bus, else the desktop portal; without either, opens the file's folder.
    void selectFile(const QString &path, const QString &rootPath) override;

private:
    std::optional<QDBusConnection> m_bus;
};
