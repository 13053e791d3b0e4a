/*
 * Checks alias records by building them for files in temporary folders and reading the bytes back
 * through AliasFields. The cases run from an ordinary folder, whose volume depends on the machine,
 * through a folder that a label file turns into a volume, to refused input and aliases without a
 * starting folder. Expected values are spelled out, so a field written in the wrong place or with
 * the wrong length shows up as a mismatch.
 */
#include "AliasFields.h"
#include "TestFiles.h"
#include "alias/AliasManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Repeated here because the implementation's constant sits in an unnamed namespace and cannot be
// reached from this file.
constexpr qint64 kSecondsFrom1904To1970 = 2082844800;

} // namespace

TEST(AliasManagerTest, RecordNamesTheFileRelativeToTheStartingFolder)
{
    QTemporaryDir volume;
    const QString picture = volume.filePath(".background/b\u00e4ckground.png");
    touch(picture);

    const AliasManager::Result result = AliasManager::newAliasFromPath(volume.path(), picture, 0);
    // Asserted rather than expected, since the lines below dereference the handle.
    ASSERT_EQ(result.status, AliasManager::noErr);
    ASSERT_TRUE(result.handle);
    EXPECT_FALSE(result.isDirectory);
    const AliasFields fields = AliasFields::read(*result.handle);
    EXPECT_EQ(fields.recordSize, quint32(result.handle->size()));
    EXPECT_EQ(fields.version, 2u);
    EXPECT_EQ(fields.kind, 0u);
    EXPECT_EQ(fields.fileSystem, QByteArray("H+"));
    EXPECT_EQ(fields.fileName, QByteArray("b?ckground.png"));
    EXPECT_NE(fields.fileNumber, 0u);
    // The starting path is the folder itself, so there is nothing to climb and one level to go
    // down, into .background.
    EXPECT_EQ(fields.levelsFrom, 0u);
    EXPECT_EQ(fields.levelsTo, 1u);
    EXPECT_TRUE(fields.endsWithEndMark);

    EXPECT_EQ(fields.extras.value(AliasManager::parentDirectoryName), QByteArray(".background"));
    EXPECT_EQ(fields.text(AliasManager::unicodeFilename), QStringLiteral("b\u00e4ckground.png"));
    // Only the end is compared: how much of the temporary folder's path comes before it depends on
    // where the volume is mounted.
    EXPECT_TRUE(QString::fromUtf8(fields.extras.value(AliasManager::posixPath))
                    .endsWith(QStringLiteral("/.background/b\u00e4ckground.png")));
    EXPECT_TRUE(fields.extras.value(AliasManager::absolutePath).endsWith(":.background:b?ckground.png"));
    EXPECT_FALSE(fields.extras.value(AliasManager::posixMountPoint).isEmpty());
}

