#include "WebsiteRemote.h"

#include "GitCredentialHelper.h"
#include "foundation/Sentences.h"
#include "tools/GitInvocation.h"
#include "tools/ProcessExecutionError.h"
#include "tools/ShellCommandLine.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <vector>

namespace {

const QString kRemotePrefix = QStringLiteral("vellport-website-");

// One entry of "git config --list --show-scope --show-origin -z": a key listed without "=" has no value.
struct ListedEntry
{
    QByteArray scope;
    QByteArray origin;
    QByteArray key;
    std::optional<QByteArray> value;
};

QList<ListedEntry> listedEntries(const QByteArray &listing)
{
    QList<ListedEntry> entries;
    const QList<QByteArray> fields = listing.split('\0');
    for (qsizetype i = 0; i + 2 < fields.size(); i += 3) {
        const QByteArray &entry = fields[i + 2];
        const qsizetype lineBreak = entry.indexOf('\n');
        if (lineBreak < 0)
            entries.append({fields[i], fields[i + 1], entry, std::nullopt});
        else
            entries.append({fields[i], fields[i + 1], entry.left(lineBreak), entry.mid(lineBreak + 1)});
    }
    return entries;
}

// What describes the folder's own repository, acts in the program's repositories, or is honoured only from the
// user's own files (a folder's configuration must never grant it through the environment).
bool leftToTheFolder(const QByteArray &key)
{
    static const QByteArrayList sections {"branch", "extensions", "gc", "include", "includeif", "maintenance", "remote",
        "safe", "submodule", "url", "worktree"};
    static const QByteArrayList keys {"core.bare", "core.worktree", "core.repositoryformatversion", "core.hookspath",
        "core.fsmonitor", "core.fsmonitorhookversion", "core.sharedrepository", "core.logallrefupdates",
        "core.sparsecheckout", "core.sparsecheckoutcone", "core.splitindex", "core.untrackedcache",
        "core.alternaterefscommand", "core.alternaterefsprefixes", "uploadpack.packobjectshook"};
    return sections.contains(key.left(key.indexOf('.'))) || keys.contains(key);
}

// The origin's own options that govern how it is reached, its Git LFS server's among them; not its addresses nor its
// refspecs, which would move refs.
bool reachesTheOrigin(const QByteArray &option)
{
    static const QByteArrayList options {
        "proxy", "proxyauthmethod", "uploadpack", "receivepack", "vcs", "serveroption", "lfsurl", "lfspushurl"};
    return options.contains(option);
}

bool isProxySetting(const QByteArray &key)
{
    return key == "http.proxy" || key == "remote.origin.proxy"
        || (key.startsWith("http.") && key.endsWith(".proxy") && key.size() > 11);
}

// How closely the "http.<pattern>.*" settings fit an address, as git ranks them when several do: the longer host
// named first (a "*" label counts as one character), then the longer path, then a user named.
struct PatternFit
{
    qsizetype host = 0;
    qsizetype path = 0;
    bool user = false;

