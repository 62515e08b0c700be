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
    // The viewable window (at any depth) whose title is title; 0 when none.
    unsigned long FindWindow(const std::string& title);
    // The window's pixels as 0xRRGGBB words, row by row; the whole screen
    // for window 0.
    bool Grab(unsigned long window, std::vector<uint32_t>& pixels, int& width, int& height);
    // A key (an X keysym) pressed and let go, sent to the window.
    void SendKey(unsigned long window, unsigned long keysym);

private:
    unsigned long Find(unsigned long parent, const std::string& title);

    _XDisplay* mDisplay = nullptr;
};

// Empty when the window shows the platform's plain look with text on it:
// at least minWidth x minHeight, mostly light, with at least minDark dark
// pixels; else what is wrong.
std::string CheckPlainWindowDrawn(XProbe& probe, unsigned long window, int minWidth, int minHeight, size_t minDark);

} // namespace KolviTest
