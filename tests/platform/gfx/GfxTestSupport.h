/*
 * Sets up a device on a fake adapter and window system for surface tests, and reads or paints
 * surface pixels through Lock. MakeDevice has to run first, because the surface helpers and Screen
 * all go through mDevice. Each created surface lands in a Held, which gives up its reference when
 * the test ends. Pixel values are raw words in the surface's own format, with no conversion
 * between formats.
 */
#pragma once

#include "platform/fake/FakeDDAdapter.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/gfx/DDDevice.h"
#include "platform/gfx/DDSurface.h"
#include "platform/gfx/RecordingDDScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace KolviTest {

// Holds one reference and releases it at the end.
template <typename T> struct Held {
    T* mObject = nullptr;
    Held() = default;
    // A copy would release the same single reference a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { Kolvi::ReleaseDDObject(mObject); }
    // For create calls that fill in a pointer. Use it on an empty Held: writing over a held
    // pointer does not release the old object.
    T** Out() { return &mObject; }
    T* operator->() const { return mObject; }
    T* Get() const { return mObject; }
};

// Reads and writes single pixels of a surface through Lock.
inline uint32_t ReadPixel(Kolvi::DDSurface* surface, int x, int y)
{
    Kolvi::DDSurfaceDesc desc;
    // A failed lock reads as 0xDEADBEEF. Formats of three bytes or fewer cannot produce that
    // value, but a 32-bit pixel can.
    if (surface->Lock(nullptr, desc, Kolvi::SURFACE_LOCK_WAIT | Kolvi::SURFACE_LOCK_READ_ONLY)
        != Kolvi::GFX_OK)
        return 0xDEADBEEF;
    const int bytes = desc.mPixelFormat.BytesPerPixel();
    const uint8_t* p = static_cast<const uint8_t*>(desc.mSurface) + y * desc.mPitch + x * bytes;
    // Starts at zero because a narrow pixel fills only the low bytes: the 16-bit texel bytes 11 84
    // give 0x00008411 on a little-endian machine.
    uint32_t v = 0;
    std::memcpy(&v, p, static_cast<size_t>(bytes));
    surface->Unlock(nullptr);
    return v;
}

// Writes every pixel as fn(x, y).
template <typename Fn> void PaintSurface(Kolvi::DDSurface* surface, Fn fn)
{
    Kolvi::DDSurfaceDesc desc;
    // A failed assertion returns from this function only; the calling test carries on with the
    // surface unpainted.
    ASSERT_EQ(surface->Lock(nullptr, desc, Kolvi::SURFACE_LOCK_WAIT), Kolvi::GFX_OK);
    const int bytes = desc.mPixelFormat.BytesPerPixel();
    for (int y = 0; y < desc.mHeight; ++y) {
        uint8_t* row = static_cast<uint8_t*>(desc.mSurface) + y * desc.mPitch;
        for (int x = 0; x < desc.mWidth; ++x) {
            const uint32_t v = fn(x, y);
            std::memcpy(row + x * bytes, &v, static_cast<size_t>(bytes));
        }
    }
    surface->Unlock(nullptr);
}

// Every pixel of the surface, row by row.
inline std::vector<uint32_t> SurfacePixels(Kolvi::DDSurface* surface)
{
    std::vector<uint32_t> out;
    Kolvi::DDSurfaceDesc desc;
    // A failed lock gives an empty vector, so compare the size before indexing. On success pixel
    // (x, y) is at y * width + x, without the pitch's padding.
    if (surface->Lock(nullptr, desc, Kolvi::SURFACE_LOCK_WAIT | Kolvi::SURFACE_LOCK_READ_ONLY)
        != Kolvi::GFX_OK)
        return out;
    const int bytes = desc.mPixelFormat.BytesPerPixel();
    for (int y = 0; y < desc.mHeight; ++y) {
        for (int x = 0; x < desc.mWidth; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, static_cast<const uint8_t*>(desc.mSurface) + y * desc.mPitch + x * bytes,
                static_cast<size_t>(bytes));
            out.push_back(v);
        }
    }
    surface->Unlock(nullptr);
    return out;
}

// A fake adapter on a fake window system, with a device ready for surfaces.
class GfxTest : public ::testing::Test {
protected:
    // Declaration order matters: the adapter is built with the address of mWindows, and
    // destruction runs backwards, so the device goes first, then the window, the adapter and the
    // window system. Surfaces held by a derived fixture go before all of these.
    Kolvi::FakeWindowSystem mWindows;
    std::unique_ptr<Kolvi::DDAdapter> mAdapter = Kolvi::CreateFakeDDAdapter(&mWindows);
    std::unique_ptr<Kolvi::Window> mWindow;
    Held<Kolvi::DDDevice> mDevice;

    void MakeDevice(bool windowed = true, int width = 320, int height = 240)
    {
        Kolvi::WindowDesc desc;
        desc.mKind = windowed ? Kolvi::WINDOW_KIND_FRAMED : Kolvi::WINDOW_KIND_FULLSCREEN;
        desc.mWidth = width;
        desc.mHeight = height;
        mWindow = mWindows.CreateWindow(desc);
        ASSERT_EQ(mAdapter->CreateEx(mDevice.Out()), Kolvi::GFX_OK);
        const uint32_t level = windowed ? Kolvi::COOPERATIVE_NORMAL
                                        : Kolvi::COOPERATIVE_FULLSCREEN | Kolvi::COOPERATIVE_EXCLUSIVE;
        ASSERT_EQ(mDevice->SetCooperativeLevel(mWindow.get(), level), Kolvi::GFX_OK);
    }

    Kolvi::GfxResult MakeSurface(Held<Kolvi::DDSurface>& out, int width, int height,
        const Kolvi::DDPixelFormat* format = nullptr,
        uint32_t caps = Kolvi::SURFACE_CAPS_OFFSCREEN_PLAIN | Kolvi::SURFACE_CAPS_SYSTEM_MEMORY)
    {
        Kolvi::DDSurfaceDesc desc;
        desc.mFlags = Kolvi::SURFACE_DESC_CAPS | Kolvi::SURFACE_DESC_WIDTH | Kolvi::SURFACE_DESC_HEIGHT;
        desc.mWidth = width;
        desc.mHeight = height;
        desc.mCaps = caps;
        // Without a format the flag stays clear, so the descriptor does not claim to carry one.
        if (format != nullptr) {
            desc.mFlags |= Kolvi::SURFACE_DESC_PIXEL_FORMAT;
            desc.mPixelFormat = *format;
        }
        return mDevice->CreateSurface(desc, out.Out());
    }

    Kolvi::GfxResult MakePrimary(Held<Kolvi::DDSurface>& out, bool flipping = false)
    {
        Kolvi::DDSurfaceDesc desc;
        desc.mFlags = Kolvi::SURFACE_DESC_CAPS;
        desc.mCaps = Kolvi::SURFACE_CAPS_PRIMARY;
        // A flipping primary asks for one back buffer, which tests then fetch with
        // GetAttachedSurface.
        if (flipping) {
            desc.mFlags |= Kolvi::SURFACE_DESC_BACK_BUFFER_COUNT;
            desc.mBackBufferCount = 1;
            desc.mCaps |= Kolvi::SURFACE_CAPS_FLIP | Kolvi::SURFACE_CAPS_COMPLEX;
        }
        return mDevice->CreateSurface(desc, out.Out());
    }

    Kolvi::RecordingDDScreen* Screen()
    {
        // Null if the device's screen is of another type.
        return dynamic_cast<Kolvi::RecordingDDScreen*>(mDevice->GetScreen());
    }
};

} // namespace KolviTest
