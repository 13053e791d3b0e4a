#include "PublishingBranchFetch.h"

#include "foundation/WorkerThread.h"
#include "publishing/GitCredentialHelper.h"
#include "updates/ReleaseFeedFailure.h"

#include <QDir>
#include <QFile>

namespace {

// The one extension the private repository shares: objects are named alike in both, or none can be borrowed.
constexpr QByteArrayView objectFormatKey = "extensions.objectformat";

ReleaseFeedFailure fetchFailure(const QString &detail)
{
    return ReleaseFeedFailure::websiteRepository(
        QStringLiteral("Could not check the website publishing branch: ") + detail);
}

// A value between double quotes, as git's own configuration writer quotes it.
QByteArray quoted(const QByteArray &text)
{
    QByteArray result = "\"";
    for (const char c : text) {
        switch (c) {
        case '\\':
            result += "\\\\";
            break;
        case '"':
            result += "\\\"";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\t':
            result += "\\t";
            break;
        default:
            result += c;
        }
    }
    return result + '"';
}

// The listing's entries as key and value (absent for a key listed without "="), leaving out those given to the
// listing's own command, which are the process runner's and not the user's.
QList<std::pair<QByteArray, std::optional<QByteArray>>> userEntries(const QByteArray &listing)
{
    QList<std::pair<QByteArray, std::optional<QByteArray>>> entries;
    const QList<QByteArray> fields = listing.split('\0');
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i] == "command")
            continue;
        const QByteArray &entry = fields[i + 1];
        const qsizetype lineBreak = entry.indexOf('\n');
        if (lineBreak < 0)
            entries.append({entry, std::nullopt});
        else
            entries.append({entry.left(lineBreak), entry.mid(lineBreak + 1)});
    }
    return entries;
}

bool neededByTheFetch(const QByteArray &key)
{
    // How a remote is reached and with which credentials, and how what it sends is checked.
    static const QByteArrayList sections {"credential", "fetch", "http", "protocol", "ssh", "transfer", "url"};
    // The origin's own address, proxy, upload and receive programs and helper; not its refspecs, which would move
    // refs.
    static const QByteArrayList keys {"remote.origin.url", "remote.origin.proxy", "remote.origin.proxyauthmethod",
        "remote.origin.uploadpack", "remote.origin.receivepack", "remote.origin.vcs", "remote.origin.serveroption",
        "core.gitproxy", "core.sshcommand", "core.ignorecase", "core.precomposeunicode"};
    const qsizetype firstDot = key.indexOf('.');
    if (firstDot <= 0 || key.lastIndexOf('.') == key.size() - 1)
        return false;
    return sections.contains(key.left(firstDot)) || keys.contains(key);
}

ReleaseFeedFailure unreadablePushAddress(const QString &named, const ProcessResult &result)
{
    return ReleaseFeedFailure::websiteRepository(QStringLiteral("Could not check the website publishing branch at ")
        + named + QStringLiteral(": ") + GitCredentialHelper::explainedFailure(result));
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size()
        && file.flush();
}

} // namespace

QByteArray PublishingBranchFetch::configurationText(const QByteArray &listing)
{
    std::optional<QByteArray> objectFormat;
    for (const auto &[key, value] : userEntries(listing)) {
        if (key == objectFormatKey && value)
            objectFormat = *value;
    }
    // A bare repository of the oldest format, so that any git takes it, unless the user's objects are named
    // otherwise than by SHA-1; the fetch records its filter here. The hooks path names no folder, so no hook is
    // found. No housekeeping in a repository that is deleted right after: an automatic gc would run on in the
    // background.
    QByteArray text = objectFormat ? "[core]\n\trepositoryformatversion = 1\n" : "[core]\n\trepositoryformatversion = 0\n";
    text += "\tbare = true\n\thooksPath = /dev/null\n";
    if (objectFormat)
        text += "[extensions]\n\tobjectformat = " + quoted(*objectFormat) + '\n';
    return text + "[gc]\n\tauto = 0\n[maintenance]\n\tauto = false\n";
}

QList<std::pair<QString, QString>> PublishingBranchFetch::fetchSettings(const QByteArray &listing)
{
    QList<std::pair<QString, QString>> settings;
    for (const auto &[key, value] : userEntries(listing)) {
        if (neededByTheFetch(key))
            settings.append({QString::fromUtf8(key), value ? QString::fromUtf8(*value) : QStringLiteral("true")});
    }
    return settings;
}

