#pragma once

// Saves a picture of a window once it has drawn its first frame; used by the run script on machines
// without a display and by the view tests.

#include <QImage>
#include <QString>

class QQuickWindow;

namespace WindowScreenshot {
// Waits (processing events) until the window has rendered, then grabs it. Null image on time-out.
QImage grabWhenRendered(QQuickWindow *window, int timeoutMs = 10000);
bool save(const QImage &image, const QString &path);
} // namespace WindowScreenshot
