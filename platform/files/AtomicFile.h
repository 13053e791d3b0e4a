#pragma once

// Whole-file writes that either put every new byte in place or leave the old file exactly as it was. The bytes
// go to a temporary file beside the target and are written, flushed and synced, each step checked, before that
// file replaces the target in one rename; any failure (a full disk, a file-size limit, no permission) removes
// the temporary file. QSaveFile alone is not enough: it may hold small writes in its buffer and replace the target
// even when pushing them to the disk fails.

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

class AtomicFile
{
public:
    // What a write came to: `written`, or the system's reason ("No space left on device") for the caller to put
    // into its own sentence.
    struct Result
    {
        bool written = false;
        QString reason;

        explicit operator bool() const { return written; }
    };

    // Replaces (or creates) the file at `path` with `bytes`. With `permissions` the new file has exactly those
    // from its first byte; without, an existing file's permissions are kept. A link at `path` is followed.
    static Result write(const QString &path, const QByteArray &bytes,
        std::optional<QFileDevice::Permissions> permissions = std::nullopt);

    // Replaces (or creates) `destination` with a copy of the file at `source`, which keeps its permissions. The
    // copy is read in pieces, so a large file never sits in memory whole.
    static Result copy(const QString &source, const QString &destination);
};
