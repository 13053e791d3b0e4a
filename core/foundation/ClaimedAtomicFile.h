#pragma once

// Whole-file writes of the program's own files (its settings, profiles, queued events) that a killed copy can't
// litter. The new bytes are written through AtomicFile into a folder of the program's own beside the target
// (".<name>.vellport-XXXXXX", a ClaimedTemporaryFolder: locked while the write runs, and marked), then renamed over
// the target, and the folder goes. A copy ended mid-write (a kill, a second signal, a power cut) leaves that
// folder; the next start removes it, and only it: a user's file of a similar name ("<name>.XXXXXX", as a plain
// atomic write would leave) carries no mark, and another copy's write in progress holds its lock.

#include "files/AtomicFile.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

class ClaimedAtomicFile
{
public:
    // Replaces (or creates) the file at `path` with `bytes`, as AtomicFile::write does: every byte on the disk
    // before it replaces the target, the old file whole on any failure, and no temporary item left behind. With
    // `permissions` the new file has exactly those; without, an existing file's are kept. A link at `path` is
    // followed.
    static AtomicFile::Result write(const QString &path, const QByteArray &bytes,
        std::optional<QFileDevice::Permissions> permissions = std::nullopt);

    // Removes what writes of the file at `path` that never finished (their process ended mid-write) left beside it.
    static void removeLeftovers(const QString &path);

    // ".<name>.vellport-": the name of a write's folder beside the file `path` begins with it.
    static QString folderPrefix(const QString &path);
};
