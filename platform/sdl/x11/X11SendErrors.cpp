// The X error handler: a message sent to a window that is gone is dropped,
// every other error ends the program.

#include "platform/sdl/x11/X11SendErrors.h"

#include "platform/sdl/x11/X11ConnectionLoss.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdio>
#include <mutex>

namespace Kolvi {

namespace {

int OnXError(Display*, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    // The X library's own handler would call exit() from in here, running
    // static destructors under threads that still use them.
    char line[128];
    std::snprintf(line, sizeof line,
        "The display server refused a request (error %d, request %d.%d): the program ends.\n",
        static_cast<int>(error->error_code), static_cast<int>(error->request_code),
        static_cast<int>(error->minor_code));
    EndProgramForX11Error(line);
}

} // namespace

void DropSendErrorsForGoneWindows()
{
    static std::once_flag installed;
    std::call_once(installed, []() {
        XSetErrorHandler(OnXError);
    });
}

} // namespace Kolvi
