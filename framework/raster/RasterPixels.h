#pragma once

#include <cstdint>

// The pixel writes of the four destination formats. Colours are 0x..RRGGBB
// words (the top byte is ignored unless said otherwise); a is the effective
// alpha, 0..255. Gouraud accumulators R, G and B are 8.16 values whose bits
// 16..23 are the channel.

namespace Kolvi {

namespace RasterDivide {

// ceil(2^34 / L) for L = 1..256: (x * m) >> 34 == x / L for every x < 2^26.
struct ReciprocalTable {
    uint64_t mMultiplier[257] = {};
};

constexpr ReciprocalTable MakeReciprocalTable()
{
    ReciprocalTable table;
    for (uint64_t divisor = 1; divisor <= 256; ++divisor)
        table.mMultiplier[divisor] = ((uint64_t(1) << 34) + divisor - 1) / divisor;
    return table;
}

inline constexpr ReciprocalTable gReciprocals = MakeReciprocalTable();

inline uint32_t Divide(uint32_t x, uint32_t divisor)
{
    return static_cast<uint32_t>((uint64_t(x) * gReciprocals.mMultiplier[divisor]) >> 34);
}

} // namespace RasterDivide

// The straight colour whose channels are bits 16..23 of the accumulators.
inline uint32_t GouraudColor(uint32_t R, uint32_t G, uint32_t B)
{
    return (R & 0xFF0000u) | ((G >> 8) & 0xFF00u) | ((B >> 16) & 0xFFu);
}

// --- 32-bit ARGB ------------------------------------------------------------

// Composites the source terms (each already scaled by 256) over d with the
// destination alpha taking part. L = 0 (a = 0 over alpha 0) has no defined
// composite: the pixel is left as it is.
inline uint32_t ComposeArgb(
    uint32_t d, uint32_t a, uint32_t sourceRed, uint32_t sourceGreen, uint32_t sourceBlue)
{
    uint32_t dA = d >> 24;
    uint32_t L = 256 - (((256 - dA) * (256 - a)) >> 8);
    if (L - 1 > 255)
        return d;
    uint32_t keep = 256 - a;
    if (L == 256) {
        // Over an opaque pixel: the division is a shift, and the source terms
        // are whole multiples of 256.
        uint32_t red = (((((d >> 16) & 0xFF) * dA) >> 8) * keep + sourceRed) >> 8;
        uint32_t green = (((((d >> 8) & 0xFF) * dA) >> 8) * keep + sourceGreen) >> 8;
        uint32_t blue = ((((d & 0xFF) * dA) >> 8) * keep + sourceBlue) >> 8;
        return 0xFF000000u | ((red & 0xFF) << 16) | ((green & 0xFF) << 8) | (blue & 0xFF);
    }
    uint32_t red = ((((d >> 16) & 0xFF) * dA) >> 8) * keep + sourceRed;
    uint32_t green = ((((d >> 8) & 0xFF) * dA) >> 8) * keep + sourceGreen;
    uint32_t blue = (((d & 0xFF) * dA) >> 8) * keep + sourceBlue;
    red = RasterDivide::Divide(red, L) & 0xFF;
    green = RasterDivide::Divide(green, L) & 0xFF;
    blue = RasterDivide::Divide(blue, L) & 0xFF;
    return ((L - 1) << 24) | (red << 16) | (green << 8) | blue;
}

// Straight colour s over d with alpha a.
inline uint32_t BlendPixelArgb(uint32_t d, uint32_t s, uint32_t a)
{
    return ComposeArgb(d, a, ((((s >> 16) & 0xFF) * a) >> 8) << 8, ((((s >> 8) & 0xFF) * a) >> 8) << 8,
        (((s & 0xFF) * a) >> 8) << 8);
}

// Colour p, already multiplied by its alpha a, over d.
inline uint32_t BlendPremultipliedArgb(uint32_t d, uint32_t p, uint32_t a)
{
    return ComposeArgb(d, a, ((p >> 16) & 0xFF) << 8, ((p >> 8) & 0xFF) << 8, (p & 0xFF) << 8);
}

// The gouraud colour over d with a = A >> 16: red uses all 16 fraction bits
// of its accumulator, green the upper 8 and blue none.
inline uint32_t BlendGouraudArgb(uint32_t d, uint32_t R, uint32_t G, uint32_t B, uint32_t a)
{
    return ComposeArgb(d, a, ((a * R) >> 24) << 8, (((G >> 8) * a) >> 16) << 8, (((B >> 16) * a) >> 8) << 8);
}

inline uint32_t GouraudOpaqueArgb(uint32_t R, uint32_t G, uint32_t B)
{
    return 0xFF000000u | (R & 0xFFFF0000u) | ((G >> 8) & 0xFF00u) | ((B >> 16) & 0xFFu);
}

// --- 32-bit RGB -------------------------------------------------------------

// Each channel of d times (255 - a) / 256; the top byte becomes 0.
inline uint32_t Fade888(uint32_t d, uint32_t a)
{
    uint32_t k = 255 - a;
    uint32_t x = (d & 0xFFFF00FFu) * k;
    uint32_t y = (d & 0xFF00u) * k;
    uint32_t z = (d & 0xFF00FFu) * k;
    return ((((x ^ y) & 0xFF0000u) ^ z) >> 8) & 0xFFFFFFu;
}

// Each channel of s times a / 256; the top byte becomes 0.
inline uint32_t Scale888(uint32_t s, uint32_t a)
{
    return ((((s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu) | ((((s & 0xFF00u) * a) >> 8) & 0xFF00u);
}

// Channel-wise sum of two colours, each channel kept to 8 bits.
inline uint32_t AddChannels888(uint32_t x, uint32_t y)
{
    x &= 0xFFFFFFu;
    y &= 0xFFFFFFu;
    return ((x & 0x7F7F7Fu) + (y & 0x7F7F7Fu)) ^ ((x ^ y) & 0x808080u);
}

inline uint32_t Blend888(uint32_t d, uint32_t s, uint32_t a)
{
    return 0xFF000000u | (Scale888(s, a) + Fade888(d, a));
}

inline uint32_t BlendPremultiplied888(uint32_t d, uint32_t p, uint32_t a)
{
    return 0xFF000000u | AddChannels888(p, Fade888(d, a));
}

// The gouraud blend keeps 0 in the top byte.
inline uint32_t BlendGouraud888(uint32_t d, uint32_t R, uint32_t G, uint32_t B, uint32_t a)
{
    return Scale888(GouraudColor(R, G, B), a) + Fade888(d, a);
}

inline uint32_t GouraudOpaque888(uint32_t R, uint32_t G, uint32_t B)
{
    return 0xFF000000u | GouraudColor(R, G, B);
}

// --- 16-bit 565 -------------------------------------------------------------

inline uint32_t Pack565(uint32_t c)
{
    return ((c >> 8) & 0xF800u) | ((c >> 5) & 0x07E0u) | ((c >> 3) & 0x001Fu);
}

inline uint32_t Fade565(uint32_t d, uint32_t a)
{
    uint32_t k = (255 - a) >> 3;
    return ((((d & 0xF81Fu) * k) >> 5) & 0xF81Fu) | ((((d & 0x07E0u) * k) >> 5) & 0x07E0u);
}

inline uint32_t Blend565(uint32_t d, uint32_t s, uint32_t a)
{
    uint32_t rb = (((s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
    uint32_t source = ((rb >> 8) & 0xF800u) | ((((s & 0xFF00u) * a) >> 13) & 0x07E0u) | ((rb >> 3) & 0x001Fu);
    return (Fade565(d, a) + source) & 0xFFFFu;
}

inline uint32_t BlendPremultiplied565(uint32_t d, uint32_t p, uint32_t a)
{
    return (Fade565(d, a) + Pack565(p)) & 0xFFFFu;
}

// --- 16-bit 555 -------------------------------------------------------------

inline uint32_t Pack555(uint32_t c)
{
    return ((c >> 9) & 0x7C00u) | ((c >> 6) & 0x03E0u) | ((c >> 3) & 0x001Fu);
}

inline uint32_t Fade555(uint32_t d, uint32_t a)
{
    uint32_t k = (255 - a) >> 3;
    return ((((d & 0x7C1Fu) * k) >> 5) & 0x7C1Fu) | ((((d & 0x03E0u) * k) >> 5) & 0x03E0u);
}

inline uint32_t Blend555(uint32_t d, uint32_t s, uint32_t a)
{
    uint32_t rb = (((s & 0xFF00FFu) * a) >> 8) & 0xFF00FFu;
    uint32_t source = ((rb >> 9) & 0x7C00u) | ((((s & 0xFF00u) * a) >> 14) & 0x03E0u) | ((rb >> 3) & 0x001Fu);
    return (Fade555(d, a) + source) & 0xFFFFu;
}

inline uint32_t BlendPremultiplied555(uint32_t d, uint32_t p, uint32_t a)
{
    return (Fade555(d, a) + Pack555(p)) & 0xFFFFu;
}

} // namespace Kolvi
