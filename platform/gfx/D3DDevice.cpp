/*
 * Holds texture pixels in memory, describes the three texel layouts and hands out the installed 3D
 * system. Each Lock needs its Unlock before the next, and a writing one raises the generation by
 * which a device notices changed pixels. The installed system is an atomic, unowned pointer, with
 * a fallback whose drivers refuse to make devices.
 */
#include "platform/gfx/D3DDevice.h"

#include "platform/gfx/D3DResult.h"
#include "platform/gfx/PixelBits.h"

#include <atomic>
#include <bit>
#include <cstring>

namespace Kolvi {

namespace {

std::atomic<D3DSystem*> gInstalledD3DSystem { nullptr };

// What a display device without a renderer behind it gets: a driver that
// makes no device.
class NoD3DDriver : public D3DDriver {
public:
    GfxResult CreateDevice(DDSurface* target, D3DDevice** out) override
    {
        *out = nullptr;
        return target == nullptr ? GFX_ERR_INVALID_PARAMS : GFX_ERR_NO_3D;
    }
};

class NoD3DSystem : public D3DSystem {
public:
    GfxResult QueryDriver(DDDevice*, D3DDriver** out) override
    {
        *out = new NoD3DDriver();
        return GFX_OK;
    }
};

} // namespace

// The pitch is declared before the pixels, whose size needs it: 4x2 texels of 2 bytes give a pitch
// of 8 and 16 zeroed bytes.
D3DTexture::D3DTexture(int width, int height, const DDPixelFormat& format)
    : mWidth(width)
    , mHeight(height)
    , mFormat(format)
    , mPitch(width * format.BytesPerPixel())
    , mPixels(static_cast<size_t>(mPitch) * static_cast<size_t>(height), 0)
{
}

GfxResult D3DTexture::Lock(uint32_t flags, D3DLockedRect& out)
{
    out = {};
    if (mLocked)
        return GFX_D3D_ERR_TEXTURE_LOCKED;
    mLocked = true;
    // Remembered here because Unlock gets no flags and must know whether to raise the generation.
    mLockWrites = (flags & TEXTURE_LOCK_READ_ONLY) == 0;
    out.mBits = mPixels.data();
    out.mPitch = mPitch;
    return GFX_OK;
}

GfxResult D3DTexture::Unlock()
{
    if (!mLocked)
        return GFX_D3D_ERR_TEXTURE_NOT_LOCKED;
    mLocked = false;
    if (mLockWrites)
        ++mGeneration;
    return GFX_OK;
}

DDPixelFormat TextureFormatA8R8G8B8()
{
    return { PIXEL_FORMAT_RGB | PIXEL_FORMAT_ALPHA_PIXELS, 32, 0x00FF0000, 0x0000FF00, 0x000000FF,
        0xFF000000 };
}

DDPixelFormat TextureFormatA4R4G4B4()
{
    return { PIXEL_FORMAT_RGB | PIXEL_FORMAT_ALPHA_PIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000 };
}

DDPixelFormat TextureFormatR5G6B5()
{
    return { PIXEL_FORMAT_RGB, 16, 0xF800, 0x07E0, 0x001F, 0 };
}

TexelConverter::TexelConverter(const DDPixelFormat& format)
    : mChannels(format.mRedMask, format.mGreenMask, format.mBlueMask, format.mAlphaMask)
    , mBytes(format.mBitCount == 32 ? 4 : format.mBitCount == 16 ? 2 : 0)
    , mHasAlpha(format.mAlphaMask != 0)
{
}

uint32_t TexelToArgb(const uint8_t* texel, const DDPixelFormat& format)
{
    return TexelConverter(format)(texel);
}

D3DSystem* InstallD3DSystem(D3DSystem* system)
{
    return gInstalledD3DSystem.exchange(system);
}

D3DSystem& GetD3DSystem()
{
    // Static, so the returned reference stays valid after the call.
    static NoD3DSystem none;
    D3DSystem* installed = gInstalledD3DSystem.load();
    return installed != nullptr ? *installed : none;
}

} // namespace Kolvi
