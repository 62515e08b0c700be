#include "support/x11/XProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace KolviTest {

namespace {

// A window that goes while it is looked at (a box closing on the key press
// the probe sent) is no failure of the probe.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

XProbe::XProbe(const std::string& display)
    : mDisplay(XOpenDisplay(display.empty() ? nullptr : display.c_str()))
{
    XSetErrorHandler(IgnoreErrors);
}

XProbe::~XProbe()
{
    if (mDisplay != nullptr)
        XCloseDisplay(mDisplay);
}

int XProbe::ScreenWidth() const
{
    return mDisplay != nullptr ? DisplayWidth(mDisplay, DefaultScreen(mDisplay)) : 0;
}

int XProbe::ScreenHeight() const
{
    return mDisplay != nullptr ? DisplayHeight(mDisplay, DefaultScreen(mDisplay)) : 0;
}

unsigned long XProbe::Find(unsigned long parent, const std::string& title)
{
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(mDisplay, parent, &root, &up, &children, &count) == 0)
        return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        XWindowAttributes attributes {};
        if (XFetchName(mDisplay, children[i], &name) != 0 && name != nullptr) {
            if (title == name && XGetWindowAttributes(mDisplay, children[i], &attributes) != 0
                && attributes.map_state == IsViewable)
                found = children[i];
            XFree(name);
        }
        if (found == 0)
            found = Find(children[i], title);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

unsigned long XProbe::FindWindow(const std::string& title)
{
    return mDisplay != nullptr ? Find(DefaultRootWindow(mDisplay), title) : 0;
}

bool XProbe::Grab(unsigned long window, std::vector<uint32_t>& pixels, int& width, int& height)
{
    if (mDisplay == nullptr)
        return false;
    if (window == 0)
        window = DefaultRootWindow(mDisplay);
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(mDisplay, window, &attributes) == 0)
        return false;
    XImage* image = XGetImage(mDisplay, window, 0, 0, static_cast<unsigned>(attributes.width),
        static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    width = attributes.width;
    height = attributes.height;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x] = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    }
    XDestroyImage(image);
    return true;
}

void XProbe::SendKey(unsigned long window, unsigned long keysym)
{
    if (mDisplay == nullptr)
        return;
    XKeyEvent key {};
    key.display = mDisplay;
    key.window = window;
    key.root = DefaultRootWindow(mDisplay);
    key.subwindow = None;
    key.time = CurrentTime;
    key.x = key.y = key.x_root = key.y_root = 1;
    key.same_screen = True;
    key.keycode = XKeysymToKeycode(mDisplay, keysym);
    key.type = KeyPress;
    XSendEvent(mDisplay, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
    key.type = KeyRelease;
    XSendEvent(mDisplay, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
    XFlush(mDisplay);
}

} // namespace KolviTest

namespace KolviTest {

std::string CheckPlainWindowDrawn(XProbe& probe, unsigned long window, int minWidth, int minHeight, size_t minDark)
{
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!probe.Grab(window, pixels, width, height))
        return "cannot read the window's pixels";
    if (width < minWidth || height < minHeight)
        return "the window is " + std::to_string(width) + " x " + std::to_string(height);
    size_t light = 0;
    size_t dark = 0;
    for (uint32_t p : pixels) {
        const uint32_t sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        light += sum > 600 ? 1 : 0;
        dark += sum < 200 ? 1 : 0;
    }
    if (light < pixels.size() / 2)
        return "the window is not drawn (" + std::to_string(light) + " light pixels)";
    if (dark < minDark)
        return "no text on the window (" + std::to_string(dark) + " dark pixels)";
    return {};
}

} // namespace KolviTest