    friend auto operator<=>(const PatternFit &, const PatternFit &) = default;
};

// How the "http.<pattern>.*" settings fit the address `url`, as git matches them: the same scheme, a host whose every
// label is the pattern's or stands under a "*" label of it, the same port, the pattern's path a prefix of the
// address's at a folder's boundary, and its user, when it names one. None when they don't apply to it.
std::optional<PatternFit> urlFit(const QUrl &url, const QString &pattern)
{
    // Read by hand: QUrl takes no "*" in a host name.
    const qsizetype schemeEnd = pattern.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0 || pattern.left(schemeEnd).compare(url.scheme(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString rest = pattern.mid(schemeEnd + 3);
    const qsizetype pathStart = rest.indexOf(QLatin1Char('/'));
    QString authority = pathStart < 0 ? rest : rest.left(pathStart);
    QString path = pathStart < 0 ? QString() : rest.mid(pathStart);
    PatternFit fit;
    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString user = authority.left(at).section(QLatin1Char(':'), 0, 0);
        if (QUrl::fromPercentEncoding(user.toUtf8()) != url.userName())
            return std::nullopt;
        fit.user = true;
        authority = authority.mid(at + 1);
    }
    QString host = authority;
    QString port;
    const qsizetype bracket = authority.lastIndexOf(QLatin1Char(']'));
    if (const qsizetype colon = authority.lastIndexOf(QLatin1Char(':')); colon > bracket) {
        host = authority.left(colon);
        port = authority.mid(colon + 1);
    }
    host = host.toLower();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    const QStringList patternLabels = host.split(QLatin1Char('.'));
    const QStringList labels = url.host().toLower().split(QLatin1Char('.'));
    if (patternLabels.size() != labels.size())
        return std::nullopt;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (patternLabels[i] != QLatin1String("*") && patternLabels[i] != labels[i])
            return std::nullopt;
    }
    fit.host = host.size();
    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    bool portRead = true;
    const int patternPort = port.isEmpty() ? defaultPort : port.toInt(&portRead);
    if (!portRead || patternPort != url.port(defaultPort))
        return std::nullopt;
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QString target = url.path();
    if (!path.isEmpty() && target != path && !target.startsWith(path + QLatin1Char('/')))
        return std::nullopt;
    fit.path = path.size();
    return fit;
}

// Whether the environment's "no_proxy" list keeps `host` off every proxy.
bool bypassesProxies(const QString &host, const QProcessEnvironment &environment)
{
    const QString list = environment.value(QStringLiteral("no_proxy"), environment.value(QStringLiteral("NO_PROXY")));
    for (QString entry : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry == QLatin1String("*"))
            return true;
        while (entry.startsWith(QLatin1Char('.')))
            entry.remove(0, 1);
        if (!entry.isEmpty() && (host == entry || host.endsWith(QLatin1Char('.') + entry)))
            return true;
    }
    return false;
}

// A git run started already, with how it failed kept rather than thrown, so that runs started together are each
// awaited.
QCoro::Task<WebsiteRemote::Run> caught(QCoro::Task<ProcessResult> running)
{
    WebsiteRemote::Run run;
    try {
        run.result = co_await running;
    } catch (...) {
        run.failure = std::current_exception();
    }
    co_return run;
}

// What must never happen in the program's repositories: the user's hooks, a file-system monitor or housekeeping
// started there (an automatic gc would run on in the background in a repository deleted right after), nor Git LFS
// downloading the objects of every file a checkout or a rebase writes: the release's clone needs only the pointers,
// which it commits as they are, and a host that serves them slowly or not at all must not stop the release. Git LFS is
// told so by a setting, never by its environment variable: a push to a folder's path hands the environment on to that
// repository's own hooks (a host's post-receive that checks the branch out into the folder it serves would write
// pointers), while git clears its settings from the environment for it.
ProcessRunOptions withoutHooksOrHousekeeping(ProcessRunOptions base)
{
    base.gitConfiguration.append({QStringLiteral("core.hooksPath"), QStringLiteral("/dev/null")});
    base.gitConfiguration.append({QStringLiteral("core.fsmonitor"), QStringLiteral("false")});
    base.gitConfiguration.append({QStringLiteral("gc.auto"), QStringLiteral("0")});
    base.gitConfiguration.append({QStringLiteral("maintenance.auto"), QStringLiteral("false")});
    // Every path excluded: Git LFS's smudge then writes each pointer as it is.
    base.gitConfiguration.append({QStringLiteral("lfs.fetchexclude"), QStringLiteral("*")});
    return base;
}

QStringList outputLines(const QString &output)
{
    QStringList lines;
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines;
}

} // namespace

namespace WebsiteRemoteDetail {

// Whether `older` is `newer` or came before it, in the program's repository of `options`.
QCoro::Task<bool> cameBefore(ProcessRunner runner, QStringList leading, QString older, QString newer,
    ProcessRunOptions options, QString folder, CancellationToken cancel)
{
    auto comparing = WebsiteRemote::onDisk(runner,
        leading + QStringList {QStringLiteral("merge-base"), QStringLiteral("--is-ancestor"), older, newer}, options,
        folder, cancel);
    const ProcessResult compared = co_await comparing;
    co_return compared.exitCode == 0;
}

} // namespace WebsiteRemoteDetail

