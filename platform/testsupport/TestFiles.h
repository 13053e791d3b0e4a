#pragma once

// Writing and reading the small files tests lay out; a file that cannot be written fails the test at once.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <gtest/gtest.h>

// Writes `bytes` to `path`, making the folders on the way.
inline void writeFile(const QString &path, const QByteArray &bytes = {})
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// An empty file at `path`.
inline void touch(const QString &path)
{
    writeFile(path);
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry below `folder`, hidden ones too, by relative path: a file's bytes, a link's target after "-> ", and
// nothing for a folder. Two equal results are one tree, byte for byte.
inline QMap<QString, QByteArray> treeContents(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator walk(
        folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir root(folder);
    while (walk.hasNext()) {
        const QFileInfo entry(walk.next());
        const QString relative = root.relativeFilePath(entry.filePath());
        if (entry.isSymLink())
            entries.insert(relative, "-> " + entry.symLinkTarget().toUtf8());
        else if (entry.isDir())
            entries.insert(relative, QByteArray());
        else
            entries.insert(relative, readFile(entry.filePath()));
    }
    return entries;
}
