#pragma once

// One record of the folder-settings file: an item's file name ("." for the folder), a type and a value.

#include "RecordType.h"
#include "TesseraValue.h"
#include "WindowBounds.h"

#include <QString>
#include <QTypeInfo>
#include <optional>
#include <utility>

class TesseraRecord
{
public:
    TesseraRecord(QString filename, RecordType type, TesseraValue value)
        : filename(std::move(filename))
        , type(type)
        , value(std::move(value))
    {
    }

    QString filename;
    RecordType type;
    TesseraValue value;

    // File name, a hyphen and the type code ("a.app-Iloc").
    QString id() const { return filename + QLatin1Char('-') + type.text(); }
    bool describesFolder() const { return filename == QLatin1String("."); }

    std::optional<std::pair<qint64, qint64>> iconPosition() const;
    std::optional<WindowBounds> windowBounds() const;
    std::optional<QString> trashPutBackPath() const;

    QString description() const;

    // File names compare as Unicode text: canonically equivalent spellings are equal.
    friend bool operator==(const TesseraRecord &a, const TesseraRecord &b);
};

// Every member moves by plain copying of its bytes, so lists of records grow and shrink with memmove.
Q_DECLARE_TYPEINFO(TesseraRecord, Q_RELOCATABLE_TYPE);

size_t qHash(const TesseraRecord &record, size_t seed = 0) noexcept;

// The form in which file names are compared as Unicode text (canonical equivalence).
QString tesseraCanonicalFilename(const QString &filename);
