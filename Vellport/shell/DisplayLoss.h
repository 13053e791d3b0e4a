#pragma once

// When the X server goes away under the running program (some logouts end the display before they send any
// signal), the program ends as its Quit ends it: the tools it started end, with what they started, what listens for
// the application's aboutToQuit runs (a release under way is settled as at a quit), what it is writing lands, and it
// ends with 0. Left to the platform it would end at once and twice over: Qt's xcb plugin calls exit(1) on the main
// thread once it finds the connection broken, and the I/O error handler of Xlib exits too, on whichever thread meets
// the broken connection first (the render thread, swapping a frame); two threads in exit() crash, neither waits for
// the writers, and the tools, each in a process group of its own, would run on. Here the first thread that meets the
// loss ends the process, once, and any other waits for it. On the main thread it runs the quit; on another thread it
// asks the main thread to run it, and when the main thread can't come (it waits for that very thread to draw a
// frame, and runs nothing meanwhile), it runs the quit in its place: what listens for aboutToQuit is connected
// directly. However it goes, the end is bounded: after ten seconds the process ends with 1, without what did not land
// (the files it replaces stay whole). Nothing changes on other platforms, or while the display stays.

#include <functional>

class DisplayLoss
{
public:
    // With the xcb platform, just before the event loop runs (the windows and the writers exist): `endChildren`
    // ends every process the program started, with what each started, and returns once they have ended;
    // `waitForWriters` returns once what the program has handed its writers is on disk. Both must be safe on any
    // thread.
    static void watch(std::function<void()> endChildren, std::function<void()> waitForWriters);
    // After the event loop has returned with `exitCode`: the program quits by itself, ends its children and waits
    // for its writers; a display lost meanwhile waits for that too.
    static void quitting(int exitCode);
    // The children are ended and the writers done: a display lost from now on ends the process at once, with that
    // exit code.
    static void quitDone();
};
