/*
 * Supplies helpers that read or paint whole surfaces through a lock, and a test base class for the
 * display on the fake platform. Pixels travel as raw values in the surface's format, packed into a
 * uint32_t. A test adjusts the adapter through Config, may call MakeDisplay to reach the display
 * before it is initialised, and then calls InitDisplay.
 */
#pragma once

#include "TestDisplayHost.h"

#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "platform/Platform.h"
#include "platform/fake/FakePlatform.h"
#include "platform/gfx/DDAdapter.h"
#include "platform/gfx/DDSurface.h"
#include "platform/gfx/RecordingDDScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace KolviTest {

inline uint32_t ReadPixel(Kolvi::DDSurface* surface, int x, int y)
{
    Kolvi::DDSurfaceDesc desc;
    if (surface->Lock(nullptr, desc, Kolvi::SURFACE_LOCK_WAIT | Kolvi::SURFACE_LOCK_READ_ONLY)
        != Kolvi::GFX_OK)
        return 0xDEADBEEF;
    const int bytes = desc.mPixelFormat.BytesPerPixel();
    // Starts at zero because the copy fills only the pixel's own bytes. On a little-endian machine
    // these are the low ones, so the bytes 0C 22 read as 0x220C.
    uint32_t v = 0;
    std::memcpy(&v, static_cast<const uint8_t*>(desc.mSurface) + y * desc.mPitch + x * bytes,
        static_cast<size_t>(bytes));
    surface->Unlock(nullptr);
    return v;
}

template <typename Fn> void PaintSurface(Kolvi::DDSurface* surface, Fn fn)
{
    Kolvi::DDSurfaceDesc desc;
    // A failed ASSERT returns from this helper only; the calling test carries on with the surface
    // unpainted.
    ASSERT_EQ(surface->Lock(nullptr, desc, Kolvi::SURFACE_LOCK_WAIT), Kolvi::GFX_OK);
    const int bytes = desc.mPixelFormat.BytesPerPixel();
    for (int y = 0; y < desc.mHeight; ++y) {
        for (int x = 0; x < desc.mWidth; ++x) {
            // The callback returns a value already in the surface's format, of which just the
            // first bytes in memory are stored. It runs while the lock is held, so it should not
            // try to lock the same surface.
            const uint32_t v = fn(x, y);
            std::memcpy(static_cast<uint8_t*>(desc.mSurface) + y * desc.mPitch + x * bytes, &v,
                static_cast<size_t>(bytes));
        }
    }
    surface->Unlock(nullptr);
}

inline std::vector<uint32_t> SurfacePixels(Kolvi::DDSurface* surface)
{
    // The whole surface is read under one lock, row by row, leaving out any padding between rows.
    // A failed lock gives an empty vector, so callers should check the size before indexing.
    std::vector<uint32_t> out;
    Kolvi::DDSurfaceDesc desc;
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

// The display's host on the fake platform, a window and the display; the
// adapter is set up before MakeDisplay.
class DisplayTest : public ::testing::Test {
protected:
    Kolvi::ScopedFakePlatform mPlatform;
    std::unique_ptr<TestDisplayHost> mApp;
    std::unique_ptr<Kolvi::Window> mWindow;
    std::unique_ptr<Kolvi::DDInterface> mDisplay;

    DisplayTest()
    {
        mApp = std::make_unique<TestDisplayHost>();
        mApp->mWidth = 800;
        mApp->mHeight = 600;
        Kolvi::WindowDesc desc;
        desc.mWidth = 800;
        desc.mHeight = 600;
        mWindow = mPlatform->GetWindows().CreateWindow(desc);
    }
    ~DisplayTest() override
    {
        // The display was built with a raw pointer to the host, so it goes first. The window and
        // then the platform follow as members are destroyed.
        mDisplay.reset();
        mApp.reset();
        // This text is global and would otherwise carry over into the next test.
        Kolvi::gD3DErrorText.clear();
    }

    Kolvi::DDAdapter& Adapter() { return mPlatform->GetGraphics(); }
    Kolvi::DDAdapterConfig& Config() { return Adapter().GetConfig(); }

    Kolvi::DDInterface& MakeDisplay()
    {
        // If a display already exists, the new one is constructed before the old one is destroyed,
        // and references to the old one become invalid.
        mDisplay = std::make_unique<Kolvi::DDInterface>(mApp.get());
        return *mDisplay;
    }

    int InitDisplay(bool windowed = true)
    {
        // A display made earlier is kept, along with anything the test has set on it. The result
        // of Init is returned unchecked, so tests can also expect a failure.
        if (!mDisplay)
            MakeDisplay();
        return mDisplay->Init(mWindow.get(), windowed);
    }

    Kolvi::RecordingDDScreen* Screen()
    {
        // Null when there is no current screen or when it is of another type, so check it before
        // use.
        return dynamic_cast<Kolvi::RecordingDDScreen*>(Adapter().GetCurrentScreen());
    }
};

} // namespace KolviTest
