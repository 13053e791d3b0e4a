// The record operations of the store and the folder's window and view settings.
#include "Tessera.h"

namespace {

const QString kFolder = QStringLiteral(".");

// The property list of the folder's record of that type, when its value is one.
std::optional<TesseraPlistValue> folderPropertyList(const Tessera &store, const RecordType &type)
{
    const auto found = store.record(kFolder, type);
    // The pointer leads into the local copy in found, so the value itself is copied out before
    // that copy goes away.
    if (const TesseraPlistValue *plist = found ? found->value.toPropertyList() : nullptr)
        return *plist;
    return std::nullopt;
}

// List view settings may live under either of these two types; the getter and the setter below
// both use this test to turn down other types.
bool isListViewType(const RecordType &type)
{
    return type == RecordType::listViewProperties || type == RecordType::listViewPropertiesAlternate;
}

} // namespace

QSet<QString> Tessera::filenames() const
{
    // Canonically equivalent spellings are one name; the first spelling in the list stands for it.
    QSet<QString> names;
    // Holds the canonical forms already met, while names holds the spellings as stored. With "é"
    // stored once as one code point and once as "e" plus a combining accent, the second finds its
    // canonical form here and is not added.
    QSet<QString> seen;
    records.forEachWithCanonicalName([&](const Record &record, const QString &canonical) {
        if (!seen.contains(canonical)) {
            seen.insert(canonical);
            names.insert(record.filename);
        }
    });
    return names;
}

// Matches by canonical name and returns copies in the order of the store's list; the result is
// empty when the name has no record.
QList<TesseraRecord> Tessera::recordsFor(const QString &filename) const
{
    QList<Record> found;
    const QString wanted = tesseraCanonicalFilename(filename);
    records.forEachWithCanonicalName([&](const Record &record, const QString &canonical) {
        if (canonical == wanted)
            found.append(record);
    });
    return found;
}

// Returns a copy, so the result stays usable after the store changes, and editing it does not
// change the store until it is passed to setRecord.
std::optional<TesseraRecord> Tessera::record(const QString &filename, const RecordType &type) const
{
    const Record *found = records.find(filename, type.fourCC());
    return found ? std::optional<Record>(*found) : std::nullopt;
}

// The typed setters for comments, view, window, icons and background all end here, so what happens
// to an existing record of the same name and type is decided in one place.
void Tessera::setRecord(const Record &record)
{
    records.replace(record);
}

// No type code is given, so the removal is not limited to one type, unlike in removeRecord.
void Tessera::removeRecords(const QString &filename)
{
    records.remove(filename, std::nullopt);
}

void Tessera::removeRecord(const QString &filename, const RecordType &type)
{
    records.remove(filename, type.fourCC());
}

// Absent when there is no comment record and also when toString gives nothing for its value.
std::optional<QString> Tessera::spotlightComment(const QString &filename) const
{
    const auto found = record(filename, RecordType::spotlightComment);
    return found ? found->value.toString() : std::nullopt;
}

// The comment comes first and the file name second; both are strings, so swapped arguments would
// still compile.
void Tessera::setSpotlightComment(const QString &comment, const QString &filename)
{
    setRecord(Record(filename, RecordType::spotlightComment, Value::string(comment)));
}

void Tessera::removeSpotlightComment(const QString &filename)
{
    removeRecord(filename, RecordType::spotlightComment);
}

// Gives the stored code as it is, including one for which ViewStyle has no match. viewStyle() is
// absent in that case, so a caller that must tell "no style" from "unmapped style" needs this
// method.
std::optional<FourCC> Tessera::viewStyleCode() const
{
    const auto found = record(kFolder, RecordType::viewStyle);
    return found ? found->value.toFourCC() : std::nullopt;
}

std::optional<ViewStyle> Tessera::viewStyle() const
{
    const auto code = viewStyleCode();
    return code ? ViewStyle::fromFourCC(*code) : std::nullopt;
}

void Tessera::setViewStyleCode(FourCC code)
{
    setRecord(Record(kFolder, RecordType::viewStyle, Value::fourCC(code)));
}

