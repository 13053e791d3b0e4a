#pragma once

// One crash, as the crash handlers wrote it into the process's report file: plain "key: value" lines after a
// first line "vellport-crash-report 1", then "frames:" with one line per stack frame and "end". A line break in
// a name carries a frame on to the next line (a frame ends with its address), and the reason, which comes last
// before the frames, likewise.

#include "foundation/Instant.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

struct CrashReport
{
    QString kind; // "signal" or "terminate"
    QString signal; // "SIGSEGV", ... ; empty for a terminate
    QString reason; // the uncaught exception's text, if any
    QString appVersion;
    Instant crashedAt = 0;
    QStringList frames;

    static QByteArray firstLine() { return QByteArrayLiteral("vellport-crash-report 1"); }
    // None when the bytes are not a report (no first line, or no kind).
    static std::optional<CrashReport> parse(const QByteArray &bytes);

    // The properties of the "$exception" event: the reason and each frame are cut to what follows their last
    // "/", so no user or folder name leaves the program.
    QMap<QString, QString> eventProperties() const;

    // What follows the text's last "/": a folder or file name may hold any character but "/" (spaces, quotes,
    // parentheses, line breaks), so whatever stands before the last "/" may belong to a path, also before a
    // relative one, and goes. A text that ends in "/" leaves "<path>"; a text without "/" stays.
    static QString withoutFolders(const QString &text);
};
