#include "platform/sdl/d3d/SdlChannelWidths.h"

#include "platform/gfx/PixelBits.h"
#include "platform/sdl/d3d/SdlSurfaceFormat.h"

#include <SDL.h>

#include <bit>
#include <vector>

// Narrow channels widened as SDL widens them when it shows a surface.

namespace Kolvi {

SdlChannelWidths::SdlChannelWidths(const DDPixelFormat& format)
{
    const uint32_t sdlFormat = SdlSurfaceFormat(format);
    if (sdlFormat != SDL_PIXELFORMAT_RGB565 && sdlFormat != SDL_PIXELFORMAT_RGB555)
        return;
    mIdentity = false;
    const uint32_t masks[3] = { format.mRedMask, format.mGreenMask, format.mBlueMask };
    // The 16-bit masks decide the widths (SDL widens by the format they
    // make), and each fits in 16 bits.
    mKey = static_cast<uint64_t>(masks[0]) << 32 | static_cast<uint64_t>(masks[1]) << 16 | masks[2];
    for (int c = 0; c < 3; ++c) {
        mMasks[c] = masks[c];
        mShifts[c] = std::countr_zero(masks[c]);
        mBits[c] = std::popcount(masks[c]);
        // SDL widens the values when it shows a surface of the format: ask
        // it, so that both say the same.
        const int values = 1 << mBits[c];
        std::vector<uint16_t> in(static_cast<size_t>(values));
        std::vector<uint32_t> out(static_cast<size_t>(values));
        for (int v = 0; v < values; ++v)
            in[static_cast<size_t>(v)] = static_cast<uint16_t>(static_cast<uint32_t>(v) << mShifts[c]);
        if (SDL_ConvertPixels(
                values, 1, sdlFormat, in.data(), values * 2, SDL_PIXELFORMAT_ARGB8888, out.data(), values * 4)
            != 0) {
            for (int v = 0; v < values; ++v)
                mShown[c][v]
                    = static_cast<uint8_t>(WidenChannel(static_cast<uint32_t>(v) << mShifts[c], masks[c]));
            continue;
        }
        for (int v = 0; v < values; ++v)
            mShown[c][v] = static_cast<uint8_t>(out[static_cast<size_t>(v)] >> (16 - 8 * c));
    }
}

uint32_t SdlChannelWidths::Show(uint32_t value) const
{
    if (mIdentity)
        return 0xFF000000u | (value & 0xFFFFFFu);
    uint32_t argb = 0xFF000000u;
    for (int c = 0; c < 3; ++c)
        argb |= static_cast<uint32_t>(mShown[c][(value & mMasks[c]) >> mShifts[c]]) << (16 - 8 * c);
    return argb;
}

uint32_t SdlChannelWidths::Keep(uint32_t argb) const
{
    if (mIdentity)
        return argb;
    uint32_t out = argb & 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        const uint32_t channel = (argb >> (16 - 8 * c)) & 0xFF;
        out |= static_cast<uint32_t>(mShown[c][channel >> (8 - mBits[c])]) << (16 - 8 * c);
    }
    return out;
}

} // namespace Kolvi
