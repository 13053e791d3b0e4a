#include "WebDeployer.h"

#include "OriginPublishingBranch.h"
#include "PublicationLiveCheck.h"
#include "WebsiteHooks.h"
#include "WebsiteLfsObjects.h"
#include "WebsitePushIncomplete.h"
#include "WebsitePushStopped.h"
#include "WebsiteTemplateGenerator.h"
#include "files/AtomicFile.h"
#include "foundation/NetworkReplies.h"
#include "foundation/RequestDeadline.h"
#include "foundation/Sentences.h"
#include "foundation/SharedNetworkSession.h"
#include "foundation/Utf8Text.h"
#include "tools/GitCredentialHelper.h"
#include "tools/GitInvocation.h"
#include "tools/ProcessAttempt.h"
#include "tools/PublishingInputs.h"
#include "tools/TextLines.h"
#include "updates/WebsiteFeedPaths.h"
#include "updates/WebsiteIgnoreRules.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSet>

namespace {

using LogCallback = std::function<void(const QString &)>;

void log(const LogCallback &onLog, const QString &line)
{
    if (onLog)
        onLog(line);
}

// A file of the downloads folder, relative to the repository root and spelled as git prints it.
QString joined(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

void writeDeployedFile(const QString &path, const QByteArray &bytes)
{
    const AtomicFile::Result result = AtomicFile::write(path, bytes);
    if (!result)
        throw makeVellportError(QStringLiteral("Could not write ") + path + QStringLiteral(": ") + result.reason);
}

// Every "<app>.dmg?v=<digits>" becomes "<app>.dmg?v=<build>"; the name is matched literally.
QString refreshCacheBusters(const QString &page, const QString &appName, const QString &build)
{
    const QRegularExpression links(QRegularExpression::escape(appName) + QStringLiteral("\\.dmg\\?v=[0-9]+"));
    if (!links.isValid())
        return page;
    const QString replacement = appName + QStringLiteral(".dmg?v=") + build;
    QString result;
    qsizetype position = 0;
    auto matches = links.globalMatch(page);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(page).mid(position, match.capturedStart() - position);
        result += replacement;
        position = match.capturedEnd();
    }
    result += QStringView(page).mid(position);
    return result;
}

// The addresses at `indexes` as sentences show them.
QStringList shownPushAddresses(const WebsiteRemote &remote, const QList<qsizetype> &indexes)
{
    QStringList shown;
    for (const qsizetype index : indexes)
        shown.append(WebsiteRemote::shown(remote.addresses[index].url));
    return shown;
}

} // namespace

namespace WebDeployerDetail {

// Rebases the folder's branch as `onto` says ("--onto <tip> <base>", or "origin/<branch>"). A conflict, or any
// other failure, is aborted and leaves the branch as committed; the push then tells whether it can go ahead.
// Whether it was rebased.
QCoro::Task<bool> rebaseOrLeaveCommitted(
    ProcessRunner runner, QStringList onto, ProcessRunOptions inFolder, CancellationToken cancel)
{
    onto.prepend(QStringLiteral("rebase"));
    auto rebasing = attemptGit(runner, onto, inFolder, cancel);
    const std::optional<ProcessResult> rebased = co_await rebasing;
    if (rebased && rebased->exitCode == 0)
        co_return true;
    auto aborting = attemptGit(runner, {QStringLiteral("rebase"), QStringLiteral("--abort")}, inFolder, cancel);
    co_await aborting;
    co_return false;
}

// A push of `branch` to the address at `index` while its branch is still at `lease`.
QStringList pushArguments(const QString &branch, const QString &lease, qsizetype index, bool dryRun)
{
    QStringList push {QStringLiteral("push"),
        QStringLiteral("--force-with-lease=refs/heads/") + branch + QLatin1Char(':') + lease,
        WebsiteRemote::remoteName(index), branch};
    if (dryRun)
        push.insert(1, QStringLiteral("--dry-run"));
    return push;
}

// git's own word on a file of `paths` that the website folder's ignore rules leave out in the clone of `inClone`, which
// its `git add` would refuse: the rule and its file, named as the checks before the build name them (the clone's copy
// of the exclude file as the folder `source`'s own).
QCoro::Task<std::optional<VellportError>> ignoredInClone(
    ProcessRunner runner, QStringList paths, ProcessRunOptions inClone, QString source, CancellationToken cancel)
{
    auto checking = runner.run(GitInvocation::command,
        QStringList {QStringLiteral("-c"), QStringLiteral("core.quotePath=false"), QStringLiteral("check-ignore"),
            QStringLiteral("-v"), QStringLiteral("--")}
            + paths,
        inClone, cancel);
    const ProcessResult checked = co_await checking;
    const QList<WebsiteIgnoreRule> rules
        = checked.exitCode == 0 ? ignoringRules(checked.output) : QList<WebsiteIgnoreRule>();
    if (rules.isEmpty())
        co_return std::nullopt;
    const WebsiteIgnoreRule &rule = rules.first();
    const QDir clone(inClone.currentDirectory);
    QString file = rule.file;
    if (QDir::cleanPath(clone.absoluteFilePath(rule.file))
        == QDir::cleanPath(clone.filePath(QStringLiteral(".git/info/exclude")))) {
        auto showing = runner.run(GitInvocation::command,
            {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"), QStringLiteral("--git-path"),
                QStringLiteral("info/exclude")},
            GitInvocation::options(source), cancel);
        const ProcessResult shown = co_await showing;
        file = shown.exitCode == 0 ? shown.output.trimmed() : QStringLiteral("the website folder's info/exclude");
    } else if (QDir::isRelativePath(rule.file)) {
        file += QStringLiteral(" on the publishing branch");
    }
    co_return ignoredReleaseFileError(rule, file);
}

} // namespace WebDeployerDetail

