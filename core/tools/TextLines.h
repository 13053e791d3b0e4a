#pragma once

// Splitting tool output into lines the way the tools read it.

#include <QString>
#include <QStringList>

namespace TextLines {

// Splits at every line break (LF, CR, CR LF, VT, FF, NEL, U+2028, U+2029) and drops the empty lines.
QStringList nonEmptyLines(const QString &text);
// The text without the spaces and tabs at its ends (other white space stays).
QString trimSpacesAndTabs(const QString &text);

} // namespace TextLines
