#pragma once

// The open ring of the studio's spinner, painted in one pass. A painted item rather than a Qt Quick shape: a
// shape that leaves the scene and comes back (a sheet or a menu closed and opened again) may get its new node at
// the address of the old one, and the shape renderer of Qt 6.4 then keeps the old node's path list and writes
// past the new, empty one.

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class StudioSpinnerRing : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)

public:
    explicit StudioSpinnerRing(QQuickItem *parent = nullptr);

    const QColor &color() const { return m_color; }
    void setColor(const QColor &color);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void colorChanged();
    void lineWidthChanged();

private:
    QColor m_color = Qt::gray;
    double m_lineWidth = 2;
};