using WebDeployerDetail::ignoredInClone;
using WebDeployerDetail::rebaseOrLeaveCommitted;
using WebDeployerDetail::pushArguments;

WebDeployer::WebDeployer(ProcessRunner runner, WebsiteRepositoryInspector repositoryInspector,
    QNetworkAccessManager *session, std::shared_ptr<Clock> clock)
    : runner(std::move(runner))
    , repositoryInspector(std::move(repositoryInspector))
    , session(session)
    , m_clock(clock ? std::move(clock) : Clock::system())
{
}

QNetworkAccessManager *WebDeployer::effectiveSession() const
{
    return session ? session.data() : sharedNetworkSession();
}

VellportError WebDeployer::stagingError(const ProcessResult &result)
{
    const QString words = GitCredentialHelper::failedRunWords(result);
    static const QRegularExpression failedFilter(QStringLiteral("clean filter '([^']*)' failed"));
    const QRegularExpressionMatch filter = failedFilter.match(words);
    const bool lfs = (filter.hasMatch() && filter.captured(1) == QLatin1String("lfs"))
        || (!filter.hasMatch() && words.contains(QLatin1String("git-lfs")));
    QString settings;
    if (words.contains(QLatin1String("would be replaced by"))) {
        settings = QStringLiteral("The release's files are stored with the line endings the website folder asks for: "
                                  "check core.safecrlf and core.autocrlf in its Git configuration and the eol and text "
                                  "attributes of the file, then ship again.");
    } else if (lfs) {
        settings = QStringLiteral("The website folder's attributes store the file with Git LFS: check that git-lfs is "
                                  "installed and the filter.lfs settings of the folder's Git configuration, then ship "
                                  "again.");
    } else if (filter.hasMatch()) {
        const QString name = QStringLiteral("filter.") + filter.captured(1);
        settings = QStringLiteral("The website folder's attributes pass the file through the filter '")
            + filter.captured(1) + QStringLiteral("': check ") + name + QStringLiteral(".clean, ") + name
            + QStringLiteral(".process and ") + name
            + QStringLiteral(".required in its Git configuration, then ship again.");
    } else {
        return gitCommandError(QStringLiteral("Could not stage release files"), result);
    }
    // All of what git and the filter said: the filter's own words come before git's last line.
    return VellportError(kVellportErrorDomain, result.exitCode,
        joinedAsSentences(QStringLiteral("Could not stage release files: ") + boundedToolWords(words), settings));
}

VellportError WebDeployer::commitError(const ProcessResult &result)
{
    const QString words = GitCredentialHelper::failedRunWords(result);
    // git's advice on an unknown identity (the commands to run) surrounds its decisive line, "fatal: ...".
    QString decisive = words;
    for (const QString &line : words.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("fatal: ")) || line.startsWith(QLatin1String("error: "))) {
            decisive = line.trimmed();
            break;
        }
    }
    const QString prefix = QStringLiteral("Could not commit release files: ");
    QString settings;
    if (words.contains(QLatin1String("identity unknown")) || words.contains(QLatin1String("auto-detect"))
        || words.contains(QLatin1String("ident name"))) {
        settings = QStringLiteral("The release commit takes its author from the website folder's Git configuration: "
                                  "set user.name and user.email there, or in your global one, then ship again.");
    } else if (words.contains(QLatin1String("sign"), Qt::CaseInsensitive)
        || words.contains(QLatin1String("gpg"), Qt::CaseInsensitive)) {
        settings
            = QStringLiteral("The release commit is signed as the website folder's Git configuration says: check "
                             "commit.gpgSign, gpg.format, user.signingKey and gpg.program there, then ship again.");
    } else {
        return gitCommandError(QStringLiteral("Could not commit release files"), result);
    }
    return VellportError(kVellportErrorDomain, result.exitCode, joinedAsSentences(prefix + decisive, settings));
}

