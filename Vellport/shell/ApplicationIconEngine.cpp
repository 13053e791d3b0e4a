/*
 * Serves icon pixmaps from two caches filled on demand: one decoded picture, and one square pixmap
 * for each side length drawn from it. Painting goes through the pixmap request, so both share the
 * caches, and a clone starts with what its source has already filled.
 */
#include "ApplicationIconEngine.h"

#include "VellportApp.h"

#include <QFileInfo>
#include <QPainter>
#include <algorithm>

ApplicationIconEngine::ApplicationIconEngine(QStringList candidates)
    : m_candidates(std::move(candidates))
{
}

QList<QSize> ApplicationIconEngine::windowIconSizes()
{
    return {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128), QSize(256, 256),
        QSize(512, 512)};
}

const QImage &ApplicationIconEngine::picture()
{
    // The optional tells "not tried yet" from "tried": a null image is kept too, so a failed load
    // is not repeated.
    if (!m_picture)
        m_picture = VellportApp::loadApplicationIconImage(m_candidates);
    return *m_picture;
}

bool ApplicationIconEngine::isNull()
{
    // Without decoding: whether there is a picture to decode at all.
    if (m_picture)
        return m_picture->isNull();
    // A file that exists may still fail to decode, so this answer can change from false to true
    // after the first pixmap request.
    return std::none_of(m_candidates.cbegin(), m_candidates.cend(),
        [](const QString &candidate) { return QFileInfo(candidate).isFile(); });
}

QPixmap ApplicationIconEngine::pixmap(const QSize &size, QIcon::Mode, QIcon::State)
{
    // Square, at the smaller side: the icon is square.
    const int side = std::min(size.width(), size.height());
    // A request for 64 by 48 gives side 48. An empty size returns before the picture is decoded.
    if (side <= 0 || picture().isNull())
        return {};
    auto drawn = m_drawn.constFind(side);
    if (drawn == m_drawn.cend())
        drawn = m_drawn.insert(side, QPixmap::fromImage(VellportApp::renderApplicationIcon(picture(), side)));
    return *drawn;
}

void ApplicationIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const QPixmap drawn = pixmap(rect.size(), mode, state);
    if (!drawn.isNull())
        painter->drawPixmap(rect.topLeft(), drawn);
}

QSize ApplicationIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    const int side = std::min(size.width(), size.height());
    return QSize(side, side);
}

QList<QSize> ApplicationIconEngine::availableSizes(QIcon::Mode, QIcon::State)
{
    return windowIconSizes();
}

QIconEngine *ApplicationIconEngine::clone() const
{
    // Qt's containers and images share their data until one side changes, so this copies no
    // pixels, and sizes drawn later stay with the engine that drew them.
    auto *copy = new ApplicationIconEngine(m_candidates);
    copy->m_picture = m_picture;
    copy->m_drawn = m_drawn;
    return copy;
}
