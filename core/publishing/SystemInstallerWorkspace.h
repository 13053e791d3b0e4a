#pragma once

// The installer's desktop on this system. On macOS: the installer opens packages, Terminal runs the scripts, and
// the system's script runner tells Terminal what to do. Elsewhere no package is ever opened (the tool comes from
// the system's package manager) and the desktop's terminal emulator runs the scripts.

#include "InstallerWorkspace.h"

class SystemInstallerWorkspace : public InstallerWorkspace
{
public:
    bool canInstallPackages() const override;
    bool openPackage(const QString &path) override;
    bool openInTerminal(const QString &script) override;
    bool openWithDefaultApplication(const QString &path) override;
    void runInNewTerminalWindow(const QString &command) override;

    static inline const QString terminalApplication = QStringLiteral("/System/Applications/Utilities/Terminal.app");

    // The four-line script that makes Terminal come forward and run `command`.
    static QString terminalScript(const QString &command);
};
