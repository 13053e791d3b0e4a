#pragma once

// The quick version raises of the version-and-notes step; the raw text is also the display text and the id.

#include <QList>
#include <QString>
#include <optional>

enum class BumpType { patch, minor, major };

// "Patch (+0.0.1)", "Minor (+0.1.0)", "Major (+1.0.0)".
QString rawValue(BumpType kind);
// Exactly one of the three raw texts; anything else gives nothing.
std::optional<BumpType> bumpTypeFromRawValue(const QString &text);
// patch, minor, major.
QList<BumpType> allBumpTypes();
