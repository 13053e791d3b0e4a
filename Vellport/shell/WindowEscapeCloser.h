#pragma once

// Closes a window that has no close control of its own when Escape reaches it unanswered: an open sheet, menu or
// list inside it takes the key first and closes itself, and a control that uses the key keeps it.

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class WindowEscapeCloser : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    explicit WindowEscapeCloser(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

Q_SIGNALS:
    void windowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickWindow> m_window;
    // The window's root item: a key no item below it accepted travels up to it.
    QPointer<QQuickItem> m_root;
};
