#include "WebsitePublishingCheckout.h"

#include "OriginPublishingBranch.h"
#include "WebsiteRepositoryInspector.h"
#include "files/AtomicFile.h"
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

// Copies the website folder's own file `source` of its repository's "info" folder (attributes, exclude), when there is
// one, into the clone `checkout`, where its git reads it as the folder's git does. Why it could not, otherwise.
std::optional<QString> copiedInfoFile(const QString &source, const QString &checkout, const QString &name)
{
    if (!QFileInfo::exists(source))
        return std::nullopt;
    const QString info = QDir(checkout).filePath(QStringLiteral(".git/info"));
    const AtomicFile::Result copied = QDir().mkpath(info)
        ? AtomicFile::copy(source, QDir(info).filePath(name))
        : AtomicFile::Result {false, QStringLiteral("its folder could not be made")};
    if (copied)
        return std::nullopt;
    return QStringLiteral("the website folder's ") + name + QStringLiteral(" file ") + source
        + QStringLiteral(" could not be copied (") + copied.reason + QStringLiteral(").");
}

} // namespace

namespace WebsitePublishingCheckoutDetail {

// A file the branch holds in a form other than the one the folder's attributes store it in (committed before those
// attributes, say a disk image stored whole before Git LFS tracked it) shows as changed in a checkout as fresh as the
// clone's, whose files git compares by their contents, never in the folder, whose files have not changed since git
// last looked. Each is marked unchanged, as the folder's git takes it to be; a release that writes it still adds it.
// The first failure's result, else the last run's.
QCoro::Task<ProcessResult> markStoredOtherwiseAsUnchanged(
    ProcessRunner runner, ProcessRunOptions inCheckout, CancellationToken cancel)
{
    // Only a file its attributes convert can be stored otherwise: one they give a filter, a text or end-of-line
    // setting, an ident or an encoding. (core.autocrlf alone never stores a file otherwise than it was: git leaves a
    // file with carriage returns in the index as it is.) Git wrote the others as they are stored, and they are not read
    // here. Right after the checkout, the files whose stat git's index doesn't match are those it found stored
    // otherwise as it wrote the index.
    auto listing = runner.run(GitInvocation::command,
        {QStringLiteral("diff-files"), QStringLiteral("--name-only"), QStringLiteral("-z"), QStringLiteral("--"),
            QStringLiteral("."),
            QStringLiteral(":(exclude,attr:!filter !text !eol !crlf !ident !working-tree-encoding)"),
            QStringLiteral(":(exclude,attr:filter=lfs)")},
        inCheckout, cancel);
    ProcessResult result = co_await listing;
    if (result.exitCode != 0)
        co_return result;
    QStringList changed = result.output.split(QChar(0), Qt::SkipEmptyParts);
    // A file Git LFS stores is stored otherwise when the branch holds it whole rather than as a pointer, which its
    // clean filter would make of it: the branch's objects tell, without starting the filter for every pointer.
    const QString storedWithLfs = QStringLiteral(":(attr:filter=lfs)");
    auto listingLfs = runner.run(GitInvocation::command,
        {QStringLiteral("ls-files"), QStringLiteral("-z"), QStringLiteral("--"), storedWithLfs}, inCheckout, cancel);
    result = co_await listingLfs;
    if (result.exitCode != 0)
        co_return result;
    const QStringList lfsFiles = result.output.split(QChar(0), Qt::SkipEmptyParts);
    if (!lfsFiles.isEmpty()) {
        auto findingPointers = runner.run(GitInvocation::command,
            {QStringLiteral("grep"), QStringLiteral("--cached"), QStringLiteral("-l"), QStringLiteral("-I"),
                QStringLiteral("-z"), QStringLiteral("-E"), QStringLiteral("--all-match"), QStringLiteral("-e"),
                QStringLiteral("^version https://(git-lfs|hawser)\\.github\\.com/spec/v1$"), QStringLiteral("-e"),
                QStringLiteral("^oid sha256:[0-9a-f]{64}$"), QStringLiteral("-e"), QStringLiteral("^size [0-9]+$"),
                QStringLiteral("--"), storedWithLfs},
            inCheckout, cancel);
        result = co_await findingPointers;
        // Status 1: none is a pointer.
        if (result.exitCode > 1)
            co_return result;
        const QStringList pointers = result.output.split(QChar(0), Qt::SkipEmptyParts);
        for (const QString &file : lfsFiles) {
            if (!pointers.contains(file))
                changed.append(file);
        }
        result.exitCode = 0;
    }
    // In runs whose command lines stay well within the system's limit.
    qsizetype first = 0;
    while (first < changed.size()) {
        QStringList marking {
            QStringLiteral("update-index"), QStringLiteral("--assume-unchanged"), QStringLiteral("--")};
        qsizetype length = 0;
        while (first < changed.size() && (length == 0 || length + changed[first].size() < 64 * 1024)) {
            length += changed[first].size() + 1;
            marking.append(changed[first++]);
        }
        auto running = runner.run(GitInvocation::command, marking, inCheckout, cancel);
        result = co_await running;
        if (result.exitCode != 0)
            co_return result;
    }
    co_return result;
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
    // Its root; its own attributes and exclude files, which git reads only in its own repository (a linked worktree's
    // lie in the repository's common folder); and where it takes its hooks from.
    auto showTop = runner.run(GitInvocation::command,
        {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"), QStringLiteral("--show-toplevel"),
            QStringLiteral("--git-path"), QStringLiteral("info/attributes"), QStringLiteral("--git-path"),
            QStringLiteral("info/exclude"), QStringLiteral("--git-path"), QStringLiteral("hooks")},
        inSource, options.cancel);
    const ProcessResult top = co_await showTop;
    const QStringList topLines = top.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (top.exitCode != 0 || topLines.size() != 4
        || standardizedResolvedPath(topLines[0]) != standardizedResolvedPath(source))
        throw makeVellportError(notRoot);
    const QString sourceAttributes = topLines[1];
    const QString sourceExclude = topLines[2];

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
    // enough to hold each push address's commit, so a push that brings one up needs nothing more. Its files are
    // written once the folder's attributes are in place, so they are as the folder's own checkout has them and the
    // release's files are stored as the folder's own `git add` stores them.
    const QStringList clone {QStringLiteral("clone"), QStringLiteral("--no-checkout"), QStringLiteral("--depth"),
        QString::number(behind + 1), QStringLiteral("--single-branch"), QStringLiteral("--branch"), branch,
        QStringLiteral("--no-tags"), QStringLiteral("--"), WebsiteRemote::standIn(from), checkout};
    const QString loadFailure = QStringLiteral("Could not load the website's '") + branch + QStringLiteral("' branch")
        + (from == 0 ? QString() : QStringLiteral(" from ") + remote.named(from)) + QStringLiteral(": ");
    ProcessRunOptions inCheckout = remote.options(GitInvocation::options(checkout));
    inCheckout.ownerOnlyFiles = true;
    std::optional<ProcessResult> cloned;
    std::optional<ProcessResult> based;
    std::optional<ProcessResult> checkedOut;
    std::optional<QString> attributesFailure;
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
        if (based && based->exitCode == 0) {
            attributesFailure = copiedInfoFile(sourceAttributes, checkout, QStringLiteral("attributes"));
            if (!attributesFailure)
                attributesFailure = copiedInfoFile(sourceExclude, checkout, QStringLiteral("exclude"));
            if (!attributesFailure) {
                auto checkingOut = runner.run(GitInvocation::command,
                    {QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), QStringLiteral("HEAD")},
                    inCheckout, options.cancel);
                checkedOut = co_await checkingOut;
            }
        }
        if (checkedOut && checkedOut->exitCode == 0) {
            auto settling
                = WebsitePublishingCheckoutDetail::markStoredOtherwiseAsUnchanged(runner, inCheckout, options.cancel);
            checkedOut = co_await settling;
        }
    } catch (...) {
        QDir(checkout).removeRecursively();
        throw;
    }
    if (cloned->exitCode != 0) {
        QDir(checkout).removeRecursively();
        throw makeVellportError(loadFailure + remote.explained(from, *cloned));
    }
    if (based->exitCode != 0 || attributesFailure || checkedOut->exitCode != 0) {
        QDir(checkout).removeRecursively();
        throw makeVellportError(loadFailure
            + (based->exitCode != 0     ? based->errorOutput.trimmed()
                    : attributesFailure ? *attributesFailure
                                        : GitCredentialHelper::failedRunWords(*checkedOut)));
    }

    WebsitePublishingCheckout made {checkout, source, based->output.trimmed(), remote, {}, false, topLines[3], {}};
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
