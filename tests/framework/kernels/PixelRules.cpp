/*
 * Computes blends one pixel at a time: a word is split into integer channels, weighted, and joined
 * again. Divisions truncate, so the order of multiplying and dividing is part of each rule and
 * cannot be rearranged. The material half takes all its choices from one seeded generator, so
 * adding or removing a draw changes everything generated after it.
 */
#include "PixelRules.h"

#include <algorithm>

using Kolvi::Color;
using Kolvi::Rect;

namespace DrawReference {

Argb Split(uint32_t p)
{
    return { static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
        static_cast<int>(p & 255) };
}

uint32_t Join(int a, int r, int g, int b)
{
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16)
        | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

int Sat(int v)
{
    return v < 255 ? v : 255;
}

uint32_t DestAlphaBlend(uint32_t sp, uint32_t dp)
{
    Argb s = Split(sp), d = Split(dp);
    // Alpha 128 over alpha 128 gives 128 + 127 * 128 / 255 = 191, and the source weight below
    // becomes 128 * 255 / 191 = 170.
    int outA = d.a + (255 - d.a) * s.a / 255;
    // Zero only when both alphas are zero; returning here also avoids dividing by zero.
    if (outA == 0)
        return dp;
    int w = s.a * 255 / outA;
    int r = (d.r * (256 - w) + s.r * w) / 256;
    int g = (d.g * (256 - w) + s.g * w) / 256;
    // Blue truncates each product separately, so 255 over 255 at weight 128 gives 127 + 127 = 254
    // where red and green give 255.
    int b = d.b * (256 - w) / 256 + s.b * w / 256;
    return Join(outA, r, g, b);
}

uint32_t OpaqueDestBlend(uint32_t sp, uint32_t dp)
{
    Argb s = Split(sp), d = Split(dp);
    // The weights add up to 256, so even alpha 255 keeps a trace of the destination: 255 over 0
    // gives 254.
    int r = (s.r * s.a + d.r * (256 - s.a)) / 256;
    int g = (s.g * s.a + d.g * (256 - s.a)) / 256;
    int b = s.b * s.a / 256 + d.b * (256 - s.a) / 256;
    return Join(255, r, g, b);
}

uint32_t ModulatedBlend(uint32_t sp, uint32_t dp, const Color& c)
{
    Argb s = Split(sp), d = Split(dp);
    int t = s.a * c.mAlpha / 255;
    // Small alphas can vanish in the product: 1 * 254 / 255 is 0. Past this check t is at least 1,
    // so outA cannot be zero.
    if (t == 0)
        return dp;
    int outA = d.a + (255 - d.a) * t / 255;
    int w = t * 255 / outA;
    int r = (s.r * w * c.mRed / 256 + d.r * (256 - w)) / 256;
    int g = (s.g * w * c.mGreen / 256 + d.g * (256 - w)) / 256;
    int b = s.b * w * c.mBlue / 65536 + d.b * (256 - w) / 256;
    return Join(outA, r, g, b);
}

uint32_t AdditiveBlend(uint32_t sp, uint32_t dp, const Color& c, bool translucent)
{
    Argb s = Split(sp), d = Split(dp);
    if (c == Color::White) {
        if (translucent)
            return Join(
                d.a, Sat(d.r + s.r * s.a / 256), Sat(d.g + s.g * s.a / 256), Sat(d.b + s.b * s.a / 256));
        // Source alpha plays no part here, so a clear pixel with colour left in still adds that
        // colour.
        return Join(d.a, Sat(d.r + s.r), Sat(d.g + s.g), Sat(d.b + s.b));
    }
    // White is handled above because a factor of 255 over 256 would turn a channel of 255 into
    // 254.
    int kR = c.mAlpha * c.mRed / 255, kG = c.mAlpha * c.mGreen / 255, kB = c.mAlpha * c.mBlue / 255;
    if (translucent) {
        return Join(d.a, Sat(d.r + s.r * kR * s.a / 65536), Sat(d.g + s.g * kG * s.a / 65536),
            Sat(d.b + s.a * (kB * s.b / 256) / 256));
    }
    return Join(d.a, Sat(d.r + s.r * kR / 256), Sat(d.g + s.g * kG / 256), Sat(d.b + s.b * kB / 256));
}

uint32_t Material::Pixel()
{
    int kind = Next(10);
    uint32_t rgb = static_cast<uint32_t>(mRandom.Next()) & 0xFFFFFF;
    if (kind < 2)
        return 0;
    if (kind < 3)
        return rgb; // clear, but with colour left in
    if (kind < 6)
        return 0xFF000000u | rgb;
    static const int edges[] = { 1, 2, 127, 128, 129, 253, 254 };
    // A third of the translucent pixels take an edge alpha, where rounding mistakes tend to show.
    int alpha = Next(3) == 0 ? edges[Next(7)] : Between(1, 254);
    return (static_cast<uint32_t>(alpha) << 24) | rgb;
}

Pixels Material::Picture(int width, int height)
{
    Pixels p { width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height) };
    size_t i = 0;
    while (i < p.mWords.size()) {
        uint32_t pixel = Pixel();
        int run = Between(1, 12);
        // Runs of one class with varying colours, as real sprites have.
        for (int k = 0; k < run && i < p.mWords.size(); ++k, ++i) {
            uint32_t alpha = pixel >> 24;
            uint32_t varied
                = Next(2) ? pixel : (pixel & 0xFF000000u) | (static_cast<uint32_t>(Next(1 << 24)));
            // A run that starts from an all-zero pixel stays all zero, while a clear pixel with
            // colour may vary.
            p.mWords[i] = alpha == 0 && (pixel & 0xFFFFFF) == 0 ? 0 : varied;
        }
    }
    return p;
}

Pixels Material::FewColours(int width, int height, int colours)
{
    // Entries may repeat, and colours must be at least 1 because every word indexes the palette.
    std::vector<uint32_t> palette(static_cast<size_t>(colours));
    for (uint32_t& colour : palette)
        colour = Pixel();
    Pixels p { width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height) };
    for (uint32_t& word : p.mWords)
        word = palette[static_cast<size_t>(Next(colours))];
    return p;
}

Rect Material::Part(int width, int height)
{
    int kind = Next(10);
    if (kind == 0)
        return Rect(Next(width + 1), Next(height + 1), 0, Between(0, 1));
    if (kind < 4)
        return Rect(0, 0, width, height);
    Rect r(Next(width / 2 + 1), Next(height / 2 + 1), 0, 0);
    // The lower bound drops to 0 when no room is left, which keeps Between's range valid for an
    // empty image.
    r.mWidth = Between(std::min(1, width - r.mX), width - r.mX);
    r.mHeight = Between(std::min(1, height - r.mY), height - r.mY);
    return r;
}

Color Material::Colour()
{
    static const int edges[] = { 0, 1, 128, 254, 255 };
    auto channel = [&] { return Next(3) == 0 ? edges[Next(5)] : Next(256); };
    return Color(channel(), channel(), channel(), channel());
}

} // namespace DrawReference