QString WebDeployer::commitMessage(const QString &appName, const QString &version, const QString &build)
{
    return QStringLiteral("Release ") + appName + QStringLiteral(" v") + version + QStringLiteral(" (build ") + build
        + QStringLiteral(") DMG & update feed");
}

VellportError WebDeployer::gitCommandError(const QString &prefix, const ProcessResult &result)
{
    const QString detail = (result.errorOutput.isEmpty() ? result.output : result.errorOutput).trimmed();
    return VellportError(kVellportErrorDomain, result.exitCode,
        prefix + QStringLiteral(": ") + GitCredentialHelper::explainedFailure(detail));
}

QCoro::Task<bool> WebDeployer::deploy(WebDeployConfig config, QString dmgPath, QString appName, QString version,
    QString build, QString releaseNotes, std::optional<QByteArray> appIconData, LogCallback onLog,
    CancellationToken cancel, std::optional<WebsitePublishingCheckout> publishing) const
{
    if (!config.gitCommitAndPush || !publishing) {
        // Without a clone, a release that commits and pushes is refused before anything is written.
        auto writing
            = writeRelease(config, dmgPath, appName, build, releaseNotes, appIconData, onLog, cancel, publishing);
        co_await writing;
        co_return false;
    }
    if (!publishing->releaseCommitted) {
        auto committing = commitRelease(
            config, dmgPath, appName, version, build, releaseNotes, appIconData, onLog, cancel, *publishing);
        publishing = co_await committing;
    }
    auto pushing = pushRelease(config, repositoryInspector.folderPath(config),
        WebsiteRepositoryInspector::publishingBranch(config), onLog, cancel, *publishing);
    co_return co_await pushing;
}

WebsiteRepositoryInspector WebDeployer::inspectorIn(const WebsitePublishingCheckout &publishing) const
{
    return WebsiteRepositoryInspector(
        std::make_shared<SystemGitCommandRunner>(runner, publishing.remote.options({}).gitConfiguration),
        repositoryInspector.homeDirectory());
}

