#pragma once

#include <cstdint>

namespace Kolvi {

// An RGBA colour of four ints, meant to lie in 0..255 (nothing clamps them).
class Color {
public:
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 255;

    static const Color White;
    static const Color Black;

    Color() = default;
    Color(int red, int green, int blue)
        : mRed(red)
        , mGreen(green)
        , mBlue(blue)
        , mAlpha(255)
    {
    }
    Color(int red, int green, int blue, int alpha)
        : mRed(red)
        , mGreen(green)
        , mBlue(blue)
        , mAlpha(alpha)
    {
    }
    // A row {red, green, blue} of a widget colour table; always opaque.
    explicit Color(const int rgb[3])
        : mRed(rgb[0])
        , mGreen(rgb[1])
        , mBlue(rgb[2])
        , mAlpha(255)
    {
    }
    // A packed 0xAARRGGBB value. A value whose top byte is 0 counts as opaque,
    // so 0x00RRGGBB and 0xFFRRGGBB are the same colour.
    explicit Color(uint32_t packed)
        : mRed((packed >> 16) & 0xFF)
        , mGreen((packed >> 8) & 0xFF)
        , mBlue(packed & 0xFF)
        , mAlpha(packed < 0x1000000u ? 255 : static_cast<int>(packed >> 24))
    {
    }

    int GetRed() const { return mRed; }
    int GetGreen() const { return mGreen; }
    int GetBlue() const { return mBlue; }
    int GetAlpha() const { return mAlpha; }

    // 0xAARRGGBB; fields are shifted without masking, so an out-of-range field
    // spills into its neighbour.
    uint32_t ToInt() const
    {
        return (static_cast<uint32_t>(mAlpha) << 24) | (static_cast<uint32_t>(mRed) << 16)
            | (static_cast<uint32_t>(mGreen) << 8) | static_cast<uint32_t>(mBlue);
    }
};

inline bool operator==(const Color& a, const Color& b)
{
    return a.mRed == b.mRed && a.mGreen == b.mGreen && a.mBlue == b.mBlue && a.mAlpha == b.mAlpha;
}

inline bool operator!=(const Color& a, const Color& b)
{
    return !(a == b);
}

// Hue, saturation and lightness 0..255 to an opaque 0xAARRGGBB colour.
uint32_t HSLToRGB(int hue, int saturation, int lightness);

} // namespace Kolvi
