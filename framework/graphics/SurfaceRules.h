#pragma once

#include "framework/graphics/SurfaceLayout.h"

#include <cstdint>

// Per-pixel rules of surface drawing, shared by the loops of every operation.
// M is a channel's mask, s its shift, b its width, T its saturation table; d
// is the destination pixel zero-extended to 32 bits. All arithmetic is
// unsigned 32-bit.
namespace Kolvi::SurfaceRules {

using SurfaceLayouts::Any;

template <class L> constexpr bool IsWide()
{
    return sizeof(typename L::Pixel) == 4;
}

// The saturation tables of one target.
struct Tables {
    const int* mTable[3];
};

inline Tables TablesOf(const SurfaceTarget& target)
{
    return { { target.mAddTable[0], target.mAddTable[1], target.mAddTable[2] } };
}

// Sum over the channels of T[((d AND M) >> s) + k] << s.
template <class L> inline uint32_t AddConstant(const L& l, uint32_t d, const uint32_t k[3], const Tables& t)
{
    uint32_t v = 0;
    for (int ch = 0; ch < 3; ++ch)
        v += static_cast<uint32_t>(t.mTable[ch][((d & l.MASK[ch]) >> l.SHIFT[ch]) + k[ch]]) << l.SHIFT[ch];
    return v;
}

// The normal blend of a native word w (premultiplied, alpha on top) over d:
// w + sum over the channels of ((d AND M) x (256 - alpha) >> 8) AND M.
template <class L> inline uint32_t OverNative(const L& l, uint32_t d, uint32_t w)
{
    uint32_t keep = 256 - (w >> 24);
    uint32_t v = w;
    for (int ch = 0; ch < 3; ++ch)
        v += (((d & l.MASK[ch]) * keep) >> 8) & l.MASK[ch];
    return v;
}

// A coloured native word over d with coverage E kept of d:
// sum over the channels of ((d AND M) x E + (w AND M) x k) >> 8 AND M.
template <class L>
inline uint32_t ColoredNative(const L& l, uint32_t d, uint32_t w, const uint32_t k[3], uint32_t e)
{
    uint32_t v = 0;
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t m = l.MASK[ch];
        v += (((d & m) * e + (w & m) * k[ch]) >> 8) & m;
    }
    return v;
}

// An opaque native word under an opaque colour: sum of ((w AND M) x k >> 8) AND M.
template <class L> inline uint32_t ScaledNative(const L& l, uint32_t w, const uint32_t k[3])
{
    uint32_t v = 0;
    for (int ch = 0; ch < 3; ++ch)
        v += (((w & l.MASK[ch]) * k[ch]) >> 8) & l.MASK[ch];
    return v;
}

// Additive, white: the OR over the channels of T[((d AND M) + (w AND M)) >> s] << s.
template <class L> inline uint32_t AddNative(const L& l, uint32_t d, uint32_t w, const Tables& t)
{
    uint32_t v = 0;
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t m = l.MASK[ch];
        v |= static_cast<uint32_t>(t.mTable[ch][((d & m) + (w & m)) >> l.SHIFT[ch]]) << l.SHIFT[ch];
    }
    return v;
}

// Additive, coloured: T[((d AND M) >> s) + k x ((w AND M) >> s) / 256] << s.
template <class L>
inline uint32_t AddNativeColored(const L& l, uint32_t d, uint32_t w, const uint32_t k[3], const Tables& t)
{
    uint32_t v = 0;
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t m = l.MASK[ch];
        int s = l.SHIFT[ch];
        v |= static_cast<uint32_t>(t.mTable[ch][((d & m) >> s) + k[ch] * ((w & m) >> s) / 256]) << s;
    }
    return v;
}

} // namespace Kolvi::SurfaceRules
