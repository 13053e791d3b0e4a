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

    // The properties of the "$exception" event: the reason and each frame go through withoutFolders with the
    // names of the user who runs the program, so no user or folder name leaves it.
    QMap<QString, QString> eventProperties(const QStringList &userNames = currentUserNames()) const;

    // What follows the text's last path separator ("/", "\", or "%2F" and "%5C" in an address): a folder or
    // file name may hold any other character (spaces, quotes, parentheses, line breaks), so whatever stands
    // before it may belong to a path, also before a relative one, and goes. What follows is kept only when it
    // reads as a file name (with an extension) or a stack frame's module, with the words after it up to a list
    // separator ("," or ";"), after which another path may stand; otherwise it may be a folder's or a user's
    // name and leaves "<path>", as a text that ends in a separator does. A text without a separator stays.
    // Each of `userNames` that is left standing as a word becomes "<user>".
    static QString withoutFolders(const QString &text, const QStringList &userNames = {});

    // The login names of the user who runs the program (its home folder's name, $USER, $LOGNAME).
    static QStringList currentUserNames();
};
