#pragma once

// The INI text QSettings writes for a map of settings, produced without QSettings so that the caller decides how
// the bytes reach the disk. QSettings reads every value back as it reads its own files: sections for the first
// key level, the same escapes, quoting, list and "@" forms.

#include <QByteArray>
#include <QVariantMap>

class SettingsIniFormat
{
public:
    // The whole file for `values`, keyed as QSettings keys them ("group/sub/key").
    static QByteArray encode(const QVariantMap &values);
};
