#pragma once

#include "platform/Win32Codes.h"

#include <cstdint>

// The mouse messages of the window procedure as the widget manager and the
// demo stream take them.

namespace Kolvi {

inline bool IsMouseMessage(uint32_t id)
{
    return id >= WM_MOUSEMOVE && id <= WM_MBUTTONUP;
}

// The click count of a button message as the widget manager and the demo
// stream take it: 1 left, 2 left double click, -1 right, -2 right double
// click, 3 middle; 0 for anything else.
inline int ClickCountOf(uint32_t id)
{
    switch (id) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return 1;
    case WM_LBUTTONDBLCLK:
        return 2;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return -1;
    case WM_RBUTTONDBLCLK:
        return -2;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return 3;
    default:
        return 0;
    }
}

inline bool IsButtonDown(uint32_t id)
{
    return id == WM_LBUTTONDOWN || id == WM_LBUTTONDBLCLK || id == WM_RBUTTONDOWN || id == WM_RBUTTONDBLCLK
        || id == WM_MBUTTONDOWN;
}

inline bool IsButtonUp(uint32_t id)
{
    return id == WM_LBUTTONUP || id == WM_RBUTTONUP || id == WM_MBUTTONUP;
}

} // namespace Kolvi
