/*
 * Moves pixels between a target texture and surface memory, in either direction. RGB565 and RGB555
 * pass straight between SDL and the memory; every other format goes through scratch as 32-bit ARGB
 * and is converted pixel by pixel with the format's channel masks. The scratch vector belongs to
 * the caller, so its storage can serve one call after another. Both functions return false when
 * SDL reports a failure.
 */
#include "platform/sdl/d3d/SdlTargetPixels.h"

#include "platform/gfx/PixelBits.h"
#include "platform/sdl/d3d/SdlSurfaceFormat.h"
#include "platform/sdl/renderer/SdlRendererTarget.h"

#include <SDL.h>

// Target textures read into memory and memory put into them, each channel
// as SDL converts it.

namespace Kolvi {

bool ReadTargetPixels(SdlRendererTarget& target, SDL_Texture* texture, const DDRect& rect,
    const DDSurfaceMemory& memory, std::vector<uint32_t>& scratch)
{
    const int w = rect.Width();
    const int h = rect.Height();
    const DDPixelFormat& f = memory.mFormat;
    const int bytes = f.BytesPerPixel();
    const uint32_t own = SdlSurfaceFormat(f);
    const bool direct = own == SDL_PIXELFORMAT_RGB565 || own == SDL_PIXELFORMAT_RGB555;
    if (!direct)
        scratch.resize(static_cast<size_t>(w) * h);
    {
        // The binding lasts for this block only, so it has ended before the conversion below and
        // on the early return too.
        SdlTargetBinding binding(target, texture, memory.mWidth, memory.mHeight);
        SDL_Renderer* renderer = target.Renderer();
        const SDL_Rect area { rect.mLeft, rect.mTop, w, h };
        // Address of the rectangle's top left pixel. With a pitch of 1280 and 2 bytes a pixel,
        // left 10 and top 2 give 2 * 1280 + 10 * 2 = 2580 bytes.
        uint8_t* first = memory.mPixels + static_cast<size_t>(rect.mTop) * memory.mPitch
            + static_cast<size_t>(rect.mLeft) * bytes;
        // A 16-bit surface takes SDL's own conversion, which cuts each
        // channel to its top bits.
        const int read = !binding.IsBound() ? -1
            : direct                        ? SDL_RenderReadPixels(renderer, &area, own, first, memory.mPitch)
                     : SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, scratch.data(), w * 4);
        // A failed bind counts as a failed read. On the scratch path the memory has not been
        // touched yet at this point.
        if (read != 0)
            return false;
    }
    if (direct)
        return true;
    const PixelChannels channels(f.mRedMask, f.mGreenMask, f.mBlueMask);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = memory.mPixels + static_cast<size_t>(rect.mTop + y) * memory.mPitch
            + static_cast<size_t>(rect.mLeft) * bytes;
        // Scratch rows follow each other without gaps, w pixels each, while the memory's rows are
        // mPitch bytes apart, so each side works out its own row start.
        const uint32_t* in = scratch.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            WriteRawPixel(row + x * bytes, bytes, channels.FromArgb(in[x]));
    }
    return true;
}

bool UploadTargetPixels(SDL_Renderer* renderer, SDL_Texture* texture, const DDSurfaceMemory& memory,
    std::vector<uint32_t>& scratch)
{
    const int w = memory.mWidth;
    const int h = memory.mHeight;
    // Draws already queued in the renderer run now; left queued, they could land on top of the
    // picture uploaded here.
    SDL_RenderFlush(renderer);
    const uint32_t own = SdlSurfaceFormat(memory.mFormat);
    // A 16-bit texture takes the values as they are (SDL widens them as it
    // does for the screen, where it keeps them in 8 bits).
    if (own == SDL_PIXELFORMAT_RGB565 || own == SDL_PIXELFORMAT_RGB555)
        return SDL_UpdateTexture(texture, nullptr, memory.mPixels, memory.mPitch) == 0;
    const int bytes = memory.mFormat.BytesPerPixel();
    scratch.resize(static_cast<size_t>(w) * h);
    const DDPixelFormat& f = memory.mFormat;
    const PixelChannels channels(f.mRedMask, f.mGreenMask, f.mBlueMask);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = memory.mPixels + static_cast<size_t>(y) * memory.mPitch;
        uint32_t* out = scratch.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = channels.OpaqueArgb(ReadRawPixel(row + x * bytes, bytes));
    }
    // The null rectangle means the whole texture, so the texture must be exactly w by h: SDL would
    // read past the end of scratch for a larger one.
    return SDL_UpdateTexture(texture, nullptr, scratch.data(), w * 4) == 0;
}

} // namespace Kolvi
