/*
 * Reads a window's property into memory that Xlib allocates and the destructor frees.
 */
#include "support/x11/XProperty.h"

namespace KolviTest {

XProperty::XProperty(Display* display, Window window, const char* name, Atom type)
{
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1L << 20, False, type,
            &actual, &format, &count, &after, &mBytes)
            != Success
        || mBytes == nullptr || actual != type)
        return;
    // Reached only when the type matches; otherwise both stay 0, even if bytes came back.
    mFormat = format;
    mCount = count;
}

XProperty::~XProperty()
{
    if (mBytes != nullptr)
        XFree(mBytes);
}

} // namespace KolviTest
