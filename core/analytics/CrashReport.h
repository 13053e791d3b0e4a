#pragma once

// One crash, as the crash handlers wrote it into the process's report file: plain "key: value" lines after a
// first line "vellport-crash-report 1", then "frames:" with one line per stack frame and "end".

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

    // The properties of the "$exception" event: every path in the reason and in the frames is cut to its last
    // component, so no user or folder name leaves the program.
    QMap<QString, QString> eventProperties() const;

    // Each line of the text with its paths cut to their last component: everything from the start of the first
    // path (the word that holds the line's first "/", or a "~" that begins one) to the line's last "/" goes,
    // whatever the folder names in between hold (spaces, brackets, parentheses). A path that ends in "/" leaves
    // "<path>". Words without a "/" stay.
    static QString withoutFolders(const QString &text);
};