void Tessera::setViewStyle(ViewStyle style)
{
    setViewStyleCode(style.fourCC());
}

// Like viewStyleCode, it keeps a code that viewSort() cannot map.
std::optional<FourCC> Tessera::viewSortCode() const
{
    const auto found = record(kFolder, RecordType::viewSortVersion);
    return found ? found->value.toFourCC() : std::nullopt;
}

std::optional<ViewSort> Tessera::viewSort() const
{
    const auto code = viewSortCode();
    return code ? ViewSort::fromFourCC(*code) : std::nullopt;
}

void Tessera::setViewSort(ViewSort sort)
{
    setRecord(Record(kFolder, RecordType::viewSortVersion, Value::fourCC(sort.fourCC())));
}

std::optional<WindowBounds> Tessera::windowBounds() const
{
    const auto found = record(kFolder, RecordType::finderWindowInfo);
    return found ? found->windowBounds() : std::nullopt;
}

// Builds a 16-byte value: four 16-bit edges in the order top, left, bottom, right, then the
// four-byte view style and four zero bytes. TesseraRecord::windowBounds reads the edges at offsets
// 0, 2, 4 and 6 and the style at 8, so both must change together.
void Tessera::setWindowBounds(qint64 top, qint64 left, qint64 bottom, qint64 right, FourCC viewStyle)
{
    // Each edge is stored in 16 bits, so 65535 fits and 65536 would wrap to 0 in the cast below.
    // Testing all four before anything is written leaves the store unchanged on a throw.
    for (const qint64 edge : {top, left, bottom, right}) {
        if (edge < 0 || edge > 65535)
            throw Error::writeFailed(QStringLiteral("Window bounds values are outside the supported range"));
    }
    BinaryWriter writer;
    for (const qint64 edge : {top, left, bottom, right})
        writer.writeUInt16(std::uint16_t(edge));
    writer.writeUInt32(viewStyle.rawValue);
    writer.writeZeros(4);
    setRecord(Record(kFolder, RecordType::finderWindowInfo, Value::data(writer.data())));
}

// Bounds read from a record too short to hold a style have none; icon view is written for them.
void Tessera::setWindowBounds(const WindowBounds &bounds)
{
    setWindowBounds(bounds.top, bounds.left, bounds.bottom, bounds.right, bounds.viewStyle.value_or(FourCC::iconView));
}

std::optional<WindowSettings> Tessera::windowSettings() const
{
    const auto plist = folderPropertyList(*this, RecordType::browserWindowSettings);
    return plist ? WindowSettings::fromPropertyList(*plist) : std::nullopt;
}

// Stores the complete property list made from settings; nothing is merged from the record already
// there. To change one field, read the settings, alter them and write them back.
void Tessera::setWindowSettings(const WindowSettings &settings)
{
    setRecord(Record(kFolder, RecordType::browserWindowSettings, Value::propertyList(settings.propertyList())));
}

std::optional<IconViewSettings> Tessera::iconViewSettings() const
{
    const auto plist = folderPropertyList(*this, RecordType::iconViewProperties);
    return plist ? IconViewSettings::fromPropertyList(*plist) : std::nullopt;
}

// Writes the whole property list too, which is why setBackground starts from the settings it has
// read.
void Tessera::setIconViewSettings(const IconViewSettings &settings)
{
    setRecord(Record(kFolder, RecordType::iconViewProperties, Value::propertyList(settings.propertyList())));
}

// Absent for a type other than the two list view types, without looking at the store.
std::optional<ListViewSettings> Tessera::listViewSettings(const RecordType &type) const
{
    if (!isListViewType(type))
        return std::nullopt;
    const auto plist = folderPropertyList(*this, type);
    return plist ? ListViewSettings::fromPropertyList(*plist) : std::nullopt;
}

// A type other than the two list view types leaves the store as it was, and no error is raised.
void Tessera::setListViewSettings(const ListViewSettings &settings, const RecordType &type)
{
    if (!isListViewType(type))
        return;
    setRecord(Record(kFolder, type, Value::propertyList(settings.propertyList())));
}
