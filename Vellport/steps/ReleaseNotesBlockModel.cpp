/*
 * Keeps the Markdown source and the link colour, and rebuilds one list of maps for QML when either
 * really changes. The setters compare first and then call rebuild, which emits the one signal that
 * all the properties share. openLink uses none of this state.
 */
#include "ReleaseNotesBlockModel.h"

#include "ReleaseNotesBlocks.h"
#include "StudioCanvasRules.h"
#include "StudioWorkspace.h"

#include <QVariantMap>

ReleaseNotesBlockModel::ReleaseNotesBlockModel(QObject *parent)
    : QObject(parent)
{
}

void ReleaseNotesBlockModel::setMarkdown(const QString &markdown)
{
    if (m_markdown == markdown)
        return;
    m_markdown = markdown;
    rebuild();
}

void ReleaseNotesBlockModel::setLinkColor(const QColor &color)
{
    if (m_linkColor == color)
        return;
    m_linkColor = color;
    // The colour is written into each link's HTML, so the blocks must be made again.
    rebuild();
}

void ReleaseNotesBlockModel::rebuild()
{
    m_blocks.clear();
    // The name has the form #rrggbb, without alpha: the initial colour gives #4477e6.
    const QString linkColor = m_linkColor.name();
    for (const ReleaseNotesBlock &block : ReleaseNotesBlocks::parse(m_markdown)) {
        // Headers get an empty html entry and carry only their text.
        const bool inline_ = block.kind == ReleaseNotesBlock::Kind::bullet
            || block.kind == ReleaseNotesBlock::Kind::paragraph;
        m_blocks.append(QVariantMap {
            {QStringLiteral("id"), block.id()},
            {QStringLiteral("kind"), ReleaseNotesBlocks::kindName(block.kind)},
            {QStringLiteral("text"), block.text},
            {QStringLiteral("html"), inline_ ? ReleaseNotesBlocks::inlineHtml(block.text, linkColor) : QString()},
        });
    }
    Q_EMIT blocksChanged();
}

bool ReleaseNotesBlockModel::openLink(const QString &link)
{
    const std::optional<QUrl> url = StudioCanvasRules::publishedWebsiteURL(link);
    // The address is dereferenced only when the check returned one.
    return url && StudioWorkspace::shared()->openURL(*url);
}
