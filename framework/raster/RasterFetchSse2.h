#pragma once

// SSE2 texel fetch, four pixels at a time, with the bits of the scalar
// fetch in RasterScan.h. Every product of the filter fits in 16 bits, so
// the 16-bit multiplies do all of it.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace Kolvi::RasterScan::Sse2 {

// The texture as the fetch reads it.
struct TexelSource {
    const uint32_t* mTexels;
    uint32_t mWidth;
    uint32_t mTexelCount;
    // Indices below this have all four filter neighbours in range.
    uint32_t mFilterLimit;

    uint32_t At(uint32_t index) const { return index < mTexelCount ? mTexels[index] : 0u; }
};

// Four steps of one coordinate from start.
inline __m128i Steps4(uint32_t start, uint32_t step)
{
    return _mm_setr_epi32(int(start), int(start + step), int(start + 2 * step), int(start + 3 * step));
}

// index < limit for unsigned 32-bit lanes; limit carries the sign bias.
inline __m128i Below(__m128i index, __m128i biasedLimit)
{
    return _mm_cmplt_epi32(_mm_xor_si128(index, _mm_set1_epi32(int(0x80000000u))), biasedLimit);
}

// Texels of the whole groups of four among n pixels from (u, v) stepping by
// (du, dv), as the point fetch reads them; the texture is narrower than
// 65536 texels, so that (v >> 16) * width is one 16 by 16-bit product.
// Returns how many were written.
inline int FetchPoint(
    const TexelSource& s, uint32_t u, uint32_t v, uint32_t du, uint32_t dv, uint32_t* out, int n)
{
    const __m128i width = _mm_set1_epi32(int(s.mWidth));
    const __m128i limit = _mm_set1_epi32(int(s.mTexelCount ^ 0x80000000u));
    const __m128i du4 = _mm_set1_epi32(int(du * 4)), dv4 = _mm_set1_epi32(int(dv * 4));
    __m128i uu = Steps4(u, du), vv = Steps4(v, dv);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i row = _mm_srli_epi32(vv, 16);
        const __m128i rowStart
            = _mm_or_si128(_mm_mullo_epi16(row, width), _mm_slli_epi32(_mm_mulhi_epu16(row, width), 16));
        const __m128i index = _mm_add_epi32(rowStart, _mm_srli_epi32(uu, 16));
        uu = _mm_add_epi32(uu, du4);
        vv = _mm_add_epi32(vv, dv4);
        const uint32_t i0 = uint32_t(_mm_cvtsi128_si32(index));
        const uint32_t i1 = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1)));
        const uint32_t i2 = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 2)));
        const uint32_t i3 = uint32_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 3)));
        uint32_t* to = out + i;
        if (_mm_movemask_ps(_mm_castsi128_ps(Below(index, limit))) == 0xF) {
            to[0] = s.mTexels[i0];
            to[1] = s.mTexels[i1];
            to[2] = s.mTexels[i2];
            to[3] = s.mTexels[i3];
        } else {
            to[0] = s.At(i0);
            to[1] = s.At(i1);
            to[2] = s.At(i2);
            to[3] = s.At(i3);
        }
    }
    return i;
}

// The texel at index and its right neighbour in the low two lanes.
inline __m128i TexelPair(const TexelSource& s, uint32_t index, bool inRange)
{
    if (inRange)
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s.mTexels + index));
    return _mm_setr_epi32(int(s.At(index)), int(s.At(index + 1)), 0, 0);
}

// The first or the second texel of the pairs of four pixels, one pixel per
// lane.
inline __m128i Firsts(__m128i p0, __m128i p1, __m128i p2, __m128i p3)
{
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(_mm_unpacklo_epi64(p0, p1)),
        _mm_castsi128_ps(_mm_unpacklo_epi64(p2, p3)), _MM_SHUFFLE(2, 0, 2, 0)));
}

inline __m128i Seconds(__m128i p0, __m128i p1, __m128i p2, __m128i p3)
{
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(_mm_unpacklo_epi64(p0, p1)),
        _mm_castsi128_ps(_mm_unpacklo_epi64(p2, p3)), _MM_SHUFFLE(3, 1, 3, 1)));
}

