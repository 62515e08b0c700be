#pragma once

#include <cstdint>

// Fixed-point helpers of the rasteriser. All 32-bit sums wrap and all products
// keep their low bits, so that every result is defined for every input.

namespace Kolvi {

// Rounds a 16.16 value down to a whole unit, toward minus infinity.
inline int32_t FixedTexelFloor(int32_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFFF0000u);
}

namespace RasterFixed {

inline int32_t Add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t Sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t Low32(int64_t value)
{
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// The low 64 bits of a * b.
inline int64_t MulLow64(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// 2^48 / d, truncated toward zero: 2^32 / d in 32.32 for a 16.16 d. d != 0.
inline int64_t Reciprocal(int32_t d)
{
    return (int64_t(1) << 48) / int64_t(d);
}

// (a * reciprocal) >> 32, low 32 bits.
inline int32_t MulReciprocal(int64_t a, int64_t reciprocal)
{
    return Low32(MulLow64(a, reciprocal) >> 32);
}

// (a * b) >> 16 of two sign-extended 32-bit values, low 32 bits.
inline int32_t MulShift16(int32_t a, int32_t b)
{
    return Low32((int64_t(a) * int64_t(b)) >> 16);
}

// The first pixel row (or column) at or after a 16.16 position.
inline int32_t CeilToUnit(int32_t value)
{
    return Add(value, 0xFFFF) >> 16;
}

// True when (d * reciprocal) does not fit in 64 bits: the edge moves 32768
// pixels or more sideways per pixel of height and its step is meaningless.
inline bool StepOverflows(int32_t d, int64_t reciprocal)
{
    __int128 product = static_cast<__int128>(d) * reciprocal;
    return product > static_cast<__int128>(INT64_MAX) || product < static_cast<__int128>(INT64_MIN);
}

// value * scale truncated toward zero to 32 bits; a value that is not a
// number or does not fit gives INT32_MIN, as the processor's conversion does.
inline int32_t TruncateToFixed(double value)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

} // namespace RasterFixed
} // namespace Kolvi
