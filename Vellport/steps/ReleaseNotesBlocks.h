#pragma once

// Release notes in the small line-based Markdown of the release history: every non-blank line is one block,
// decided by its first characters ("# ", "## ", "### " headings, "- ", "* ", "• " bullets, anything else a
// paragraph). Bullets and paragraphs carry inline Markdown, turned into the rich text the views draw.

#include <QList>
#include <QString>

struct ReleaseNotesBlock
{
    enum class Kind { header1, header2, header3, bullet, paragraph };

    Kind kind = Kind::paragraph;
    // Without the marker, trimmed of spaces and tabs.
    QString text;
    // The block's position among the blocks (blank lines take none).
    qint64 index = 0;

    // "h1-", "h2-", "h3-", "b-" or "p-" and the index.
    QString id() const;

    friend bool operator==(const ReleaseNotesBlock &, const ReleaseNotesBlock &) = default;
};

namespace ReleaseNotesBlocks {

QList<ReleaseNotesBlock> parse(const QString &markdown);
// "header1" ... "paragraph".
QString kindName(ReleaseNotesBlock::Kind kind);
// The line's inline Markdown (raw HTML off) as rich text: bold, italic, struck and code spans, links in
// `linkColor`; an image shows as its description (none is ever loaded), a list item keeps its number.
QString inlineHtml(const QString &text, const QString &linkColor);

} // namespace ReleaseNotesBlocks
