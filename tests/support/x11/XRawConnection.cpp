/*
 * Sends requests that are bound to fail, and leaves marks on the root window for another
 * connection to find. It installs no error handler, so a failed request reaches the one the
 * process has. The requests on a gone window stay buffered until Flush, Sync or another call sends
 * them; the error arrives later still.
 */
#include "support/x11/XRawConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace KolviTest {

XRawConnection::XRawConnection()
    : mDisplay(XOpenDisplay(nullptr))
{
}

XRawConnection::XRawConnection(const char* display)
    : mDisplay(XOpenDisplay(display))
{
}

XRawConnection::~XRawConnection()
{
    if (mDisplay != nullptr)
        XCloseDisplay(mDisplay);
}

unsigned long XRawConnection::GoneWindow()
{
    // The client picks the window's id itself, so no answer is awaited, and requests run in order:
    // whatever uses the id next finds the window destroyed.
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

void XRawConnection::MarkRoot(const char* name)
{
    if (mDisplay == nullptr)
        return;
    // Xlib takes format 32 data as an array of longs, whatever their size.
    const long value = 1;
    XChangeProperty(mDisplay, DefaultRootWindow(mDisplay), XInternAtom(mDisplay, name, False), XA_INTEGER, 32,
        PropModeReplace, reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(mDisplay, False);
}

bool XRawConnection::IsRootMarked(const char* name)
{
    if (mDisplay == nullptr)
        return false;
    // Only looks the name up: one the server has never seen cannot be a mark.
    const Atom mark = XInternAtom(mDisplay, name, True);
    if (mark == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const bool read = XGetWindowProperty(mDisplay, DefaultRootWindow(mDisplay), mark, 0, 1, False, XA_INTEGER,
                          &type, &format, &count, &after, &data)
        == Success;
    if (data != nullptr)
        XFree(data);
    // A property of another type reads successfully but with count 0.
    return read && count == 1;
}

} // namespace KolviTest