PublishingBranchFetch::PublishingBranchFetch(ProcessRunner runner, QString repository, double timeout,
    QList<std::pair<QString, QString>> settings, ClaimedTemporaryFolder folder)
    : m_runner(std::move(runner))
    , m_repository(std::move(repository))
    , m_timeout(timeout)
    , m_settings(std::move(settings))
    , m_folder(std::move(folder))
{
}

PublishingBranchFetch::~PublishingBranchFetch()
{
    // Removed while still held, so no clean-up takes it for a leftover half way.
    m_folder.remove();
}

ProcessRunOptions PublishingBranchFetch::options() const
{
    ProcessRunOptions options;
    // In the user's folder, as a fetch of its own would be, so that a relative remote address means the same.
    options.currentDirectory = m_repository;
    options.timeout = m_timeout;
    // The user's settings come as evaluated for the user's repository, through the environment; the user's
    // files would add them a second time.
    options.environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), QStringLiteral("/dev/null"));
    options.environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    options.gitConfiguration = m_settings;
    return options;
}

QCoro::Task<ProcessResult> PublishingBranchFetch::git(
    QStringList arguments, std::optional<qint64> captureLimit, CancellationToken cancel) const
{
    ProcessRunOptions options = this->options();
    options.captureLimit = captureLimit;
    arguments.prepend(QStringLiteral("--git-dir=") + m_folder.path());
    auto running = m_runner.run(QStringLiteral("git"), arguments, options, cancel);
    co_return co_await running;
}

QCoro::Task<ProcessResult> PublishingBranchFetch::gitReaching(
    QString address, QStringList arguments, CancellationToken cancel) const
{
    ProcessRunOptions base;
    base.currentDirectory = m_repository;
    base.timeout = m_timeout;
    arguments.prepend(QStringLiteral("--git-dir=") + m_folder.path());
    auto running = m_runner.run(QStringLiteral("git"), arguments, m_push->options(base, address), cancel);
    co_return co_await running;
}

QCoro::Task<void> PublishingBranchFetch::requirePushAddresses(QString branch, CancellationToken cancel) const
{
    if (!m_push || !m_push->pushesElsewhere())
        co_return;
    auto resolving = git({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
                             QStringLiteral("FETCH_HEAD^{commit}")},
        std::nullopt, cancel);
    const ProcessResult resolved = co_await resolving;
    if (resolved.exitCode != 0)
        throw fetchFailure(resolved.errorOutput);
    const QString fetched = resolved.output.trimmed();
    const QString ref = QStringLiteral("refs/heads/") + branch;
    const QString remote = WebsitePushAddresses::remoteName;
    for (const QString &address : m_push->addresses) {
        const QString named = WebsitePushAddresses::named(address);
        auto listing = gitReaching(address, {QStringLiteral("ls-remote"), remote, ref}, cancel);
        const ProcessResult listed = co_await listing;
        if (listed.exitCode != 0)
            throw unreadablePushAddress(named, listed);
        const std::optional<QString> tip = WebsitePushAddresses::listedCommit(listed.output, ref);
        if (!tip)
            throw ReleaseFeedFailure::websiteRepository(WebsitePushAddresses::missingBranchSentence(branch, address));
        if (*tip != fetched) {
            // Its commits alone tell which of the two branches came first; the private ref keeps FETCH_HEAD.
            auto fetching = gitReaching(address,
                {QStringLiteral("fetch"), QStringLiteral("--no-tags"), QStringLiteral("--filter=tree:0"),
                    QStringLiteral("--no-write-fetch-head"), remote,
                    QStringLiteral("+") + ref + QStringLiteral(":refs/vellport/pushed")},
                cancel);
            const ProcessResult fetch = co_await fetching;
            if (fetch.exitCode != 0)
                throw unreadablePushAddress(named, fetch);
            bool onOneLine = false;
            for (const auto &[older, newer] : {std::pair(fetched, *tip), std::pair(*tip, fetched)}) {
                auto comparing = git({QStringLiteral("merge-base"), QStringLiteral("--is-ancestor"), older, newer},
                    std::nullopt, cancel);
                const ProcessResult compared = co_await comparing;
                onOneLine = onOneLine || compared.exitCode == 0;
            }
            if (!onOneLine) {
                throw ReleaseFeedFailure::websiteRepository(QStringLiteral("The publishing branch '") + branch
                    + QStringLiteral("' at ") + named
                    + QStringLiteral(" and the one it is fetched from have gone separate ways. Bring them together in "
                                     "the website folder (pull, then push), then ship again."));
            }
        }
        auto testing = gitReaching(address,
            {QStringLiteral("push"), QStringLiteral("--dry-run"), QStringLiteral("--no-verify"), remote,
                *tip + QLatin1Char(':') + ref},
            cancel);
        const ProcessResult tested = co_await testing;
        if (tested.exitCode != 0) {
            throw ReleaseFeedFailure::websiteRepository(QStringLiteral("Could not push to ") + named
                + QStringLiteral(": ") + GitCredentialHelper::explainedFailure(tested));
        }
    }
}

