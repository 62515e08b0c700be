/*
 * Looks at the windows of an X server and acts on them over one connection, then judges the pixels
 * it read. Windows are found by walking the tree XQueryTree gives, and both captures end in
 * GrabArea. Clicks and keys are made up here and handed to a window with XSendEvent. Without a
 * connection the public methods do nothing or report failure, while the private helpers count on
 * their callers having tested for it. Click takes its place from the pointer, so MovePointer has
 * to come before it.
 */
#include "support/x11/XProbe.h"

#include "support/x11/XProperty.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace KolviTest {

namespace {

// A window that goes while it is looked at (a box closing on the key press
// the probe sent) is no failure of the probe.
int IgnoreErrors(Display*, XErrorEvent*)
{
    // Xlib makes no use of this value. What matters is that the handler returns at all: the
    // default one prints the error and ends the process.
    return 0;
}

// The window's title as its EWMH name (UTF-8, which SDL's own boxes and
// windows set) or its plain WM_NAME: whichever equals title.
bool HasTitle(Display* display, Window window, const std::string& title)
{
    char* name = nullptr;
    bool same = false;
    // The name is Xlib's allocation, so it is compared before it is freed.
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        same = title == name;
        XFree(name);
    }
    if (same)
        return true;
    // Format() stays 0 when the property is missing or has another type, so the test for 8 also
    // keeps the null pointer from being read. The string is built from the count, not up to a
    // terminator.
    const XProperty netName(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
    return netName.Format() == 8
        && std::string(reinterpret_cast<const char*>(netName.Bytes()), netName.Count()) == title;
}

} // namespace

XProbe::XProbe(const std::string& display)
    : mDisplay(XOpenDisplay(display.empty() ? nullptr : display.c_str()))
{
    // The handler belongs to the process, not to this display, and stays in place after the probe
    // has gone. With it set, a request on a vanished window shows up as a failed return value,
    // which the methods below test.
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

// Searches depth first below parent, which is not tested itself: a child comes before its own
// descendants, and the first match ends the search. XQueryTree lists children bottom first, so of
// two matching siblings the lower one is found. The descent is needed because a window manager
// puts a program's window inside its frame.
unsigned long XProbe::Find(unsigned long parent, const std::string& title, int mapState)
{
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(mDisplay, parent, &root, &up, &children, &count) == 0)
        return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        // The map state must match exactly. A mapped window below an unmapped ancestor is
        // IsUnviewable, so neither of the two public searches returns it.
        XWindowAttributes attributes {};
        if (HasTitle(mDisplay, children[i], title)
            && XGetWindowAttributes(mDisplay, children[i], &attributes) != 0
            && attributes.map_state == mapState)
            found = children[i];
        if (found == 0)
            found = Find(children[i], title, mapState);
    }
    // The list is the caller's to free, and is null when the window has no children.
    if (children != nullptr)
        XFree(children);
    return found;
}

unsigned long XProbe::FindWindow(const std::string& title)
{
    return mDisplay != nullptr ? Find(DefaultRootWindow(mDisplay), title, IsViewable) : 0;
}

unsigned long XProbe::FindUnmappedWindow(const std::string& title)
{
    return mDisplay != nullptr ? Find(DefaultRootWindow(mDisplay), title, IsUnmapped) : 0;
}

void XProbe::MapWindow(unsigned long window)
{
    if (mDisplay == nullptr)
        return;
    XMapRaised(mDisplay, window);
    // Pushes the request out without waiting for it to be carried out, so the window may not be
    // viewable yet when this returns.
    XFlush(mDisplay);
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
    return GrabArea(window, 0, 0, attributes.width, attributes.height, pixels, width, height);
}

