#pragma once

#include "platform/gfx/DDObject.h"
#include "platform/gfx/DDScreen.h"
#include "platform/gfx/DDTypes.h"
#include "platform/gfx/GfxResult.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace Kolvi {

class DDScreen;
class DDSurface;
class Window;
struct DDAdapterState;
struct DDDeviceCore;

// Binds a window to a surface: blits onto the surface then write only where
// the window's client area lies on it, so a window partly off the screen
// neither fails nor draws past the screen's edge. The client area's size is
// taken when the window is bound; its place on the screen is the device's.
class DDClipper : public DDObject {
public:
    GfxResult SetWindow(Window* window);
    // False while no window is bound.
    bool GetClientSize(int& width, int& height) const;

private:
    friend class DDDevice;
    explicit DDClipper(std::shared_ptr<DDAdapterState> state);
    ~DDClipper() override = default;

    std::shared_ptr<DDAdapterState> mState;
    mutable std::mutex mMutex; // guards the fields below
    bool mHasWindow = false;
    int mClientWidth = 0;
    int mClientHeight = 0;
};

// The 3D device made on a surface. No adapter offers one yet: Create3DDevice
// always fails.
class DDDevice3D : public DDObject {
protected:
    ~DDDevice3D() override = default;
};

// The display device: cooperative level, display mode, surfaces, clipper,
// vertical blank and the adapter's facts. A device made by the full creation
// (IsFull) also takes the full surface description; the plain one only the
// legacy description.
//
// Writes to the primary surface are shown by the main thread (the one that
// made the device): a write made there is shown at once; a write made by
// another thread asks the main thread through the window system's pump,
// whose hook shows it (ShowPending).
class DDDevice : public DDObject {
public:
    bool IsFull() const { return mFull; }
    // The plain interface of the same device, with a reference added.
    GfxResult QueryLegacy(DDDevice** out);

    // COOPERATIVE_NORMAL, or COOPERATIVE_FULLSCREEN | COOPERATIVE_EXCLUSIVE;
    // the window the primary surface is shown in.
    GfxResult SetCooperativeLevel(Window* window, uint32_t flags);
    // Needs the exclusive level. A 16-bit mode is 565 or 555 as the adapter
    // is set up; the mode may come out at another depth (adapter set-up).
    GfxResult SetDisplayMode(int width, int height, int bitCount);
    GfxResult RestoreDisplayMode();
    GfxResult CreateSurface(const DDSurfaceDesc& desc, DDSurface** out); // full device only
    GfxResult CreateSurface(const DDLegacySurfaceDesc& desc, DDSurface** out);
    GfxResult CreateClipper(uint32_t flags, DDClipper** out);
    GfxResult GetMonitorFrequency(uint32_t& hertz);
    GfxResult WaitForVerticalBlank(uint32_t flags);
    GfxResult GetScanLine(uint32_t& line);
    GfxResult GetAvailableVidMem(uint32_t caps, uint32_t& total, uint32_t& free);
    GfxResult GetDeviceIdentifier(DDDeviceIdentifier& identifier);
    // The current display mode: size and pixel format.
    GfxResult GetDisplayMode(DDSurfaceDesc& desc);
    GfxResult FlipToGDISurface();
    GfxResult Create3DDevice(DDSurface* target, DDDevice3D** out);

    // Where the window's client area starts on the primary surface.
    void GetClientOrigin(Window* window, int& x, int& y);
    // Height of the whole screen in pixels.
    int GetScreenHeight();

    // Main thread: shows a write another thread made to the primary.
    void ShowPending();
    // A picture the screen draws over every frame of the primary (see
    // DDOverlay), its top-left corner at (x, y) of the primary; null pixels
    // take it away. Main thread.
    void SetOverlay(const uint32_t* argb, int width, int height, int x, int y);
    // Moves the picture, from any thread; with show the frame is shown again
    // with it (by the main thread), otherwise it goes there with the next
    // frame.
    void MoveOverlay(int x, int y, bool show);
    bool HasOverlay();
    // Every surface of this device reports GFX_ERR_SURFACE_LOST until
    // restored (the system took the display away).
    void LoseSurfaces();
    // The screen the primary is shown on (null before a cooperative level).
    DDScreen* GetScreen() const { return mScreen.get(); }

private:
    friend class DDAdapter;
    friend struct DDDeviceCore;

    DDDevice(std::shared_ptr<DDAdapterState> state, bool full);
    ~DDDevice() override;

    GfxResult CreateSurfaceFrom(const DDSurfaceDesc& desc, DDSurface** out);
    GfxResult CreatePrimary(const DDSurfaceDesc& desc, DDSurface** out);
    // The format and size of the screen right now.
    DDPixelFormat CurrentFormat() const;
    void PrimaryWritten();
    GfxResult ShowNow();

    std::shared_ptr<DDAdapterState> mState;
    std::shared_ptr<DDDeviceCore> mCore;
    bool mFull;
    std::thread::id mMainThread;
    int mPumpHook = 0;
    std::unique_ptr<DDScreen> mScreen;
    Window* mWindow = nullptr;
    uint32_t mCooperative = 0;
    bool mModeSet = false;
    int mModeWidth = 0;
    int mModeHeight = 0;
    DDPixelFormat mModeFormat;
    std::atomic<bool> mShowPending { false };
    std::mutex mOverlayMutex; // guards the two below
    bool mHasOverlay = false;
    DDOverlay mOverlay;
    int mScanLine = 0;
};

} // namespace Kolvi
