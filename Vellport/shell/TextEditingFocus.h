#pragma once

// Ends text editing when the user clicks outside the field being edited, as desktop programs do: without it a
// field keeps the keyboard focus (and its blinking caret keeps the window drawing) until another control takes
// it, and a sheet that closes hands the focus back to whichever field had it last. It also lets the window's
// shortcuts through while read-only text (a log line, a path) has the focus, which Qt's text items would keep.

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

class TextEditingFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    explicit TextEditingFocus(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    // Takes the keyboard focus from the window's text field, if one has it; the focus stays in the field's focus
    // scope (a sheet keeps it, so Escape still reaches the sheet).
    Q_INVOKABLE static void endEditing(QQuickWindow *window);

Q_SIGNALS:
    void windowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickWindow> m_window;
};
