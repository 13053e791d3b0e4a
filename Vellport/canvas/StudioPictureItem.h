#pragma once

// An item that shows one picture drawn by itself (a symbol, a shadow, a framed picture) as a texture kept between
// frames: the picture is drawn again only when the item calls pictureChanged, its size changes or it moves to a
// window or screen of another pixel ratio. The picture has whole device pixels and is laid on the window's pixels,
// the item's corner rounded to the nearest one, so it shows as drawn.

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class StudioPictureItem : public QQuickItem
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit StudioPictureItem(QQuickItem *parent = nullptr);

protected:
    // Whether there is anything to show; with nothing, the item keeps no node.
    virtual bool showsPicture() const = 0;
    // The picture of the item's whole area, `pixels` in size at `ratio` pixels per point.
    virtual QImage drawPicture(const QSize &pixels, qreal ratio) const = 0;
    // Marks the picture as out of date and asks for a frame.
    void pictureChanged();

    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    bool m_pictureChanged = true;
};
