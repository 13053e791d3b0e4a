#pragma once

// A byte count as the file manager states a file's size (the file style): "Zero KB", whole bytes below a
// kilobyte, whole kilobytes, megabytes with one decimal, gigabytes and above with two, in powers of 1000 and
// without trailing zeros ("2 KB", "1.5 MB", "1.23 GB"). The run's disk-image step and the release summary both
// show sizes this way.

#include <QLocale>
#include <QString>

class ByteCountText
{
public:
    static QString file(qint64 bytes, const QLocale &locale = QLocale());
};
