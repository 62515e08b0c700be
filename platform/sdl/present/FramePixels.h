#pragma once

// One frame pixel as 0xFFRRGGBB: a 5- or 6-bit channel widened by repeating
// its top bits (as WidenChannel does). The scalar loops and the tails of the
// vector ones.

#include <cstdint>
#include <cstring>

namespace Kolvi::FramePixels {

inline uint32_t Widen5(uint32_t v)
{
    return (v << 3) | (v >> 2);
}

inline uint32_t Widen6(uint32_t v)
{
    return (v << 2) | (v >> 4);
}

inline uint32_t From565(uint32_t v)
{
    return 0xFF000000u | Widen5(v >> 11) << 16 | Widen6((v >> 5) & 63) << 8 | Widen5(v & 31);
}

inline uint32_t From555(uint32_t v)
{
    return 0xFF000000u | Widen5((v >> 10) & 31) << 16 | Widen5((v >> 5) & 31) << 8 | Widen5(v & 31);
}

inline uint32_t FromX888(uint32_t v)
{
    return 0xFF000000u | v;
}

inline uint32_t Read16(const uint8_t* row, int index)
{
    uint16_t v;
    std::memcpy(&v, row + static_cast<size_t>(index) * 2, 2);
    return v;
}

inline uint32_t Read32(const uint8_t* row, int index)
{
    uint32_t v;
    std::memcpy(&v, row + static_cast<size_t>(index) * 4, 4);
    return v;
}

} // namespace Kolvi::FramePixels
