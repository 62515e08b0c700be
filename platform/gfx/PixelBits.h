#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Raw pixel access shared by the surfaces and the 3D back ends: pixels of 1
// to 4 bytes, and channels described by their bit masks.

namespace Kolvi {

inline uint32_t ReadRawPixel(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    if (bytes == 1) {
        v = p[0];
    } else if (bytes == 2) {
        uint16_t h;
        std::memcpy(&h, p, 2);
        v = h;
    } else if (bytes == 3) {
        v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8
            | static_cast<uint32_t>(p[2]) << 16;
    } else if (bytes == 4) {
        std::memcpy(&v, p, 4);
    }
    return v;
}

inline void WriteRawPixel(uint8_t* p, int bytes, uint32_t v)
{
    if (bytes == 1) {
        p[0] = static_cast<uint8_t>(v);
    } else if (bytes == 2) {
        const uint16_t h = static_cast<uint16_t>(v);
        std::memcpy(p, &h, 2);
    } else if (bytes == 3) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
    } else if (bytes == 4) {
        std::memcpy(p, &v, 4);
    }
}

// The channel of the mask as 8 bits, its top bits repeated into the low ones.
inline uint32_t WidenChannel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t value = (pixel & mask) >> shift;
    if (bits >= 8)
        return (value >> (bits - 8)) & 0xFF;
    uint32_t out = 0;
    for (int filled = 0; filled < 8; filled += bits) {
        const int move = 8 - filled - bits;
        out |= move >= 0 ? value << move : value >> -move;
    }
    return out & 0xFF;
}

// An 8-bit channel cut to the mask's width and placed at its position.
inline uint32_t NarrowChannel(uint32_t channel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const uint32_t value = bits >= 8 ? channel << (bits - 8) : channel >> (8 - bits);
    return (value << shift) & mask;
}

// One channel mask worked out once for a run of pixels: Widen and Narrow give
// what WidenChannel and NarrowChannel give for the mask, with no counting of
// bits per pixel.
class ChannelBits {
public:
    explicit ChannelBits(uint32_t mask)
        : mMask(mask)
    {
        if (mask == 0)
            return;
        const int shift = std::countr_zero(mask);
        const int bits = std::popcount(mask);
        const uint32_t field = mask >> shift;
        mContiguous = (field & (field + 1)) == 0;
        mDown = bits >= 8 ? shift + bits - 8 : shift;
        // A narrow field repeats down the byte: the copies at 8 - bits,
        // 8 - 2 bits, ... never overlap, so one multiply lays them all out,
        // 8 bits up so that the last, partial copy keeps its top bits.
        if (bits >= 8) {
            mRepeat = 256;
        } else {
            for (int filled = 0; filled < 8; filled += bits)
                mRepeat |= 1u << (16 - filled - bits);
        }
        mNarrowDown = bits >= 8 ? 0 : 8 - bits;
        mNarrowUp = bits >= 8 ? shift + bits - 8 : shift;
    }

    uint32_t Widen(uint32_t pixel) const
    {
        if (!mContiguous)
            return WidenChannel(pixel, mMask);
        return ((((pixel & mMask) >> mDown) * mRepeat) >> 8) & 0xFF;
    }

    uint32_t Narrow(uint32_t channel) const { return ((channel >> mNarrowDown) << mNarrowUp) & mMask; }

private:
    uint32_t mMask;
    bool mContiguous = true;
    int mDown = 0;
    uint32_t mRepeat = 0;
    int mNarrowDown = 0;
    int mNarrowUp = 0;
};

// The red, green and blue (and alpha) masks of a format, worked out once.
struct PixelChannels {
    ChannelBits mRed;
    ChannelBits mGreen;
    ChannelBits mBlue;
    ChannelBits mAlpha;

    PixelChannels(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha = 0)
        : mRed(red)
        , mGreen(green)
        , mBlue(blue)
        , mAlpha(alpha)
    {
    }

    // The pixel as 0xFFRRGGBB.
    uint32_t OpaqueArgb(uint32_t pixel) const
    {
        return 0xFF000000u | mRed.Widen(pixel) << 16 | mGreen.Widen(pixel) << 8 | mBlue.Widen(pixel);
    }

    // The colour channels of an ARGB word in the format's places.
    uint32_t FromArgb(uint32_t argb) const
    {
        return mRed.Narrow((argb >> 16) & 0xFF) | mGreen.Narrow((argb >> 8) & 0xFF) | mBlue.Narrow(argb & 0xFF);
    }
};

} // namespace Kolvi

