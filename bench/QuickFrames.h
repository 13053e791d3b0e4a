// The main thread's work on the frames of a Qt Quick window: from the window's update request (before its items
// are polished and laid out) to the end of the frame. Benchmarks of views add it to the time of the call that
// caused the frame, so the figure is the whole stall a user's action costs.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QQuickWindow>
#include <algorithm>

namespace quickframes {

class FrameWork : public QObject
{
public:
    explicit FrameWork(QQuickWindow *window)
        : m_window(window)
    {
        m_clock.start();
        m_window->installEventFilter(this);
        m_connection = QObject::connect(
            m_window, &QQuickWindow::afterFrameEnd, this,
            [this] {
                if (!m_inFrame)
                    return;
                m_inFrame = false;
                m_lastMs = double(m_clock.nsecsElapsed()) / 1e6;
                m_totalMs += m_lastMs;
                ++m_frames;
            },
            Qt::DirectConnection);
    }
    ~FrameWork() override
    {
        QObject::disconnect(m_connection);
        m_window->removeEventFilter(this);
    }

    // Runs the event loop until `count` more frames have ended, or until nothing has been drawn for
    // `quietMs`; returns the main thread's work on those frames, in milliseconds.
    double frames(int count = 1, int quietMs = 300)
    {
        const int target = m_frames + count;
        const double before = m_totalMs;
        QElapsedTimer quiet;
        quiet.start();
        int seen = m_frames;
        while (m_frames < target && quiet.elapsed() < quietMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (m_frames != seen) {
                seen = m_frames;
                quiet.restart();
            }
        }
        return m_totalMs - before;
    }

    // Lets every frame that is due be drawn (until nothing is drawn for `quietMs`); their work in milliseconds.
    double settle(int quietMs = 100) { return frames(1 << 20, quietMs); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::UpdateRequest) {
            m_inFrame = true;
            m_clock.restart();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QQuickWindow *m_window;
    QMetaObject::Connection m_connection;
    QElapsedTimer m_clock;
    bool m_inFrame = false;
    double m_lastMs = 0;
    double m_totalMs = 0;
    int m_frames = 0;
};

} // namespace quickframes
