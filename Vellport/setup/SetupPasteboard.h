#pragma once

// The set-up sheets' copy actions from QML: plain text onto the general pasteboard, replacing what it held.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class SetupPasteboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SetupPasteboard(QObject *parent = nullptr);
    Q_INVOKABLE static void copy(const QString &text);
};