bool XProbe::GrabOnScreen(unsigned long window, std::vector<uint32_t>& pixels, int& width, int& height)
{
    if (mDisplay == nullptr)
        return false;
    const Window root = DefaultRootWindow(mDisplay);
    XWindowAttributes attributes {};
    int x = 0;
    int y = 0;
    Window child = 0;
    // Translating the window's corner (0, 0) to the root gives its place on the screen, however
    // deep inside frames it lies. Either call fails when the window is gone.
    if (XGetWindowAttributes(mDisplay, window, &attributes) == 0
        || XTranslateCoordinates(mDisplay, window, root, 0, 0, &x, &y, &child) == 0)
        return false;
    // The part that lies on the screen.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + attributes.width, ScreenWidth());
    const int bottom = std::min(y + attributes.height, ScreenHeight());
    // A window 100 wide at x = -30 on a wider screen gives left 0 and right 70, so 70 columns are
    // read. One wholly off the screen gives no positive size and is refused here, since XGetImage
    // fails for an area outside the root.
    return right > left && bottom > top
        && GrabArea(root, left, top, right - left, bottom - top, pixels, width, height);
}

bool XProbe::GrabArea(unsigned long window, int x, int y, int areaWidth, int areaHeight,
    std::vector<uint32_t>& pixels, int& width, int& height)
{
    // Fails for a window that is not viewable or an area reaching outside it. The results are
    // written only after this, so a failed capture leaves the caller's values alone.
    XImage* image = XGetImage(mDisplay, window, x, y, static_cast<unsigned>(areaWidth),
        static_cast<unsigned>(areaHeight), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    width = areaWidth;
    height = areaHeight;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    // This x and y hide the parameters on purpose of the image: XGetPixel counts from the image's
    // own corner, wherever the area lies in the window. The mask keeps the low 24 bits and drops
    // what a deeper pixel holds above them.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x]
                = static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    }
    XDestroyImage(image);
    return true;
}

// The property is a row of numbers: width, height, then width x height pixels, with further
// pictures after that. Only the first picture is read.
bool XProbe::WindowIcon(unsigned long window, std::vector<uint32_t>& pixels, int& width, int& height)
{
    if (mDisplay == nullptr || window == 0)
        return false;
    const XProperty icon(mDisplay, window, "_NET_WM_ICON", XA_CARDINAL);
    if (icon.Format() != 32 || icon.Count() < 2)
        return false;
    const unsigned long* values = icon.Longs();
    width = static_cast<int>(values[0]);
    height = static_cast<int>(values[1]);
    const unsigned long size = static_cast<unsigned long>(width) * static_cast<unsigned long>(height);
    // Two values are taken by the size itself, so a 16 x 16 icon needs 256 + 2 = 258 values. The
    // signs are tested first, as a negative side would make the unsigned size meaningless. On a
    // refusal width and height already hold what the property claimed.
    if (width <= 0 || height <= 0 || size > icon.Count() - 2)
        return false;
    pixels.assign(values + 2, values + 2 + size);
    return true;
}

std::string XProbe::IconProblem(
    unsigned long window, const std::vector<uint32_t>& picture, int width, int height)
{
    std::vector<uint32_t> pixels;
    int gotWidth = 0;
    int gotHeight = 0;
    if (!WindowIcon(window, pixels, gotWidth, gotHeight))
        return "no icon";
    // The size is compared before the pixels so that the message can tell a wrong size from a
    // wrong picture. The pixel comparison below includes the alpha byte.
    if (gotWidth != width || gotHeight != height)
        return "an icon of " + std::to_string(gotWidth) + "x" + std::to_string(gotHeight);
    return pixels == picture ? std::string() : "another picture";
}

unsigned long XProbe::TransientFor(unsigned long window)
{
    Window owner = 0;
    return mDisplay != nullptr && XGetTransientForHint(mDisplay, window, &owner) != 0 ? owner : 0;
}

