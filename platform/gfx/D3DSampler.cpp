/*
 * Reads colours out of a texture. SampleTexture scales the coordinates to texels and fetches one
 * or blends four through FetchTexel, which brings each position inside the texture and converts it
 * to ARGB.
 */
#include "platform/gfx/D3DSampler.h"

#include "platform/gfx/D3DDevice.h"

#include <algorithm>
#include <cmath>

namespace Kolvi {

namespace {

uint32_t Lerp(uint32_t a, uint32_t b, float f)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF);
        const float cb = static_cast<float>((b >> shift) & 0xFF);
        out |= static_cast<uint32_t>(ca + (cb - ca) * f + 0.5f) << shift;
    }
    return out;
}

// floor(value) as an int; a value out of int range or not a number lands on
// a bound, which wrapping or clamping turns into some texel.
int FloorToInt(float value)
{
    constexpr float limit = 1 << 30;
    // Written as a negation so that NaN also enters here. The bound of 2^30 leaves room for the x0
    // + 1 of linear sampling.
    if (!(value > -limit))
        return value == value ? -(1 << 30) : 0;
    if (value > limit)
        return 1 << 30;
    return static_cast<int>(std::floor(value));
}

} // namespace

uint32_t FetchTexel(const D3DTexture& texture, int x, int y, bool clampU, bool clampV)
{
    const int w = texture.GetWidth();
    const int h = texture.GetHeight();
    // The remainder of a negative number is negative in C++, hence the added width: -1 of 64
    // becomes 63.
    x = clampU ? std::clamp(x, 0, w - 1) : ((x % w) + w) % w;
    y = clampV ? std::clamp(y, 0, h - 1) : ((y % h) + h) % h;
    const int bytes = texture.GetFormat().BytesPerPixel();
    return TexelToArgb(
        texture.GetPixels() + static_cast<size_t>(y) * texture.GetPitch() + static_cast<size_t>(x) * bytes,
        texture.GetFormat());
}

uint32_t SampleTexture(const D3DTexture& texture, float u, float v, bool linear, bool clampU, bool clampV)
{
    const float x = u * static_cast<float>(texture.GetWidth());
    const float y = v * static_cast<float>(texture.GetHeight());
    if (!linear)
        return FetchTexel(texture, FloorToInt(x), FloorToInt(y), clampU, clampV);
    // Texel centres lie at half positions: x = 2.0 becomes 1.5, an even blend of texels 1 and 2.
    const float fx = x - 0.5f;
    const float fy = y - 0.5f;
    const int x0 = FloorToInt(fx);
    const int y0 = FloorToInt(fy);
    // An infinite position would make the weight NaN, which Lerp could not convert to an integer.
    const float ax = std::isfinite(fx) ? fx - std::floor(fx) : 0.0f;
    const float ay = std::isfinite(fy) ? fy - std::floor(fy) : 0.0f;
    const uint32_t top = Lerp(
        FetchTexel(texture, x0, y0, clampU, clampV), FetchTexel(texture, x0 + 1, y0, clampU, clampV), ax);
    const uint32_t bottom = Lerp(FetchTexel(texture, x0, y0 + 1, clampU, clampV),
        FetchTexel(texture, x0 + 1, y0 + 1, clampU, clampV), ax);
    return Lerp(top, bottom, ay);
}

} // namespace Kolvi
