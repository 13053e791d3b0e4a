#pragma once

// Path helpers shared by the project tools: the folder that holds a project, a path relative to a base
// folder, and "~" expansion for paths stored in profiles.

#include <QString>
#include <optional>

// The folder that holds an Xcode project or workspace, or the given folder itself. The path is
// standardised and its symbolic links resolved first; "~" is not expanded (callers pass absolute paths).
QString projectRootDirectory(const QString &path);

// The path of `path` below `base` ("c/d.txt"), comparing whole components after standardising and
// resolving links; nothing when `path` is not strictly inside `base`.
std::optional<QString> relativePath(const QString &path, const QString &base);

// "~" or a leading "~/" replaced by the home folder; any other path unchanged.
QString expandTildeInPath(const QString &path, const QString &homeDirectory);

// The most bytes of UTF-8 a folder entry's name holds, on the Mac's file systems as on this one.
inline constexpr qsizetype longestFileName = 255;

// The most bytes a file written whole (through QSaveFile) may have in its name: where the system makes no unnamed
// temporary files (a Mac), and everywhere when the file is there already, the copy it is written to first is
// named after it with ".XXXXXX" added.
inline constexpr qsizetype longestReplacedFileName = longestFileName - 7;

// Whether `name` can name one file inside a folder: not empty, neither "." nor "..", without "/" or NUL, and at
// most longestFileName bytes in UTF-8.
bool isSingleFileName(const QString &name);

// Removes "." and ".." components and redundant separators, then resolves symbolic links in the part of
// the path that exists.
QString standardizedResolvedPath(const QString &path);
