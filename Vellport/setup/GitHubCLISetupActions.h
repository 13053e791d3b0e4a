#pragma once

// What the set-up views ask of the GitHub command-line tool's installer: download and open its installer
// package, and open the browser login in a terminal window. The system's form calls GitHubCLIInstaller; tests
// put recorders in.

#include <QCoroTask>
#include <QString>
#include <functional>

struct GitHubCLISetupActions
{
    // Returns the opened package's path; throws with a sentence for the user.
    std::function<QCoro::Task<QString>()> downloadAndOpenInstaller;
    std::function<void()> openTerminalLogin;

    static GitHubCLISetupActions system();
};
