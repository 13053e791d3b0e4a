#include "WebsitePublishingCheckout.h"

#include "OriginPublishingBranch.h"
#include "WebsiteRepositoryInspector.h"
#include "foundation/OwnerOnlyTemporary.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"
#include "tools/GitCredentialHelper.h"
#include "tools/GitInvocation.h"
#include "tools/PublishingInputs.h"
#include "tools/SystemGitCommandRunner.h"
#include "updates/PublishingBranchFetch.h"
#include "updates/SparkleAutoResolver.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kNoOriginSentence
    = QStringLiteral("The website repository needs an origin remote before Vellport can publish releases.");

} // namespace

std::optional<QString> WebsitePublishingCheckout::sourceFolder(
    const ProjectProfile &profile, const QString &homeDirectory)
{
    if (!profile.webDeploy.gitCommitAndPush)
        return std::nullopt;
    return SparkleAutoResolver(ProcessRunner(), homeDirectory).repositoryFolder(profile);
}

ProjectProfile WebsitePublishingCheckout::publishingProfile(ProjectProfile profile, const QString &homeDirectory)
{
    if (const std::optional<QString> folder = sourceFolder(profile, homeDirectory))
        profile.webDeploy.websiteRepoPath = *folder;
    return profile;
}

QCoro::Task<WebsitePublishingCheckout> WebsitePublishingCheckout::create(WebDeployConfig config, Options options)
{
    const QString home = options.homeDirectory.isEmpty() ? QDir::homePath() : options.homeDirectory;
    const QString source = expandTildeInPath(config.websiteRepoPath, home);
    const QString branch = WebsiteRepositoryInspector::publishingBranch(config);
    const ProcessRunner &runner = options.runner;

    if (!QFileInfo::exists(source))
        throw makeVellportError(folderNotFoundSentence);

    const ProcessRunOptions inSource = GitInvocation::options(source);
    const QString notRoot = QStringLiteral("The website folder must be the root of its Git repository.");
    auto showTop = runner.run(GitInvocation::command, {QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")},
        inSource, options.cancel);
    const ProcessResult top = co_await showTop;
    if (top.exitCode != 0 || standardizedResolvedPath(top.output.trimmed()) != standardizedResolvedPath(source))
        throw makeVellportError(notRoot);

    auto getOrigin = runner.run(GitInvocation::command,
        {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")}, inSource, options.cancel);
    const ProcessResult originResult = co_await getOrigin;
    if (originResult.exitCode != 0 || originResult.output.trimmed().isEmpty())
        throw makeVellportError(kNoOriginSentence);

    auto validating = PublishingInputs::requireValidBranchName(runner, branch, source, options.cancel);
    co_await validating;

    // Every address's branch, the newest of them, and how far behind it each push address lies; the website folder's
    // credential helper is set up first (WebsiteRemote::read).
    auto fetching = PublishingBranchFetch::fetch(
        runner, source, branch, std::nullopt, options.cancel, PublishingBranchFetch::Purpose::load);
    const std::shared_ptr<PublishingBranchFetch> fetched = co_await fetching;
    auto counting = fetched->mostCommitsBehind(options.cancel);
    const int behind = co_await counting;
    const WebsiteRemote &remote = fetched->remote();
    // From an address that holds the newest commit, the fetch address when it does.
    const qsizetype from = std::max<qsizetype>(0, fetched->tips().indexOf(fetched->newest()));

    // The clone's configuration names the stand-in alone, and the temporary folder is shared with the machine's other
    // users: git clones into a folder of the user's own, made new for it.
    const QString checkout
        = OwnerOnlyTemporary::makeFolder(QStringLiteral("Vellport-Website-"), options.temporaryDirectory);
    ProcessRunOptions cloneOptions = remote.options(inSource);
    cloneOptions.ownerOnlyFiles = true;
    // From the remote, never from the local folder: its uncommitted and unpushed work stays out of the release. Deep
    // enough to hold each push address's commit, so a push that brings one up needs nothing more.
    const QStringList clone {QStringLiteral("clone"), QStringLiteral("--depth"), QString::number(behind + 1),
        QStringLiteral("--single-branch"), QStringLiteral("--branch"), branch, QStringLiteral("--no-tags"),
        QStringLiteral("--"), WebsiteRemote::standIn(from), checkout};
    std::optional<ProcessResult> cloned;
    std::optional<ProcessResult> based;
    try {
        auto cloning = runner.run(GitInvocation::command, clone, cloneOptions, options.cancel);
        cloned = co_await cloning;
        if (cloned->exitCode == 0) {
            // The commit the release goes on top of, as cloned.
            auto reading = runner.run(GitInvocation::command,
                {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("HEAD^{commit}")},
                remote.localOptions(GitInvocation::options(checkout)), options.cancel);
            based = co_await reading;
        }
    } catch (...) {
        QDir(checkout).removeRecursively();
        throw;
    }
    const QString loadFailure = QStringLiteral("Could not load the website's '") + branch + QStringLiteral("' branch")
        + (from == 0 ? QString() : QStringLiteral(" from ") + remote.named(from)) + QStringLiteral(": ");
    if (cloned->exitCode != 0) {
        QDir(checkout).removeRecursively();
        throw makeVellportError(loadFailure + remote.explained(from, *cloned));
    }
    if (based->exitCode != 0) {
        QDir(checkout).removeRecursively();
        throw makeVellportError(loadFailure + based->errorOutput.trimmed());
    }

    WebsitePublishingCheckout made {checkout, source, based->output.trimmed(), remote, {}, false};
    for (const qsizetype index : remote.pushIndexes())
        made.pushTargets.append({index, fetched->tips().at(index)});

    auto configuringCheckout = GitCredentialHelper::ensureGitHubCredentialsConfigured(checkout, runner, options.cancel);
    co_await configuringCheckout;
    co_return made;
}

QCoro::Task<void> WebsitePublishingCheckout::requireBranchHoldsBase(
    WebDeployConfig config, ProcessRunner runner, CancellationToken cancel) const
{
    auto following = OriginPublishingBranch::follow(std::move(runner), remote, directory,
        WebsiteRepositoryInspector::publishingBranch(config), baseCommit, pushTargets, cancel);
    co_await following;
}

QCoro::Task<WebsitePublishingCheckout> WebsitePublishingCheckout::create(WebDeployConfig config)
{
    return create(std::move(config), Options());
}

void WebsitePublishingCheckout::cleanUp() const
{
    if (!directory.isEmpty())
        QDir(directory).removeRecursively();
}