QCoro::Task<std::optional<WebsiteRemote>> WebsiteRemote::read(
    ProcessRunner runner, QString folder, std::optional<double> timeout, CancellationToken cancel)
{
    // The helper's setting is then one of the folder's, passed on with them.
    auto configuring = GitCredentialHelper::ensureGitHubCredentialsConfigured(folder, runner, cancel);
    co_await configuring;

    ProcessRunOptions inFolder;
    inFolder.currentDirectory = folder;
    inFolder.timeout = timeout;
    // Outside any repository: what the user's files give every repository, the program's among them.
    ProcessRunOptions neutral;
    neutral.currentDirectory = QDir::tempPath();
    neutral.timeout = timeout;
    neutral.environment.insert(
        QStringLiteral("GIT_DIR"), QDir(QDir::tempPath()).filePath(QStringLiteral("vellport-no-repository")));
    const QStringList listing {QStringLiteral("config"), QStringLiteral("--list"), QStringLiteral("--show-scope"),
        QStringLiteral("--show-origin"), QStringLiteral("-z")};
    auto fetchAddress = caught(onDisk(runner,
        {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")}, inFolder, folder, cancel));
    auto pushAddresses = caught(onDisk(runner,
        {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("--push"), QStringLiteral("--all"),
            QStringLiteral("origin")},
        inFolder, folder, cancel));
    auto folderListing = caught(onDisk(runner, listing, inFolder, folder, cancel));
    auto neutralListing = caught(onDisk(runner, listing, neutral, folder, cancel));
    const Run fetch = co_await fetchAddress;
    const Run push = co_await pushAddresses;
    const Run listed = co_await folderListing;
    const Run neutrallyListed = co_await neutralListing;
    const ProcessResult fetchResult = fetch.get();
    const ProcessResult pushResult = push.get();
    const ProcessResult listedResult = listed.get();
    const ProcessResult neutralResult = neutrallyListed.get();

    const QString fetchURL = fetchResult.output.trimmed();
    const QStringList pushURLs = outputLines(pushResult.output);
    if (fetchResult.exitCode != 0 || pushResult.exitCode != 0 || fetchURL.isEmpty() || pushURLs.isEmpty())
        co_return std::nullopt;

    WebsiteRemote remote;
    remote.folder = folder;
    remote.addresses.append({GitInvocation::wholeAddress(fetchURL, folder), true, false});
    for (const QString &pushURL : pushURLs) {
        const QString url = GitInvocation::wholeAddress(pushURL, folder);
        if (const std::optional<qsizetype> known = remote.indexOf(url))
            remote.addresses[*known].pushedTo = true;
        else
            remote.addresses.append({url, false, true});
    }
    Settings settings = settingsFrom(listedResult.exitCode == 0 ? listedResult.output.toUtf8() : QByteArray(),
        neutralResult.exitCode == 0 ? neutralResult.output.toUtf8() : QByteArray());
    remote.settings = std::move(settings.settings);
    remote.originOptions = std::move(settings.originOptions);
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const Address &address : std::as_const(remote.addresses))
        remote.proxies.append(proxyFor(address.url, settings.proxySettings, environment));
    remote.proxySettings = std::move(settings.proxySettings);
    co_return remote;
}

WebsiteRemote::Settings WebsiteRemote::settingsFrom(const QByteArray &folderListing, const QByteArray &neutralListing)
{
    // The files git reads for any repository: the program's git reads them itself, and a second copy of an entry
    // would count twice (two "Authorization" headers fail).
    QSet<QByteArray> everyRepositorysFiles;
    for (const ListedEntry &entry : listedEntries(neutralListing))
        everyRepositorysFiles.insert(entry.origin);
    const QByteArray origin = "remote.origin.";
    Settings settings;
    for (const ListedEntry &entry : listedEntries(folderListing)) {
        // The program's own settings for the listing's run, never the user's.
        if (entry.scope == "command")
            continue;
        const qsizetype firstDot = entry.key.indexOf('.');
        if (firstDot <= 0 || entry.key.lastIndexOf('.') == entry.key.size() - 1)
            continue;
        const QString key = QString::fromUtf8(entry.key);
        const QString value = entry.value ? QString::fromUtf8(*entry.value) : QStringLiteral("true");
        if (isProxySetting(entry.key))
            settings.proxySettings.append({key, value});
        // Wherever it is set: the program's stand-in remotes are not named origin, so git would not apply it.
        if (entry.key.startsWith(origin)) {
            if (reachesTheOrigin(entry.key.mid(origin.size())))
                settings.originOptions.append({key.mid(origin.size()), value});
            continue;
        }
        const bool folders = entry.scope == "local" || entry.scope == "worktree"
            || ((entry.scope == "global" || entry.scope == "system") && !everyRepositorysFiles.contains(entry.origin));
        if (folders && !leftToTheFolder(entry.key))
            settings.settings.append({key, value});
    }
    return settings;
}

QString WebsiteRemote::remoteName(qsizetype index)
{
    return kRemotePrefix + QString::number(index + 1);
}

QString WebsiteRemote::standIn(qsizetype index)
{
    // Never an address of its own: only the rewrite given with each run makes it one.
    return remoteName(index) + QLatin1Char(':');
}

ProcessRunOptions WebsiteRemote::localOptions(ProcessRunOptions base) const
{
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const QString remote = QStringLiteral("remote.") + remoteName(i) + QLatin1Char('.');
        base.gitConfiguration.append({remote + QStringLiteral("url"), standIn(i)});
        for (const auto &[option, value] : reachingOptions(i))
            base.gitConfiguration.append({remote + option, value});
        // The longest rule that matches an address rewrites it, once: this one alone matches the stand-in.
        base.gitConfiguration.append(
            {QStringLiteral("url.") + addresses[i].url + QStringLiteral(".insteadOf"), standIn(i)});
    }
    return withoutHooksOrHousekeeping(std::move(base));
}

ProcessRunOptions WebsiteRemote::options(ProcessRunOptions base) const
{
    base.gitConfiguration += settings;
    return localOptions(std::move(base));
}

ProcessRunOptions WebsiteRemote::offlineOptions(ProcessRunOptions base) const
{
    base.gitConfiguration += settings;
    // A stand-in remote without its address is read as a folder of that name: no transport may take that either.
    base.gitConfiguration.append({QStringLiteral("protocol.allow"), QStringLiteral("never")});
    base.gitConfiguration.append({QStringLiteral("protocol.file.allow"), QStringLiteral("never")});
    return withoutHooksOrHousekeeping(std::move(base));
}

bool WebsiteRemote::isOnThisDisk(const QString &url)
{
    return GitInvocation::isPath(url) || url.startsWith(QLatin1String("file://"));
}

QList<std::pair<QString, QString>> WebsiteRemote::reachingOptions(qsizetype index) const
{
    if (!isOnThisDisk(addresses.value(index).url))
        return originOptions;
    QList<std::pair<QString, QString>> options;
    std::optional<QString> receivePack;
    for (const auto &[option, value] : originOptions) {
        if (option == QLatin1String("receivepack"))
            receivePack = value;
        else
            options.append({option, value});
    }
    QString command = ProcessRunner::inheritedEnvironmentCommands();
    const QString own = QStringLiteral("git-receive-pack");
    if (!receivePack || *receivePack == own) {
        // git asks its own receive-pack for protocol version 0, telling it nothing; any other command is told of the
        // version 2 git asks for, which a command of the user's is told in their own push as well.
        const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
        const QString protocol = QStringLiteral("GIT_PROTOCOL");
        command += QStringLiteral("[ \"${GIT_PROTOCOL-}\" != version=2 ] || ")
            + (inherited.contains(protocol)
                    ? QStringLiteral("export GIT_PROTOCOL=") + ShellCommandLine::quoted(inherited.value(protocol))
                    : QStringLiteral("unset GIT_PROTOCOL"))
            + QStringLiteral("; ");
    }
    options.append({QStringLiteral("receivepack"), command + receivePack.value_or(own)});
    return options;
}

QList<qsizetype> WebsiteRemote::pushIndexes() const
{
    QList<qsizetype> indexes;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        if (addresses[i].pushedTo)
            indexes.append(i);
    }
    return indexes;
}

