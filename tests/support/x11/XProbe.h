#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;

namespace KolviTest {

// A connection of its own to an X server (the one DISPLAY names unless a
// display is given), to look at what the program shows and to act on it as
// a user would.
class XProbe {
public:
    explicit XProbe(const std::string& display = {});
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool IsOpen() const { return mDisplay != nullptr; }
    int ScreenWidth() const;
    int ScreenHeight() const;
    // The viewable window (at any depth) whose title is title, by its EWMH
    // name or its WM_NAME; 0 when none.
    unsigned long FindWindow(const std::string& title);
    // A window whose title is title that exists but is not mapped; 0 when
    // none.
    unsigned long FindUnmappedWindow(const std::string& title);
    // Asks for the window to be mapped and raised, as its program did: a
    // window manager passes the request on, a bare server maps it at once.
    void MapWindow(unsigned long window);
    // The window's pixels as 0xRRGGBB words, row by row; the whole screen
    // for window 0.
    bool Grab(unsigned long window, std::vector<uint32_t>& pixels, int& width, int& height);
    // What the screen shows where the window lies (the window itself, or
    // whatever covers it), as Grab gives it.
    bool GrabOnScreen(unsigned long window, std::vector<uint32_t>& pixels, int& width, int& height);
    // A key (an X keysym) pressed and let go, sent to the window.
    void SendKey(unsigned long window, unsigned long keysym);
    // Keys pressed in order and let go in the reverse order, as a chord
    // with its modifiers first (Control, Alt, then "d").
    void SendKeys(unsigned long window, const std::vector<unsigned long>& keysyms);
    // The first picture of the window's icon as a window manager reads it
    // (_NET_WM_ICON): its size and 0xAARRGGBB pixels, row by row; false
    // when the window has none.
    bool WindowIcon(unsigned long window, std::vector<uint32_t>& pixels, int& width, int& height);
    // Empty when the window's icon is picture (width x height pixels, as
    // WindowIcon gives them); else what it carries instead: "no icon", "an
    // icon of <w>x<h>" or "another picture".
    std::string IconProblem(unsigned long window, const std::vector<uint32_t>& picture, int width, int height);
    // The window the window manager is asked to keep it above (its
    // WM_TRANSIENT_FOR); 0 when none.
    unsigned long TransientFor(unsigned long window);
    // The screen's own window holding the window, for stacking: the window
    // itself, or the frame a window manager put it in.
    unsigned long TopLevelOf(unsigned long window);
    // The first window lies above the second in the screen's stacking order.
    bool IsAbove(unsigned long upper, unsigned long lower);
    // Where the window's top-left corner lies on the screen; false when the
    // window is gone.
    bool ScreenPosition(unsigned long window, int& x, int& y);
    // Moves the pointer to a point of the window, as the user's mouse would.
    void MovePointer(unsigned long window, int x, int y);
    // Presses and lets go a mouse button (1: the left one) where the
    // pointer is, over the window.
    void Click(unsigned long window, unsigned int button);

    // The server's screen saver: its timeout in seconds (0: off); kept from
    // starting while this connection asks so (the timeout still shows);
    // started or stopped at once.
    void SetScreenSaver(int timeoutSeconds);
    void SuspendScreenSaver(bool suspend);
    void ForceScreenSaver(bool on);

private:
    unsigned long Find(unsigned long parent, const std::string& title, int mapState);
    bool GrabArea(unsigned long window, int x, int y, int areaWidth, int areaHeight,
        std::vector<uint32_t>& pixels, int& width, int& height);

    _XDisplay* mDisplay = nullptr;
};

// Empty when the window shows the platform's plain look with text on it:
// at least minWidth x minHeight, mostly light, with at least minDark dark
// pixels; else what is wrong.
std::string CheckPlainWindowDrawn(
    XProbe& probe, unsigned long window, int minWidth, int minHeight, size_t minDark);

// Empty when the window shows text on a background of any look (the
// platform's own, or a library's dark box): at least minWidth x minHeight,
// one colour over at least half of it, and at least minText pixels far
// lighter or darker than that colour; else what is wrong.
std::string CheckTextWindowDrawn(
    XProbe& probe, unsigned long window, int minWidth, int minHeight, size_t minText);
// The same check on pixels as Grab gives them.
std::string CheckTextPixels(
    const std::vector<uint32_t>& pixels, int width, int height, int minWidth, int minHeight, size_t minText);

} // namespace KolviTest