QCoro::Task<std::shared_ptr<PublishingBranchFetch>> PublishingBranchFetch::fetch(
    ProcessRunner runner, QString repository, QString branch, double timeout, CancellationToken cancel)
{
    ProcessRunOptions inRepository;
    inRepository.currentDirectory = repository;
    inRepository.timeout = timeout;

    auto listing = runner.run(QStringLiteral("git"),
        {QStringLiteral("config"), QStringLiteral("--list"), QStringLiteral("--show-scope"), QStringLiteral("-z")},
        inRepository, cancel);
    const ProcessResult configuration = co_await listing;
    if (configuration.exitCode != 0)
        throw fetchFailure(configuration.errorOutput);
    auto locating = runner.run(QStringLiteral("git"),
        {QStringLiteral("rev-parse"), QStringLiteral("--path-format=absolute"), QStringLiteral("--git-path"),
            QStringLiteral("objects")},
        inRepository, cancel);
    const ProcessResult objects = co_await locating;
    if (objects.exitCode != 0)
        throw fetchFailure(objects.errorOutput);
    QString objectsPath = objects.output;
    if (objectsPath.endsWith(QLatin1Char('\n')))
        objectsPath.chop(1);

    const QString temporary = QDir::tempPath();
    auto preparing = onWorkerThread<std::shared_ptr<ClaimedTemporaryFolder>>([temporary] {
        ClaimedTemporaryFolder::removeLeftovers(temporary, folderPrefix);
        return std::make_shared<ClaimedTemporaryFolder>(ClaimedTemporaryFolder::makeUnique(temporary, folderPrefix));
    });
    const std::shared_ptr<ClaimedTemporaryFolder> made = co_await preparing;
    if (!made->isValid())
        throw fetchFailure(QStringLiteral("the temporary folder %1 could not be written.").arg(temporary));
    const QByteArray listed = configuration.output.toUtf8();
    std::shared_ptr<PublishingBranchFetch> fetched(
        new PublishingBranchFetch(runner, repository, timeout, fetchSettings(listed), std::move(*made)));
    const QString folder = fetched->m_folder.path();
    QDir git(folder);
    // Listed one a line, quoted so that any path reads back as it is.
    const QByteArray alternates = quoted(objectsPath.toUtf8()) + '\n';
    const bool written = git.mkpath(QStringLiteral("objects/info")) && git.mkpath(QStringLiteral("objects/pack"))
        && git.mkpath(QStringLiteral("refs/heads")) && git.mkpath(QStringLiteral("refs/tags"))
        && writeFile(git.filePath(QStringLiteral("HEAD")), "ref: refs/heads/main\n")
        && writeFile(git.filePath(QStringLiteral("objects/info/alternates")), alternates)
        && writeFile(git.filePath(QStringLiteral("config")), configurationText(listed));
    if (!written)
        throw fetchFailure(QStringLiteral("the temporary folder %1 could not be written.").arg(folder));
    auto readingPush = WebsitePushAddresses::read(runner, inRepository, cancel, listed);
    fetched->m_push = co_await readingPush;

    auto fetching = fetched->git({QStringLiteral("fetch"), QStringLiteral("--no-tags"),
                                     QStringLiteral("--filter=blob:none"), QStringLiteral("origin"), branch},
        std::nullopt, cancel);
    const ProcessResult fetch = co_await fetching;
    if (fetch.exitCode != 0)
        throw fetchFailure(fetch.errorOutput);
    co_return fetched;
}
