#pragma once

// One crash, as the crash handlers wrote it into the process's report file: plain "key: value" lines after a
// first line "vellport-crash-report 1", then "frames:" with each stack frame as backtrace_symbols_fd writes it,
// ended by a NUL byte (a module's folders may hold line breaks and whatever else a frame's end looks like, never
// a NUL), and "end". The reason comes last before the frames; a line break carries it on to the next lines. A
// file without NULs (an older version's) is read a frame per line, a line that doesn't end like a frame going on
// with the next.

#include "analytics/CrashReportScrubber.h"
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
    // The file name the crashed program ran under, as its own frames name their module (it may have been
    // started through a link of another name): it tells those frames, which go under the program's own name.
    QString program;
    Instant crashedAt = 0;
    QStringList frames;

    static QByteArray firstLine() { return QByteArrayLiteral("vellport-crash-report 1"); }
    // None when the bytes are not a report (no first line, or no kind).
    static std::optional<CrashReport> parse(const QByteArray &bytes);

    // The properties of the "$exception" event: the reason and each frame go through the scrubber, so no user
    // or folder name leaves.
    QMap<QString, QString> eventProperties(const CrashReportScrubber &scrubber = CrashReportScrubber()) const;
};
