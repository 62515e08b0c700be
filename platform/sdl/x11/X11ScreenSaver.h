#pragma once

// Asking the X server about its screen saver.

#include "platform/Window.h"

struct _XDisplay;

namespace Kolvi {

// The X server's screen saver, asked over a connection of its own to the
// display SDL shows the program on (DISPLAY): whether one is set up (a
// timeout above 0), its timeout and whether it shows right now (from the
// MIT-SCREEN-SAVER extension; never, where the server lacks it). Main
// thread only.
class X11ScreenSaver {
public:
    X11ScreenSaver();
    ~X11ScreenSaver();
    X11ScreenSaver(const X11ScreenSaver&) = delete;
    X11ScreenSaver& operator=(const X11ScreenSaver&) = delete;

    // Off when no X server answers.
    ScreenSaverState Read();

private:
    _XDisplay* mDisplay = nullptr;
    bool mHasExtension = false;
};

} // namespace Kolvi
