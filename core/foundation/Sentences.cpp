/*
 * Prepares the output of tools for quoting in messages: trims it, shortens it, ends it as a
 * sentence and joins it to further text. Shortening and ending both start from the trimmed words,
 * and joining builds on ending.
 */
#include "Sentences.h"

#include <QStringList>
#include <algorithm>

namespace {

bool endsSentence(QChar character)
{
    return character == QLatin1Char('.') || character == QLatin1Char('!') || character == QLatin1Char('?')
        || character == QChar(0x2026);
}

// Quotes and brackets that may close a sentence's last words.
bool closes(QChar character)
{
    static const QString closing = QStringLiteral(")]}\"'\u201D\u2019\u00BB");
    return closing.contains(character);
}

} // namespace

QString trimmedToolWords(const QString &words)
{
    QStringList lines = words.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    // The final trim also drops blank lines at both ends and the first line's indentation.
    return lines.join(QLatin1Char('\n')).trimmed();
}

QString boundedToolWords(const QString &words, qsizetype maximumLines, qsizetype maximumCharacters)
{
    const QString trimmed = trimmedToolWords(words);
    QStringList lines = trimmed.split(QLatin1Char('\n'));
    if (lines.size() <= maximumLines && trimmed.size() <= maximumCharacters)
        return trimmed;
    const QString ellipsis(QChar(0x2026));
    // Room for the last line and the line that says lines were left out.
    const qsizetype lineLimit = std::max<qsizetype>(maximumCharacters / 2, 1);
    // With 1200 characters allowed, a line of 700 becomes its first 599 and the ellipsis, 600 in
    // all.
    const auto cut = [&ellipsis, lineLimit](const QString &line) {
        return line.size() <= lineLimit ? line : line.left(lineLimit - 1) + ellipsis;
    };
    const QString last = cut(lines.takeLast());
    QStringList kept;
    // The 2 reserves the ellipsis line and its line break; each kept line later adds its own
    // break.
    qsizetype size = last.size() + 2;
    for (const QString &line : lines) {
        const QString shown = cut(line);
        // With 12 lines allowed, at most ten opening lines are kept, leaving two for the ellipsis
        // and the last line.
        if (kept.size() + 2 >= maximumLines || size + shown.size() + 1 > maximumCharacters)
            break;
        kept.append(shown);
        size += shown.size() + 1;
    }
    // Lines that were only shortened are not missing, so they call for no ellipsis line.
    if (kept.size() < lines.size())
        kept.append(ellipsis);
    kept.append(last);
    return kept.join(QLatin1Char('\n'));
}

QString endedAsSentence(const QString &words)
{
    QString ended = trimmedToolWords(words);
    if (ended.isEmpty())
        return ended;
    qsizetype last = ended.size() - 1;
    // Stops at the first character, so a text of closing marks alone still gets its full stop.
    while (last > 0 && closes(ended.at(last)))
        --last;
    if (endsSentence(ended.at(last)))
        return ended;
    // Looks at the very end, not behind closing marks: "(see:)" keeps its colon and becomes
    // "(see:).".
    const QChar final = ended.back();
    if (final == QLatin1Char(':') || final == QLatin1Char(';') || final == QLatin1Char(','))
        ended.chop(1);
    return ended + QLatin1Char('.');
}

QString joinedAsSentences(const QString &words, const QString &next)
{
    qsizetype start = 0;
    while (start < next.size() && next.at(start).isSpace())
        ++start;
    const QString following = next.mid(start);
    if (following.isEmpty())
        return words;
    const QString ended = endedAsSentence(words);
    if (ended.isEmpty())
        return following;
    return ended + QLatin1Char(' ') + following;
}

QString listedInWords(QStringList items)
{
    // value(0) gives an empty text for an empty list, where an index would be out of range.
    if (items.size() < 2)
        return items.value(0);
    const QString last = items.takeLast();
    return items.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}
