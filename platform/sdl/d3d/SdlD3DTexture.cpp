/*
 * Brings a texture's memory into the renderer on demand and tells a draw where to find it. Prepare
 * first secures a place, trying the shared atlas before a texture of its own, then calls Upload if
 * the texels' generation or the target's channel widths changed, and last fills in the
 * coordinates. Upload also measures the rows, so that the place can report which texels are opaque
 * or clear. Losing the renderer forgets the place, and the next Prepare on a live core starts
 * over.
 */
#include "platform/sdl/d3d/SdlD3DTexture.h"

#include <SDL.h>

#include <cstring>

// A device texture's texels taken into SDL's renderer when they change, in an
// atlas place or a texture of their own.

namespace Kolvi {

SdlD3DTexture::SdlD3DTexture(std::shared_ptr<SdlD3DCore> core, int width, int height, const DDPixelFormat& format)
    : D3DTexture(width, height, format)
    , mCore(std::move(core))
{
    mCore->Enlist(this);
}

SdlD3DTexture::~SdlD3DTexture()
{
    mCore->Delist(this);
    mCore->Release(mSdl);
    mCore->Release(mSlot);
}

bool SdlD3DTexture::Prepare(SdlTexturePlace& place, const SdlChannelWidths& widths)
{
    if (!mCore->Alive())
        return false;
    const int w = GetWidth();
    const int h = GetHeight();
    // A negative page means no atlas slot; a texture holds either a slot or its own SDL texture,
    // not both.
    if (mSdl == nullptr && mSlot.mPage < 0) {
        if (!mCore->PlaceInAtlas(w, h, mSlot)) {
            mSdl = mCore->MakeTexture(SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
            if (mSdl == nullptr)
                return false;
        }
        // The new place holds no texels yet, so the generation uploaded to an earlier place must
        // not count for it.
        mUploaded = 0;
    }
    // The widths matter as much as the texels: the same memory drawn for a target with other
    // channel widths has to be cut again.
    if (mUploaded != GetGeneration() || mUploadedAs != widths.Key()) {
        if (!Upload(widths))
            return false;
        mUploaded = GetGeneration();
        mUploadedAs = widths.Key();
    }
    place.mTexels = { w, h, mRows.data(), mOpaque, mClear };
    if (mSdl != nullptr) {
        place.mTexture = mSdl;
        place.mU0 = 0;
        place.mV0 = 0;
        place.mUScale = 1;
        place.mVScale = 1;
        place.mTexelX = 0;
        place.mTexelY = 0;
        return true;
    }
    const float side = static_cast<float>(mCore->AtlasSide());
    place.mTexture = mCore->AtlasPage(mSlot.mPage);
    place.mTexelX = mSlot.mX;
    place.mTexelY = mSlot.mY;
    // Maps 0..1 onto the slot: with a side of 1024, a slot at x 33 and a width of 64, U starts at
    // 33/1024 and ends at 97/1024.
    place.mU0 = static_cast<float>(mSlot.mX) / side;
    place.mV0 = static_cast<float>(mSlot.mY) / side;
    place.mUScale = static_cast<float>(w) / side;
    place.mVScale = static_cast<float>(h) / side;
    return place.mTexture != nullptr;
}

void SdlD3DTexture::RendererGone(std::vector<std::shared_ptr<void>>&)
{
    mSdl = nullptr;
    mSlot = SdlD3DAtlas::Slot();
}

bool SdlD3DTexture::Upload(const SdlChannelWidths& widths)
{
    const int w = GetWidth();
    const int h = GetHeight();
    const bool border = mSdl == nullptr;
    // An atlas place gets a ring one texel wide, so a 4x4 texture fills a 6x6 block with its texel
    // (0, 0) at (1, 1).
    const int outWidth = border ? w + 2 : w;
    const int outHeight = border ? h + 2 : h;
    mScratch.resize(static_cast<size_t>(outWidth) * outHeight);
    const DDPixelFormat& format = GetFormat();
    const int bytes = format.BytesPerPixel();
    const TexelConverter convert(format);
    const int offset = border ? 1 : 0;
    bool opaque = true;
    // The texels that are not clear.
    bool any = false;
    mRows.assign(static_cast<size_t>(h), SdlTexelRow());
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = GetPixels() + static_cast<size_t>(y) * GetPitch();
        uint32_t* out = mScratch.data() + static_cast<size_t>(y + offset) * outWidth + offset;
        if (bytes == 4 && format.mAlphaMask == 0xFF000000u && format.mRedMask == 0xFF0000u)
            std::memcpy(out, row, static_cast<size_t>(w) * 4);
        else
            for (int x = 0; x < w; ++x)
                out[x] = convert(row + x * bytes);
        if (!widths.IsIdentity())
            for (int x = 0; x < w; ++x)
                out[x] = widths.Keep(out[x]);
        // Measured after the cut to the widths, so the reported runs describe the texels as
        // uploaded.
        const SdlTexelRow measured = MeasureTexelRow(out, w);
        mRows[static_cast<size_t>(y)] = measured;
        any = any || measured.mFirst < measured.mEnd;
        opaque = opaque && measured.mOpaqueFirst == 0 && measured.mOpaqueEnd == w;
    }
    mOpaque = opaque;
    mClear = !any;
    if (border) {
        // The side columns come before the top and bottom rows, because copying whole rows then
        // fills the corners as well.
        for (int y = 1; y <= h; ++y) {
            uint32_t* row = mScratch.data() + static_cast<size_t>(y) * outWidth;
            row[0] = row[1];
            row[w + 1] = row[w];
        }
        std::memcpy(mScratch.data(), mScratch.data() + outWidth, static_cast<size_t>(outWidth) * 4);
        std::memcpy(mScratch.data() + static_cast<size_t>(h + 1) * outWidth,
            mScratch.data() + static_cast<size_t>(h) * outWidth, static_cast<size_t>(outWidth) * 4);
    }
    if (mSdl != nullptr)
        return mCore->UpdateTexture(mSdl, nullptr, mScratch.data(), outWidth * 4);
    // The slot names texel (0, 0), so the block with its ring starts one texel up and to the left.
    const SDL_Rect area { mSlot.mX - 1, mSlot.mY - 1, outWidth, outHeight };
    return mCore->UpdateTexture(mCore->AtlasPage(mSlot.mPage), &area, mScratch.data(), outWidth * 4);
}

} // namespace Kolvi
