#include "diskimage/MainScreen.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

std::optional<QRectF> primaryFrame()
{
    return QRectF(QGuiApplication::primaryScreen()->availableGeometry());
}

// Asks on a thread of its own while this, the GUI thread, runs its event loop (as it does while it awaits a build).
std::optional<QRectF> askElsewhere(const std::function<std::optional<QRectF>()> &ask)
{
    std::optional<QRectF> answer;
    QThread *thread = QThread::create([&answer, &ask] { answer = ask(); });
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    delete thread;
    return answer;
}

} // namespace

TEST(MainScreenTest, TheGuiThreadReadsThePrimaryScreensVisibleArea)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(MainScreen::system()->visibleFrame(), primaryFrame());
}

TEST(MainScreenTest, OtherThreadsGetTheSameFrameThroughTheGuiThread)
{
    EXPECT_EQ(askElsewhere([] { return MainScreen::system()->visibleFrame(); }), primaryFrame());
    // Twice, and from the GUI thread in between: nothing is left waiting.
    EXPECT_EQ(MainScreen::system()->visibleFrame(), primaryFrame());
    EXPECT_EQ(askElsewhere([] { return MainScreen::system()->visibleFrame(); }), primaryFrame());
}

TEST(MainScreenTest, WithoutAGuiApplicationThereIsNoScreen)
{
    EXPECT_EQ(MainScreen::visibleFrameOf(nullptr), std::nullopt);
    EXPECT_EQ(askElsewhere([] { return MainScreen::visibleFrameOf(nullptr); }), std::nullopt);
}
