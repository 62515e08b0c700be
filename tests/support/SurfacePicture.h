#pragma once

#include "platform/gfx/DDScreen.h"
#include "platform/gfx/DDSurface.h"

#include <cstdint>
#include <vector>

// A surface's picture as tests compare it with what a screen shows.

namespace KolviTest {

struct SurfacePicture {
    std::vector<uint32_t> mArgb; // 0xFFRRGGBB, row by row
    int mWidth = 0;
    int mHeight = 0;
    int mBitCount = 0; // the surface's own pixel size
};

// The surface's pixels widened to 0xFFRRGGBB; false when it cannot be locked.
inline bool ReadSurfaceArgb(Kolvi::DDSurface* surface, SurfacePicture& out)
{
    Kolvi::DDSurfaceDesc desc;
    if (surface->Lock(nullptr, desc, Kolvi::SURFACE_LOCK_WAIT | Kolvi::SURFACE_LOCK_READ_ONLY)
        != Kolvi::GFX_OK)
        return false;
    Kolvi::DDFrame memory;
    memory.mPixels = static_cast<const uint8_t*>(desc.mSurface);
    memory.mPitch = desc.mPitch;
    memory.mWidth = desc.mWidth;
    memory.mHeight = desc.mHeight;
    memory.mFormat = desc.mPixelFormat;
    Kolvi::DDFrameToArgb(memory, out.mArgb);
    surface->Unlock(nullptr);
    out.mWidth = desc.mWidth;
    out.mHeight = desc.mHeight;
    out.mBitCount = static_cast<int>(desc.mPixelFormat.mBitCount);
    return true;
}

} // namespace KolviTest
