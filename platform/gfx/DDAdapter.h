#pragma once

#include "platform/gfx/DDFaults.h"
#include "platform/gfx/DDTypes.h"
#include "platform/gfx/GfxResult.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kolvi {

class DDDevice;
class DDScreen;
class Window;
class WindowSystem;

// What the machine's display looks like to the program. Set it up before
// devices are made.
struct DDAdapterConfig {
    // Which of the two device creations the display library offers.
    bool mHasCreate = true;
    bool mHasCreateEx = true;
    // The desktop's format (windowed primary and surfaces made without a
    // format): X8R8G8B8, R5G6B5, X1R5G5B5, R8G8B8 or Palette8.
    DDPixelFormat mDesktopFormat = DDPixelFormat::X8R8G8B8();
    // What a 16-bit display mode gives: R5G6B5 or X1R5G5B5.
    DDPixelFormat mSixteenBitFormat = DDPixelFormat::R5G6B5();
    // Not 0: every display mode comes out at this depth instead.
    int mModeBitCountOverride = 0;
    // The desktop's size; 0 x 0 makes the windowed primary the size of the
    // window's client area, which then starts at (0, 0) of it.
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    // Where a window's client area starts on a desktop of the size above.
    int mClientOriginX = 0;
    int mClientOriginY = 0;
    // The monitor's refresh in Hz (0: the system's when it tells, else 0).
    int mMonitorFrequency = 0;
    bool mMonitorFrequencyFails = false;
    // Video memory in bytes; surfaces in video memory take from it.
    uint64_t mVideoMemory = 64ull << 20;
    DDDeviceIdentifier mIdentifier;
    // Scan lines answered by GetScanLine in turn (then GFX_ERR_UNSUPPORTED).
    std::vector<int> mScanLines;
};

struct DDAdapterState;

// The display library: the two ways of making a device, the machine's set-up,
// fault injection and a recording of the surface calls.
class DDAdapter {
public:
    using ScreenFactory = std::function<std::unique_ptr<DDScreen>(Window* window)>;

    // windows: where the main thread's pump runs the presentation hook (null:
    // whoever draws off the main thread calls DDDevice::ShowPending).
    DDAdapter(ScreenFactory screens, WindowSystem* windows);
    ~DDAdapter();
    DDAdapter(const DDAdapter&) = delete;
    DDAdapter& operator=(const DDAdapter&) = delete;

    DDAdapterConfig& GetConfig();
    DDFaults& GetFaults();
    // Where a monitor frequency of 0 in the set-up is asked for (main thread).
    void SetFrequencySource(std::function<int(Window* window)> source);

    bool HasCreate() const;
    bool HasCreateEx() const;
    // The plain device; GFX_ERR_UNSUPPORTED when the library lacks it.
    GfxResult Create(DDDevice** out);
    // The full device; GFX_ERR_UNSUPPORTED when the library lacks it.
    GfxResult CreateEx(DDDevice** out);

    // Recording of the calls made on surfaces and devices, one line each
    // ("Blt DrawSurface->Primary (0,0,800,600)->(0,0,800,600) WAIT").
    void SetRecording(bool on);
    std::vector<std::string> TakeRecording();

    // Counts for tests.
    int GetSurfacesMadeFull() const;
    int GetSurfacesMadeLegacy() const;
    int GetLiveSurfaces() const;
    uint64_t GetVideoMemoryUsed() const;
    // The screen of the newest device that has one (null when none).
    DDScreen* GetCurrentScreen() const;

private:
    std::shared_ptr<DDAdapterState> mState;
};

} // namespace Kolvi
