#pragma once

// Reading a whole file as text the way the tools read project files and property lists.

#include <QString>
#include <optional>

namespace TextFile {

// The file's text; nothing when it cannot be read or is not valid UTF-8 (a binary property list, say).
std::optional<QString> readUtf8(const QString &path);

} // namespace TextFile
