#include "support/x11/XUser.h"

#include <X11/Xlib.h>

namespace KolviTest {

XUser::XUser(const std::string& display)
    : mDisplay(XOpenDisplay(display.empty() ? nullptr : display.c_str()))
{
}

XUser::~XUser()
{
    if (mDisplay != nullptr)
        XCloseDisplay(mDisplay);
}

void XUser::Click(unsigned long window, int x, int y)
{
    // The server sends a client its events in the order it makes them: the
    // program reads the pointer's move before the button, which it then
    // takes where the pointer went.
    XWarpPointer(mDisplay, None, window, 0, 0, 0, 0, x, y);
    for (const int type : { ButtonPress, ButtonRelease }) {
        XEvent event {};
        XButtonEvent& button = event.xbutton;
        button.type = type;
        button.display = mDisplay;
        button.window = window;
        button.root = DefaultRootWindow(mDisplay);
        button.time = CurrentTime;
        button.x = x;
        button.y = y;
        Window child = 0;
        XTranslateCoordinates(mDisplay, window, button.root, x, y, &button.x_root, &button.y_root, &child);
        button.button = Button1;
        button.state = type == ButtonRelease ? Button1Mask : 0;
        button.same_screen = True;
        // To whoever listens for the button on the window: the program.
        XSendEvent(mDisplay, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    XSync(mDisplay, False);
}

void XUser::AskToClose(unsigned long window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(mDisplay, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Without a mask: to the window's maker, the program.
    XSendEvent(mDisplay, window, False, NoEventMask, &event);
    XSync(mDisplay, False);
}

} // namespace KolviTest
