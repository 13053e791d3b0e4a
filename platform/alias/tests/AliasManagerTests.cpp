#include "alias/AliasManager.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

quint32 word(const QByteArray &bytes, qsizetype at, int width = 4)
{
    quint32 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// The extra fields of a record, by tag.
QMap<qint16, QByteArray> extras(const QByteArray &record)
{
    QMap<qint16, QByteArray> fields;
    qsizetype at = 150;
    while (at + 4 <= record.size()) {
        const auto tag = qint16(word(record, at, 2));
        const auto length = qsizetype(word(record, at + 2, 2));
        if (tag == -1)
            break;
        fields.insert(tag, record.mid(at + 4, length));
        at += 4 + length + length % 2;
    }
    return fields;
}

QString utf16Field(const QByteArray &field)
{
    QString text;
    const quint32 count = word(field, 0, 2);
    for (quint32 i = 0; i < count; ++i)
        text.append(QChar(char16_t(word(field, 2 + 2 * i, 2))));
    return text;
}

} // namespace

TEST(AliasManagerTest, RecordNamesTheFileRelativeToTheStartingFolder)
{
    QTemporaryDir volume;
    ASSERT_TRUE(QDir(volume.path()).mkpath(".background"));
    const QString picture = volume.filePath(".background/b\u00e4ckground.png");
    QFile file(picture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const AliasManager::Result result = AliasManager::newAliasFromPath(volume.path(), picture, 0);
    ASSERT_EQ(result.status, AliasManager::noErr);
    ASSERT_TRUE(result.handle);
    EXPECT_FALSE(result.isDirectory);
    const QByteArray &record = *result.handle;
    EXPECT_EQ(word(record, 4, 2), quint32(record.size()));
    EXPECT_EQ(word(record, 6, 2), 2u);  // version
    EXPECT_EQ(word(record, 8, 2), 0u);  // a file
    EXPECT_EQ(record.mid(42, 2), QByteArray("H+"));
    EXPECT_EQ(quint8(record[50]), 14);
    EXPECT_EQ(record.mid(51, 15), QByteArray("b?ckground.png\0", 15));
    EXPECT_NE(word(record, 114), 0u);  // file number
    EXPECT_EQ(word(record, 130, 2), 0u); // levels up from the starting folder
    EXPECT_EQ(word(record, 132, 2), 1u); // levels up from the picture's folder
    EXPECT_EQ(record.right(4), QByteArray("\xff\xff\0\0", 4));

    const auto fields = extras(record);
    EXPECT_EQ(fields.value(0), QByteArray(".background"));
    EXPECT_EQ(utf16Field(fields.value(14)), QStringLiteral("b\u00e4ckground.png"));
    EXPECT_TRUE(QString::fromUtf8(fields.value(18)).endsWith(QStringLiteral("/.background/b\u00e4ckground.png")));
    EXPECT_TRUE(fields.value(2).endsWith(":.background:b?ckground.png"));
    EXPECT_FALSE(fields.value(19).isEmpty());
}

TEST(AliasManagerTest, FailuresHandBackAStatusAndNoRecord)
{
    QTemporaryDir folder;
    const QString target = folder.filePath("file");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    EXPECT_EQ(AliasManager::newAliasFromPath(folder.path(), folder.filePath("nothing"), 0).status, AliasManager::fnfErr);
    EXPECT_EQ(AliasManager::newAliasFromPath(folder.filePath("nowhere"), target, 0).status, AliasManager::fnfErr);
    EXPECT_EQ(AliasManager::newAliasFromPath(folder.path(), target, 1).status, AliasManager::paramErr);
    EXPECT_EQ(AliasManager::newAliasFromPath(folder.path(), QString(), 0).status, AliasManager::paramErr);

    const AliasManager::Result absolute = AliasManager::newAliasFromPath(std::nullopt, target, 0);
    ASSERT_EQ(absolute.status, AliasManager::noErr);
    EXPECT_EQ(word(*absolute.handle, 130, 2), 0xFFFFu);
    EXPECT_EQ(word(*absolute.handle, 132, 2), 0xFFFFu);

    const AliasManager::Result folderAlias = AliasManager::newAliasFromPath(std::nullopt, folder.path(), 0);
    ASSERT_EQ(folderAlias.status, AliasManager::noErr);
    EXPECT_TRUE(folderAlias.isDirectory);
    EXPECT_EQ(word(*folderAlias.handle, 8, 2), 1u);
}
