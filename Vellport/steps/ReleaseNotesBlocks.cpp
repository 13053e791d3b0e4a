/*
 * Splits release notes into one block per non-blank line and turns a line's inline Markdown into
 * HTML. parse trims the whole text, cuts it at line breaks and tests each line against the marker
 * table; a match sets the kind and is cut off, and a line without one keeps the kind a new block
 * has. inlineHtml is a separate step on a block's text: QTextDocument reads the Markdown, and the
 * code walks the resulting blocks and fragments to write a small set of tags of its own.
 */
#include "ReleaseNotesBlocks.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <array>

namespace {

bool isReleaseNotesLineBreak(QChar character)
{
    const char16_t code = character.unicode();
    // Covers line feed to carriage return, next line, and the line and paragraph separators. A
    // carriage return with a line feed counts as two breaks; the empty line between them is
    // dropped by parse.
    return (code >= 0x000A && code <= 0x000D) || code == 0x0085 || code == 0x2028 || code == 0x2029;
}

// The Unicode space separators and the tab.
bool isReleaseNotesBlank(QChar character)
{
    // The category includes the no-break space, so that is trimmed as well.
    return character == QLatin1Char('\t') || character.category() == QChar::Separator_Space;
}

QString trimmedBy(const QString &text, bool (*isTrimmed)(QChar))
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // For text that is blank throughout, start reaches end, the second loop does nothing and the
    // result is empty.
    while (start < end && isTrimmed(text.at(start)))
        ++start;
    while (end > start && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool isBlankOrLineBreak(QChar character)
{
    return isReleaseNotesBlank(character) || isReleaseNotesLineBreak(character);
}

// The marker matches as whole user-perceived characters: a combining mark after it makes it another character.
bool hasMarker(const QString &line, const QString &marker)
{
    if (!line.startsWith(marker))
        return false;
    if (line.size() == marker.size())
        return true;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    // In a line of a hyphen, a space and a combining accent, the accent joins the space, so
    // position 2 is no boundary and the line is not a bullet.
    graphemes.setPosition(marker.size());
    return graphemes.isAtBoundary();
}

struct ReleaseNotesMarker
{
    const char16_t *text;
    ReleaseNotesBlock::Kind kind;
};

// Each marker ends in a space, so at most one can match a line and the order does not matter. Four
// hashes match none of them.
const std::array<ReleaseNotesMarker, 6> releaseNotesMarkers {{
    {u"### ", ReleaseNotesBlock::Kind::header3},
    {u"## ", ReleaseNotesBlock::Kind::header2},
    {u"# ", ReleaseNotesBlock::Kind::header1},
    {u"- ", ReleaseNotesBlock::Kind::bullet},
    {u"* ", ReleaseNotesBlock::Kind::bullet},
    {u"\u2022 ", ReleaseNotesBlock::Kind::bullet},
}};

QString escapedReleaseNotesText(const QString &text)
{
    // Escaping has to come first: after the replacements it would turn the inserted tag and entity
    // into visible text.
    QString escaped = text.toHtmlEscaped();
    // QTextDocument holds a line break inside a block as this character.
    escaped.replace(QChar::LineSeparator, QStringLiteral("<br>"));
    escaped.replace(QChar::Nbsp, QStringLiteral("&nbsp;"));
    return escaped;
}

} // namespace

QString ReleaseNotesBlock::id() const
{
    QString prefix;
    switch (kind) {
    case Kind::header1:
        prefix = QStringLiteral("h1-");
        break;
    case Kind::header2:
        prefix = QStringLiteral("h2-");
        break;
    case Kind::header3:
        prefix = QStringLiteral("h3-");
        break;
    case Kind::bullet:
        prefix = QStringLiteral("b-");
        break;
    case Kind::paragraph:
        prefix = QStringLiteral("p-");
        break;
    }
    // The number runs across all kinds, so it alone tells the blocks of one parse apart; the
    // prefix changes when a line changes its kind.
    return prefix + QString::number(index);
}

namespace ReleaseNotesBlocks {

QList<ReleaseNotesBlock> parse(const QString &markdown)
{
    QList<ReleaseNotesBlock> blocks;
    const QString whole = trimmedBy(markdown, isBlankOrLineBreak);
    if (whole.isEmpty())
        return blocks;

    qsizetype start = 0;
    // Runs one past the last character so that the final line, which has no break after it, is
    // handled too.
    for (qsizetype position = 0; position <= whole.size(); ++position) {
        if (position < whole.size() && !isReleaseNotesLineBreak(whole.at(position)))
            continue;
        // Trimming also removes the space a marker needs, so a lone hash stays an ordinary line
        // with the hash as its text.
        const QString line = trimmedBy(whole.mid(start, position - start), isReleaseNotesBlank);
        start = position + 1;
        if (line.isEmpty())
            continue;

        ReleaseNotesBlock block;
        // Blank lines were skipped before this, so the numbers have no gaps: a first-level header,
        // an empty line and a bullet give h1-0 and b-1.
        block.index = blocks.size();
        block.text = line;
        for (const ReleaseNotesMarker &marker : releaseNotesMarkers) {
            const QString text = QString::fromUtf16(marker.text);
            if (hasMarker(line, text)) {
                block.kind = marker.kind;
                // Trimmed again because more blanks may follow the marker.
                block.text = trimmedBy(line.mid(text.size()), isReleaseNotesBlank);
                break;
            }
        }
        blocks.append(block);
    }
    return blocks;
}

QString kindName(ReleaseNotesBlock::Kind kind)
{
    switch (kind) {
    case ReleaseNotesBlock::Kind::header1:
        return QStringLiteral("header1");
    case ReleaseNotesBlock::Kind::header2:
        return QStringLiteral("header2");
    case ReleaseNotesBlock::Kind::header3:
        return QStringLiteral("header3");
    case ReleaseNotesBlock::Kind::bullet:
        return QStringLiteral("bullet");
    case ReleaseNotesBlock::Kind::paragraph:
        break;
    }
    return QStringLiteral("paragraph");
}

QString inlineHtml(const QString &text, const QString &linkColor)
{
    QTextDocument document;
    // With HTML switched off, tags typed into the notes are read as plain text and escaped further
    // down.
    document.setMarkdown(text,
        QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub | QTextDocument::MarkdownNoHTML));

