#pragma once

#include "platform/CallFaults.h"
#include "platform/gfx/GfxResult.h"

namespace Kolvi {

// The display calls a test can make fail.
enum DDCall {
    DDCALL_CREATE, // the plain device ("DirectDrawCreate")
    DDCALL_CREATE_EX, // the full device ("DirectDrawCreateEx")
    DDCALL_QUERY_INTERFACE,
    DDCALL_SET_COOPERATIVE_LEVEL,
    DDCALL_SET_DISPLAY_MODE,
    DDCALL_CREATE_SURFACE,
    DDCALL_GET_ATTACHED_SURFACE,
    DDCALL_CREATE_CLIPPER,
    DDCALL_CLIPPER_SET_WINDOW,
    DDCALL_SET_CLIPPER,
    DDCALL_GET_MONITOR_FREQUENCY,
    DDCALL_WAIT_FOR_VERTICAL_BLANK,
    DDCALL_GET_SCAN_LINE,
    DDCALL_BLT,
    DDCALL_FLIP,
    DDCALL_LOCK,
    DDCALL_SET_COLOR_KEY,
    DDCALL_CREATE_DEVICE, // the 3D device
    DDCALL_COUNT,
};

// Chosen display calls answer chosen codes. Thread-safe.
class DDFaults : public CallFaults {
public:
    DDFaults()
        : CallFaults(DDCALL_COUNT)
    {
    }
};

} // namespace Kolvi
