#pragma once

// What holds the keyboard: text the user types (a field, an editor) or text only shown to be selected and copied
// (a log line, a path). The menus' shortcuts and a screen's default key work wherever the focus is, outside text
// that is typed.

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

class StudioTextFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit StudioTextFocus(QObject *parent = nullptr);

    // A text field or editor, typed into or read-only.
    static bool isText(const QQuickItem *item);
    static bool isReadOnlyText(const QQuickItem *item);
    Q_INVOKABLE static bool isTypedText(const QQuickItem *item);
};