QCoro::Task<QStringList> WebDeployer::writeRelease(WebDeployConfig config, QString dmgPath, QString appName,
    QString build, QString releaseNotes, std::optional<QByteArray> appIconData, LogCallback onLog,
    CancellationToken cancel, std::optional<WebsitePublishingCheckout> publishing) const
{
    const QString folder = repositoryInspector.folderPath(config);
    // Refused before git or the file system is touched: an app name or a setting that names no file of the
    // repository's own (the pre-flight has refused them already, with the same sentence).
    requireWebsiteReleasePaths(config, appName);
    // Committed and pushed only from a clone of the publishing branch: in the user's own folder, a commit the origin
    // took out and one of the user's never pushed look alike, and either would be published with the release.
    if (config.gitCommitAndPush && (!publishing || publishing->pushTargets.isEmpty()))
        throw makeVellportError(notFromPublishingCheckoutSentence);
    // The one derivation of the downloads folder, shared with the feed stage, so the feed sits beside the files.
    const QString downloads = websiteDownloadsPath(config);

    if (!QFileInfo::exists(folder)) {
        const QString remote = config.websiteRepoRemoteURL.value_or(QString());
        if (remote.isEmpty()) {
            throw makeVellportError(
                QStringLiteral("Website repo not found at ") + folder + QStringLiteral(" and no remote URL provided."),
                404);
        }
        if (!PublishingInputs::isSafeRemoteAddress(remote))
            throw makeVellportError(
                QStringLiteral("The website remote address '") + remote + QStringLiteral("' is not valid."));
        log(onLog,
            QStringLiteral("Website repo not found – attempting to clone from ") + WebsiteRemote::shown(remote)
                + QStringLiteral("..."));
        auto cloning = GitInvocation::clone(
            runner, {}, remote, folder, GitInvocation::options(repositoryInspector.homeDirectory()), cancel);
        const ProcessResult cloned = co_await cloning;
        if (cloned.exitCode != 0 || !QFileInfo::exists(folder)) {
            throw makeVellportError(
                QStringLiteral("Website repo not found at ") + folder + QStringLiteral(" and cloning failed."), 404);
        }
        log(onLog, QStringLiteral("Success: Cloned website repo successfully."));
    }

    const bool commitAndPush = config.gitCommitAndPush;
    const QString appcast = websiteAppcastPath(config);
    if (commitAndPush) {
        // Only the feed, which the update-feed stage writes first, may have changed.
        const WebsiteRepositoryInspector inClone = inspectorIn(*publishing);
        auto checking = inClone.inspect(config, {appcast}, true, cancel);
        const WebsiteRepositoryStatus status = co_await checking;
        if (status.blocker)
            throw makeVellportError(*status.blocker);
    }

    // The user's website folder, as the resolver's lines name it; the clone has a line of its own there.
    log(onLog,
        QStringLiteral("Deploying ") + appName + QStringLiteral(" release to website repo: ")
            + (commitAndPush && publishing ? publishing->sourceDirectory : folder) + QStringLiteral("..."));
    // Every write below is checked by the one containment rule just before it happens.
    const QString downloadsFolder = websiteWritePath(folder, downloads);
    if (!QDir().mkpath(downloadsFolder))
        throw makeVellportError(QStringLiteral("Could not create the folder ") + downloadsFolder + QLatin1Char('.'));

    const QString dmgRelative = joined(downloads, appName + QStringLiteral(".dmg"));
    const QString dmgTarget = websiteWritePath(folder, dmgRelative);
    // Replaced in one step: an older image stays whole until the new one is complete.
    const AtomicFile::Result copied = AtomicFile::copy(dmgPath, dmgTarget);
    if (!copied)
        throw makeVellportError(QStringLiteral("Could not copy ") + dmgPath + QStringLiteral(": ") + copied.reason);
    log(onLog,
        QStringLiteral("   Success: Copied ") + QFileInfo(dmgPath).fileName() + QStringLiteral(" to ") + dmgRelative);

    const QString notesRelative = joined(downloads, appName + QStringLiteral(".md"));
    writeDeployedFile(websiteWritePath(folder, notesRelative), releaseNotes.toUtf8());
    log(onLog, QStringLiteral("   Success: Wrote release notes to ") + notesRelative);

    const QString iconRelative = joined(downloads, QStringLiteral("icon.png"));
    if (appIconData) {
        writeDeployedFile(websiteWritePath(folder, iconRelative), *appIconData);
        log(onLog, QStringLiteral("   Success: Exported app icon to ") + iconRelative);
    }

    const QString pageRelative = websitePagePath(config);
    const QString page = QDir::cleanPath(folder + QLatin1Char('/') + websiteSpelledPath(folder, pageRelative));
    const bool hasPage = !pageRelative.isEmpty() && (QFileInfo(page).isFile() || QFileInfo(page).isSymLink());
    // Only a page the release rewrote is its to commit: one left as it was stays as the branch stores it, even where
    // the branch holds it in a form the folder's attributes would store otherwise now.
    bool pageRewritten = false;
    if (hasPage)
        websiteWritePath(folder, pageRelative);
    if (hasPage) {
        QString readError;
        const std::optional<QString> read = readUtf8File(page, &readError, true);
        if (!read)
            throw makeVellportError(QStringLiteral("Could not read ") + page + QStringLiteral(": ") + readError);
        QString text = *read;
        if (downloads == QLatin1String("downloads")
            && text == WebsiteTemplateGenerator::legacyDownloadPageHTML(appName)) {
            text = WebsiteTemplateGenerator::defaultHTML(appName, downloads);
            writeDeployedFile(page, text.toUtf8());
            pageRewritten = true;
            log(onLog, QStringLiteral("   Success: Upgraded the generated download page with app and Vellport icons"));
        }
        const QString refreshed = refreshCacheBusters(text, appName, build);
        if (refreshed != text) {
            writeDeployedFile(page, refreshed.toUtf8());
            pageRewritten = true;
            log(onLog,
                QStringLiteral("   Success: Updated download cache-buster links in ") + config.indexHtmlRelativePath
                    + QStringLiteral(" (v=") + build + QStringLiteral(")"));
        }
    }

    QStringList releasePaths {dmgRelative, notesRelative, appcast};
    if (pageRewritten)
        releasePaths.append(pageRelative);
    if (appIconData)
        releasePaths.append(iconRelative);
    co_return releasePaths;
}

