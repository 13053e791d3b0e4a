#pragma once

// Tells when what a window's items show now has reached the screen: the first frame made from them (synchronised
// after `expect`) that the window presents. A window may render on a thread of its own; `presented` is always
// emitted on this object's thread.

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <atomic>

class PresentedFrameWatch : public QObject
{
    Q_OBJECT

public:
    explicit PresentedFrameWatch(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    // What the items show now is on its way to the screen: `presented` follows once a frame made from them has been
    // presented, at once when there is no window to present it. A second call before then waits for a later frame.
    void expect();

Q_SIGNALS:
    void presented();

private:
    enum Stage { idle, awaitingSynchronization, awaitingPresentation };

    // Read and written on the window's rendering thread too.
    std::atomic<int> m_stage {idle};
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_synchronizing;
    QMetaObject::Connection m_swapped;
};
