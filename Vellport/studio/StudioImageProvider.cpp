/*
 * Keeps named pictures behind a mutex, because QML may request images from another thread than the
 * one storing them, and serves them scaled down on request.
 */
#include "StudioImageProvider.h"

void StudioImageStore::insert(const QString &name, const QImage &image)
{
    std::lock_guard guard(m_lock);
    m_images.insert(name, image);
}

void StudioImageStore::remove(const QString &name)
{
    std::lock_guard guard(m_lock);
    m_images.remove(name);
}

QImage StudioImageStore::image(const QString &name) const
{
    std::lock_guard guard(m_lock);
    return m_images.value(name);
}

StudioImageProvider::StudioImageProvider(std::shared_ptr<const StudioImageStore> store)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_store(std::move(store))
{
}

QImage StudioImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // For "icon?3" the look-up name is "icon".
    const QString name = id.section(QLatin1Char('?'), 0, 0);
    QImage image = m_store->image(name);
    if (size)
        *size = image.size();
    // The size reported above stays the original one. Pictures are never enlarged; a zero side
    // means unconstrained: 400×200 asked for as 100×0 fits into 100×200 and becomes 100×50.
    if (!image.isNull() && requestedSize.isValid()
        && (requestedSize.width() < image.width() || requestedSize.height() < image.height()))
        image = image.scaled(requestedSize.width() > 0 ? requestedSize.width() : image.width(),
            requestedSize.height() > 0 ? requestedSize.height() : image.height(), Qt::KeepAspectRatio,
            Qt::SmoothTransformation);
    return image;
}