QCoro::Task<WebsitePublishingCheckout> WebDeployer::commitRelease(WebDeployConfig config, QString dmgPath,
    QString appName, QString version, QString build, QString releaseNotes, std::optional<QByteArray> appIconData,
    LogCallback onLog, CancellationToken cancel, WebsitePublishingCheckout publishing) const
{
    // Only ever a release that commits and pushes: the checks of one run whatever the settings say.
    config.gitCommitAndPush = true;
    auto writing = writeRelease(config, dmgPath, appName, build, releaseNotes, appIconData, onLog, cancel, publishing);
    QStringList releasePaths = co_await writing;
    const QString folder = repositoryInspector.folderPath(config);

    const QSet<QString> expected(releasePaths.cbegin(), releasePaths.cend());
    const WebsiteRepositoryInspector inClone = inspectorIn(publishing);
    auto checkingAgain = inClone.inspect(config, expected, true, cancel);
    const WebsiteRepositoryStatus beforeCommit = co_await checkingAgain;
    if (beforeCommit.blocker)
        throw makeVellportError(*beforeCommit.blocker);
    // git is told of the files as they were written: under the names already there, in their spelling.
    for (QString &path : releasePaths)
        path = websiteSpelledPath(folder, path);

    // In the clone, the program's own repository, as the website folder's own git: its identity, signing, line
    // endings and ignore rules, and of its hooks only those that decide a commit.
    const ProcessRunOptions inFolder = publishing.remote.options(GitInvocation::options(folder));
    const ProcessRunOptions locally = publishing.remote.localOptions(GitInvocation::options(folder));
    auto checkingIgnored = ignoredInClone(runner, releasePaths, inFolder, publishing.sourceDirectory, cancel);
    if (const std::optional<VellportError> refusal = co_await checkingIgnored)
        throw *refusal;
    auto staging = runner.run(GitInvocation::command,
        QStringList {QStringLiteral("add"), QStringLiteral("--")} + releasePaths, inFolder, cancel);
    const ProcessResult staged = co_await staging;
    if (staged.exitCode != 0)
        throw stagingError(staged);

    const QStringList commit = QStringList {QStringLiteral("commit"), QStringLiteral("--only"), QStringLiteral("-m"),
                                   commitMessage(appName, version, build), QStringLiteral("--")}
        + releasePaths;
    auto committing
        = WebsiteHooks::runGit(runner, publishing, WebsiteHooks::commitHooks, commit, inFolder, onLog, {}, cancel);
    const WebsiteHooks::Outcome committed = co_await committing;
    if (committed.refusal) {
        throw WebsiteHooks::refusalError(*committed.refusal, QStringLiteral("the release commit"),
            QStringLiteral("nothing was pushed or published"));
    }
    // A rerun of a release that is already committed has nothing new to commit.
    if (committed.result.exitCode != 0 && !committed.result.output.contains(QLatin1String("nothing to commit")))
        throw commitError(committed.result);

    // A file a hook added to the commit (a checksum) went into it alone, as in the folder's own `git commit <paths>`,
    // which leaves the index without it: it is published with the rest, and the clone's index and work tree are then
    // brought back to the commit as a whole.
    if (!WebsiteHooks::present(publishing.hooksDirectory, WebsiteHooks::commitHooks).isEmpty()) {
        auto comparing = runner.run(GitInvocation::command,
            {QStringLiteral("diff"), QStringLiteral("--cached"), QStringLiteral("--no-renames"),
                QStringLiteral("--name-only"), QStringLiteral("-z")},
            locally, cancel);
        const ProcessResult compared = co_await comparing;
        if (compared.exitCode == 0) {
            for (const QString &path : compared.output.split(QChar(0), Qt::SkipEmptyParts)) {
                if (!releasePaths.contains(path))
                    releasePaths.append(path);
            }
        }
        auto restoring = restoreCommittedTree(config, inFolder, cancel, publishing);
        co_await restoring;
    }

    // What the commit stores with Git LFS reaches every address before any branch there moves, as the folder's own
    // push sends it from Git LFS's pre-push hook.
    auto uploading = WebsiteLfsObjects::upload(
        runner, publishing, WebsiteRepositoryInspector::publishingBranch(config), releasePaths, onLog, cancel);
    co_await uploading;
    // The folder's pre-push hook decides the push to every address now, before anything is public.
    auto deciding = WebsiteHooks::decidePush(runner, publishing, WebsiteRepositoryInspector::publishingBranch(config),
        QStringLiteral("nothing was pushed or published"), onLog, cancel);
    const std::optional<QString> decided = co_await deciding;
    publishing.pushHookCommit = decided.value_or(QString());
    publishing.releaseCommitted = true;
    co_return publishing;
}

QCoro::Task<void> WebDeployer::restoreCommittedTree(WebDeployConfig config, ProcessRunOptions inFolder,
    CancellationToken cancel, WebsitePublishingCheckout publishing) const
{
    // What a commit hook changed or created without staging it is no part of the commit, as in the folder's own commit,
    // whose push publishes the commit alone: the clone, the program's own, is brought back to its commit, so that the
    // check before the push, which comes after the GitHub release, finds nothing left over.
    auto resetting = runner.run(GitInvocation::command,
        {QStringLiteral("reset"), QStringLiteral("-q"), QStringLiteral("--hard"), QStringLiteral("HEAD")}, inFolder,
        cancel);
    ProcessResult restored = co_await resetting;
    if (restored.exitCode == 0) {
        auto cleaning = runner.run(GitInvocation::command,
            {QStringLiteral("clean"), QStringLiteral("-f"), QStringLiteral("-d"), QStringLiteral("-q")}, inFolder,
            cancel);
        restored = co_await cleaning;
    }
    if (restored.exitCode != 0) {
        throw VellportError(kVellportErrorDomain, restored.exitCode,
            joinedAsSentences(QStringLiteral("Could not bring the release's copy of the website back to its commit "
                                             "after the website folder's commit hooks ran: ")
                    + GitCredentialHelper::failedRunWords(restored),
                QStringLiteral("Nothing was pushed or published.")));
    }
    // Whatever would stop the push stops the release here, before anything is public.
    const WebsiteRepositoryInspector inClone = inspectorIn(publishing);
    auto checking = inClone.inspect(config, {}, true, cancel);
    const WebsiteRepositoryStatus status = co_await checking;
    if (status.blocker)
        throw makeVellportError(*status.blocker);
}

