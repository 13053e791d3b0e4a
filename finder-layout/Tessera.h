#pragma once

// One Finder folder-settings file (".DS_Store") in memory: its records and the allocator it was read with.
// Open a file, a path or bytes; change `records`; turn the store back into bytes or write it to a file.
// Every failure is a TesseraError; findings that do not stop a read go to the diagnostic handler.

#include "BinaryReader.h"
#include "BinaryWriter.h"
#include "BuddyAllocator.h"
#include "FourCC.h"
#include "RecordType.h"
#include "TesseraError.h"
#include "TesseraPlistValue.h"
#include "TesseraRecord.h"
#include "TesseraValue.h"

#include <QByteArray>
#include <QList>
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

    QList<Record> records;
    BuddyAllocator allocator;
};
