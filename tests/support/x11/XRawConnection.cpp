#include "support/x11/XRawConnection.h"

#include <X11/Xlib.h>

namespace KolviTest {

XRawConnection::XRawConnection()
    : mDisplay(XOpenDisplay(nullptr))
{
}

XRawConnection::~XRawConnection()
{
    if (mDisplay != nullptr)
        XCloseDisplay(mDisplay);
}

unsigned long XRawConnection::GoneWindow()
{
    const Window window = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 16, 16, 0, 0, 0);
    XDestroyWindow(mDisplay, window);
    return window;
}

void XRawConnection::SendToGoneWindow()
{
    if (mDisplay == nullptr)
        return;
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = GoneWindow();
    event.xclient.format = 32;
    XSendEvent(mDisplay, event.xclient.window, False, NoEventMask, &event);
}

void XRawConnection::MapGoneWindow()
{
    if (mDisplay != nullptr)
        XMapWindow(mDisplay, GoneWindow());
}

void XRawConnection::Flush()
{
    if (mDisplay != nullptr)
        XFlush(mDisplay);
}

void XRawConnection::Sync()
{
    if (mDisplay != nullptr)
        XSync(mDisplay, False);
}

} // namespace KolviTest
