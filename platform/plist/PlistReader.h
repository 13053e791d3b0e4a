#pragma once

// Reads property lists: XML, binary "bplist00" and OpenStep text. Damaged or hostile input gives a result with
// a one-sentence error and the byte offset where reading stopped; nothing throws and nothing reads out of bounds.

#include "PlistValue.h"

#include <QByteArray>
#include <QString>

enum class PlistFormat { Xml, Binary, OpenStep };

struct PlistReadResult
{
    PlistValue value; // invalid when reading failed
    PlistFormat format = PlistFormat::Xml;
    QString error; // empty on success
    qint64 offset = -1; // byte offset of the failure, -1 on success or when no place applies

    bool ok() const { return error.isEmpty(); }

    static PlistReadResult success(PlistFormat format, PlistValue value);
    // `problem` is the clause that follows "at byte N: " in the error sentence.
    static PlistReadResult failure(PlistFormat format, qint64 offset, const QString &problem);
};

class PlistReader
{
public:
    // Picks the format from the first bytes: "bplist", an XML declaration, doctype or plist element, else OpenStep.
    static PlistReadResult read(const QByteArray &bytes);
    static PlistReadResult readFile(const QString &path);

    static PlistReadResult readXml(const QByteArray &bytes);
    static PlistReadResult readBinary(const QByteArray &bytes);
    static PlistReadResult readOpenStep(const QByteArray &bytes);

    static PlistFormat detectFormat(const QByteArray &bytes);

    // Deeper nesting is refused rather than risking the stack.
    static constexpr int maximumDepth = 512;
};
