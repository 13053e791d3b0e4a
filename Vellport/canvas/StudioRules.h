#pragma once

// The rules the studio's views ask for while they draw, reachable from QML as one singleton. Each answer is
// worked out by the rule class that owns it.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class StudioRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit StudioRules(QObject *parent = nullptr);

    // A label that names a shortcut of the design ("⌘N", "⌘.") with this platform's modifier ("Ctrl+N").
    Q_INVOKABLE static QString shortcutText(const QString &label);
    // A keyboard shortcut (a key sequence or its portable text, "Ctrl+Alt+S") as this desktop's menus write it;
    // nothing for none.
    Q_INVOKABLE static QString keySequenceText(const QVariant &sequence);
    // The unlinked project's message: the app and where its project was expected (nothing when no path).
    Q_INVOKABLE static QString unlinkedProjectMessage(const QString &appName, const QVariant &sourceProjectPath);
    // The address of a view that another view module of the application provides ("qrc:/Vellport/<Module>/
    // <name>.qml"); empty while no module has it.
    Q_INVOKABLE static QString viewURL(const QString &name);
};
