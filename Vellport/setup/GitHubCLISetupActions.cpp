/*
 * Supplies the system's form of the set-up actions by forwarding both to GitHubCLIInstaller.
 */
#include "GitHubCLISetupActions.h"

#include "publishing/GitHubCLIInstaller.h"

namespace GitHubCLISetupActionsDetail {

QCoro::Task<QString> downloadWithSystemInstaller()
{
    auto downloading = GitHubCLIInstaller::downloadAndLaunchPkg();
    co_return co_await downloading;
}

} // namespace GitHubCLISetupActionsDetail

GitHubCLISetupActions GitHubCLISetupActions::system()
{
    // The order follows the struct's fields: download first, login second.
    return {&GitHubCLISetupActionsDetail::downloadWithSystemInstaller, [] { GitHubCLIInstaller::runAuthInTerminal(); }};
}