QCoro::Task<bool> WebDeployer::pushRelease(WebDeployConfig config, QString folder, QString branch, LogCallback onLog,
    CancellationToken cancel, WebsitePublishingCheckout publishing) const
{
    const WebsiteRepositoryInspector inClone = inspectorIn(publishing);
    auto checking = inClone.inspect(config, {}, true, cancel);
    const WebsiteRepositoryStatus status = co_await checking;
    if (status.blocker)
        throw makeVellportError(*status.blocker);

    const ProcessRunOptions inFolder = GitInvocation::options(folder);
    auto listing = attemptGit(runner, {QStringLiteral("remote")}, inFolder, cancel);
    const std::optional<ProcessResult> remotes = co_await listing;
    bool hasOrigin = false;
    for (const QString &line : (remotes ? remotes->output : QString()).split(QLatin1Char('\n'))) {
        if (line.trimmed() == QLatin1String("origin"))
            hasOrigin = true;
    }
    if (!hasOrigin) {
        throw makeVellportError(
            QStringLiteral("Release files were committed locally, but the website repository has no "
                           "origin remote. Configure a remote to publish the appcast and DMG."));
    }

    auto validating = PublishingInputs::requireValidBranchName(runner, branch, folder, cancel);
    co_await validating;

    auto configuring = GitCredentialHelper::ensureGitHubCredentialsConfigured(folder, runner, cancel);
    co_await configuring;
    log(onLog, pushStartingLinePrefix + branch + QStringLiteral(")..."));

    auto pushing = pushToAddresses(folder, branch, onLog, cancel, publishing);
    co_await pushing;
    log(onLog, pushLandedLinePrefix + branch + QStringLiteral("; waiting for the live appcast..."));

    const QString hook = config.deployHookURL.value_or(QString());
    const QUrl hookURL(hook, QUrl::StrictMode);
    if (!hook.isEmpty() && hookURL.isValid() && !hookURL.scheme().isEmpty()) {
        auto calling = callDeployHook(hook, onLog, cancel);
        co_await calling;
    }
    log(onLog, QStringLiteral("Release uploaded; publication unconfirmed until the live feed and download match."));
    co_return true;
}

QCoro::Task<void> WebDeployer::pushToAddresses(QString folder, QString branch, LogCallback onLog,
    CancellationToken cancel, WebsitePublishingCheckout publishing) const
{
    const WebsiteRemote &remote = publishing.remote;
    const QList<OriginPublishingBranch::PushTarget> &targets = publishing.pushTargets;
    const ProcessRunOptions reaching = GitInvocation::options(folder);
    const ProcessRunOptions inFolder = remote.localOptions(reaching);
    // A rebase makes the release's commit again: as the website folder's own git would, as commitRelease made it.
    const ProcessRunOptions asTheFolder = remote.options(reaching);
    const QString base = publishing.baseCommit;
    const QString publishTo = QStringLiteral("Could not publish release to origin/") + branch;
    // Each address's branch as it is now: none rewritten or deleted since the clone was made, and all of them and the
    // clone's base on one line of history, whose newest commit the release's own goes onto.
    auto following = OriginPublishingBranch::follow(runner, remote, folder, branch, base, targets, cancel);
    const OriginPublishingBranch::Followed followed = co_await following;
    if (followed.newest != base) {
        auto rebasing
            = rebaseOrLeaveCommitted(runner, {QStringLiteral("--onto"), followed.newest, base}, asTheFolder, cancel);
        co_await rebasing;
        // The commit the folder's pre-push hook took is not the one pushed now: the hook decides this one too.
        if (!publishing.pushHookCommit.isEmpty()) {
            auto reading = attemptGit(runner, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, inFolder, cancel);
            const std::optional<ProcessResult> head = co_await reading;
            if (!head || head->exitCode != 0 || head->output.trimmed() != publishing.pushHookCommit) {
                auto deciding = WebsiteHooks::decidePush(
                    runner, publishing, branch, QStringLiteral("the website was not pushed"), onLog, cancel);
                co_await deciding;
            }
        }
    }
    // Never more than a fast-forward: a release commit that could not be put on top of the newest (its changes
    // conflict with newer ones) is pushed nowhere.
    auto comparing = attemptGit(runner,
        {QStringLiteral("merge-base"), QStringLiteral("--is-ancestor"), followed.newest, QStringLiteral("HEAD")},
        inFolder, cancel);
    const std::optional<ProcessResult> onTop = co_await comparing;
    if (onTop && onTop->exitCode == 1) {
        throw makeVellportError(publishTo + QStringLiteral(": the release commit could not be put onto the branch as ")
            + (remote.isOriginOnly() ? QStringLiteral("the origin has it") : QStringLiteral("the website folder pushes it"))
            + QStringLiteral(", so nothing was pushed."));
    }

    // Compare and swap at each: its branch must still be where it was last seen, which the release's commit is on top
    // of, so each push is a fast-forward, and a branch deleted, created or moved meanwhile refuses it.
    QList<qsizetype> indexes;
    QHash<qsizetype, QString> seen;
    for (qsizetype k = 0; k < targets.size(); ++k) {
        indexes.append(targets[k].index);
        seen.insert(targets[k].index, followed.seen[k]);
    }
    // Several of them: each asked first, so that one that refuses stops the release before any of them has it.
    if (indexes.size() > 1) {
        auto trying = remote.onEach(
            runner, indexes, [&](qsizetype index) { return pushArguments(branch, seen.value(index), index, true); },
            reaching, cancel);
        const QList<WebsiteRemote::Run> tried = co_await trying;
        for (qsizetype k = 0; k < indexes.size(); ++k) {
            const ProcessResult result = tried[k].get();
            if (result.exitCode != 0) {
                throw VellportError(kVellportErrorDomain, result.exitCode,
                    publishTo + remote.at(indexes[k]) + QStringLiteral(", so nothing was pushed: ")
                        + remote.explained(indexes[k], result));
            }
        }
    }

    // From here on a stop may leave the release at an address: whatever stopped it, each is asked what it holds.
    cancel.throwIfCancelled();
    bool stopped = false;
    try {
        auto pushing = pushEverywhere(folder, branch, remote, indexes, seen, onLog, cancel);
        co_await pushing;
    } catch (const CancellationError &) {
        stopped = true;
    }
    if (stopped) {
        auto asking = askAfterStop(folder, branch, remote, indexes);
        co_await asking;
    }
}

