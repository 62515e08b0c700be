// The screen saver's timeout and whether it shows, read from the X server.

#include "platform/sdl/x11/X11ScreenSaver.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace Kolvi {

// One connection serves the object's whole life: the extension is looked up once, while each Read
// asks the server afresh. A failed open leaves mDisplay null, which is tested before any X call.
X11ScreenSaver::X11ScreenSaver()
    : mDisplay(XOpenDisplay(nullptr))
{
    int eventBase = 0;
    int errorBase = 0;
    mHasExtension = mDisplay != nullptr && XScreenSaverQueryExtension(mDisplay, &eventBase, &errorBase) != 0;
}

X11ScreenSaver::~X11ScreenSaver()
{
    if (mDisplay != nullptr)
        XCloseDisplay(mDisplay);
}

ScreenSaverState X11ScreenSaver::Read()
{
    ScreenSaverState state;
    if (mDisplay == nullptr)
        return state;
    int timeout = 0;
    int interval = 0;
    int preferBlanking = 0;
    int allowExposures = 0;
    XGetScreenSaver(mDisplay, &timeout, &interval, &preferBlanking, &allowExposures);
    // A timeout of 600 gives active and 600 seconds; 0 means the saver is disabled.
    state.mActive = timeout > 0;
    state.mTimeoutSeconds = timeout > 0 ? timeout : 0;
    if (mHasExtension) {
        XScreenSaverInfo* info = XScreenSaverAllocInfo();
        if (info != nullptr) {
            // After a failed query mRunning keeps its default; a state of ScreenSaverDisabled
            // counts as not running.
            if (XScreenSaverQueryInfo(mDisplay, DefaultRootWindow(mDisplay), info) != 0)
                state.mRunning = info->state == ScreenSaverOn;
            XFree(info);
        }
    }
    return state;
}

} // namespace Kolvi
