#pragma once

// The soft shadow of a rounded rectangle, drawn as one picture: the shape's mask blurred once for each size,
// corner radius, blur, offset and colour, and kept, so that a shadow costs one blur the first time it is shown
// and a copy of pixels after that (a drawing canvas blurred it again on every paint). Along the straight middle of
// its edges a shadow is the same in every column (and row), so only a picture with one such column and row is
// blurred and kept, and the whole picture is made from it by copying: a large card's shadow costs the blur and
// keeps the memory of a small one. Used by StudioShadow.qml, which places it around its parent.

#include "StudioPictureItem.h"

#include <QColor>
#include <QImage>
#include <QtQml/qqmlregistration.h>

class StudioShadowPainter : public StudioPictureItem
{
    Q_OBJECT
    QML_ELEMENT
    // The shape's corner radius, the blur (the width of the soft edge, as a drawing canvas's shadowBlur), the
    // shadow's offset from the shape and its colour.
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(double blur READ blur WRITE setBlur NOTIFY blurChanged)
    Q_PROPERTY(double offsetX READ offsetX WRITE setOffsetX NOTIFY offsetXChanged)
    Q_PROPERTY(double offsetY READ offsetY WRITE setOffsetY NOTIFY offsetYChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // How far the item reaches beyond the shape on every side: the shape is the item less this margin.
    Q_PROPERTY(double margin READ margin WRITE setMargin NOTIFY marginChanged)

public:
    explicit StudioShadowPainter(QQuickItem *parent = nullptr);

    double radius() const { return m_radius; }
    void setRadius(double radius);
    double blur() const { return m_blur; }
    void setBlur(double blur);
    double offsetX() const { return m_offsetX; }
    void setOffsetX(double offset);
    double offsetY() const { return m_offsetY; }
    void setOffsetY(double offset);
    const QColor &color() const { return m_color; }
    void setColor(const QColor &color);
    double margin() const { return m_margin; }
    void setMargin(double margin);

    struct Shape
    {
        QSize pixels; // the picture's size in device pixels
        double scale = 1; // device pixels per item unit
        double margin = 0;
        double radius = 0;
        double blur = 0;
        double offsetX = 0;
        double offsetY = 0;
        QRgb color = 0;
        friend bool operator==(const Shape &, const Shape &) = default;
    };
    // The shadow's whole picture (premultiplied), made from its slices; any thread.
    static QImage picture(const Shape &shape);
    // The whole picture blurred in one piece, as it was before slices: for tests.
    static QImage blurredWhole(const Shape &shape);

    // The shadow's picture less its repeated middle: in the whole picture, columns `column` to `column` +
    // `extraColumns` are all the same as `column` of this one, and so are rows `row` to `row` + `extraRows`.
    struct Slices
    {
        QImage picture;
        int column = 0;
        int extraColumns = 0;
        int row = 0;
        int extraRows = 0;
    };
    // Made on the first request for that shape and kept; any thread.
    static Slices slices(const Shape &shape);
    // The whole picture made from its slices.
    static QImage joined(const Slices &slices);
    // Pictures made so far (the cache's misses), for tests.
    static int picturesMade();

protected:
    bool showsPicture() const override;
    QImage drawPicture(const QSize &pixels, qreal ratio) const override;

Q_SIGNALS:
    void radiusChanged();
    void blurChanged();
    void offsetXChanged();
    void offsetYChanged();
    void colorChanged();
    void marginChanged();

private:
    double m_radius = 12;
    double m_blur = 10;
    double m_offsetX = 0;
    double m_offsetY = 5;
    QColor m_color = QColor::fromRgbF(0, 0, 0, 0.16f);
    double m_margin = 0;
};

size_t qHash(const StudioShadowPainter::Shape &shape, size_t seed = 0) noexcept;
