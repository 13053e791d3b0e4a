#pragma once

// One Finder folder-settings file (".DS_Store") in memory: its records and the allocator it was read with.
// Open a file, a path or bytes; change `records`; turn the store back into bytes or write it to a file.
// Every failure is a TesseraError; findings that do not stop a read go to the diagnostic handler.

#include "BackgroundType.h"
#include "BinaryReader.h"
#include "BinaryWriter.h"
#include "BuddyAllocator.h"
#include "FourCC.h"
#include "IconPlacement.h"
#include "IconViewSettings.h"
#include "ListViewSettings.h"
#include "RecordType.h"
#include "TesseraError.h"
#include "TesseraPlistValue.h"
#include "TesseraRecord.h"
#include "TesseraRecordList.h"
#include "TesseraValue.h"
#include "ViewSort.h"
#include "ViewStyle.h"
#include "WindowBounds.h"
#include "WindowSettings.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUrl>
#include <compare>
#include <functional>

class Tessera
{
public:
    using Error = TesseraError;
    using Record = TesseraRecord;
    using Value = TesseraValue;
    using PlistValue = TesseraPlistValue;
    using DiagnosticHandler = std::function<void(const QString &)>;
    using ViewStyle = ::ViewStyle;
    using ViewSort = ::ViewSort;
    using WindowBounds = ::WindowBounds;
    using WindowSettings = ::WindowSettings;
    using IconViewSettings = ::IconViewSettings;
    using ListViewSettings = ::ListViewSettings;
    using IconPlacement = ::IconPlacement;
    using BackgroundType = ::BackgroundType;

    Tessera() = default;
    explicit Tessera(QList<Record> records)
        : records(std::move(records))
    {
    }

    static Tessera fromContentsOf(const QUrl &url);
    static Tessera fromPath(const QString &path);
    static Tessera fromData(const QByteArray &data);

    // The bytes of a new file: records sorted, a fresh tree and allocator. The store is not changed.
    QByteArray data() const;
    // One plain write of data() to the file (not atomic).
    void write(const QUrl &url) const;
    void writeToPath(const QString &path) const;

    // The handler in effect for the calling thread (a parse pins the one it started with).
    static DiagnosticHandler diagnosticHandler();
    // Replaces the process-wide handler; an empty function silences diagnostics.
    static void setDiagnosticHandler(DiagnosticHandler handler);

    QString description() const;

    // Record codec.
    static Record readRecord(BinaryReader &reader);
    static Value readValue(BinaryReader &reader, FourCC dataType);
    static QByteArray encodeRecord(const Record &record);
    static void writeValue(const Value &value, BinaryWriter &writer);
    // Storage order: file names ignoring case and diacritics, then type codes.
    static std::weak_ordering compareRecords(const Record &a, const Record &b);

    // Records. File names match as Unicode text (canonically equivalent spellings match); types by code.
    QSet<QString> filenames() const;
    QList<Record> recordsFor(const QString &filename) const;
    std::optional<Record> record(const QString &filename, const RecordType &type) const;
    // Replaces every record of the same file name and type; the new record goes to the end of the list.
    void setRecord(const Record &record);
    void removeRecords(const QString &filename);
    void removeRecord(const QString &filename, const RecordType &type);
    std::optional<QString> spotlightComment(const QString &filename) const;
    void setSpotlightComment(const QString &comment, const QString &filename);
    void removeSpotlightComment(const QString &filename);

    // The folder's view and sort.
    std::optional<FourCC> viewStyleCode() const;
    std::optional<ViewStyle> viewStyle() const;
    void setViewStyleCode(FourCC code);
    void setViewStyle(ViewStyle style);
    std::optional<FourCC> viewSortCode() const;
    std::optional<ViewSort> viewSort() const;
    void setViewSort(ViewSort sort);

    // The folder's window frame ("fwi0"); edges outside 0 to 65535 throw and change nothing.
    std::optional<WindowBounds> windowBounds() const;
    void setWindowBounds(qint64 top, qint64 left, qint64 bottom, qint64 right, FourCC viewStyle);
    void setWindowBounds(const WindowBounds &bounds);

    std::optional<WindowSettings> windowSettings() const;
    void setWindowSettings(const WindowSettings &settings);
    std::optional<IconViewSettings> iconViewSettings() const;
    void setIconViewSettings(const IconViewSettings &settings);
    // Only for the types "lsvp" and "lsvP"; any other type reads nothing and writes nothing.
    std::optional<ListViewSettings> listViewSettings(const RecordType &type) const;
    void setListViewSettings(const ListViewSettings &settings, const RecordType &type);

    // Icon positions ("Iloc"); coordinates outside 0 to 4294967295 throw and change nothing.
    void setIconPosition(const QString &filename, qint64 x, qint64 y);
    std::optional<std::pair<qint64, qint64>> iconPosition(const QString &filename) const;
    // In order, stopping at the first failure; positions written before it stay written.
    void setIconPositions(const QList<IconPlacement> &placements);
    void setIconPositions(const QMap<QString, std::pair<qint64, qint64>> &positions);

    // The icon view's background, kept in the folder's icon-view settings.
    std::optional<BackgroundType> backgroundType() const;
    void setBackground(const BackgroundType &background);
    // The alias record naming `target`, relative to `base`; throws writeFailed when it cannot be made.
    static QByteArray makeAliasData(const QUrl &target, const QUrl &base);
    // Nothing changes when the alias cannot be made.
    void setBackgroundPicture(const QUrl &imageURL, const QUrl &base);

    // Callers may read and change `records` as a list; the record operations above find records through the
    // keys it keeps, which notice such changes and are then rebuilt.
    TesseraRecordList records;
    BuddyAllocator allocator;

private:
    // Appends the bytes of one record; on failure the writer holds part of it.
    static void appendRecord(const Record &record, BinaryWriter &writer);
};
