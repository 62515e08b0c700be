#pragma once

#include "DrawTestSupport.h"
#include "FakeImageHost.h"
#include "SurfaceReference.h"

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/graphics/SurfaceDraw.h"

#include <vector>

namespace SurfaceTest {

// Every layout the loops handle: the three display formats and two that only
// the run-time path takes.
inline std::vector<SurfaceReference::Format> AllFormats()
{
    using namespace SurfaceReference;
    return { Format565(), Format888(), Format555(), FormatBgr32(), FormatBgr565() };
}

// A source image with the derived forms the surface blits read, built for one
// display format by the memory image itself.
class SourceImage {
public:
    SourceImage(
        const DrawReference::Pixels& pixels, const SurfaceReference::Format& format, bool palettize = false)
        : mImage(&mHost)
    {
        mHost.mDisplay.SetPixelFormat(
            static_cast<uint32_t>(format.mBitsPerPixel), format.mMask[0], format.mMask[1], format.mMask[2]);
        DrawTest::Load(mImage, pixels);
        if (palettize)
            mPalettized = mImage.Palettize();
    }

    Kolvi::NativeSource Alpha()
    {
        Kolvi::NativeSource source = Base();
        source.mRuns = mImage.GetRLAlphaData();
        return source;
    }
    Kolvi::NativeSource Additive()
    {
        Kolvi::NativeSource source = Base();
        source.mRuns = mImage.GetRLAdditiveData(&mHost.mDisplay);
        return source;
    }
    Kolvi::NativeSource Words() { return Base(); }
    Kolvi::SourcePixels Pixels() { return Kolvi::SourcePixels::Of(mImage); }

    FakeImageHost mHost;
    Kolvi::MemoryImage mImage;
    bool mPalettized = false;

private:
    Kolvi::NativeSource Base()
    {
        Kolvi::NativeSource source;
        source.mWords = mImage.GetNativeAlphaData(&mHost.mDisplay);
        source.mIndices = mImage.mPaletteIndices.get();
        source.mWidth = mImage.mWidth;
        source.mHeight = mImage.mHeight;
        return source;
    }
};

} // namespace SurfaceTest
