#pragma once

// The program's windows as the shell needs them: whether the program is the active application, bringing
// it and its main window forward, and which window an alert attaches to. The real form works on the Qt GUI
// application; tests stand a recording one in.

class QWindow;

class ApplicationWindows
{
public:
    virtual ~ApplicationWindows() = default;

    virtual bool isActive() const = 0;
    // Activates the program and brings its main window (the window whose "isMainWindow" property is true, else
    // its first window that can be a main window) to the front as the key window; with none, no window moves.
    virtual void activateAndShowMainWindow() = 0;
    // Activates the program without moving a window.
    virtual void activate() = 0;
    // The key window, else the first visible window; null when there is none.
    virtual QWindow *alertWindow() const = 0;
    // Whether the window already shows a sheet (its "showsSheet" property).
    virtual bool showsSheet(QWindow *window) const = 0;

    // The windows of this Qt GUI application.
    static ApplicationWindows &system();
};
