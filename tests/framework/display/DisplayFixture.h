/*
 * Gives a test a ready display on a fake adapter, makes images on that display, and reads single
 * pixels back from their surfaces. The constructor builds the adapter, host and window and then
 * initialises the display over them; the destructor takes them down with the display first. Images
 * are handed a raw pointer to the display, so a test should declare them after the fixture, which
 * destroys them before it.
 */
#pragma once

#include "TestDisplayHost.h"

#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "platform/fake/FakePlatform.h"
#include "platform/gfx/DDAdapter.h"
#include "platform/gfx/DDSurface.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A display initialised windowed on a fake adapter whose desktop has the
// given format, with a host behind it.
struct DisplayFixture {
    Kolvi::ScopedFakePlatform mPlatform { 1000 };
    // The display holds only a raw pointer to this adapter. It is not reset in the destructor
    // body, so it goes with the members, after the display and before mPlatform.
    std::unique_ptr<Kolvi::DDAdapter> mAdapter;
    std::unique_ptr<KolviTest::TestDisplayHost> mApp;
    std::unique_ptr<Kolvi::Window> mWindow;
    std::unique_ptr<Kolvi::DDInterface> mDisplay;

    explicit DisplayFixture(const Kolvi::DDPixelFormat& format = Kolvi::DDPixelFormat::X8R8G8B8(),
        int width = 64, int height = 48)
    {
        mAdapter = Kolvi::CreateFakeDDAdapter(&mPlatform->GetFakeWindows());
        // The desktop format has to be in place before Init runs at the end of this constructor.
        mAdapter->GetConfig().mDesktopFormat = format;
        mApp = std::make_unique<KolviTest::TestDisplayHost>();
        mApp->mWidth = width;
        mApp->mHeight = height;
        Kolvi::WindowDesc desc;
        desc.mWidth = width;
        desc.mHeight = height;
        mWindow = mPlatform->GetFakeWindows().CreateWindow(desc);
        mDisplay = std::make_unique<Kolvi::DDInterface>(mApp.get());
        mDisplay->mAdapter = mAdapter.get();
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. A test therefore still runs after a failed Init.
        EXPECT_EQ(mDisplay->Init(mWindow.get(), true), 0) << mDisplay->mErrorString;
    }
    ~DisplayFixture()
    {
        mDisplay.reset();
        mWindow.reset();
        mApp.reset();
    }

    // A new image of the display holding the given pixels.
    std::unique_ptr<Kolvi::DDImage> Image(const std::vector<uint32_t>& pixels, int width, int height)
    {
        auto image = std::make_unique<Kolvi::DDImage>(mDisplay.get());
        image->SetBits(pixels.data(), width, height);
        return image;
    }
    std::unique_ptr<Kolvi::DDImage> Filled(uint32_t pixel, int width, int height)
    {
        return Image(std::vector<uint32_t>(static_cast<size_t>(width) * height, pixel), width, height);
    }
};

// Pixel (x, y) of a surface, read under a lock of its own.
inline uint32_t SurfacePixel(Kolvi::DDSurface* surface, int x, int y)
{
    // Returns the raw value in the surface's own format, with 16-bit pixels widened by zeros. If
    // the lock fails the result is 0xDEADBEEF, which a 16-bit pixel can never equal. The
    // coordinates are not checked against the surface size.
    Kolvi::DDSurfaceDesc desc;
    if (Kolvi::GfxFailed(surface->Lock(nullptr, desc, Kolvi::SURFACE_LOCK_WAIT)))
        return 0xDEADBEEFu;
    const uint8_t* row = static_cast<const uint8_t*>(desc.mSurface) + static_cast<size_t>(y) * desc.mPitch;
    const uint32_t value = desc.mPixelFormat.mBitCount == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                                                             : reinterpret_cast<const uint32_t*>(row)[x];
    surface->Unlock(nullptr);
    return value;
}
