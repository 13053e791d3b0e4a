#include "StudioSymbol.h"

#include "StudioPictureNode.h"
#include "StudioSymbols.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <cmath>

StudioSymbol::StudioSymbol(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
    setImplicitSize(m_size, m_size);
    setAcceptedMouseButtons(Qt::NoButton);
}

void StudioSymbol::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    pictureChanged();
    Q_EMIT nameChanged();
}

void StudioSymbol::setSize(double size)
{
    if (m_size == size)
        return;
    m_size = size;
    setImplicitSize(size, size);
    pictureChanged();
    Q_EMIT sizeChanged();
}

void StudioSymbol::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    pictureChanged();
    Q_EMIT colorChanged();
}

void StudioSymbol::pictureChanged()
{
    m_pictureChanged = true;
    update();
}

void StudioSymbol::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        pictureChanged();
}

void StudioSymbol::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange)
        m_pictureChanged = true;
    QQuickItem::itemChange(change, value);
}

QSGNode *StudioSymbol::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    QSGImageNode *node = StudioPictureNode::prepare(
        this, oldNode, !m_name.isEmpty() && width() > 0 && height() > 0, m_pictureChanged);
    if (!node)
        return nullptr;
    if (m_pictureChanged) {
        const qreal ratio = window()->effectiveDevicePixelRatio();
        const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
        StudioPictureNode::show(node, this, StudioSymbols::picture(m_name, pixels, m_color));
        m_pictureChanged = false;
    }
    return node;
}
