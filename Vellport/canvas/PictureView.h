#pragma once

// A picture the models hold as an image (an app icon, the disk-image background, the rendered default artwork), or
// one named by an image address (`source`: "image://<provider>/<name>" of the QML engine's image providers, a
// file or a resource), drawn with smooth scaling: stretched over the item or fitted into it with its proportions kept
// and centred, and clipped to a rounded rectangle of `cornerRadius` around what is drawn (only its bottom corners
// rounded without `roundsTopCorners`). `visibleHeight`, when set, shows only that much of the picture from the top.
// With a `shadowColor` the picture casts a soft shadow of its own outline, `shadowBlur` wide and `shadowOffsetY` lower;
// `padding` keeps room for it inside the item. Draws nothing for a null image. What it shows is drawn once into a
// picture of the item's size and shown as it is until the picture, the look or the size changes.

#include "StudioPictureItem.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QtQml/qqmlregistration.h>

class PictureView : public StudioPictureItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(bool fit READ fit WRITE setFit NOTIFY fitChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)
    Q_PROPERTY(bool roundsTopCorners MEMBER m_roundsTopCorners NOTIFY cornerRadiusChanged)
    Q_PROPERTY(double visibleHeight MEMBER m_visibleHeight NOTIFY cornerRadiusChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(double padding MEMBER m_padding NOTIFY lookChanged)
    Q_PROPERTY(QColor shadowColor MEMBER m_shadowColor NOTIFY lookChanged)
    Q_PROPERTY(double shadowBlur MEMBER m_shadowBlur NOTIFY lookChanged)
    Q_PROPERTY(double shadowOffsetY MEMBER m_shadowOffsetY NOTIFY lookChanged)

public:
    explicit PictureView(QQuickItem *parent = nullptr);

    const QImage &image() const { return m_image; }
    void setImage(const QImage &image);
    const QString &source() const { return m_source; }
    // Replaces the image with the one at that address (none for an empty or unknown one).
    void setSource(const QString &source);
    bool hasImage() const { return !m_image.isNull(); }
    bool fit() const { return m_fit; }
    void setFit(bool fit);
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);

    // Where the picture lands in an item of that size: all of it when stretched, else the largest centred
    // rectangle with the picture's proportions.
    static QRectF drawnRect(const QSizeF &imageSize, const QSizeF &itemSize, bool fit);
    // The outline the picture is clipped to: the rectangle with rounded corners (the top ones square when asked).
    static QPainterPath clipPath(const QRectF &rect, double radius, bool roundsTopCorners);

    // Draws what the item shows into a painter over the item's area.
    void paint(QPainter *painter) const;

protected:
    void componentComplete() override;
    bool showsPicture() const override;
    QImage drawPicture(const QSize &pixels, qreal ratio) const override;

Q_SIGNALS:
    void imageChanged();
    void sourceChanged();
    void fitChanged();
    void cornerRadiusChanged();
    void lookChanged();

private:
    // The picture at `source`, asked of the engine's image provider synchronously.
    QImage imageAtSource() const;

    QImage m_image;
    QString m_source;
    bool m_fit = false;
    double m_cornerRadius = 0;
    bool m_roundsTopCorners = true;
    double m_visibleHeight = -1;
    double m_padding = 0;
    QColor m_shadowColor = Qt::transparent;
    double m_shadowBlur = 0;
    double m_shadowOffsetY = 0;
};