bool WebsiteRemote::isOriginOnly() const
{
    return addresses.size() == 1 && addresses.first().pushedTo;
}

std::optional<qsizetype> WebsiteRemote::indexOf(const QString &url) const
{
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        if (addresses[i].url == url)
            return i;
    }
    return std::nullopt;
}

QCoro::Task<QList<WebsiteRemote::Run>> WebsiteRemote::onEach(ProcessRunner runner, QList<qsizetype> indexes,
    std::function<QStringList(qsizetype)> arguments, ProcessRunOptions base, CancellationToken cancel) const
{
    const ProcessRunOptions reaching = options(std::move(base));
    // Started together; each awaited in turn while the others run on.
    std::vector<QCoro::Task<Run>> running;
    for (const qsizetype index : indexes)
        running.push_back(caught(runner.run(GitInvocation::command, arguments(index), reaching, cancel)));
    QList<Run> runs;
    for (QCoro::Task<Run> &task : running) {
        const Run run = co_await task;
        runs.append(run);
    }
    co_return runs;
}

std::optional<QString> WebsiteRemote::failure(
    const QString &prefix, qsizetype index, const Run &run, const QString &asked) const
{
    if (run.failure) {
        try {
            std::rethrow_exception(run.failure);
        } catch (const ProcessExecutionError &error) {
            if (error.kind() != ProcessExecutionError::Kind::timedOut)
                throw;
            return QStringLiteral("The address %1, did not answer within %2 seconds %3. Check your connection and try "
                                  "again.")
                .arg(named(index))
                .arg(error.seconds().value_or(0))
                .arg(asked);
        }
    }
    if (run.result->exitCode == 0)
        return std::nullopt;
    return prefix + QStringLiteral(": ") + explained(index, *run.result);
}