QCoro::Task<void> WebDeployer::askAfterStop(
    QString folder, QString branch, WebsiteRemote remote, QList<qsizetype> indexes) const
{
    ProcessRunOptions brief = GitInvocation::options(folder);
    brief.timeout = stopCheckTimeout;
    auto reading = attemptGit(
        runner, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, remote.localOptions(brief), CancellationToken());
    const std::optional<ProcessResult> head = co_await reading;
    auto listing = remote.listBranch(runner, indexes, branch, brief, {}, CancellationToken());
    const QList<OriginPublishingBranch::Listed> listed = co_await listing;
    QStringList reached;
    QStringList notConfirmed;
    for (qsizetype j = 0; j < indexes.size(); ++j) {
        const bool holds = head && head->exitCode == 0 && listed[j].commit == head->output.trimmed();
        (holds ? reached : notConfirmed).append(WebsiteRemote::shown(remote.addresses[indexes[j]].url));
    }
    throw WebsitePushStopped(reached, notConfirmed);
}

QCoro::Task<void> WebDeployer::pushEverywhere(QString folder, QString branch, WebsiteRemote remote,
    QList<qsizetype> indexes, QHash<qsizetype, QString> seen, LogCallback onLog, CancellationToken cancel) const
{
    const ProcessRunOptions reaching = GitInvocation::options(folder);
    const ProcessRunOptions inFolder = remote.localOptions(reaching);
    const QString publishTo = QStringLiteral("Could not publish release to origin/") + branch;
    ProcessRunOptions pushOptions = reaching;
    // One log line per line of git's, however many reads it came in.
    pushOptions.onLine = onLog;
    auto pushingAll = remote.onEach(
        runner, indexes, [&](qsizetype index) { return pushArguments(branch, seen.value(index), index, false); },
        pushOptions, cancel);
    const QList<WebsiteRemote::Run> pushed = co_await pushingAll;
    QList<qsizetype> refused;
    QHash<qsizetype, ProcessResult> refusals;
    for (qsizetype k = 0; k < indexes.size(); ++k) {
        const ProcessResult result = pushed[k].get();
        if (result.exitCode != 0) {
            refused.append(indexes[k]);
            refusals.insert(indexes[k], result);
        }
    }
    if (refused.isEmpty())
        co_return;
    // An address may have taken the push and lost its answer on the way back: it tells what its branch holds.
    auto reading = attemptGit(runner, {QStringLiteral("rev-parse"), QStringLiteral("HEAD")}, inFolder, cancel);
    const std::optional<ProcessResult> head = co_await reading;
    auto listing = OriginPublishingBranch::list(runner, remote, folder, branch, refused, cancel);
    const QList<OriginPublishingBranch::Listed> listed = co_await listing;
    // An address that answers tells what its branch holds; one that can't be asked (its server went away before it
    // answered) may hold the release or not: it is not confirmed either way.
    QList<qsizetype> notReached;
    QList<qsizetype> notConfirmed;
    std::optional<OriginPublishingBranch::Listed> firstListed;
    for (qsizetype j = 0; j < refused.size(); ++j) {
        if (head && head->exitCode == 0 && listed[j].commit == head->output.trimmed()) {
            log(onLog,
                remote.isOriginOnly()
                    ? QStringLiteral("Warning: git reported the push as failed, but origin/") + branch
                        + QStringLiteral(" holds the release commit: the release is published.")
                    : QStringLiteral("Warning: git reported the push to ")
                        + WebsiteRemote::shown(remote.addresses[refused[j]].url)
                        + QStringLiteral(" as failed, but its branch ") + branch
                        + QStringLiteral(" holds the release commit."));
            continue;
        }
        if (!firstListed)
            firstListed = listed[j];
        (listed[j].answered ? notReached : notConfirmed).append(refused[j]);
    }
    if (notReached.isEmpty() && notConfirmed.isEmpty())
        co_return;
    // The first address that refused and is not known to hold the release, as git said it.
    qsizetype first = refused.first();
    for (const qsizetype index : std::as_const(refused)) {
        if (notReached.contains(index) || notConfirmed.contains(index)) {
            first = index;
            break;
        }
    }
    const ProcessResult &said = refusals.value(first);
    const QString refusal = publishTo + remote.at(first) + QStringLiteral(": ") + remote.explained(first, said);
    QStringList reached;
    for (const qsizetype index : std::as_const(indexes)) {
        if (!notReached.contains(index) && !notConfirmed.contains(index))
            reached.append(WebsiteRemote::shown(remote.addresses[index].url));
    }
    const QStringList missed = shownPushAddresses(remote, notReached);
    const QStringList unconfirmed = shownPushAddresses(remote, notConfirmed);
    if (reached.isEmpty() && unconfirmed.isEmpty()) {
        if (firstListed->answered && !firstListed->commit)
            throw OriginPublishingBranch::movedError(branch, OriginPublishingBranch::State::deleted, remote, first);
        throw VellportError(kVellportErrorDomain, said.exitCode, refusal);
    }
    if (reached.isEmpty()) {
        // None is known to hold it, and one may: whether the release was published is not known.
        throw WebsitePushIncomplete(
            joinedAsSentences(refusal,
                WebsitePublication::holdingClause(missed, unconfirmed, QStringLiteral("the release"), true)
                    + QLatin1Char('.')),
            reached, missed, unconfirmed);
    }
    // What took the release holds it: the website may be public, yet not wherever it is pushed.
    const QString took = reached.join(QStringLiteral(" and "));
    const QString holding = WebsitePublication::holdingClause(missed, unconfirmed, QStringLiteral("it"));
    log(onLog, pushPartlyLandedLinePrefix + took + QStringLiteral("; ") + holding + QLatin1Char('.'));
    throw WebsitePushIncomplete(
        joinedAsSentences(refusal,
            took + QStringLiteral(" took the release; ") + holding + QStringLiteral(". Your next release brings ")
                + (missed + unconfirmed).join(QStringLiteral(" and "))
                + QStringLiteral(" up to date; shipping this build again is refused as already published.")),
        reached, missed, unconfirmed);
}

