#pragma once

#include <X11/Xlib.h>

namespace KolviTest {

// A window's property of one type, read whole; Count() is 0 when the window
// has none of that type. Values of format 32 come one long each, whatever
// the size of a long.
class XProperty {
public:
    XProperty(Display* display, Window window, const char* name, Atom type);
    ~XProperty();
    XProperty(const XProperty&) = delete;
    XProperty& operator=(const XProperty&) = delete;

    int Format() const { return mFormat; }
    unsigned long Count() const { return mCount; }
    const unsigned char* Bytes() const { return mBytes; }
    const unsigned long* Longs() const { return reinterpret_cast<const unsigned long*>(mBytes); }

private:
    int mFormat = 0;
    unsigned long mCount = 0;
    unsigned char* mBytes = nullptr;
};

} // namespace KolviTest
