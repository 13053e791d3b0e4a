#pragma once

// Whole-file writes that either put every new byte in place or leave the old file exactly as it was. The bytes
// go to a temporary file beside the target and are written, flushed and synced, each step checked, before that
// file replaces the target in one rename; any failure (a full disk, a file-size limit, no permission) removes
// the temporary file. QSaveFile alone is not enough: it may hold small writes in its buffer and replace the target
// even when pushing them to the disk fails.

#include <QByteArray>
#include <QFileDevice>
#include <QList>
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

    // A file of a group and its new bytes.
    struct GroupFile
    {
        QString path;
        QByteArray bytes;
    };

    // What a group's write came to: `written`, or the file that could not be written and why.
    struct GroupResult
    {
        bool written = false;
        QString path;
        QString reason;

        explicit operator bool() const { return written; }
    };

    // Replaces (or creates) every file of `files`, or none: each is written, flushed and synced beside its target
    // first, and only when all of them are on the disk do they replace their targets, one rename each, in order.
    // A write that fails (a full disk) leaves every target as it was and no temporary file. The renames need no
    // room; should one still fail, the files before it are already replaced. Existing files keep their
    // permissions.
    static GroupResult writeGroup(const QList<GroupFile> &files);
};