// One texel's part of the filter sums. weight is in the low 16 bits of each
// lane. Red and blue go in the two halves of sumRB; green in the low half of
// sumGA and 256 times the alpha weight in its high half.
inline void AddTexel(__m128i texel, __m128i weight, __m128i& sumRB, __m128i& sumGA)
{
    const __m128i alphaWeight = _mm_mulhi_epu16(weight, _mm_srli_epi32(texel, 24));
    const __m128i both = _mm_or_si128(alphaWeight, _mm_slli_epi32(alphaWeight, 16));
    const __m128i rb = _mm_and_si128(texel, _mm_set1_epi32(0xFF00FF));
    const __m128i ga = _mm_or_si128(
        _mm_and_si128(_mm_srli_epi32(texel, 8), _mm_set1_epi32(0xFF)), _mm_set1_epi32(0x01000000));
    sumRB = _mm_add_epi16(sumRB, _mm_mullo_epi16(rb, both));
    sumGA = _mm_add_epi16(sumGA, _mm_mullo_epi16(ga, both));
}

// The filter of four pixels at (uu, vv), whose first texel indices are
// index[0..3].
inline __m128i FilterFour(const TexelSource& s, const uint32_t* index, __m128i uu, __m128i vv)
{
    const uint32_t w = s.mWidth;
    __m128i top[4], bottom[4];
    for (int k = 0; k < 4; ++k) {
        const bool inRange = index[k] < s.mFilterLimit;
        top[k] = TexelPair(s, index[k], inRange);
        bottom[k] = TexelPair(s, index[k] + w, inRange);
    }
    const __m128i t00 = Firsts(top[0], top[1], top[2], top[3]);
    const __m128i t10 = Seconds(top[0], top[1], top[2], top[3]);
    const __m128i t01 = Firsts(bottom[0], bottom[1], bottom[2], bottom[3]);
    const __m128i t11 = Seconds(bottom[0], bottom[1], bottom[2], bottom[3]);

    // fu = (u & 0xFFFE) + 1 and 0x10000 - fu, all within 16 bits.
    const __m128i fraction = _mm_set1_epi32(0xFFFE), one = _mm_set1_epi32(1), zero = _mm_setzero_si128();
    const __m128i fu = _mm_add_epi32(_mm_and_si128(uu, fraction), one);
    const __m128i fv = _mm_add_epi32(_mm_and_si128(vv, fraction), one);
    const __m128i restU = _mm_sub_epi16(zero, fu), restV = _mm_sub_epi16(zero, fv);
    __m128i sumRB = zero, sumGA = zero;
    AddTexel(t00, _mm_mulhi_epu16(restU, restV), sumRB, sumGA);
    AddTexel(t10, _mm_mulhi_epu16(restV, fu), sumRB, sumGA);
    AddTexel(t01, _mm_mulhi_epu16(restU, fv), sumRB, sumGA);
    AddTexel(t11, _mm_mulhi_epu16(fu, fv), sumRB, sumGA);
    return _mm_or_si128(_mm_and_si128(sumGA, _mm_set1_epi32(int(0xFF00FF00u))),
        _mm_and_si128(_mm_srli_epi32(sumRB, 8), _mm_set1_epi32(0x00FF00FF)));
}

// Filtered texels of the whole groups of four among n pixels from (su, sv),
// which carry the half-texel offset. Returns how many were written.
inline int FetchFiltered(
    const TexelSource& s, uint32_t su, uint32_t sv, uint32_t du, uint32_t dv, uint32_t* out, int n)
{
    __m128i uu = Steps4(su, du), vv = Steps4(sv, dv);
    const __m128i du4 = _mm_set1_epi32(int(du * 4)), dv4 = _mm_set1_epi32(int(dv * 4));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        uint32_t index[4];
        for (int k = 0; k < 4; ++k, su += du, sv += dv)
            index[k] = static_cast<uint32_t>(static_cast<int32_t>(sv) >> 16) * s.mWidth
                + static_cast<uint32_t>(static_cast<int32_t>(su) >> 16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), FilterFour(s, index, uu, vv));
        uu = _mm_add_epi32(uu, du4);
        vv = _mm_add_epi32(vv, dv4);
    }
    return i;
}

} // namespace Kolvi::RasterScan::Sse2

#endif
