#pragma once

#include "platform/gfx/GfxResult.h"

#include <mutex>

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

// Chosen calls answer chosen codes. Thread-safe.
class DDFaults {
public:
    // After `skip` more calls that go through, the call answers `code`,
    // `times` times (-1: from then on).
    void Inject(DDCall call, GfxResult code, int skip = 0, int times = -1);
    void Clear(DDCall call);
    void ClearAll();
    // GFX_OK, or the code the call is to answer now; counts the call.
    GfxResult Check(DDCall call);
    // How many times the call was made (failed or not).
    int CallCount(DDCall call) const;

private:
    struct Fault {
        GfxResult mCode = GFX_OK;
        int mSkip = 0;
        int mTimes = 0;
    };
    mutable std::mutex mMutex;
    Fault mFaults[DDCALL_COUNT];
    int mCounts[DDCALL_COUNT] = {};
};

} // namespace Kolvi
