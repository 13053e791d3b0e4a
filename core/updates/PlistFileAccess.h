#pragma once

// Reading and writing a property-list file's bytes, so that another store can stand in for the file system.
// Both operations throw VellportError with the reason.

#include <QByteArray>
#include <QString>

class PlistFileAccess
{
public:
    virtual ~PlistFileAccess() = default;
    virtual QByteArray readData(const QString &path) const = 0;
    // Replaces the file's content.
    virtual void writeData(const QByteArray &bytes, const QString &path) const = 0;
};