QString WebsiteRemote::explained(qsizetype index, const ProcessResult &result) const
{
    if (result.killedBySignal) {
        // Its last words are wherever it was cut off ("Everything up-to-date", say), never its answer.
        return QStringLiteral("git was ended by signal %1 before it finished.").arg(result.exitCode);
    }
    const QString words = GitCredentialHelper::failedRunWords(result);
    const std::optional<QString> proxy = proxies.value(index);
    // Only a proxy answers 407.
    static const QRegularExpression asksForCredentials(
        QStringLiteral("(?:CONNECT tunnel failed, response|returned error:|HTTP code) 407\\b"));
    if (asksForCredentials.match(words).hasMatch())
        return proxyAsksForCredentials(proxy);
    if (proxy) {
        const QUrl through = QUrl::fromUserInput(*proxy);
        // curl's words for a proxy it could not resolve or connect to; 1080 is its port when none is named.
        const bool unreachable = words.contains(QLatin1String("Could not resolve proxy"))
            || words.contains(
                QStringLiteral("Failed to connect to %1 port %2 ").arg(through.host()).arg(through.port(1080)));
        if (unreachable) {
            static const QRegularExpression transportWords(QStringLiteral("unable to access '[^']*': (.*)$"));
            const QRegularExpressionMatch said = transportWords.match(words);
            return proxyUnreachable(*proxy, said.hasMatch() ? said.captured(1) : words);
        }
    }
    return GitCredentialHelper::explainedFailure(words, addresses.value(index).url);
}

