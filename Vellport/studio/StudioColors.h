#pragma once

// The colour roles the studio's models hand to the views. A view turns each into a colour of the palette or of
// the design tokens, so light and dark appearance stay the views' concern.

#include <QString>

namespace StudioColor {
inline const QString green = QStringLiteral("systemGreen");
inline const QString orange = QStringLiteral("systemOrange");
inline const QString red = QStringLiteral("systemRed");
inline const QString secondary = QStringLiteral("secondary");
inline const QString primary = QStringLiteral("primary");
inline const QString gray = QStringLiteral("gray");
inline const QString accent = QStringLiteral("accent");
} // namespace StudioColor
