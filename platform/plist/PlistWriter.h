#pragma once

// Writes property lists as Apple does: XML with the standard header, doctype and tab indentation, or binary
// "bplist00". Dictionaries are written in their insertion order, so equal input gives equal bytes.

#include "PlistValue.h"

#include <QByteArray>
#include <QString>

struct PlistWriteResult
{
    QByteArray bytes;
    QString error; // empty on success

    bool ok() const { return error.isEmpty(); }
};

class PlistWriter
{
public:
    // Fails on an invalid value and, for XML, on strings with characters XML cannot carry.
    static PlistWriteResult toXml(const PlistValue &value);
    static PlistWriteResult toBinary(const PlistValue &value);
};