    QString html;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Goes between blocks only, never before the first.
        if (block != document.begin())
            html += QStringLiteral("<br>");
        // A line such as "1. Fix" has no marker in the table, but QTextDocument reads it as a list
        // item and takes the number out of the text, so it is put back here.
        if (QTextList *list = block.textList()) {
            const QString marker = list->itemText(block);
            if (!marker.isEmpty())
                html += escapedReleaseNotesText(marker) + QLatin1Char(' ');
        }
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (!piece.isValid())
                continue;
            const QTextCharFormat format = piece.charFormat();
            // A picture shows as its description: nothing is ever fetched or drawn for a release note.
            if (format.isImageFormat()) {
                // A picture without a description adds nothing.
                html += escapedReleaseNotesText(format.property(QTextFormat::ImageAltText).toString());
                continue;
            }
            // Escaped before the first tag goes round it; the formats then nest outwards, from
            // code to the link.
            QString span = escapedReleaseNotesText(piece.text());
            if (format.fontFixedPitch())
                span = QStringLiteral("<code>") + span + QStringLiteral("</code>");
            if (format.fontWeight() >= QFont::DemiBold)
                span = QStringLiteral("<b>") + span + QStringLiteral("</b>");
            // The GitHub dialect reads "_word_" as underlined; Markdown means emphasis by it.
            if (format.fontItalic() || (format.fontUnderline() && !format.isAnchor()))
                span = QStringLiteral("<i>") + span + QStringLiteral("</i>");
            if (format.fontStrikeOut())
                span = QStringLiteral("<s>") + span + QStringLiteral("</s>");
            // A link without an address stays plain text. The three values go into one arg call:
            // in chained calls, the %2F of an encoded address would be taken for the second
            // placeholder. Escaping the address keeps a quotation mark from ending the attribute.
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                span = QStringLiteral("<a href=\"%1\" style=\"color:%2; text-decoration:none\">%3</a>")
                           .arg(format.anchorHref().toHtmlEscaped(), linkColor, span);
            html += span;
        }
    }
    return html;
}

} // namespace ReleaseNotesBlocks
