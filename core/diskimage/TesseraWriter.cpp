#include "TesseraWriter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>

TesseraWriter::TesseraWriter(std::optional<QSizeF> visibleScreenSize)
    : m_screen(visibleScreenSize)
{
}

std::optional<QSizeF> TesseraWriter::mainScreenVisibleSize()
{
    auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!application || QThread::currentThread() != application->thread())
        return std::nullopt;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return QSizeF(screen->availableGeometry().size());
}

TesseraWriter TesseraWriter::forMainScreen()
{
    return TesseraWriter(mainScreenVisibleSize());
}

void TesseraWriter::write(
    const QString &, const QString &, const DMGDesignConfig &, const std::optional<QString> &) const
{
    // Not yet written: the Finder settings of the store are still to come. Until then the volume opens
    // in the Finder's own default view.
}
