#pragma once

// Tools print values padded with spaces and tabs, and nothing else counts as padding there.

#include <QString>

// `text` without the spaces and tabs at either end (line breaks and other white space stay).
inline QString trimSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar character) { return character == QLatin1Char(' ') || character == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}
