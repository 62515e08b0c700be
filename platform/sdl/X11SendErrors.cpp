/*
 * Installs, once per process, an Xlib error handler that swallows BadWindow errors from
 * X_SendEvent and passes other errors to the handler that was there before.
 */
#include "platform/sdl/X11SendErrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <mutex>

namespace Kolvi {

namespace {

// Set once, before any X connection is open.
XErrorHandler gHandlerBefore = nullptr;

int OnXError(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    return gHandlerBefore != nullptr ? gHandlerBefore(display, error) : 0;
}

} // namespace

void DropSendErrorsForGoneWindows()
{
    static std::once_flag installed;
    std::call_once(installed, []() {
        const XErrorHandler before = XSetErrorHandler(OnXError);
        // OnXError as its own predecessor would call itself without end.
        if (before != OnXError)
            gHandlerBefore = before;
    });
}

} // namespace Kolvi
