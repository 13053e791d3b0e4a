#pragma once

// A Git LFS pointer file: what a repository holds in place of a file it keeps with Git LFS, and what a host that does
// not serve Git LFS files serves in its place. Read here only where no git-lfs can be asked: a file a host serves, or
// one read from a branch on a machine that may have no git-lfs. Everywhere else git-lfs itself tells.

#include <QByteArray>
#include <QString>
#include <optional>

struct GitLfsPointer
{
    // The object's SHA-256, in lower-case hexadecimal.
    QString oid;
    qint64 size = 0;

    // The Git LFS pointer the file `text` is; none for any other file.
    static std::optional<GitLfsPointer> read(const QByteArray &text);

    // The most bytes a pointer file holds; anything larger is the file itself.
    static constexpr qint64 maximumSize = 1024;
};
