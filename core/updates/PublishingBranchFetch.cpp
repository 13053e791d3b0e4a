#include "PublishingBranchFetch.h"

#include "foundation/WorkerThread.h"
#include "updates/ReleaseFeedFailure.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The one extension the private repository shares: objects are named alike in both, or none can be borrowed.
constexpr QByteArrayView objectFormatKey = "extensions.objectformat";

// Attempts at a private folder of one's own while other fetches clean up at the same time.
constexpr int folderAttempts = 8;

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
    // The origin's own address, proxy, upload program and helper; not its refspecs, which would move refs.
    static const QByteArrayList keys {"remote.origin.url", "remote.origin.proxy", "remote.origin.proxyauthmethod",
        "remote.origin.uploadpack", "remote.origin.vcs", "remote.origin.serveroption", "core.gitproxy",
        "core.sshcommand", "core.ignorecase", "core.precomposeunicode"};
    const qsizetype firstDot = key.indexOf('.');
    if (firstDot <= 0 || key.lastIndexOf('.') == key.size() - 1)
        return false;
    return sections.contains(key.left(firstDot)) || keys.contains(key);
}

// The folder at `path`, opened: -1 when it is no folder (a link is none) or is gone.
int openFolder(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Takes the lock of an open folder; without `wait`, fails at once when another open of the folder holds it.
bool lockFolder(int folder, bool wait)
{
    int locked;
    do {
        locked = ::flock(folder, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    return locked == 0;
}

// Whether `path` still names the folder open as `folder` (a clean-up may have removed it in between).
bool stillNames(int folder, const QString &path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(folder, &opened) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// A private folder is in use exactly while the fetch that made it holds its lock: the lock goes with the
// process, also one that was killed. A folder of this user's whose lock can be taken is left over and goes;
// one that another fetch holds, any other user's, and anything that is no folder stay.
void removeLeftovers(const QString &temporary)
{
    const QDir folder(temporary);
    const QStringList names = folder.entryList({PublishingBranchFetch::folderPrefix + QLatin1Char('*')},
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        struct stat item {};
        if (::lstat(QFile::encodeName(path).constData(), &item) != 0 || !S_ISDIR(item.st_mode)
            || item.st_uid != ::geteuid())
            continue;
        const int lock = openFolder(path);
        if (lock < 0)
            continue;
        if (lockFolder(lock, false) && stillNames(lock, path))
            QDir(path).removeRecursively();
        ::close(lock);
    }
}

// A new private folder, locked: the path and its lock, or an empty path when none could be made. The folder
// is made first and locked after, so a clean-up may take it in between; the lock then waits for that clean-up
// and a folder it removed is replaced by another. Where the temporary folder takes no locks, the folder is used
// unlocked: no clean-up can take it for a leftover there either.
std::pair<QString, int> newLockedFolder(const QString &temporary)
{
    for (int attempt = 0; attempt < folderAttempts; ++attempt) {
        QByteArray pattern = QFile::encodeName(
            QDir(temporary).filePath(PublishingBranchFetch::folderPrefix + QStringLiteral("XXXXXX")));
        if (!::mkdtemp(pattern.data()))
            break;
        const QString path = QFile::decodeName(pattern);
        const int lock = openFolder(path);
        if (lock < 0)
            continue;
        if (!lockFolder(lock, true) || stillNames(lock, path))
            return {path, lock};
        ::close(lock);
    }
    return {QString(), -1};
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
    QList<std::pair<QString, QString>> settings, QString folder, int lock)
    : m_runner(std::move(runner))
    , m_repository(std::move(repository))
    , m_timeout(timeout)
    , m_settings(std::move(settings))
    , m_folder(std::move(folder))
    , m_lock(lock)
{
}

PublishingBranchFetch::~PublishingBranchFetch()
{
    // Removed while still locked, so no clean-up takes it for a leftover half way.
    QDir(m_folder).removeRecursively();
    ::close(m_lock);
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
    arguments.prepend(QStringLiteral("--git-dir=") + m_folder);
    auto running = m_runner.run(QStringLiteral("git"), arguments, options, cancel);
    co_return co_await running;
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
    auto preparing = onWorkerThread<std::pair<QString, int>>([temporary] {
        removeLeftovers(temporary);
        return newLockedFolder(temporary);
    });
    const std::pair<QString, int> made = co_await preparing;
    if (made.first.isEmpty())
        throw fetchFailure(QStringLiteral("the temporary folder %1 could not be written.").arg(temporary));
    const QByteArray listed = configuration.output.toUtf8();
    std::shared_ptr<PublishingBranchFetch> fetched(
        new PublishingBranchFetch(runner, repository, timeout, fetchSettings(listed), made.first, made.second));
    const QString folder = fetched->m_folder;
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

    auto fetching = fetched->git({QStringLiteral("fetch"), QStringLiteral("--no-tags"),
                                     QStringLiteral("--filter=blob:none"), QStringLiteral("origin"), branch},
        std::nullopt, cancel);
    const ProcessResult fetch = co_await fetching;
    if (fetch.exitCode != 0)
        throw fetchFailure(fetch.errorOutput);
    co_return fetched;
}