unsigned long XProbe::TopLevelOf(unsigned long window)
{
    if (mDisplay == nullptr)
        return 0;
    const Window root = DefaultRootWindow(mDisplay);
    // Climbs until the parent is the root. A parent of 0 means the window given was the root,
    // which is then returned itself; a window that goes during the climb gives 0.
    for (;;) {
        Window rootSeen = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(mDisplay, window, &rootSeen, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

bool XProbe::IsAbove(unsigned long upper, unsigned long lower)
{
    if (mDisplay == nullptr)
        return false;
    const Window upperTop = TopLevelOf(upper);
    const Window lowerTop = TopLevelOf(lower);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(mDisplay, DefaultRootWindow(mDisplay), &root, &parent, &children, &count) == 0)
        return false;
    // Bottom first.
    int upperAt = -1;
    int lowerAt = -1;
    for (unsigned int i = 0; i < count; ++i) {
        if (children[i] == upperTop)
            upperAt = static_cast<int>(i);
        if (children[i] == lowerTop)
            lowerAt = static_cast<int>(i);
    }
    if (children != nullptr)
        XFree(children);
    // A window that is gone has top level 0, which matches no child, so its index stays -1 and the
    // answer is false. Two windows inside the same frame share one index and are not above each
    // other either.
    return upperAt >= 0 && lowerAt >= 0 && upperAt > lowerAt;
}

bool XProbe::ScreenPosition(unsigned long window, int& x, int& y)
{
    if (mDisplay == nullptr || window == 0)
        return false;
    Window child = 0;
    return XTranslateCoordinates(mDisplay, window, DefaultRootWindow(mDisplay), 0, 0, &x, &y, &child) != 0;
}

void XProbe::MovePointer(unsigned long window, int x, int y)
{
    if (mDisplay == nullptr)
        return;
    // With None as the source the move is unconditional, and x and y count from the window's
    // corner. The sync makes sure the server has moved the pointer before a following Click asks
    // where it is.
    XWarpPointer(mDisplay, None, window, 0, 0, 0, 0, x, y);
    XSync(mDisplay, False);
}

void XProbe::Click(unsigned long window, unsigned int button)
{
    if (mDisplay == nullptr)
        return;
    XButtonEvent event {};
    event.display = mDisplay;
    event.window = window;
    event.root = DefaultRootWindow(mDisplay);
    event.subwindow = None;
    event.time = CurrentTime;
    Window child = None;
    unsigned int mask = 0;
    // Fills in the pointer's place relative to both the root and the window, and the buttons and
    // modifiers held now.
    XQueryPointer(
        mDisplay, window, &event.root, &child, &event.x_root, &event.y_root, &event.x, &event.y, &mask);
    event.same_screen = True;
    event.button = button;
    event.type = ButtonPress;
    event.state = mask;
    XSendEvent(mDisplay, window, True, ButtonPressMask, reinterpret_cast<XEvent*>(&event));
    event.type = ButtonRelease;
    // An event's state is the one just before it, so the press leaves the button out and the
    // release has it in. Button 3 shifts Button1Mask by 2, which is Button3Mask; the number must
    // be at least 1.
    event.state = mask | (Button1Mask << (button - 1));
    XSendEvent(mDisplay, window, True, ButtonReleaseMask, reinterpret_cast<XEvent*>(&event));
    XFlush(mDisplay);
}

void XProbe::SetScreenSaver(int timeoutSeconds)
{
    if (mDisplay == nullptr)
        return;
    // The 0 is the interval for changing the saver's pattern, which turns that off; blanking and
    // exposures stay at the server's defaults.
    XSetScreenSaver(mDisplay, timeoutSeconds, 0, DefaultBlanking, DefaultExposures);
    XSync(mDisplay, False);
}

void XProbe::SuspendScreenSaver(bool suspend)
{
    if (mDisplay == nullptr)
        return;
    // The suspension belongs to this connection, so it also ends when the probe closes.
    XScreenSaverSuspend(mDisplay, suspend ? True : False);
    XSync(mDisplay, False);
}

void XProbe::ForceScreenSaver(bool on)
{
    if (mDisplay == nullptr)
        return;
    // A reset also starts the idle time afresh, as real input would.
    XForceScreenSaver(mDisplay, on ? ScreenSaverActive : ScreenSaverReset);
    XSync(mDisplay, False);
}

void XProbe::SendKey(unsigned long window, unsigned long keysym)
{
    SendKeys(window, { keysym });
}

void XProbe::SendKeys(unsigned long window, const std::vector<unsigned long>& keysyms)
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
    // Each event carries the modifiers held down at the time, as the
    // server's own do.
    const auto modifierOf = [](unsigned long keysym) -> unsigned int {
        // Only these six keys change the state; Alt is taken to be Mod1, as keyboards are usually
        // mapped.
        switch (keysym) {
        case XK_Shift_L:
        case XK_Shift_R:
            return ShiftMask;
        case XK_Control_L:
        case XK_Control_R:
            return ControlMask;
        case XK_Alt_L:
        case XK_Alt_R:
            return Mod1Mask;
        default:
            return 0;
        }
    };
    key.state = 0;
    key.type = KeyPress;
    for (const unsigned long keysym : keysyms) {
        // The event carries a key code, not the keysym, and the program works the character out
        // from code and state. A capital letter therefore needs Shift in the list before it.
        key.keycode = XKeysymToKeycode(mDisplay, keysym);
        XSendEvent(mDisplay, window, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
        // Added after the sending, so a key's own press does not show it as held. For Control,
        // Alt, d the presses carry nothing, Control, and Control with Alt; the releases of d and
        // Alt carry both, that of Control just Control.
        key.state |= modifierOf(keysym);
    }
    key.type = KeyRelease;
    for (auto keysym = keysyms.rbegin(); keysym != keysyms.rend(); ++keysym) {
        key.keycode = XKeysymToKeycode(mDisplay, *keysym);
        XSendEvent(mDisplay, window, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&key));
        key.state &= ~modifierOf(*keysym);
    }
    XFlush(mDisplay);
}

} // namespace KolviTest

