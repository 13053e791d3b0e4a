#pragma once

// Whole-file reads and atomic writes for the files the update set-up edits (feeds, pages, sources, specs),
// failing with one sentence that names the file.

#include <QByteArray>
#include <QString>
#include <functional>

// One line of progress for the caller's log; an empty function means nobody listens.
using UpdateLog = std::function<void(const QString &)>;

// Sends `line` when a log is given.
inline void sendLog(const UpdateLog &log, const QString &line)
{
    if (log)
        log(line);
}

// Something is at `path`: a file, a folder, or a link (even one that leads nowhere).
bool itemExists(const QString &path);

// The file as strict UTF-8 text (a byte-order mark kept, so a rewrite keeps it; the text's UTF-8 is then the
// file's bytes exactly, which land in `bytes` when given); throws VellportError when it cannot be read or is
// not UTF-8.
QString readTextFile(const QString &path, QByteArray *bytes = nullptr);

// Replaces the file's content in one step: the old content stays whole when writing fails. Throws VellportError.
void writeFileAtomically(const QString &path, const QByteArray &bytes);
void writeTextFileAtomically(const QString &path, const QString &text);

// Creates the folder and its missing parents; throws VellportError when it cannot.
void createFolder(const QString &path);