TEST(AliasManagerTest, ALabelledFolderIsTheVolumeOfAMountedImage)
{
    QTemporaryDir work;
    const QString mount = work.filePath("mnt/vellport_volume_1");
    // The newline at the end must not become part of the volume's name.
    writeFile(mount + "/" + AliasManager::volumeLabelName, "My App Installer\n");
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1700000000);
    {
        // The time is set after the label is written, since writing would change it. The inner
        // scope closes the file before the alias is built.
        QFile label(mount + "/" + AliasManager::volumeLabelName);
        ASSERT_TRUE(label.open(QIODevice::ReadWrite));
        ASSERT_TRUE(label.setFileTime(created, QFileDevice::FileModificationTime));
    }
    const QString picture = mount + "/.background/background.png";
    touch(picture);

    const AliasManager::Result result = AliasManager::newAliasFromPath(mount, picture, 0);
    ASSERT_EQ(result.status, AliasManager::noErr);
    const AliasFields fields = AliasFields::read(*result.handle);
    EXPECT_EQ(fields.volumeName, QByteArray("My App Installer"));
    // The label's modification time serves as the volume's creation date: 1700000000 + 2082844800
    // = 3782844800.
    EXPECT_EQ(fields.volumeDate, quint32(created.toSecsSinceEpoch() + kSecondsFrom1904To1970));
    EXPECT_EQ(fields.volumeType, 5u); // ejectable, as a disk image is
    EXPECT_EQ(fields.levelsFrom, 0u);
    EXPECT_EQ(fields.levelsTo, 1u);
    EXPECT_EQ(
        fields.extras.value(AliasManager::absolutePath), QByteArray("My App Installer:.background:background.png"));
    EXPECT_EQ(fields.text(AliasManager::unicodeVolumeName), QStringLiteral("My App Installer"));
    // The whole path can be compared here, because the label fixes where the volume's root is.
    EXPECT_EQ(fields.extras.value(AliasManager::posixPath), QByteArray("/.background/background.png"));
    EXPECT_EQ(fields.extras.value(AliasManager::posixMountPoint), QDir::cleanPath(mount).toUtf8());
    EXPECT_EQ(fields.extras.value(AliasManager::directoryIDs).size(), 4) << "one folder below the volume's root";

    // A file at the volume's root has no parent folder of its own to name.
    const QString top = mount + "/ReadMe.txt";
    touch(top);
    // No folder lies between the mount point and the file, so the folder numbers are left out
    // altogether instead of being written as an empty field.
    const AliasFields atRoot = AliasFields::read(*AliasManager::newAliasFromPath(mount, top, 0).handle);
    EXPECT_EQ(atRoot.extras.value(AliasManager::posixPath), QByteArray("/ReadMe.txt"));
    EXPECT_FALSE(atRoot.extras.contains(AliasManager::parentDirectoryName));
    EXPECT_FALSE(atRoot.extras.contains(AliasManager::directoryIDs));

    // An empty label names nothing: the folder is then an ordinary one.
    writeFile(mount + "/" + AliasManager::volumeLabelName, "");
    // The search for a volume now goes on above the mount folder, so that folder's name becomes
    // part of the path inside the volume.
    const AliasFields unlabelled = AliasFields::read(*AliasManager::newAliasFromPath(mount, picture, 0).handle);
    EXPECT_NE(unlabelled.volumeName, QByteArray("My App Installer"));
    EXPECT_TRUE(
        unlabelled.extras.value(AliasManager::posixPath).endsWith("/vellport_volume_1/.background/background.png"));
}

TEST(AliasManagerTest, FailuresHandBackAStatusAndNoRecord)
{
    QTemporaryDir folder;
    const QString target = folder.filePath("file");
    touch(target);

    EXPECT_EQ(
        AliasManager::newAliasFromPath(folder.path(), folder.filePath("nothing"), 0).status, AliasManager::fnfErr);
    EXPECT_EQ(AliasManager::newAliasFromPath(folder.filePath("nowhere"), target, 0).status, AliasManager::fnfErr);
    EXPECT_EQ(AliasManager::newAliasFromPath(folder.path(), target, 1).status, AliasManager::paramErr);
    // An empty path is refused as a parameter before the existence check, so the status is not
    // fnfErr.
    EXPECT_EQ(AliasManager::newAliasFromPath(folder.path(), QString(), 0).status, AliasManager::paramErr);

    const AliasManager::Result absolute = AliasManager::newAliasFromPath(std::nullopt, target, 0);
    ASSERT_EQ(absolute.status, AliasManager::noErr);
    // Without a starting path both level fields hold 0xFFFF, which a real count of levels such as
    // 0 and 1 cannot be confused with.
    EXPECT_EQ(AliasFields::read(*absolute.handle).levelsFrom, 0xFFFFu);
    EXPECT_EQ(AliasFields::read(*absolute.handle).levelsTo, 0xFFFFu);

    const AliasManager::Result folderAlias = AliasManager::newAliasFromPath(std::nullopt, folder.path(), 0);
    ASSERT_EQ(folderAlias.status, AliasManager::noErr);
    EXPECT_TRUE(folderAlias.isDirectory);
    EXPECT_EQ(AliasFields::read(*folderAlias.handle).kind, 1u);
}
