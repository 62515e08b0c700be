#pragma once

#include "framework/geometry/Color.h"

#include <algorithm>
#include <cstdint>

// Per-pixel rules of memory-image drawing on 0xAARRGGBB words. All divisions
// are floors of non-negative values; the source weighs w and the destination
// 256 - w. Red and green round the sum once, blue rounds each half.
namespace Kolvi::PixelBlend {

inline uint32_t AlphaOf(uint32_t p)
{
    return p >> 24;
}
inline uint32_t RedOf(uint32_t p)
{
    return (p >> 16) & 0xFF;
}
inline uint32_t GreenOf(uint32_t p)
{
    return (p >> 8) & 0xFF;
}
inline uint32_t BlueOf(uint32_t p)
{
    return p & 0xFF;
}

inline uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// A colour with every field held to 0..255, so that no rule can index past
// the saturation table or spill into a neighbouring channel.
inline Color Clamped(const Color& c)
{
    return Color(std::clamp(c.mRed, 0, 255), std::clamp(c.mGreen, 0, 255), std::clamp(c.mBlue, 0, 255),
        std::clamp(c.mAlpha, 0, 255));
}

// The colour's channels scaled by its alpha, floor(alpha * channel / 255).
struct ColorFactors {
    uint32_t mRed;
    uint32_t mGreen;
    uint32_t mBlue;
};

inline ColorFactors FactorsOf(const Color& c)
{
    uint32_t a = static_cast<uint32_t>(c.mAlpha);
    return { a * static_cast<uint32_t>(c.mRed) / 255, a * static_cast<uint32_t>(c.mGreen) / 255,
        a * static_cast<uint32_t>(c.mBlue) / 255 };
}

// s onto d, keeping d's alpha in the mix: used where the destination may be
// translucent. Two fully transparent pixels leave d as it is.
inline uint32_t BlendDestAlpha(uint32_t s, uint32_t d)
{
    uint32_t sa = AlphaOf(s), da = AlphaOf(d);
    uint32_t outA = da + (255 - da) * sa / 255;
    if (outA == 0)
        return d;
    uint32_t w = sa * 255 / outA;
    uint32_t r = (RedOf(d) * (256 - w) + RedOf(s) * w) / 256;
    uint32_t g = (GreenOf(d) * (256 - w) + GreenOf(s) * w) / 256;
    uint32_t b = BlueOf(d) * (256 - w) / 256 + BlueOf(s) * w / 256;
    return Pack(outA, r, g, b);
}

// s onto an opaque d with s's own alpha; the result is opaque.
inline uint32_t BlendOpaqueDest(uint32_t s, uint32_t d)
{
    uint32_t sa = AlphaOf(s);
    uint32_t r = (RedOf(s) * sa + RedOf(d) * (256 - sa)) / 256;
    uint32_t g = (GreenOf(s) * sa + GreenOf(d) * (256 - sa)) / 256;
    uint32_t b = BlueOf(s) * sa / 256 + BlueOf(d) * (256 - sa) / 256;
    return Pack(255, r, g, b);
}

// s modulated by colour c (fields 0..255) onto d.
inline uint32_t BlendModulated(uint32_t s, uint32_t d, const Color& c)
{
    uint32_t sa = AlphaOf(s), da = AlphaOf(d);
    uint32_t t = sa * static_cast<uint32_t>(c.mAlpha) / 255;
    if (t == 0)
        return d;
    uint32_t outA = da + (255 - da) * t / 255;
    uint32_t w = t * 255 / outA;
    uint32_t r = (RedOf(s) * w * static_cast<uint32_t>(c.mRed) / 256 + RedOf(d) * (256 - w)) / 256;
    uint32_t g = (GreenOf(s) * w * static_cast<uint32_t>(c.mGreen) / 256 + GreenOf(d) * (256 - w)) / 256;
    uint32_t b = BlueOf(s) * w * static_cast<uint32_t>(c.mBlue) / 65536 + BlueOf(d) * (256 - w) / 256;
    return Pack(outA, r, g, b);
}

// Additive rules; sat is the 512-entry table, entry i = min(i, 255). The
// destination's alpha is kept.
inline uint32_t AddPlain(uint32_t s, uint32_t d, const uint8_t* sat)
{
    return (d & 0xFF000000u)
        | Pack(0, sat[RedOf(d) + RedOf(s)], sat[GreenOf(d) + GreenOf(s)], sat[BlueOf(d) + BlueOf(s)]);
}

inline uint32_t AddTranslucent(uint32_t s, uint32_t d, const uint8_t* sat)
{
    uint32_t sa = AlphaOf(s);
    return (d & 0xFF000000u)
        | Pack(0, sat[RedOf(d) + RedOf(s) * sa / 256], sat[GreenOf(d) + GreenOf(s) * sa / 256],
            sat[BlueOf(d) + BlueOf(s) * sa / 256]);
}

inline uint32_t AddColored(uint32_t s, uint32_t d, const ColorFactors& k, const uint8_t* sat)
{
    return (d & 0xFF000000u)
        | Pack(0, sat[RedOf(d) + RedOf(s) * k.mRed / 256], sat[GreenOf(d) + GreenOf(s) * k.mGreen / 256],
            sat[BlueOf(d) + BlueOf(s) * k.mBlue / 256]);
}

inline uint32_t AddColoredTranslucent(uint32_t s, uint32_t d, const ColorFactors& k, const uint8_t* sat)
{
    uint32_t sa = AlphaOf(s);
    return (d & 0xFF000000u)
        | Pack(0, sat[RedOf(d) + RedOf(s) * k.mRed * sa / 65536],
            sat[GreenOf(d) + GreenOf(s) * k.mGreen * sa / 65536],
            sat[BlueOf(d) + sa * (k.mBlue * BlueOf(s) / 256) / 256]);
}

} // namespace Kolvi::PixelBlend
