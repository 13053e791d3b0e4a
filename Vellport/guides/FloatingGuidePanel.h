#pragma once

// The recipe both floating guides share: a top-level window made from one of the module's QML files that stays
// above other programs' windows, appears without taking the keyboard (it takes it when clicked), sits on every
// workspace and is no one's transient; first placed with its top-right corner 24 points inside the usable area
// of the screen under the pointer. Also how a guide hands the keyboard back to the program's own windows.

#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QVariantMap>

class QQmlEngine;

class FloatingGuidePanel
{
public:
    static constexpr int screenInset = 24;

    // An engine of the guides' own for a controller that was given none, made on first use.
    static QQmlEngine &fallbackEngine();
    // Makes the panel from "qrc:/Vellport/Guides/<file>" with its initial properties, not yet shown; null (with a
    // warning) when the file cannot be made into a window.
    static QQuickWindow *create(QQmlEngine &engine, const QString &file, const QVariantMap &properties);
    // The screen under the pointer, else the primary screen; null without screens.
    static QScreen *screenUnderPointer();
    // Where the frame goes: its top-right corner `screenInset` inside the usable area's top-right corner.
    static QRect topRightFrame(const QSize &frameSize, const QRect &availableGeometry);
    // First placement of a panel: top-right on the screen under the pointer; centred without a screen.
    static void placeTopRight(QQuickWindow &panel);
    // Shows (or brings forward) the panel above other windows without activating it.
    static void showWithoutActivating(QQuickWindow &panel);
    // Whether a window of the program is one of the guides' panels.
    static bool isPanel(const QWindow *window);
    // The program's main window (the window whose "isMainWindow" property is true) when shown, else its first
    // visible ordinary window that is not a panel; null when none shows.
    static QWindow *mainWindow();
    // Brings the program forward without moving the keyboard between its own windows: the window that has it
    // keeps it. When a panel or another program has it, the program's window that had it last takes it back
    // (while still shown), else the main window.
    static void activateApplication();

    // What the panel asks of the window system, written before it is first shown.
    static void applyWindowHints(QQuickWindow &panel);
};
