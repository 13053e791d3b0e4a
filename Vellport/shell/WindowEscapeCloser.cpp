/*
 * Keeps an event filter on the content item of whichever window is set and turns a plain Escape
 * press seen there into closing that window.
 */
#include "WindowEscapeCloser.h"

#include <QKeyEvent>
#include <QQuickItem>

WindowEscapeCloser::WindowEscapeCloser(QObject *parent)
    : QObject(parent)
{
}

void WindowEscapeCloser::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    // The old root may already be gone with its window; the QPointer is then null and there is
    // nothing to detach from.
    if (m_root)
        m_root->removeEventFilter(this);
    m_window = window;
    m_root = window ? window->contentItem() : nullptr;
    if (m_root)
        m_root->installEventFilter(this);
    Q_EMIT windowChanged();
}

bool WindowEscapeCloser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_root && m_window && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            m_window->close();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