QString WebsiteRemote::proxyAsksForCredentials(const std::optional<QString> &proxy)
{
    return (proxy ? QStringLiteral("the proxy ") + shown(*proxy) : QStringLiteral("a proxy on the way"))
        + QStringLiteral(" asks for credentials. Check the proxy's user name and password, then try again.");
}

QString WebsiteRemote::proxyUnreachable(const QString &proxy, const QString &reason)
{
    return QStringLiteral("the proxy ") + shown(proxy) + QStringLiteral(" could not be reached (") + reason
        + QStringLiteral("). Check the proxy, then try again.");
}

QString WebsiteRemote::shown(const QString &url)
{
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd <= 0)
        return url;
    const qsizetype hostStart = schemeEnd + 3;
    qsizetype authorityEnd = url.indexOf(QLatin1Char('/'), hostStart);
    if (authorityEnd < 0)
        authorityEnd = url.size();
    const qsizetype at = url.lastIndexOf(QLatin1Char('@'), authorityEnd - 1);
    if (at < hostStart)
        return url;
    const QString scheme = url.left(schemeEnd).toLower();
    const bool userIsSecret = scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("ftp") || scheme == QLatin1String("ftps");
    QString user = url.mid(hostStart, at - hostStart);
    user = user.left(user.indexOf(QLatin1Char(':')) < 0 ? user.size() : user.indexOf(QLatin1Char(':')));
    const QString kept = userIsSecret || user.isEmpty() ? QString() : user + QLatin1Char('@');
    return url.left(hostStart) + kept + url.mid(at + 1);
}

QString WebsiteRemote::named(qsizetype index) const
{
    const Address &address = addresses.at(index);
    return shown(address.url)
        + (address.pushedTo ? QStringLiteral(", where the website folder pushes")
                            : QStringLiteral(", where the website folder fetches from"));
}

QString WebsiteRemote::at(qsizetype index) const
{
    return isOriginOnly() ? QString() : QStringLiteral(" at ") + named(index);
}

QString WebsiteRemote::place(qsizetype index) const
{
    return isOriginOnly() ? QStringLiteral("the website's origin") : named(index) + QLatin1Char(',');
}

QString WebsiteRemote::missingBranchSentence(const QString &branch, qsizetype index) const
{
    // The release would make the branch there, which a branch deleted there must never be made again.
    return QStringLiteral("The publishing branch '") + branch + QStringLiteral("' is not at ") + named(index)
        + QStringLiteral(". Push it there from the website folder, then ship again.");
}

QString WebsiteRemote::separateWaysSentence(const QString &branch, qsizetype index) const
{
    return QStringLiteral("The publishing branch '") + branch + QStringLiteral("' at ") + named(index)
        + QStringLiteral(", has gone another way than the one the release is made on; nothing was pushed. Bring them "
                         "together in the website folder (pull, then push), then ship again.");
}

std::optional<QString> WebsiteRemote::listedCommit(const QString &output, const QString &ref)
{
    for (const QString &line : output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.trimmed().split(QLatin1Char('\t'));
        if (fields.size() == 2 && fields[1] == ref)
            return fields[0];
    }
    return std::nullopt;
}

QString WebsiteRemote::fetchedRef(qsizetype index)
{
    return QStringLiteral("refs/vellport/") + QString::number(index + 1);
}

QStringList WebsiteRemote::branchFetch(qsizetype index, const QString &branch, bool withContents)
{
    QStringList fetch {QStringLiteral("fetch"), QStringLiteral("--no-tags"), QStringLiteral("--no-write-fetch-head")};
    if (!withContents)
        fetch.append(QStringLiteral("--filter=blob:none"));
    return fetch
        + QStringList {
            remoteName(index), QStringLiteral("+refs/heads/") + branch + QLatin1Char(':') + fetchedRef(index)};
}

