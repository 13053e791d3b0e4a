#include "TestFiles.h"
#include "foundation/ClaimedAtomicFile.h"
#include "foundation/ClaimedTemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The file's permission bits, as the system keeps them.
mode_t permissionBits(const QString &path)
{
    struct stat status = {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// What a write cut short by the end of its process leaves: the write's folder, marked, with the bytes it had, and
// nobody holding it.
QString leftoverOfAWriteTo(const QString &path)
{
    const ClaimedTemporaryFolder folder
        = ClaimedTemporaryFolder::makeUnique(QFileInfo(path).path(), ClaimedAtomicFile::folderPrefix(path));
    writeFile(QDir(folder.path()).filePath(QFileInfo(path).fileName()), "[{\"half");
    return folder.path();
}

} // namespace

// As a plain atomic write: the bytes replace the file (a link's target, the link staying), with the permissions
// given or those it had; a failed write leaves the old file and nothing beside it.
TEST(ClaimedAtomicFile, ReplacesTheFileWholeAndLeavesNothingBesideIt)
{
    const struct
    {
        const char *what;
        std::optional<QFileDevice::Permissions> given;
        mode_t expected;
        bool throughLink;
    } cases[] = {
        {"permissions kept", std::nullopt, 0640, false},
        {"permissions given", QFileDevice::ReadOwner | QFileDevice::WriteOwner, 0600, false},
        {"through a link", std::nullopt, 0640, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("settings/Vellport.conf"));
        writeFile(file, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        const QString link = folder.filePath(QStringLiteral("Vellport.conf"));
        if (c.throughLink) {
            ASSERT_TRUE(QFile::link(file, link));
        }

        const AtomicFile::Result result = ClaimedAtomicFile::write(c.throughLink ? link : file, "new", c.given);
        EXPECT_TRUE(result.written) << result.reason.toStdString();
        EXPECT_EQ(readFile(file), "new");
        EXPECT_EQ(permissionBits(file), c.expected);
        EXPECT_EQ(entriesOf(folder.filePath(QStringLiteral("settings"))), QStringList {"Vellport.conf"});
        if (c.throughLink) {
            EXPECT_EQ(QFileInfo(link).symLinkTarget(), file);
        }
    }

    QTemporaryDir folder;
    const AtomicFile::Result missing = ClaimedAtomicFile::write(folder.filePath(QStringLiteral("gone/a.json")), "{}");
    EXPECT_FALSE(missing.written);
    EXPECT_EQ(missing.reason.toStdString(), "No such file or directory");
    // A folder where the file should be: the bytes are written, the replacement is refused, and the write's own
    // folder goes with them.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("profiles.json/inside")));
    const AtomicFile::Result refused = ClaimedAtomicFile::write(folder.filePath(QStringLiteral("profiles.json")), "[]");
    EXPECT_FALSE(refused.written);
    EXPECT_EQ(refused.reason.toStdString(), "Is a directory");
    EXPECT_EQ(entriesOf(folder.path()), QStringList {"profiles.json"});
    EXPECT_EQ(entriesOf(folder.filePath(QStringLiteral("profiles.json"))), QStringList {"inside"});
}

// Only what the file's own writes left when their process ended goes; a write still running elsewhere, anything
// of a similar name the program did not make, and other files' leftovers stay.
TEST(ClaimedAtomicFile, RemovesOnlyWhatItsOwnUnfinishedWritesLeft)
{
    QTemporaryDir temporary;
    const QString file = temporary.filePath(QStringLiteral("profiles.json"));
    writeFile(file, "[]");
    const QString killed = leftoverOfAWriteTo(file);
    const QString killedAgain = leftoverOfAWriteTo(file);
    const ClaimedTemporaryFolder running
        = ClaimedTemporaryFolder::makeUnique(temporary.path(), ClaimedAtomicFile::folderPrefix(file));
    const QString othersLeftover = leftoverOfAWriteTo(temporary.filePath(QStringLiteral("events.json")));
    // The user's: a plain atomic write's name, a folder named as the program's without its mark, and a link to a
    // leftover elsewhere.
    writeFile(temporary.filePath(QStringLiteral("profiles.json.a1B2c3")), "mine");
    writeFile(temporary.filePath(QStringLiteral(".profiles.json.vellport-Mine12/profiles.json")), "mine");
    QTemporaryDir elsewhere;
    const QString linked = leftoverOfAWriteTo(elsewhere.filePath(QStringLiteral("profiles.json")));
    ASSERT_TRUE(QFile::link(linked, temporary.filePath(QStringLiteral(".profiles.json.vellport-Linked"))));
    QStringList kept = entriesOf(temporary.path());
    kept.removeAll(QFileInfo(killed).fileName());
    kept.removeAll(QFileInfo(killedAgain).fileName());
    ASSERT_EQ(kept.size(), 6);

    ClaimedAtomicFile::removeLeftovers(file);
    EXPECT_EQ(entriesOf(temporary.path()), kept);
    EXPECT_TRUE(QFileInfo(running.path()).isDir());
    EXPECT_TRUE(QFileInfo(othersLeftover).isDir());
    EXPECT_EQ(readFile(temporary.filePath(QStringLiteral(".profiles.json.vellport-Mine12/profiles.json"))), "mine");
    EXPECT_TRUE(QFileInfo(QDir(linked).filePath(QStringLiteral("profiles.json"))).isFile());
    EXPECT_EQ(readFile(file), "[]");
}
