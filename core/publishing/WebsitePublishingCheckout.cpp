#include "WebsitePublishingCheckout.h"

#include "GitCredentialHelper.h"
#include "OriginPublishingBranch.h"
#include "PublishingInputs.h"
#include "SystemGitCommandRunner.h"
#include "WebsiteRepositoryInspector.h"
#include "foundation/OwnerOnlyTemporary.h"
#include "foundation/VellportError.h"
#include "profiles/ProjectPaths.h"
#include "tools/GitInvocation.h"
#include "updates/SparkleAutoResolver.h"
#include "updates/WebsitePushAddresses.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kNoOriginSentence
    = QStringLiteral("The website repository needs an origin remote before Vellport can publish releases.");

QString loadFailure(const QString &branch, const QString &from, const ProcessResult &result)
{
    return QStringLiteral("Could not load the website's '") + branch + QStringLiteral("' branch") + from
        + QStringLiteral(": ") + GitCredentialHelper::explainedFailure(result);
}

} // namespace

namespace WebsitePublishingCheckoutDetail {

struct PushTargets
{
    QList<OriginPublishingBranch::PushTarget> targets;
    QList<std::pair<QString, QString>> settings;
};

// Where the website folder `source` pushes its origin, when that is not only where the clone `checkout` was taken
// from at `base`: each push address with its branch as it is now, fetched into the clone.
QCoro::Task<PushTargets> readPushTargets(
    ProcessRunner runner, QString source, QString checkout, QString branch, QString base, CancellationToken cancel)
{
    auto reading = WebsitePushAddresses::read(runner, GitInvocation::options(source), cancel);
    const std::optional<WebsitePushAddresses> push = co_await reading;
    if (!push)
        throw makeVellportError(kNoOriginSentence);
    PushTargets noted;
    if (!push->pushesElsewhere())
        co_return noted;
    noted.settings = push->settings;
    const QString ref = QStringLiteral("refs/heads/") + branch;
    for (const QString &address : push->addresses) {
        if (address == push->fetchAddress) {
            noted.targets.append({address, base});
            continue;
        }
        const OriginPublishingBranch::Remote remote {address, push->settings};
        const QString from = QStringLiteral(" from ") + WebsitePushAddresses::named(address);
        auto listing = runner.run(GitInvocation::command, {QStringLiteral("ls-remote"), remote.name(), ref},
            remote.options(checkout), cancel);
        const ProcessResult listed = co_await listing;
        if (listed.exitCode != 0)
            throw makeVellportError(loadFailure(branch, from, listed));
        const std::optional<QString> tip = WebsitePushAddresses::listedCommit(listed.output, ref);
        if (!tip)
            throw makeVellportError(WebsitePushAddresses::missingBranchSentence(branch, address));
        if (*tip != base) {
            // Its commits, so that what became of its branch can be told when the release is pushed.
            auto fetching = runner.run(GitInvocation::command,
                {QStringLiteral("fetch"), QStringLiteral("--no-tags"), remote.name(), ref}, remote.options(checkout),
                cancel);
            const ProcessResult fetched = co_await fetching;
            if (fetched.exitCode != 0)
                throw makeVellportError(loadFailure(branch, from, fetched));
        }
        noted.targets.append({address, *tip});
    }
    co_return noted;
}

} // namespace WebsitePublishingCheckoutDetail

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
    const QString origin = originResult.output.trimmed();
    if (originResult.exitCode != 0 || origin.isEmpty())
        throw makeVellportError(kNoOriginSentence);

    auto validating = PublishingInputs::requireValidBranchName(runner, branch, source, options.cancel);
    co_await validating;

    auto configuringSource = GitCredentialHelper::ensureGitHubCredentialsConfigured(source, runner, options.cancel);
    co_await configuringSource;

    // The clone's configuration holds the origin's address, credential and all, and the temporary folder is shared
    // with the machine's other users: git clones into a folder of the user's own, made new for it.
    const QString checkout
        = OwnerOnlyTemporary::makeFolder(QStringLiteral("Vellport-Website-"), options.temporaryDirectory);
    ProcessRunOptions cloneOptions = inSource;
    cloneOptions.ownerOnlyFiles = true;
    // From the remote, never from the local folder: its uncommitted and unpushed work stays out of the release.
    const QStringList clone {QStringLiteral("--depth"), QStringLiteral("1"), QStringLiteral("--single-branch"),
        QStringLiteral("--branch"), branch, QStringLiteral("--no-tags")};
    ProcessResult cloned;
    try {
        auto cloning = GitInvocation::clone(runner, clone, origin, checkout, cloneOptions, options.cancel);
        cloned = co_await cloning;
    } catch (...) {
        QDir(checkout).removeRecursively();
        throw;
    }
    if (cloned.exitCode != 0) {
        QDir(checkout).removeRecursively();
        throw makeVellportError(QStringLiteral("Could not load the website's '") + branch + QStringLiteral("' branch: ")
            + GitCredentialHelper::explainedFailure(cloned.errorOutput.trimmed()));
    }

    // The commit the release goes on top of, as cloned.
    std::optional<ProcessResult> based;
    try {
        auto reading = runner.run(GitInvocation::command,
            {QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("HEAD^{commit}")},
            GitInvocation::options(checkout), options.cancel);
        based = co_await reading;
    } catch (...) {
        QDir(checkout).removeRecursively();
        throw;
    }
    if (based->exitCode != 0) {
        QDir(checkout).removeRecursively();
        throw makeVellportError(QStringLiteral("Could not load the website's '") + branch + QStringLiteral("' branch: ")
            + based->errorOutput.trimmed());
    }

    const QString base = based->output.trimmed();

    // Where the release goes: where the folder's own push goes.
    WebsitePublishingCheckoutDetail::PushTargets pushing;
    try {
        auto reading
            = WebsitePublishingCheckoutDetail::readPushTargets(runner, source, checkout, branch, base, options.cancel);
        pushing = co_await reading;
    } catch (...) {
        QDir(checkout).removeRecursively();
        throw;
    }

    auto configuringCheckout = GitCredentialHelper::ensureGitHubCredentialsConfigured(checkout, runner, options.cancel);
    co_await configuringCheckout;
    co_return WebsitePublishingCheckout {checkout, source, base, pushing.targets, pushing.settings};
}

QCoro::Task<void> WebsitePublishingCheckout::requireBranchHoldsBase(
    WebDeployConfig config, ProcessRunner runner, CancellationToken cancel) const
{
    const QString branch = WebsiteRepositoryInspector::publishingBranch(config);
    if (!pushTargets.isEmpty()) {
        auto followingTargets = OriginPublishingBranch::followPushTargets(
            std::move(runner), directory, branch, baseCommit, pushTargets, pushSettings, cancel);
        co_await followingTargets;
        co_return;
    }
    auto following = OriginPublishingBranch::fetch(std::move(runner), directory, branch, baseCommit, cancel);
    const OriginPublishingBranch::Fetched fetched = co_await following;
    OriginPublishingBranch::requireNotMoved(branch, fetched.state);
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
