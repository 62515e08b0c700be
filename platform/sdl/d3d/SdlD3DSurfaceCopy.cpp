/*
 * Turns a plain surface's memory into an ARGB8888 texture that the renderer can draw in place of a
 * memory blit. Prepare compares the source's write count and colour key with those of the last
 * upload, and converts and uploads again when they differ. Fits tells whether the copy still suits
 * a core and a surface; after RendererGone it answers false and Prepare gives null.
 */
#include "platform/sdl/d3d/SdlD3DSurfaceCopy.h"

#include "platform/gfx/PixelBits.h"
#include "platform/sdl/d3d/SdlSurfaceFormat.h"

#include <SDL.h>

// A plain surface's pixels converted into its texture when they or the key
// changed.

namespace Kolvi {

SdlD3DSurfaceCopy::SdlD3DSurfaceCopy(std::shared_ptr<SdlD3DCore> core, const DDSurfaceMemory& memory)
    : mCore(std::move(core))
    , mWidth(memory.mWidth)
    , mHeight(memory.mHeight)
    , mFormat(memory.mFormat)
{
    mTexture = mCore->MakeTexture(SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, mWidth, mHeight);
    mCore->Enlist(this);
}

SdlD3DSurfaceCopy::~SdlD3DSurfaceCopy()
{
    mCore->Delist(this);
    mCore->Release(mTexture);
}

bool SdlD3DSurfaceCopy::Fits(const SdlD3DCore* core, const DDSurfaceMemory& memory) const
{
    return mTexture != nullptr && core == mCore.get() && mWidth == memory.mWidth && mHeight == memory.mHeight
        && mFormat == memory.mFormat;
}

SDL_Texture* SdlD3DSurfaceCopy::Prepare(const DDBlitSource& source)
{
    if (mTexture == nullptr)
        return nullptr;
    // The key's range counts while the source is keyed; a changed range on an unkeyed source
    // causes no upload.
    const bool keyChanged = source.mKeyed != mKeyed
        || (source.mKeyed && (source.mKey.mLow != mKey.mLow || source.mKey.mHigh != mKey.mHigh));
    if (mMade && mWriteCount == source.mWriteCount && !keyChanged)
        return mTexture;
    // The write count and key are recorded further down, so a failure here leaves the old ones and
    // the next call with the same source tries again.
    if (!Convert(source) || !mCore->UpdateTexture(mTexture, nullptr, mScratch.data(), mWidth * 4))
        return nullptr;
    // Blending lets the alpha 0 of keyed pixels leave the target as it is; without a key the
    // texels simply replace it.
    SDL_SetTextureBlendMode(mTexture, source.mKeyed ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(mTexture, SDL_ScaleModeNearest);
    mMade = true;
    mWriteCount = source.mWriteCount;
    mKeyed = source.mKeyed;
    mKey = source.mKey;
    return mTexture;
}

void SdlD3DSurfaceCopy::RendererGone(std::vector<std::shared_ptr<void>>&)
{
    mTexture = nullptr;
}

bool SdlD3DSurfaceCopy::Convert(const DDBlitSource& source)
{
    const DDSurfaceMemory& m = source.mMemory;
    const uint32_t own = SdlSurfaceFormat(m.mFormat);
    mScratch.resize(static_cast<size_t>(mWidth) * mHeight);
    // SDL widens narrow channels as it does when it shows the memory.
    const uint32_t from = own == SDL_PIXELFORMAT_ARGB8888 ? static_cast<uint32_t>(SDL_PIXELFORMAT_RGB888) : own;
    // Reading 32-bit memory as RGB888 ignores its top byte and gives full alpha: 0x00123456
    // becomes 0xFF123456.
    if (SDL_ConvertPixels(
            mWidth, mHeight, from, m.mPixels, m.mPitch, SDL_PIXELFORMAT_ARGB8888, mScratch.data(), mWidth * 4)
        != 0)
        return false;
    if (!source.mKeyed)
        return true;
    // The memory blit's test: the RGB bits within the key's range.
    const uint32_t mask = m.mFormat.RgbMask();
    // The range is compared on the whole masked value, not per channel: with a mask of 0xFFFF and
    // a key of 0x0000 to 0x001F, 0x0010 is cleared and 0x0020 is kept.
    const uint32_t low = source.mKey.mLow & mask;
    const uint32_t high = source.mKey.mHigh & mask;
    const int bytes = m.mFormat.BytesPerPixel();
    for (int y = 0; y < mHeight; ++y) {
        const uint8_t* row = m.mPixels + static_cast<size_t>(y) * m.mPitch;
        uint32_t* out = mScratch.data() + static_cast<size_t>(y) * mWidth;
        for (int x = 0; x < mWidth; ++x) {
            const uint32_t v = ReadRawPixel(row + x * bytes, bytes) & mask;
            if (v >= low && v <= high)
                out[x] = 0;
        }
    }
    return true;
}

} // namespace Kolvi
