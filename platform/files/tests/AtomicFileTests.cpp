/*
 * Checks single writes, copies and group writes against real files in temporary folders, which
 * QTemporaryDir removes when a test ends. A test sets up old content and permissions, makes the
 * call, then reads back the bytes, the mode or the folder listing. The listing is what shows that
 * no temporary file stays beside a target, after a success as well as after a failure.
 */
#include "TestFiles.h"
#include "files/AtomicFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerAndGroup = kOwnerOnly | QFileDevice::ReadGroup;

// The permission bits as the file system reports them for the owner and the group.
QFileDevice::Permissions modeOf(const QString &path)
{
    // QFile::permissions also sets the User flags for whoever runs the test, which the constants
    // above lack, so an unmasked comparison would fail. The bits for others are masked out too and
    // are not checked here.
    return QFile::permissions(path)
        & (kOwnerOnly | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup);
}

TEST(AtomicFile, ReplacesTheFileWithTheGivenPermissionsOrTheOldOnes)
{
    // The old file is 0640 in both cases: with nothing given that mode must survive, and a given
    // 0600 must win over it.
    const struct
    {
        const char *name;
        std::optional<QFileDevice::Permissions> given;
        QFileDevice::Permissions expected;
    } cases[] = {
        {"kept", std::nullopt, kOwnerAndGroup},
        {"given", kOwnerOnly, kOwnerOnly},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("settings.json"));
        writeFile(path, "old");
        QFile::setPermissions(path, kOwnerAndGroup);

        const AtomicFile::Result result = AtomicFile::write(path, "new", c.given);
        EXPECT_TRUE(result.written) << result.reason.toStdString();
        EXPECT_EQ(readFile(path), "new");
        EXPECT_EQ(modeOf(path), c.expected);
        // Hidden entries are listed too, so a leftover whose name begins with a dot would show.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"settings.json"});
    }
}

TEST(AtomicFile, CopiesAFileOfSeveralPiecesWholeWithItsPermissions)
{
    QTemporaryDir folder;
    const QString source = folder.filePath(QStringLiteral("App.dmg"));
    QByteArray bytes;
    // Running numbers ("0 1 2 ...") make the pieces differ, so one lost, doubled or out of place
    // shows. The size passes two MiB by at least 12345 bytes, which leaves a short remainder at
    // the end.
    for (int n = 0; bytes.size() < 2 * (1 << 20) + 12345; ++n)
        bytes += QByteArray::number(n) + ' ';
    writeFile(source, bytes);
    QFile::setPermissions(source, kOwnerAndGroup);
    const QString target = folder.filePath(QStringLiteral("downloads/App.dmg"));
    writeFile(target, "an older image");

    const AtomicFile::Result result = AtomicFile::copy(source, target);
    EXPECT_TRUE(result.written) << result.reason.toStdString();
    // A plain comparison keeps two megabytes of bytes out of the failure message.
    EXPECT_TRUE(readFile(target) == bytes);
    EXPECT_EQ(modeOf(target), kOwnerAndGroup);
}

TEST(AtomicFile, AFailureCarriesTheSystemsReasonAndLeavesNothing)
{
    QTemporaryDir folder;
    const AtomicFile::Result missingFolder
        = AtomicFile::write(folder.filePath(QStringLiteral("missing/file.txt")), "bytes");
    EXPECT_FALSE(missingFolder.written);
    EXPECT_EQ(missingFolder.reason.toStdString(), "No such file or directory");

    const QString target = folder.filePath(QStringLiteral("App.dmg"));
    writeFile(target, "an older image");
    const AtomicFile::Result missingSource = AtomicFile::copy(folder.filePath(QStringLiteral("gone.dmg")), target);
    EXPECT_FALSE(missingSource.written);
    EXPECT_EQ(missingSource.reason.toStdString(), "No such file or directory");
    EXPECT_EQ(readFile(target), "an older image");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"App.dmg"});
}

// A group is written whole or not at all: a file that cannot be written (here, its folder is missing) leaves the
// files before it as they were, and no temporary file beside them.
TEST(AtomicFile, AGroupReplacesEveryFileOrNone)
{
    QTemporaryDir folder;
    const QString icon = folder.filePath(QStringLiteral("icon.png"));
    const QString page = folder.filePath(QStringLiteral("index.html"));
    writeFile(icon, "old icon");
    QFile::setPermissions(icon, kOwnerAndGroup);

    // The file that fails comes last, so the group has two good files ahead of it whose targets
    // must stay untouched: `icon` keeps its old bytes and `page` is not created.
    const AtomicFile::GroupResult failed = AtomicFile::writeGroup({{icon, "new icon"}, {page, "<h1>Page</h1>"},
        {folder.filePath(QStringLiteral("missing/README.md")), "# Read me"}});
    EXPECT_FALSE(failed.written);
    EXPECT_EQ(failed.path, folder.filePath(QStringLiteral("missing/README.md")));
    EXPECT_EQ(failed.reason.toStdString(), "No such file or directory");
    EXPECT_EQ(readFile(icon), "old icon");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList {"icon.png"});

    const AtomicFile::GroupResult written = AtomicFile::writeGroup({{icon, "new icon"}, {page, "<h1>Page</h1>"}});
    EXPECT_TRUE(written.written);
    EXPECT_EQ(readFile(icon), "new icon");
    EXPECT_EQ(modeOf(icon), kOwnerAndGroup);
    EXPECT_EQ(readFile(page), "<h1>Page</h1>");
}

} // namespace