namespace KolviTest {

std::string CheckPlainWindowDrawn(
    XProbe& probe, unsigned long window, int minWidth, int minHeight, size_t minDark)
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
        // The three channels added up, from 0 for black to 765 for white. 0xF0F0F0 gives 720 and
        // is light, 0x202020 gives 96 and is dark, 0x808080 gives 384 and counts as neither.
        const uint32_t sum = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        light += sum > 600 ? 1 : 0;
        dark += sum < 200 ? 1 : 0;
    }
    // Tested before the dark pixels, as an all black window would have plenty of those and pass
    // for one with text.
    if (light < pixels.size() / 2)
        return "the window is not drawn (" + std::to_string(light) + " light pixels)";
    if (dark < minDark)
        return "no text on the window (" + std::to_string(dark) + " dark pixels)";
    return {};
}

std::string CheckTextWindowDrawn(
    XProbe& probe, unsigned long window, int minWidth, int minHeight, size_t minText)
{
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (!probe.Grab(window, pixels, width, height))
        return "cannot read the window's pixels";
    return CheckTextPixels(pixels, width, height, minWidth, minHeight, minText);
}

std::string CheckTextPixels(
    const std::vector<uint32_t>& pixels, int width, int height, int minWidth, int minHeight, size_t minText)
{
    if (width < minWidth || height < minHeight)
        return "the window is " + std::to_string(width) + " x " + std::to_string(height);
    std::map<uint32_t, size_t> counts;
    for (uint32_t p : pixels)
        ++counts[p];
    uint32_t background = 0;
    size_t most = 0;
    for (const auto& [colour, count] : counts) {
        // The map runs in ascending colour order and only a larger count replaces the choice, so a
        // tie goes to the smaller colour value.
        if (count > most) {
            background = colour;
            most = count;
        }
    }
    if (most < pixels.size() / 2)
        return "the window has no background (" + std::to_string(most) + " pixels of its commonest colour)";
    // Returns int so that the difference below can go negative before std::abs takes it.
    const auto luma
        = [](uint32_t p) { return static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)); };
    size_t text = 0;
    // On white (765), 0x404040 text gives 192, a difference of 573, and counts; a 0xC0C0C0 edge
    // gives 576, a difference of 189, and does not.
    for (uint32_t p : pixels)
        text += std::abs(luma(p) - luma(background)) > 300 ? 1 : 0;
    if (text < minText)
        return "no text on the window (" + std::to_string(text) + " pixels set off from its background)";
    return {};
}

} // namespace KolviTest