QCoro::Task<QList<WebsiteRemote::Listed>> WebsiteRemote::listBranch(ProcessRunner runner, QList<qsizetype> indexes,
    QString branch, ProcessRunOptions base, QStringList leading, CancellationToken cancel) const
{
    const QString ref = QStringLiteral("refs/heads/") + branch;
    auto listing = onEach(
        std::move(runner), indexes,
        [&](qsizetype index) {
            return leading + QStringList {QStringLiteral("ls-remote"), remoteName(index), ref};
        },
        std::move(base), cancel);
    const QList<Run> runs = co_await listing;
    cancel.throwIfCancelled();
    QList<Listed> listed;
    for (const Run &run : runs) {
        if (run.failure || run.result->exitCode != 0)
            listed.append(Listed {false, std::nullopt, run});
        else
            listed.append(Listed {true, listedCommit(run.result->output, ref), run});
    }
    co_return listed;
}

QCoro::Task<ProcessResult> WebsiteRemote::onDisk(
    ProcessRunner runner, QStringList arguments, ProcessRunOptions options, QString folder, CancellationToken cancel)
{
    try {
        auto running = runner.run(GitInvocation::command, arguments, options, cancel);
        co_return co_await running;
    } catch (const ProcessExecutionError &error) {
        if (error.kind() != ProcessExecutionError::Kind::timedOut)
            throw;
        throw tookTooLong(folder, error.seconds().value_or(0));
    }
}

VellportError WebsiteRemote::tookTooLong(const QString &folder, double seconds)
{
    return makeVellportError(QStringLiteral("Git took more than %1 seconds on the website folder %2; the computer may "
                                            "be busy. Try again in a moment.")
                                 .arg(seconds)
                                 .arg(folder));
}

std::optional<QString> WebsiteRemote::proxyFor(
    const QString &url, const QList<std::pair<QString, QString>> &settings, const QProcessEnvironment &environment)
{
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    std::optional<QString> remote;
    std::optional<QString> general;
    std::optional<QString> specific;
    std::optional<PatternFit> closest;
    for (const auto &[key, value] : settings) {
        if (key == QLatin1String("remote.origin.proxy")) {
            remote = value;
        } else if (key == QLatin1String("http.proxy")) {
            general = value;
        } else {
            const QString pattern = key.mid(5, key.size() - 11);
            // The closest fit wins; of two that fit alike, the later, as in git.
            const std::optional<PatternFit> fit = urlFit(address, pattern);
            if (fit && (!closest || *fit >= *closest)) {
                specific = value;
                closest = fit;
            }
        }
    }
    // The remote's own, then the most specific for the address, then the general one; an empty one means none.
    if (const std::optional<QString> set = remote ? remote : specific ? specific : general)
        return set->isEmpty() ? std::nullopt : set;
    if (bypassesProxies(address.host().toLower(), environment))
        return std::nullopt;
    const QStringList variables = scheme == QLatin1String("https")
        ? QStringList {QStringLiteral("https_proxy"), QStringLiteral("HTTPS_PROXY"), QStringLiteral("all_proxy"),
            QStringLiteral("ALL_PROXY")}
        : QStringList {QStringLiteral("http_proxy"), QStringLiteral("all_proxy"), QStringLiteral("ALL_PROXY")};
    for (const QString &variable : variables) {
        const QString value = environment.value(variable);
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

QCoro::Task<WebsiteRemote::Line> WebsiteRemote::newestOnOneLine(ProcessRunner runner, QList<Tip> tips,
    ProcessRunOptions inRepository, QStringList leading, CancellationToken cancel) const
{
    const QString named = folder;
    Line line;
    for (const Tip &tip : tips) {
        if (line.newest.isEmpty() || tip.commit == line.newest) {
            if (line.newest.isEmpty())
                line.newest = tip.commit;
            continue;
        }
        auto forward
            = WebsiteRemoteDetail::cameBefore(runner, leading, line.newest, tip.commit, inRepository, named, cancel);
        if (co_await forward) {
            line.newest = tip.commit;
            continue;
        }
        auto back
            = WebsiteRemoteDetail::cameBefore(runner, leading, tip.commit, line.newest, inRepository, named, cancel);
        if (!co_await back) {
            line.wentAnotherWay = tip.index;
            co_return line;
        }
    }
    co_return line;
}
