#pragma once

// What installing and logging in the GitHub command-line tool needs of the desktop: handing a package to the
// system's installer, opening a script in a terminal window, and running one command in a new terminal window.
// Tests record these calls instead.

#include <QString>
#include <memory>

class InstallerWorkspace
{
public:
    virtual ~InstallerWorkspace() = default;

    // Whether this system installs the tool from the service's macOS installer package.
    virtual bool canInstallPackages() const = 0;
    // Hands the package file to the system's installer; false when it could not be opened.
    virtual bool openPackage(const QString &path) = 0;
    // Opens the script file in the terminal application, brought to the front; false when that failed.
    virtual bool openInTerminal(const QString &script) = 0;
    // Opens the file with the application the system chooses for it; false when that failed.
    virtual bool openWithDefaultApplication(const QString &path) = 0;
    // Runs one shell command line of the program's own in a new terminal window.
    virtual void runInNewTerminalWindow(const QString &command) = 0;

    // The desktop of this system.
    static std::shared_ptr<InstallerWorkspace> system();
};
