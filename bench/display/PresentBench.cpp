/*
 * Measures a whole-frame blit into the primary surface through the system platform, with SDL's
 * dummy driver as the default. PresentSetup builds the window, the device and both surfaces in its
 * constructor and gives up early if video, window or device fails. RunPresent therefore asks
 * Ready() before it times anything, and repeats the same blit in each iteration. The two
 * registered cases differ only in the desktop format they pass.
 */
#include "platform/Platform.h"
#include "platform/gfx/DDAdapter.h"
#include "platform/gfx/DDDevice.h"
#include "platform/gfx/DDScreen.h"
#include "platform/gfx/DDSurface.h"
#include "platform/system/SystemPlatform.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Kolvi;

namespace {

// An 800 x 600 window on SDL's dummy video driver (software renderer), its
// primary surface and a draw surface holding a frame.
struct PresentSetup {
    std::unique_ptr<Platform> mPlatform;
    std::unique_ptr<Window> mWindow;
    DDDevice* mDevice = nullptr;
    DDSurface* mPrimary = nullptr;
    DDSurface* mDraw = nullptr;

    // Each step needs the one before: video, then the window, then the device that is tied to the
    // window, then the surfaces. An early return leaves both surface pointers null.
    explicit PresentSetup(const DDPixelFormat& format)
    {
        // The final 0 keeps a value that is already in the environment, so another driver can be
        // chosen from outside. Both variables must be set before StartVideo.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_RENDER_DRIVER", "software", 0);
        mPlatform = CreateSystemPlatform();
        if (!mPlatform->GetWindows().StartVideo())
            return;
        WindowDesc desc;
        desc.mWidth = 800;
        desc.mHeight = 600;
        mWindow = mPlatform->GetWindows().CreateWindow(desc);
        DDAdapter& adapter = mPlatform->GetGraphics();
        adapter.GetConfig().mDesktopFormat = format;
        if (!mWindow || adapter.CreateEx(&mDevice) != GFX_OK)
            return;
        mDevice->SetCooperativeLevel(mWindow.get(), COOPERATIVE_NORMAL);
        DDSurfaceDesc primary;
        primary.mFlags = SURFACE_DESC_CAPS;
        primary.mCaps = SURFACE_CAPS_PRIMARY;
        mDevice->CreateSurface(primary, &mPrimary);
        DDSurfaceDesc draw;
        draw.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT;
        draw.mWidth = 800;
        draw.mHeight = 600;
        draw.mCaps = SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_SYSTEM_MEMORY;
        mDevice->CreateSurface(draw, &mDraw);
        if (mDraw != nullptr) {
            DDSurfaceDesc locked;
            if (mDraw->Lock(nullptr, locked, SURFACE_LOCK_WAIT) == GFX_OK) {
                // Row y is filled with the byte y modulo 256, so row 300 holds 0x2C. Rows are
                // reached through the pitch, which may be larger than the visible row; the length
                // written is 1600 bytes at 2 bytes per pixel and 3200 at 4.
                for (int y = 0; y < 600; ++y)
                    std::memset(static_cast<uint8_t*>(locked.mSurface) + y * locked.mPitch, y & 0xFF,
                        static_cast<size_t>(800 * locked.mPixelFormat.BytesPerPixel()));
                mDraw->Unlock(nullptr);
            }
        }
    }

    // Surfaces go before the device that made them, and the device before its window. mPlatform is
    // declared first, so it is destroyed last, after this body.
    ~PresentSetup()
    {
        ReleaseDDObject(mDraw);
        ReleaseDDObject(mPrimary);
        ReleaseDDObject(mDevice);
        mWindow.reset();
    }

    bool Ready() const { return mPrimary != nullptr && mDraw != nullptr; }
};

void RunPresent(benchmark::State& state, const DDPixelFormat& format)
{
    PresentSetup setup(format);
    if (!setup.Ready()) {
        state.SkipWithError("no SDL video");
        return;
    }
    for (auto _ : state) {
        // The blit into the primary surface shows it: texture upload,
        // copy and present.
        if (setup.mPrimary->Blt(nullptr, setup.mDraw, nullptr, BLIT_WAIT, nullptr) != GFX_OK) {
            state.SkipWithError("present failed");
            break;
        }
    }
    // Items are pixels, 480000 for each iteration.
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}

} // namespace

// A whole 800 x 600 frame presented from a 32-bit X8R8G8B8 surface.
static void PresentFrame32(benchmark::State& state)
{
    RunPresent(state, DDPixelFormat::X8R8G8B8());
}
BENCHMARK(PresentFrame32)->Unit(benchmark::kMicrosecond);

// The same from a 16-bit 565 surface.
static void PresentFrame565(benchmark::State& state)
{
    RunPresent(state, DDPixelFormat::R5G6B5());
}
BENCHMARK(PresentFrame565)->Unit(benchmark::kMicrosecond);
