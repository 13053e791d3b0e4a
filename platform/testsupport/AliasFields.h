/*
 * Splits an alias record into named fields so that a test can check each one. `read` takes the
 * fixed part from set byte positions, then walks the list of tagged extras that starts at byte 150
 * and stores them by tag. Numbers are big-endian, and names carry their length in the first byte.
 * `text` afterwards decodes one stored extra as UTF-16.
 */
#pragma once

// The fields of a version 2 alias record (the form of the background picture's alias), read one by one for
// tests that check them.

#include "alias/AliasManager.h"

#include <QByteArray>
#include <QMap>
#include <QString>

struct AliasFields
{
    quint32 recordSize = 0;
    quint32 version = 0;
    quint32 kind = 0; // 0 a file, 1 a folder
    QByteArray volumeName;
    quint32 volumeDate = 0;
    QByteArray fileSystem;
    quint32 volumeType = 0;
    quint32 parentDirectoryID = 0;
    QByteArray fileName;
    quint32 fileNumber = 0;
    quint32 levelsFrom = 0;
    quint32 levelsTo = 0;
    QMap<qint16, QByteArray> extras;
    bool endsWithEndMark = false;

    // Reads up to `width` bytes, high byte first: 01 02 gives 258. At the end of the data it stops
    // early without filling up, so four bytes asked of a remaining 01 02 also give 258.
    static quint32 word(const QByteArray &bytes, qsizetype at, int width = 4)
    {
        quint32 value = 0;
        for (int i = 0; i < width && at + i < bytes.size(); ++i)
            value = (value << 8) | quint8(bytes[at + i]);
        return value;
    }

    // The byte at `at` must exist, as it is read without a check; a length that runs past the end
    // is cut short by mid.
    static QByteArray pascal(const QByteArray &bytes, qsizetype at) { return bytes.mid(at + 1, quint8(bytes[at])); }

    static AliasFields read(const QByteArray &record)
    {
        AliasFields fields;
        fields.recordSize = word(record, 4, 2);
        fields.version = word(record, 6, 2);
        fields.kind = word(record, 8, 2);
        fields.volumeName = pascal(record, 10);
        fields.volumeDate = word(record, 38);
        fields.fileSystem = record.mid(42, 2);
        fields.volumeType = word(record, 44, 2);
        fields.parentDirectoryID = word(record, 46);
        fields.fileName = pascal(record, 50);
        fields.fileNumber = word(record, 114);
        fields.levelsFrom = word(record, 130, 2);
        fields.levelsTo = word(record, 132, 2);
        qsizetype at = 150;
        // An extra needs at least four bytes, two for its tag and two for its length.
        while (at + 4 <= record.size()) {
            const auto tag = qint16(word(record, at, 2));
            const auto length = qsizetype(word(record, at + 2, 2));
            // The end mark's tag is FFFF, which is -1 as a qint16. It counts as a proper end only
            // with length 0 and nothing after it.
            if (tag == -1) {
                fields.endsWithEndMark = at + 4 == record.size() && length == 0;
                break;
            }
            fields.extras.insert(tag, record.mid(at + 4, length));
            // Data of odd length is followed by a padding byte that the length leaves out: length
            // 5 moves on by 4 + 5 + 1 = 10.
            at += 4 + length + length % 2;
        }
        return fields;
    }

    // An extra field of UTF-16 text with its count in front.
    QString text(AliasManager::ExtraTag tag) const
    {
        const QByteArray field = extras.value(tag);
        QString result;
        // The count is in UTF-16 units, not bytes, so unit i sits at byte 2 + 2 * i. A tag that is
        // absent gives an empty field, a count of 0 and empty text.
        const quint32 count = word(field, 0, 2);
        for (quint32 i = 0; i < count; ++i)
            result.append(QChar(char16_t(word(field, 2 + 2 * i, 2))));
        return result;
    }
};
