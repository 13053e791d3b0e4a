#include "PresentedFrameWatch.h"

#include <QThread>

PresentedFrameWatch::PresentedFrameWatch(QObject *parent)
    : QObject(parent)
{
}

void PresentedFrameWatch::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    disconnect(m_synchronizing);
    disconnect(m_swapped);
    m_window = window;
    if (!window)
        return;
    // Both on the rendering thread, in the order of one frame: its synchronisation with the items, then its
    // presentation. A frame synchronised before `expect` shows what was there before.
    m_synchronizing = connect(
        window, &QQuickWindow::beforeSynchronizing, this,
        [this] {
            int expected = awaitingSynchronization;
            m_stage.compare_exchange_strong(expected, awaitingPresentation);
        },
        Qt::DirectConnection);
    m_swapped = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            int expected = awaitingPresentation;
            if (!m_stage.compare_exchange_strong(expected, idle))
                return;
            if (QThread::currentThread() == thread())
                Q_EMIT presented();
            else
                QMetaObject::invokeMethod(
                    this, [this] { Q_EMIT presented(); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

void PresentedFrameWatch::expect()
{
    if (!m_window) {
        m_stage = idle;
        Q_EMIT presented();
        return;
    }
    m_stage = awaitingSynchronization;
    m_window->update();
}
