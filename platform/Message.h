#pragma once

#include <cstdint>

namespace Kolvi {

// Identifies a window of the platform layer; 0 is "no window".
using WindowId = uint32_t;

// One window message as the window procedure receives it.
struct Message {
    WindowId mWindow = 0;
    uint32_t mMessage = 0;
    uint64_t mWParam = 0;
    int64_t mLParam = 0;

    bool operator==(const Message&) const = default;
};

// Two 16-bit halves packed the way mouse and size messages carry positions.
inline int64_t MakeLParam(int low, int high)
{
    return static_cast<int64_t>(static_cast<uint32_t>(static_cast<uint16_t>(low))
        | (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}

// Signed 16-bit x and y of a mouse message.
inline int LParamX(int64_t lParam)
{
    return static_cast<int16_t>(static_cast<uint16_t>(lParam & 0xFFFF));
}
inline int LParamY(int64_t lParam)
{
    return static_cast<int16_t>(static_cast<uint16_t>((lParam >> 16) & 0xFFFF));
}

// Signed wheel delta from the high word of a WM_MOUSEWHEEL wParam.
inline int WheelDelta(uint64_t wParam)
{
    return static_cast<int16_t>(static_cast<uint16_t>((wParam >> 16) & 0xFFFF));
}

} // namespace Kolvi
