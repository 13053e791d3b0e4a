#include "StudioPictureNode.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSGImageNode>

QSGImageNode *StudioPictureNode::prepare(QQuickItem *item, QSGNode *oldNode, bool shows, bool &redraw)
{
    auto *node = static_cast<QSGImageNode *>(oldNode);
    QQuickWindow *window = item->window();
    if (!window || !shows) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        redraw = true;
    }
    node->setRect(item->boundingRect());
    return node;
}

void StudioPictureNode::show(QSGImageNode *node, QQuickItem *item, const QImage &picture)
{
    // The window's texture shares the picture's pixels where it can, so the item need not keep the picture.
    QSGTexture *texture = item->window()->createTextureFromImage(picture);
    node->setTexture(texture);
    node->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
}
