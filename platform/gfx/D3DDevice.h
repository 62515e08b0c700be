#pragma once

#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/DDDevice.h"
#include "platform/gfx/DDObject.h"
#include "platform/gfx/DDTypes.h"
#include "platform/gfx/GfxResult.h"
#include "platform/gfx/PixelBits.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Kolvi {

class DDSurface;

// A texture of the 3D device. Its pixels live in a copy in memory, in the
// texture's own format (A8R8G8B8, A4R4G4B4 or R5G6B5), which Lock opens for
// writing and reading back; the device takes a changed copy to its own
// storage before the next draw that uses it.
class D3DTexture : public DDObject {
public:
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    const DDPixelFormat& GetFormat() const { return mFormat; }
    // Counts the unlocks of writing locks: a device compares it with what it
    // took last.
    uint32_t GetGeneration() const { return mGeneration; }
    bool IsLocked() const { return mLocked; }

    // The whole texture; TEXTURE_LOCK_READ_ONLY leaves the generation alone.
    GfxResult Lock(uint32_t flags, D3DLockedRect& out);
    GfxResult Unlock();

    // The memory copy, for devices: pitch bytes per row, rows from the top.
    const uint8_t* GetPixels() const { return mPixels.data(); }
    int GetPitch() const { return mPitch; }

protected:
    D3DTexture(int width, int height, const DDPixelFormat& format);
    ~D3DTexture() override = default;

private:
    int mWidth;
    int mHeight;
    DDPixelFormat mFormat;
    int mPitch;
    std::vector<uint8_t> mPixels;
    uint32_t mGeneration = 1;
    bool mLocked = false;
    bool mLockWrites = false;
};

// A 3D device drawing into one render target surface: scenes, render and
// texture-stage states, textures and pre-transformed primitives.
class D3DDevice : public DDDevice3D {
public:
    virtual GfxResult GetCaps(D3DDeviceCaps& caps) = 0;
    // The texture formats the device offers.
    virtual GfxResult EnumTextureFormats(std::vector<DDPixelFormat>& formats) = 0;
    // Only the surface the device was made on is accepted.
    virtual GfxResult SetRenderTarget(DDSurface* target) = 0;
    virtual GfxResult BeginScene() = 0;
    virtual GfxResult EndScene() = 0;
    // Fills the viewport with the colour (no blending).
    virtual GfxResult Clear(uint32_t color, float z, uint32_t stencil) = 0;
    virtual GfxResult SetViewport(const D3DViewport& viewport) = 0;
    virtual GfxResult SetRenderState(D3DRenderState state, uint32_t value) = 0;
    virtual GfxResult SetTextureStageState(int stage, D3DStageState state, uint32_t value) = 0;
    // Null unbinds the stage.
    virtual GfxResult SetTexture(int stage, D3DTexture* texture) = 0;
    virtual GfxResult DrawPrimitive(
        D3DPrimitiveType type, D3DVertexFormat format, const void* vertices, int count, uint32_t flags)
        = 0;
    // A managed texture; its format must be one the device offers.
    virtual GfxResult CreateTexture(int width, int height, const DDPixelFormat& format, D3DTexture** out) = 0;

protected:
    ~D3DDevice() override = default;
};

// The entry to 3D on one display device: makes devices on its surfaces.
class D3DDriver : public DDObject {
public:
    virtual GfxResult CreateDevice(DDSurface* target, D3DDevice** out) = 0;

protected:
    ~D3DDriver() override = default;
};

// The 3D library: which driver a display device gets.
class D3DSystem {
public:
    virtual ~D3DSystem() = default;
    // The driver for the display device, with one reference for the caller.
    virtual GfxResult QueryDriver(DDDevice* display, D3DDriver** out) = 0;
};

// Makes system the one GetD3DSystem returns (null: none) and returns the one
// installed before. The caller keeps ownership. The system platform installs
// SDL's renderer for its lifetime.
D3DSystem* InstallD3DSystem(D3DSystem* system);
// The installed system; with none, one whose drivers make no device
// (GFX_ERR_NO_3D), as on a screen without a renderer.
D3DSystem& GetD3DSystem();

// Installs a system for its lifetime and puts back the one before.
class ScopedD3DSystem {
public:
    explicit ScopedD3DSystem(D3DSystem* system)
        : mPrevious(InstallD3DSystem(system))
    {
    }
    ~ScopedD3DSystem() { InstallD3DSystem(mPrevious); }
    ScopedD3DSystem(const ScopedD3DSystem&) = delete;
    ScopedD3DSystem& operator=(const ScopedD3DSystem&) = delete;

private:
    D3DSystem* mPrevious;
};

// The three texture formats of the devices.
DDPixelFormat TextureFormatA8R8G8B8();
DDPixelFormat TextureFormatA4R4G4B4();
DDPixelFormat TextureFormatR5G6B5();
// 0xAARRGGBB of one texel of those formats: narrow channels widened by
// repeating their top bits; R5G6B5 is opaque. Zero for any other format.
uint32_t TexelToArgb(const uint8_t* texel, const DDPixelFormat& format);

// TexelToArgb for a run of texels of one format, its masks worked out once.
class TexelConverter {
public:
    explicit TexelConverter(const DDPixelFormat& format);
    uint32_t operator()(const uint8_t* texel) const
    {
        uint32_t pixel = 0;
        if (mBytes == 4) {
            std::memcpy(&pixel, texel, 4);
        } else if (mBytes == 2) {
            uint16_t half;
            std::memcpy(&half, texel, 2);
            pixel = half;
        } else {
            return 0;
        }
        const uint32_t alpha = mHasAlpha ? mChannels.mAlpha.Widen(pixel) : 0xFF;
        return alpha << 24 | mChannels.mRed.Widen(pixel) << 16 | mChannels.mGreen.Widen(pixel) << 8
            | mChannels.mBlue.Widen(pixel);
    }

private:
    PixelChannels mChannels;
    int mBytes;
    bool mHasAlpha;
};

} // namespace Kolvi
