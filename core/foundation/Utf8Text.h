#pragma once

// Strict UTF-8 for project files, property lists, feeds and CNAME files: a malformed byte or a character cut
// off at the end makes the text unreadable, instead of replacement characters or silently dropped bytes that a
// rewrite would then make permanent.

#include <QByteArray>
#include <QString>
#include <optional>

// The text of `bytes`, or nothing when they are not wholly valid UTF-8. A leading byte-order mark is dropped,
// or kept as U+FEFF when `keepByteOrderMark` is set (so a rewrite of the text keeps it).
std::optional<QString> decodeUtf8Strictly(const QByteArray &bytes, bool keepByteOrderMark = false);

// The whole file as strict UTF-8 text; nothing when it cannot be read or is not UTF-8, with the reason in
// `error` when that is given, and the file's bytes in `bytes` when that is given.
std::optional<QString> readUtf8File(const QString &path, QString *error = nullptr, bool keepByteOrderMark = false,
    QByteArray *bytes = nullptr);
