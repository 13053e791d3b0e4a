#include "ClaimedTemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Attempts at a folder of one's own while other programs clean up at the same time.
constexpr int folderAttempts = 8;

constexpr QByteArrayView markText = "A temporary folder of Vellport's, removed once no Vellport uses it.\n";

// The folder at `path`, opened: -1 when it is no folder (a link is none) or is gone.
int openFolder(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

enum class Locking { taken, heldElsewhere, unsupported };

// Takes the lock of an open folder; without `wait`, gives up at once when another open of the folder holds it.
Locking lockFolder(int folder, bool wait)
{
    int locked;
    do {
        locked = ::flock(folder, wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0)
        return Locking::taken;
    return errno == EWOULDBLOCK ? Locking::heldElsewhere : Locking::unsupported;
}

// Whether `path` still names the folder open as `folder` (a clean-up may have removed it in between).
bool stillNames(int folder, const QString &path)
{
    struct stat opened = {};
    struct stat named = {};
    return ::fstat(folder, &opened) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

QByteArray markPath(const QString &folder)
{
    return QFile::encodeName(QDir(folder).filePath(ClaimedTemporaryFolder::markName()));
}

// Written once the folder is held, so a folder with the mark is always one some program held.
void writeMark(const QString &folder)
{
    const int file = ::open(markPath(folder).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
        return;
    qsizetype written = 0;
    while (written < markText.size()) {
        const ssize_t n = ::write(file, markText.data() + written, size_t(markText.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += n;
    }
    ::close(file);
}

// Whether the folder carries the mark: a file of its own (no link) holding exactly the mark's text.
bool isMarked(const QString &folder)
{
    const int file = ::open(markPath(folder).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0)
        return false;
    char buffer[256];
    qsizetype size = 0;
    for (;;) {
        const ssize_t n = ::read(file, buffer + size, sizeof buffer - size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        size += n;
        if (size == qsizetype(sizeof buffer))
            break;
    }
    struct stat info = {};
    const bool regular = ::fstat(file, &info) == 0 && S_ISREG(info.st_mode);
    ::close(file);
    return regular && QByteArrayView(buffer, size) == markText;
}

} // namespace

const QString &ClaimedTemporaryFolder::markName()
{
    static const QString name = QStringLiteral(".vellport-temporary");
    return name;
}

ClaimedTemporaryFolder::ClaimedTemporaryFolder(QString path, int lock)
    : m_path(std::move(path))
    , m_lock(lock)
{
}

ClaimedTemporaryFolder::~ClaimedTemporaryFolder()
{
    release();
}

ClaimedTemporaryFolder::ClaimedTemporaryFolder(ClaimedTemporaryFolder &&other) noexcept
    : m_path(std::exchange(other.m_path, QString()))
    , m_lock(std::exchange(other.m_lock, -1))
{
}

ClaimedTemporaryFolder &ClaimedTemporaryFolder::operator=(ClaimedTemporaryFolder &&other) noexcept
{
    if (this != &other) {
        release();
        m_path = std::exchange(other.m_path, QString());
        m_lock = std::exchange(other.m_lock, -1);
    }
    return *this;
}

void ClaimedTemporaryFolder::release()
{
    if (m_lock >= 0)
        ::close(m_lock);
    m_lock = -1;
    m_path.clear();
}

ClaimedTemporaryFolder ClaimedTemporaryFolder::makeUnique(const QString &temporary, const QString &prefix)
{
    // The folder is made first and locked after, so a clean-up may hold it in between; the lock then waits for
    // that clean-up, and a folder it removed (none of ours, which carry no mark yet) is replaced by another.
    for (int attempt = 0; attempt < folderAttempts; ++attempt) {
        QByteArray pattern = QFile::encodeName(QDir(temporary).filePath(prefix + QStringLiteral("XXXXXX")));
        if (!::mkdtemp(pattern.data()))
            break;
        const QString path = QFile::decodeName(pattern);
        const int lock = openFolder(path);
        if (lock < 0)
            continue;
        // Where the temporary folder takes no locks the folder is used unlocked: no clean-up can take it for a
        // leftover there either.
        if (lockFolder(lock, true) != Locking::taken || stillNames(lock, path)) {
            writeMark(path);
            return ClaimedTemporaryFolder(path, lock);
        }
        ::close(lock);
    }
    return {};
}

ClaimedTemporaryFolder ClaimedTemporaryFolder::claim(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    bool made = ::mkdir(name.constData(), 0700) == 0;
    if (!made) {
        // One of this user's that nobody else can enter is taken as it is; a link or a foreign folder in its
        // place would expose what is written into it.
        struct stat info = {};
        if (errno != EEXIST || ::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
            || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
            return {};
    }
    const int lock = openFolder(path);
    if (lock < 0)
        return {};
    if (lockFolder(lock, false) == Locking::heldElsewhere || !stillNames(lock, path)) {
        ::close(lock);
        return {};
    }
    if (made)
        writeMark(path);
    return ClaimedTemporaryFolder(path, lock);
}

void ClaimedTemporaryFolder::removeLeftovers(const QString &temporary, const QString &prefix)
{
    for (ClaimedTemporaryFolder &leftover : takeLeftovers(temporary, prefix))
        leftover.remove();
}

std::vector<ClaimedTemporaryFolder> ClaimedTemporaryFolder::takeLeftovers(
    const QString &temporary, const QString &prefix)
{
    std::vector<ClaimedTemporaryFolder> taken;
    const QDir folder(temporary);
    const QStringList names = folder.entryList(
        {prefix + QLatin1Char('*')}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        struct stat item = {};
        if (::lstat(QFile::encodeName(path).constData(), &item) != 0 || !S_ISDIR(item.st_mode)
            || item.st_uid != ::geteuid())
            continue;
        const int lock = openFolder(path);
        if (lock < 0)
            continue;
        // The mark is read under the lock: a folder is marked only by the program that holds it.
        if (lockFolder(lock, false) == Locking::taken && stillNames(lock, path) && isMarked(path))
            taken.push_back(ClaimedTemporaryFolder(path, lock));
        else
            ::close(lock);
    }
    return taken;
}

bool ClaimedTemporaryFolder::isStillThere() const
{
    return m_lock >= 0 && stillNames(m_lock, m_path);
}

void ClaimedTemporaryFolder::remove()
{
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
    release();
}

namespace {

// Empties `folder` but for the entries `keep` names (relative to `base`), never following a link.
void removeAllBut(const QString &base, const QString &folder, const QStringList &keep)
{
    const QDir dir(folder);
    for (const QFileInfo &entry :
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString relative = QDir(base).relativeFilePath(entry.filePath());
        if (relative == ClaimedTemporaryFolder::markName() || keep.contains(relative))
            continue;
        const QString within = relative + QLatin1Char('/');
        const bool holdsKept = entry.isDir() && !entry.isSymLink()
            && std::any_of(
                keep.begin(), keep.end(), [&within](const QString &kept) { return kept.startsWith(within); });
        if (holdsKept)
            removeAllBut(base, entry.filePath(), keep);
        else if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            ::unlink(QFile::encodeName(entry.filePath()).constData());
    }
}

} // namespace

void ClaimedTemporaryFolder::removeContents(const QStringList &keep) const
{
    if (!m_path.isEmpty())
        removeAllBut(m_path, m_path, keep);
}

void ClaimedTemporaryFolder::removeIfEmpty()
{
    if (!m_path.isEmpty()) {
        ::unlink(markPath(m_path).constData());
        ::rmdir(QFile::encodeName(m_path).constData());
    }
    release();
}
