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
    else if (newGeometry.topLeft() != oldGeometry.topLeft())
        update(); // laid on whole pixels again
}

void StudioPictureItem::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        m_pictureChanged = true;
    if (change == ItemParentHasChanged)
        update();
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
    const qreal ratio = shown->effectiveDevicePixelRatio();
    if (m_pictureChanged) {
        const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
        // The window's texture shares the picture's pixels where it can, so the item need not keep the picture.
        QSGTexture *texture = shown->createTextureFromImage(drawPicture(pixels, ratio));
        node->setTexture(texture);
        node->setSourceRect(QRectF(QPointF(0, 0), texture->textureSize()));
        m_pictureChanged = false;
    }
    // The picture is drawn for whole device pixels: each of its pixels is laid on one of the window's, wherever a
    // layout put the item (a row centres it between two pixels), or its lines would be smeared over two.
    const QPointF corner = mapToScene(QPointF(0, 0));
    const QPointF snapped(std::round(corner.x() * ratio) / ratio, std::round(corner.y() * ratio) / ratio);
    node->setRect(QRectF(mapFromScene(snapped), QSizeF(node->texture()->textureSize()) / ratio));
    return node;
}
