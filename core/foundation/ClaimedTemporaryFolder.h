#pragma once

// A folder of the program's own in the temporary folder, told apart from anything else that bears its kind of
// name: the program locks the folder as soon as it has made it and holds the lock while it uses it (a lock goes
// with its process, also a killed one), and then writes a mark file into it. A folder that carries the mark and
// whose lock is free was left behind by a program that ended without removing it, and may go; one without the
// mark is not the program's, whatever its name and contents.

#include <QString>
#include <QStringList>
#include <vector>

class ClaimedTemporaryFolder
{
public:
    ClaimedTemporaryFolder() = default;
    ~ClaimedTemporaryFolder();
    ClaimedTemporaryFolder(ClaimedTemporaryFolder &&other) noexcept;
    ClaimedTemporaryFolder &operator=(ClaimedTemporaryFolder &&other) noexcept;
    ClaimedTemporaryFolder(const ClaimedTemporaryFolder &) = delete;
    ClaimedTemporaryFolder &operator=(const ClaimedTemporaryFolder &) = delete;

    // A new folder "<prefix>XXXXXX" in `temporary` (owner-only), locked and marked; none when it can't be made.
    static ClaimedTemporaryFolder makeUnique(const QString &temporary, const QString &prefix);
    // The folder `path` made owner-only, locked and marked; or, when it is there already as a folder of this user
    // that nobody else can enter, locked as it is. None when it can't be made, or something else stands there (a
    // link, another user's folder, one others may enter).
    static ClaimedTemporaryFolder claim(const QString &path);
    // Removes the folders named `prefix` followed by anything in `temporary` that are this user's, carry the mark
    // and no process holds. Links, other users' folders and unmarked folders stay.
    static void removeLeftovers(const QString &temporary, const QString &prefix);
    // The folders removeLeftovers would remove, each held for the caller, who undoes what they stand for elsewhere
    // before it removes them.
    static std::vector<ClaimedTemporaryFolder> takeLeftovers(const QString &temporary, const QString &prefix);

    // The mark's name inside a claimed folder.
    static const QString &markName();

    bool isValid() const { return !m_path.isEmpty(); }
    const QString &path() const { return m_path; }
    // Whether the folder is still the one claimed (not removed or replaced since).
    bool isStillThere() const;
    // Removes the folder with everything in it while still holding it, then lets it go.
    void remove();
    // Removes the mark, then the folder when that leaves it empty, while still holding it; then lets it go.
    void removeIfEmpty();
    // Removes everything in the folder but its mark and the files `keep` names (paths inside it, such as
    // "build/error.log"), while holding it; the folders on the way to a kept file stay, holding only that.
    void removeContents(const QStringList &keep = {}) const;

private:
    ClaimedTemporaryFolder(QString path, int lock);
    void release();

    QString m_path;
    // The folder, open (and locked, where the file system takes locks); -1 once let go.
    int m_lock = -1;
};
