#pragma once

// Property-list files on the local file system: a plain read, and an atomic write (the old content stays
// whole when writing fails).

#include "updates/PlistFileAccess.h"

class LocalPlistFileAccess : public PlistFileAccess
{
public:
    QByteArray readData(const QString &path) const override;
    void writeData(const QByteArray &bytes, const QString &path) const override;
};
