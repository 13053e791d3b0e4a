/*
 * Interprets the raw value of a record according to its type, and defines when two records are
 * equal. Each typed reader checks the record type first, then the kind of value, then the bytes,
 * and gives nothing instead of throwing when one of them does not fit. Equality and hashing both
 * use the canonical file name, so they must change together.
 */
#include "TesseraRecord.h"

#include "BinaryWriter.h"

#include <QHash>
#include <QStringDecoder>

std::optional<std::pair<qint64, qint64>> TesseraRecord::iconPosition() const
{
    if (!(type == RecordType::iconLocation))
        return std::nullopt;
    const auto bytes = value.toData();
    if (!bytes)
        return std::nullopt;
    const auto x = uint32BE(*bytes, 0);
    const auto y = uint32BE(*bytes, 4);
    // Tests whether the reads succeeded, not the numbers themselves, so a coordinate of 0 is
    // valid.
    if (!x || !y)
        return std::nullopt;
    return std::pair<qint64, qint64>(*x, *y);
}

std::optional<WindowBounds> TesseraRecord::windowBounds() const
{
    if (!(type == RecordType::finderWindowInfo))
        return std::nullopt;
    const auto bytes = value.toData();
    if (!bytes)
        return std::nullopt;
    // The edges are big-endian: 00 64 00 C8 02 58 03 20 gives top 100, left 200, bottom 600, right
    // 800.
    const auto top = uint16BE(*bytes, 0);
    const auto left = uint16BE(*bytes, 2);
    const auto bottom = uint16BE(*bytes, 4);
    const auto right = uint16BE(*bytes, 6);
    if (!top || !left || !bottom || !right)
        return std::nullopt;
    WindowBounds bounds {*top, *left, *bottom, *right, std::nullopt};
    // The style is optional: a value with the edges but fewer than 12 bytes still gives bounds,
    // only without a style.
    if (const auto style = uint32BE(*bytes, 8); style && bytes->size() >= 12)
        bounds.viewStyle = FourCC(*style);
    return bounds;
}

std::optional<QString> TesseraRecord::trashPutBackPath() const
{
    if (!(type == RecordType::trashPutBackLocation))
        return std::nullopt;
    std::optional<QString> path;
    if (const auto bytes = value.toData()) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Assigning to a QString is what runs the decoding, so it has to come before hasError is
        // asked.
        QString text = decoder.decode(*bytes);
        if (decoder.hasError())
            return std::nullopt;
        path = text;
    } else if (const auto text = value.toString()) {
        path = *text;
    } else {
        return std::nullopt;
    }
    // The result always begins with a slash: "Users/a" becomes "/Users/a", and an empty path
    // becomes "/".
    if (!path->startsWith(QLatin1Char('/')))
        path->prepend(QLatin1Char('/'));
    return path;
}

QString TesseraRecord::description() const
{
    return QStringLiteral("Tessera.Record(filename: \"") + filename + QStringLiteral("\", type: ") + type.text()
        + QStringLiteral(", value: ") + value.description() + QLatin1Char(')');
}

// Uses the same form as property-list text, so names and values follow one rule of equivalence.
QString tesseraCanonicalFilename(const QString &filename)
{
    return tesseraCanonicalText(filename);
}

bool operator==(const TesseraRecord &a, const TesseraRecord &b)
{
    // The cheap exact comparison of names comes before the one that normalises both.
    return a.type == b.type && a.value == b.value
        && (a.filename == b.filename || tesseraCanonicalFilename(a.filename) == tesseraCanonicalFilename(b.filename));
}

size_t qHash(const TesseraRecord &record, size_t seed) noexcept
{
    seed = qHash(tesseraCanonicalFilename(record.filename), seed);
    seed = qHash(record.type, seed);
    return qHash(record.value, seed);
}
