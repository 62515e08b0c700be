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

} // namespace Kolvi
