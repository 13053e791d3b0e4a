/*
 * Draws an image, stretched or fitted, with an optional shadow, rounded clip and height limit. The
 * image is set directly or loaded from an address; both ways end in setImage, which calls
 * pictureChanged, as changes of fit, corners and look also do. The overrides showsPicture and
 * drawPicture tell whether there is something to draw and render it through paint. An address set
 * while the component is still being created is loaded in componentComplete.
 */
#include "PictureView.h"

#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QUrl>
#include <algorithm>

namespace {

// The picture's outline in one colour, softened by drawing it small and scaling it back up.
QImage softShadow(const QImage &picture, const QSize &size, const QColor &colour, double blur)
{
    // A wider blur gives a smaller mask: blur 12 shrinks by 6, so a 120 by 60 shadow is drawn at
    // 21 by 11. The added 1 keeps both sides at least one pixel.
    const double shrink = std::max(1.0, blur / 2);
    const QSize small((size.width() / shrink) + 1, (size.height() / shrink) + 1);
    QImage mask(small, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(small)), picture);
    // SourceIn keeps the mask's alpha and replaces its colours with the fill, so just the outline
    // is left.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(mask.rect(), colour);
    painter.end();
    return mask.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

PictureView::PictureView(QQuickItem *parent)
    : StudioPictureItem(parent)
{
    // The MEMBER properties have no setter, so their notify signals trigger the redraw;
    // cornerRadiusChanged also stands for roundsTopCorners and visibleHeight.
    connect(this, &PictureView::lookChanged, this, &PictureView::pictureChanged);
    connect(this, &PictureView::cornerRadiusChanged, this, &PictureView::pictureChanged);
}

void PictureView::setImage(const QImage &image)
{
    // Equal keys mean the same shared pixels, which spares comparing them.
    if (m_image.cacheKey() == image.cacheKey())
        return;
    m_image = image;
    Q_EMIT imageChanged();
    pictureChanged();
}

void PictureView::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    if (isComponentComplete())
        setImage(imageAtSource());
}

void PictureView::componentComplete()
{
    StudioPictureItem::componentComplete();
    // An empty source is skipped so that it does not wipe an image set through the image property.
    if (!m_source.isEmpty())
        setImage(imageAtSource());
}

QImage PictureView::imageAtSource() const
{
    if (m_source.isEmpty())
        return {};
    const QUrl url(m_source);
    if (url.scheme() == QLatin1String("image")) {
        QQmlEngine *engine = qmlEngine(this);
        auto *provider = engine ? dynamic_cast<QQuickImageProvider *>(engine->imageProvider(url.host())) : nullptr;
        if (!provider || provider->imageType() != QQmlImageProviderBase::Image)
            return {};
        // The provider's name for it, as Image items ask: everything after "image://<provider>/".
        const QString id = url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority).mid(1);
        QSize size;
        return provider->requestImage(id, &size, QSize());
    }
    if (url.scheme() == QLatin1String("qrc"))
        return QImage(QLatin1Char(':') + url.path());
    // A string that is not a file URL is tried as a plain path; what cannot be loaded gives a null
    // image.
    return QImage(url.isLocalFile() ? url.toLocalFile() : m_source);
}

void PictureView::setFit(bool fit)
{
    if (m_fit == fit)
        return;
    m_fit = fit;
    Q_EMIT fitChanged();
    pictureChanged();
}

void PictureView::setCornerRadius(double radius)
{
    if (m_cornerRadius == radius)
        return;
    m_cornerRadius = radius;
    Q_EMIT cornerRadiusChanged();
}

QRectF PictureView::drawnRect(const QSizeF &imageSize, const QSizeF &itemSize, bool fit)
{
    if (!fit || imageSize.isEmpty() || itemSize.isEmpty())
        return QRectF(QPointF(0, 0), itemSize);
    // A 200 by 100 picture in a 100 by 100 item becomes 100 by 50, placed at (0, 25).
    const QSizeF scaled = imageSize.scaled(itemSize, Qt::KeepAspectRatio);
    return QRectF(QPointF((itemSize.width() - scaled.width()) / 2, (itemSize.height() - scaled.height()) / 2), scaled);
}

QPainterPath PictureView::clipPath(const QRectF &rect, double radius, bool roundsTopCorners)
{
    QPainterPath path;
    // The radius is held to half the shorter side, so 30 on a 100 by 40 rectangle becomes 20.
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    if (roundsTopCorners || r <= 0) {
        path.addRoundedRect(rect, r, r);
        return path;
    }
    path.moveTo(rect.topLeft());
    path.lineTo(rect.topRight());
    path.lineTo(rect.right(), rect.bottom() - r);
    // Angles grow counterclockwise from three o'clock, so a sweep of -90 follows the outline
    // clockwise from the right edge to the bottom one.
    path.arcTo(QRectF(rect.right() - 2 * r, rect.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(rect.left() + r, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), -90, -90);
    path.closeSubpath();
    return path;
}

void PictureView::paint(QPainter *painter) const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // The picture's own pixels, whatever device pixel ratio it was made with.
    const QSizeF pixels = m_image.size();
    const QSizeF inner(std::max(0.0, width() - 2 * m_padding), std::max(0.0, height() - 2 * m_padding));
    const QRectF target = drawnRect(pixels, inner, m_fit).translated(m_padding, m_padding);
    if (m_shadowColor.alpha() > 0 && !target.isEmpty()) {
        // The shadow is drawn before the clip is set, which would otherwise cut off the part that
        // shows outside the picture.
        const QImage shadow = softShadow(m_image, target.size().toSize(), m_shadowColor, m_shadowBlur);
        painter->drawImage(target.translated(0, m_shadowOffsetY).topLeft(), shadow);
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setRenderHint(QPainter::Antialiasing);
    QRectF shown = target;
    // Just the clip gets shorter; target keeps its height, so the picture is cut and not squeezed.
    if (m_visibleHeight >= 0)
        shown.setHeight(std::min(shown.height(), m_visibleHeight));
    if (m_cornerRadius > 0 || shown != target)
        painter->setClipPath(clipPath(shown, m_cornerRadius, m_roundsTopCorners));
    painter->drawImage(target, m_image, QRectF(QPointF(0, 0), pixels));
}

bool PictureView::showsPicture() const
{
    return !m_image.isNull() && width() > 0 && height() > 0;
}

QImage PictureView::drawPicture(const QSize &pixels, qreal ratio) const
{
    QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // With a ratio of 2, a 100 by 50 item fills 200 by 100 pixels while paint keeps working in
    // item units.
    painter.scale(ratio, ratio);
    paint(&painter);
    painter.end();
    return picture;
}