QCoro::Task<void> WebDeployer::callDeployHook(QString address, LogCallback onLog, CancellationToken cancel) const
{
    log(onLog, QStringLiteral("Triggering deploy webhook..."));
    QNetworkRequest request {QUrl(address, QUrl::StrictMode)};
    // The hook is called once, at its own address: a redirect is its answer, not another place to post to.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    ReplyHandle reply(effectiveSession()->sendCustomRequest(request, "POST"));
    const RequestDeadline deadline(reply.get(), m_clock, deployHookTimeout, cancel);
    auto finished = qCoro(reply.get()).waitForFinished();
    co_await finished;
    deadline.throwIfCancelled();
    const std::optional<int> status = httpStatus(reply.get());
    if (status && *status >= 200 && *status <= 299) {
        log(onLog,
            QStringLiteral("Success: Deploy webhook acknowledged (HTTP ") + QString::number(*status)
                + QStringLiteral(")."));
    } else if (status && *status >= 300 && *status <= 399) {
        // Only the address the user gave is posted to: where it points on is not called.
        log(onLog,
            QStringLiteral("Info: Deploy webhook redirected (HTTP ") + QString::number(*status)
                + QStringLiteral("); the redirect was not followed."));
    } else {
        log(onLog, QStringLiteral("Info: Deploy webhook dispatched."));
    }
}

QCoro::Task<bool> WebDeployer::isPublicationLive(ReleaseManifest manifest, CancellationToken cancel) const
{
    const PublicationLiveCheck check(effectiveSession(), m_clock);
    auto live = check.isPublicationLive(std::move(manifest), std::move(cancel));
    co_return co_await live;
}

QCoro::Task<bool> WebDeployer::isDownloadLive(WebsitePublication publication, CancellationToken cancel) const
{
    const PublicationLiveCheck check(effectiveSession(), m_clock);
    auto live = check.isDownloadLive(std::move(publication), std::move(cancel));
    co_return co_await live;
}
