/*
 * Opens files through the desktop's default handlers and starts terminals as detached processes,
 * so no call waits for a script or command to finish. The platform is chosen at compile time;
 * callers can ask canInstallPackages before offering a package.
 */
#include "SystemInstallerWorkspace.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

std::shared_ptr<InstallerWorkspace> InstallerWorkspace::system()
{
    // Created on the first call and shared by every later one.
    static const auto workspace = std::make_shared<SystemInstallerWorkspace>();
    return workspace;
}

QString SystemInstallerWorkspace::terminalScript(const QString &command)
{
    QString quoted = command;
    // Backslashes go first: a quote becomes \", and doubling backslashes afterwards would turn
    // that into \\", which ends the AppleScript string early.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QStringLiteral("tell application \"Terminal\"\n    activate\n    do script \"") + quoted
        + QStringLiteral("\"\nend tell");
}

#ifdef Q_OS_MACOS

bool SystemInstallerWorkspace::canInstallPackages() const
{
    return true;
}

bool SystemInstallerWorkspace::openPackage(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool SystemInstallerWorkspace::openInTerminal(const QString &script)
{
    // True means only that the launcher started, not that the script ran or succeeded.
    return QProcess::startDetached(
        QStringLiteral("/usr/bin/open"), {QStringLiteral("-a"), terminalApplication, script});
}

bool SystemInstallerWorkspace::openWithDefaultApplication(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SystemInstallerWorkspace::runInNewTerminalWindow(const QString &command)
{
    QProcess::startDetached(QStringLiteral("/usr/bin/osascript"), {QStringLiteral("-e"), terminalScript(command)});
}

#else

bool SystemInstallerWorkspace::canInstallPackages() const
{
    return false;
}

bool SystemInstallerWorkspace::openPackage(const QString &)
{
    // A downloaded installer is never run here.
    return false;
}

bool SystemInstallerWorkspace::openInTerminal(const QString &script)
{
    return QProcess::startDetached(QStringLiteral("x-terminal-emulator"), {QStringLiteral("-e"), script});
}

bool SystemInstallerWorkspace::openWithDefaultApplication(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void SystemInstallerWorkspace::runInNewTerminalWindow(const QString &command)
{
    // The command travels as one argument to bash, so it needs none of the escaping terminalScript
    // does.
    QProcess::startDetached(QStringLiteral("x-terminal-emulator"),
        {QStringLiteral("-e"), QStringLiteral("/bin/bash"), QStringLiteral("-c"), command});
}

#endif
