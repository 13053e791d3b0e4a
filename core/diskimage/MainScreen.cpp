#include "MainScreen.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QThread>

namespace {

// On the GUI thread only: screens belong to it.
std::optional<QRectF> primaryScreenFrame()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return QRectF(screen->availableGeometry());
}

class SystemMainScreen final : public MainScreen
{
public:
    std::optional<QRectF> visibleFrame() const override { return visibleFrameOf(QCoreApplication::instance()); }
};

} // namespace

std::shared_ptr<const MainScreen> MainScreen::system()
{
    static const auto instance = std::make_shared<const SystemMainScreen>();
    return instance;
}

std::optional<QRectF> MainScreen::visibleFrameOf(QCoreApplication *application)
{
    auto *gui = qobject_cast<QGuiApplication *>(application);
    if (!gui || QCoreApplication::closingDown())
        return std::nullopt;
    // A blocking call queued to the thread that is asking would wait for itself.
    if (QThread::currentThread() == gui->thread())
        return primaryScreenFrame();
    // The frame is written on the GUI thread before it releases the wait. A call that the application deletes
    // unanswered (it is going away) releases the wait too, and leaves no frame.
    std::optional<QRectF> frame;
    QMetaObject::invokeMethod(
        gui, [&frame] { frame = primaryScreenFrame(); }, Qt::BlockingQueuedConnection);
    return frame;
}
