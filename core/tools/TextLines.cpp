#include "TextLines.h"

#include <QRegularExpression>

namespace TextLines {

QStringList nonEmptyLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\x{000B}\\f\\r\\x{0085}\\x{2028}\\x{2029}]"));
    return text.split(lineBreak, Qt::SkipEmptyParts);
}

} // namespace TextLines
