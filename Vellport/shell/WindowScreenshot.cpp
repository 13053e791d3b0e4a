/*
 * Grabs a window by running a nested event loop until a frame is swapped or a timer ends the wait,
 * and writes images as PNG.
 */
#include "WindowScreenshot.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QQuickWindow>
#include <QTimer>

namespace WindowScreenshot {

QImage grabWhenRendered(QQuickWindow *window, int timeoutMs)
{
    if (!window)
        return {};
    bool swapped = false;
    QEventLoop loop;
    // The signal can come from the render thread; with the loop as context, the lambda still runs
    // on this thread, which alone touches swapped.
    auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        swapped = true;
        loop.quit();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(timeoutMs);
    // A frame even when nothing changed since the last one (requestUpdate() renders only what is dirty).
    window->update();
    if (!swapped)
        loop.exec();
    QObject::disconnect(connection);
    return swapped ? window->grabWindow() : QImage();
}

bool save(const QImage &image, const QString &path)
{
    if (image.isNull())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, "PNG");
}

} // namespace WindowScreenshot
