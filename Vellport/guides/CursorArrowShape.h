#pragma once

// The picture of the drawn pointer's arrow: the black arrow with its white outline and soft shadow. The item is
// larger than the 14 × 18 point arrow by `margin` on every side, so the shadow is not cut off; the arrow's tip
// sits at (margin, margin).

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class CursorArrowShape : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double margin READ margin CONSTANT)

public:
    static constexpr double arrowMargin = 5;

    explicit CursorArrowShape(QQuickItem *parent = nullptr);
    double margin() const { return arrowMargin; }
    void paint(QPainter *painter) override;
};
