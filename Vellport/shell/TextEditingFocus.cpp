#include "TextEditingFocus.h"

#include "StudioTextFocus.h"

#include <QMouseEvent>
#include <QQuickItem>

TextEditingFocus::TextEditingFocus(QObject *parent)
    : QObject(parent)
{
}

void TextEditingFocus::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    Q_EMIT windowChanged();
}

void TextEditingFocus::endEditing(QQuickWindow *window)
{
    QQuickItem *editor = window ? window->activeFocusItem() : nullptr;
    if (!StudioTextFocus::isText(editor))
        return;
    QQuickItem *scope = editor->parentItem();
    while (scope && !(scope->flags() & QQuickItem::ItemIsFocusScope))
        scope = scope->parentItem();
    editor->setFocus(false);
    if (window->activeFocusItem() == editor || !window->activeFocusItem()) {
        if (scope)
            scope->forceActiveFocus(Qt::MouseFocusReason);
        else
            window->contentItem()->forceActiveFocus(Qt::MouseFocusReason);
    }
}

bool TextEditingFocus::eventFilter(QObject *watched, QEvent *event)
{
    // A focused text item claims every shortcut, read-only or not. Read-only text claims none: the keys it needs
    // (Ctrl+C, Ctrl+A, the arrows) are no shortcut and still reach it.
    if (watched == m_window && event->type() == QEvent::ShortcutOverride
        && StudioTextFocus::isReadOnlyText(m_window->activeFocusItem())) {
        event->ignore();
        return true;
    }
    if (watched == m_window && event->type() == QEvent::MouseButtonPress) {
        QQuickItem *editor = m_window->activeFocusItem();
        if (StudioTextFocus::isText(editor)) {
            const QPointF position = static_cast<QMouseEvent *>(event)->scenePosition();
            // The press goes on to whatever it hit; a field it hit takes the focus as usual.
            if (!editor->contains(editor->mapFromScene(position)))
                endEditing(m_window);
        }
    }
    return QObject::eventFilter(watched, event);
}
