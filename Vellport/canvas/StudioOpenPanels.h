#pragma once

// Shows open panels (Qt Quick Dialogs' file and folder dialogs) the way the studio wants them: attached to the
// key window, else to the first visible window of the application that is no system file-access window; shown
// free-standing when there is no such window or it already shows a sheet.

#include <QList>
#include <QObject>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <functional>

class StudioOpenPanels : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit StudioOpenPanels(QObject *parent = nullptr);

    struct WindowFacts
    {
        std::function<bool(QWindow *)> isVisible;
        std::function<bool(QWindow *)> hasSheet;
        std::function<QString(QWindow *)> className;
    };

    // The window to attach a panel to; null for a free-standing panel.
    static QWindow *chooseWindow(QWindow *keyWindow, const QList<QWindow *> &windows, const WindowFacts &facts);
    // The same, for this application's windows now.
    Q_INVOKABLE static QWindow *presentationWindow();
    // Sets the dialog's parent window by the rule above and opens it; returns at once.
    Q_INVOKABLE static void presentAsSheet(QObject *dialog);
    // A window shows a sheet: a modal window attached to it, or an open modal popup inside it.
    static bool hasSheet(QWindow *window);
};
