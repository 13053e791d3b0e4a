#include "StudioPictureItem.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <cmath>

StudioPictureItem::StudioPictureItem(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void StudioPictureItem::pictureChanged()
{
    m_pictureChanged = true;
    update();
}

void StudioPictureItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        pictureChanged();
}

void StudioPictureItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        m_pictureChanged = true;
    QQuickItem::itemChange(change, value);
}

QSGNode *StudioPictureItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(oldNode);
    QQuickWindow *shown = window();
    if (!shown || !showsPicture()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = shown->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_pictureChanged = true;
    }
    node->setRect(boundingRect());
    if (m_pictureChanged) {
        const qreal ratio = shown->effectiveDevicePixelRatio();
        const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
        // The window's texture shares the picture's pixels where it can, so the item need not keep the picture.
        QSGTexture *texture = shown->createTextureFromImage(drawPicture(pixels, ratio));
        node->setTexture(texture);
        node->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
        m_pictureChanged = false;
    }
    return node;
}
