/*
 * Breaks tool output into lines and trims it, leaving the inside of a line alone.
 */
#include "TextLines.h"

#include <QRegularExpression>

namespace TextLines {

QStringList nonEmptyLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\x{000B}\\f\\r\\x{0085}\\x{2028}\\x{2029}]"));
    return text.split(lineBreak, Qt::SkipEmptyParts);
}

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // On a text of blanks only, `start` reaches `end`, so the second loop stops at once and the
    // result is empty.
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace TextLines
