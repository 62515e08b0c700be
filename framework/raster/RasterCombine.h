#pragma once

// The last move of a staged span: each pixel's source word and its code
// (the effective alpha 0..239 to blend, or opaque, or skip) are combined
// with the destination. The scalar loop is the reference; the SSE2 loops
// give the same bits four or eight pixels at a time.

#include "framework/raster/RasterAvx2.h"
#include "framework/raster/RasterKernel.h"
#include "framework/raster/RasterPixels.h"
#include "framework/raster/RasterTypes.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kolvi::RasterScan {

constexpr uint32_t CODE_OPAQUE = 0x100;
constexpr uint32_t CODE_SKIP = 0x200;

// The code of a texel that is its own source: alpha 8 or less skips it, 240
// or more writes it, the others blend by it.
inline uint32_t TexelCode(uint32_t texel)
{
    const uint32_t alpha = texel >> 24;
    return alpha <= 8 ? CODE_SKIP : alpha >= 240 ? CODE_OPAQUE : alpha;
}

template <unsigned Format, class Pixel> inline void WriteOpaque(Pixel* p, uint32_t source)
{
    if constexpr (Format == RASTER_VARIANT_ARGB)
        *p = source | 0xFF000000u;
    else if constexpr (Format == RASTER_VARIANT_RGB)
        *p = source;
    else if constexpr (Format == RASTER_VARIANT_565)
        *p = static_cast<Pixel>(Pack565(source));
    else
        *p = static_cast<Pixel>(Pack555(source));
}

template <unsigned Format, bool Premultiplied, class Pixel>
inline void WriteBlend(Pixel* p, uint32_t source, uint32_t alpha)
{
    uint32_t d = *p;
    if constexpr (Format == RASTER_VARIANT_ARGB)
        *p = Premultiplied ? BlendPremultipliedArgb(d, source, alpha) : BlendPixelArgb(d, source, alpha);
    else if constexpr (Format == RASTER_VARIANT_RGB)
        *p = Premultiplied ? BlendPremultiplied888(d, source, alpha) : Blend888(d, source, alpha);
    else if constexpr (Format == RASTER_VARIANT_565)
        *p = static_cast<Pixel>(
            Premultiplied ? BlendPremultiplied565(d, source, alpha) : Blend565(d, source, alpha));
    else
        *p = static_cast<Pixel>(
            Premultiplied ? BlendPremultiplied555(d, source, alpha) : Blend555(d, source, alpha));
}

template <unsigned Format, bool Premultiplied, class Pixel>
inline void CombineScalar(Pixel* p, const uint32_t* sources, const uint32_t* codes, int count)
{
    for (int i = 0; i < count; ++i) {
        const uint32_t code = codes[i];
        if (code == CODE_OPAQUE)
            WriteOpaque<Format>(p + i, sources[i]);
        else if (code != CODE_SKIP)
            WriteBlend<Format, Premultiplied>(p + i, sources[i], code);
    }
}

#if defined(__SSE2__)

namespace Sse2 {

inline __m128i Select(__m128i mask, __m128i whenSet, __m128i otherwise)
{
    return _mm_or_si128(_mm_and_si128(mask, whenSet), _mm_andnot_si128(mask, otherwise));
}

// Each 32-bit lane's low 16 bits repeated in four 16-bit lanes, for the
// first two pixels (Low) or the last two (High) of a group of four.
inline __m128i SpreadLow(__m128i perPixel)
{
    __m128i both = _mm_or_si128(perPixel, _mm_slli_epi32(perPixel, 16));
    return _mm_unpacklo_epi32(both, both);
}

inline __m128i SpreadHigh(__m128i perPixel)
{
    __m128i both = _mm_or_si128(perPixel, _mm_slli_epi32(perPixel, 16));
    return _mm_unpackhi_epi32(both, both);
}

// TexelCode of four texels.
inline __m128i TexelCodes(__m128i texels)
{
    const __m128i alpha = _mm_srli_epi32(texels, 24);
    const __m128i isSkip = _mm_cmplt_epi32(alpha, _mm_set1_epi32(9));
    const __m128i isOpaque = _mm_cmpgt_epi32(alpha, _mm_set1_epi32(239));
    return Select(
        isSkip, _mm_set1_epi32(int(CODE_SKIP)), Select(isOpaque, _mm_set1_epi32(int(CODE_OPAQUE)), alpha));
}

// The scalar combine of the last few pixels; with FromAlpha each source's
// own alpha gives its code.
template <unsigned Format, bool Premultiplied, bool FromAlpha>
inline void CombineRest(uint32_t* p, const uint32_t* sources, const uint32_t* codes, int count)
{
    if constexpr (FromAlpha) {
        uint32_t own[4];
        for (int done = 0; done < count; done += 4) {
            const int n = count - done < 4 ? count - done : 4;
            for (int i = 0; i < n; ++i)
                own[i] = TexelCode(sources[done + i]);
            CombineScalar<Format, Premultiplied>(p + done, sources + done, own, n);
        }
    } else {
        CombineScalar<Format, Premultiplied>(p, sources, codes, count);
    }
}

// Four 32-bit pixels. Lanes whose blend needs a true division (a
// destination that is not opaque) go through the scalar formula.
template <bool Premultiplied, bool FromAlpha = false>
inline void CombineArgb(uint32_t* p, const uint32_t* sources, const uint32_t* codes, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i skip = _mm_set1_epi32(CODE_SKIP);
    const __m128i opaque = _mm_set1_epi32(CODE_OPAQUE);
    const __m128i alphaByte = _mm_set1_epi32(int(0xFF000000u));
    const __m128i lowByte32 = _mm_set1_epi32(0xFF);
    const __m128i lowByte16 = _mm_set1_epi16(0xFF);
    const __m128i full32 = _mm_set1_epi32(256);
    const __m128i full16 = _mm_set1_epi16(256);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i code = FromAlpha
            ? TexelCodes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sources + i)))
            : _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i));
        const __m128i isSkip = _mm_cmpeq_epi32(code, skip);
        const __m128i isOpaque = _mm_cmpeq_epi32(code, opaque);
        const int skipBits = _mm_movemask_ps(_mm_castsi128_ps(isSkip));
        if (skipBits == 0xF)
            continue;
        const int opaqueBits = _mm_movemask_ps(_mm_castsi128_ps(isOpaque));
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sources + i));
        const __m128i opaqueValue = _mm_or_si128(source, alphaByte);
        __m128i* target = reinterpret_cast<__m128i*>(p + i);
        if (opaqueBits == 0xF) {
            _mm_storeu_si128(target, opaqueValue);
            continue;
        }
        const __m128i d = _mm_loadu_si128(target);
        const __m128i alpha = _mm_and_si128(code, lowByte32);
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(d, alphaByte), alphaByte))) == 0xF
            && _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(code, zero))) == 0) {
            // Over opaque pixels with a > 0, L is 256 and d * 255 >> 8 is
            // d - 1 (0 staying 0).
            const __m128i faded = _mm_subs_epu8(d, _mm_set1_epi8(1));
            __m128i result[2];
            for (int half = 0; half < 2; ++half) {
                const __m128i d16 = half ? _mm_unpackhi_epi8(faded, zero) : _mm_unpacklo_epi8(faded, zero);
                const __m128i s16 = half ? _mm_unpackhi_epi8(source, zero) : _mm_unpacklo_epi8(source, zero);
                const __m128i a16 = half ? SpreadHigh(alpha) : SpreadLow(alpha);
                const __m128i part = _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(full16, a16)), 8);
                const __m128i add = Premultiplied ? s16 : _mm_srli_epi16(_mm_mullo_epi16(s16, a16), 8);
                result[half] = _mm_and_si128(_mm_add_epi16(part, add), lowByte16);
            }
            const __m128i blended = _mm_or_si128(_mm_packus_epi16(result[0], result[1]), alphaByte);
            const __m128i written = Select(isOpaque, opaqueValue, blended);
            _mm_storeu_si128(target, skipBits ? Select(isSkip, d, written) : written);
            continue;
        }
        const __m128i dA = _mm_srli_epi32(d, 24);
        // L = 256 exactly when (256 - dA) * (256 - a) < 256.
        const __m128i product = _mm_madd_epi16(_mm_sub_epi32(full32, dA), _mm_sub_epi32(full32, alpha));
        const __m128i divides
            = _mm_andnot_si128(_mm_or_si128(isSkip, isOpaque), _mm_cmpgt_epi32(product, _mm_set1_epi32(255)));
        if (_mm_movemask_ps(_mm_castsi128_ps(divides)) != 0) {
            CombineRest<RASTER_VARIANT_ARGB, Premultiplied, FromAlpha>(p + i, sources + i, codes + i, 4);
            continue;
        }
        __m128i result[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i d16 = half ? _mm_unpackhi_epi8(d, zero) : _mm_unpacklo_epi8(d, zero);
            const __m128i s16 = half ? _mm_unpackhi_epi8(source, zero) : _mm_unpacklo_epi8(source, zero);
            const __m128i a16 = half ? SpreadHigh(alpha) : SpreadLow(alpha);
            const __m128i dA16 = half ? SpreadHigh(dA) : SpreadLow(dA);
            const __m128i keep = _mm_sub_epi16(full16, a16);
            __m128i part = _mm_srli_epi16(_mm_mullo_epi16(d16, dA16), 8);
            part = _mm_srli_epi16(_mm_mullo_epi16(part, keep), 8);
            const __m128i add = Premultiplied ? s16 : _mm_srli_epi16(_mm_mullo_epi16(s16, a16), 8);
            result[half] = _mm_and_si128(_mm_add_epi16(part, add), lowByte16);
        }
        const __m128i blended = _mm_or_si128(_mm_packus_epi16(result[0], result[1]), alphaByte);
        _mm_storeu_si128(target, Select(isSkip, d, Select(isOpaque, opaqueValue, blended)));
    }
    CombineRest<RASTER_VARIANT_ARGB, Premultiplied, FromAlpha>(p + i, sources + i, codes + i, count - i);
}

template <bool Premultiplied, bool FromAlpha = false>
inline void CombineRgb(uint32_t* p, const uint32_t* sources, const uint32_t* codes, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i skip = _mm_set1_epi32(CODE_SKIP);
    const __m128i opaque = _mm_set1_epi32(CODE_OPAQUE);
    const __m128i alphaByte = _mm_set1_epi32(int(0xFF000000u));
    const __m128i lowByte32 = _mm_set1_epi32(0xFF);
    const __m128i lowByte16 = _mm_set1_epi16(0xFF);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i code = FromAlpha
            ? TexelCodes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(sources + i)))
            : _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i));
        const __m128i isSkip = _mm_cmpeq_epi32(code, skip);
        const __m128i isOpaque = _mm_cmpeq_epi32(code, opaque);
        const int skipBits = _mm_movemask_ps(_mm_castsi128_ps(isSkip));
        if (skipBits == 0xF)
            continue;
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sources + i));
        __m128i* target = reinterpret_cast<__m128i*>(p + i);
        if (_mm_movemask_ps(_mm_castsi128_ps(isOpaque)) == 0xF) {
            _mm_storeu_si128(target, source);
            continue;
        }
        const __m128i d = _mm_loadu_si128(target);
        const __m128i alpha = _mm_and_si128(code, lowByte32);
        __m128i result[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i d16 = half ? _mm_unpackhi_epi8(d, zero) : _mm_unpacklo_epi8(d, zero);
            const __m128i s16 = half ? _mm_unpackhi_epi8(source, zero) : _mm_unpacklo_epi8(source, zero);
            const __m128i a16 = half ? SpreadHigh(alpha) : SpreadLow(alpha);
            const __m128i fade = _mm_srli_epi16(_mm_mullo_epi16(d16, _mm_sub_epi16(lowByte16, a16)), 8);
            const __m128i add = Premultiplied ? s16 : _mm_srli_epi16(_mm_mullo_epi16(s16, a16), 8);
            result[half] = _mm_and_si128(_mm_add_epi16(fade, add), lowByte16);
        }
        const __m128i blended = _mm_or_si128(_mm_packus_epi16(result[0], result[1]), alphaByte);
        _mm_storeu_si128(target, Select(isSkip, d, Select(isOpaque, source, blended)));
    }
    CombineRest<RASTER_VARIANT_RGB, Premultiplied, FromAlpha>(p + i, sources + i, codes + i, count - i);
}

// One channel of four source words, as 16-bit lanes of eight pixels.
inline __m128i Channel16(__m128i first, __m128i second, int shift)
{
    const __m128i mask = _mm_set1_epi32(0xFF);
    return _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(first, shift), mask),
        _mm_and_si128(_mm_srli_epi32(second, shift), mask));
}

// Eight 16-bit pixels, 565 (Is565) or 555.
template <bool Is565, bool Premultiplied>
inline void CombineSixteen(uint16_t* p, const uint32_t* sources, const uint32_t* codes, int count)
{
    constexpr unsigned FORMAT = Is565 ? RASTER_VARIANT_565 : RASTER_VARIANT_555;
    constexpr int RED_SHIFT = Is565 ? 11 : 10;
    constexpr int GREEN_BITS = Is565 ? 6 : 5;
    const __m128i skip = _mm_set1_epi32(CODE_SKIP);
    const __m128i opaque = _mm_set1_epi32(CODE_OPAQUE);
    const __m128i lowByte32 = _mm_set1_epi32(0xFF);
    const __m128i five = _mm_set1_epi16(31);
    const __m128i greenMask = _mm_set1_epi16((1 << GREEN_BITS) - 1);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i code0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i));
        const __m128i code1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(codes + i + 4));
        const __m128i isSkip = _mm_packs_epi32(_mm_cmpeq_epi32(code0, skip), _mm_cmpeq_epi32(code1, skip));
        const __m128i isOpaque
            = _mm_packs_epi32(_mm_cmpeq_epi32(code0, opaque), _mm_cmpeq_epi32(code1, opaque));
        if (_mm_movemask_epi8(isSkip) == 0xFFFF)
            continue;
        const __m128i source0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sources + i));
        const __m128i source1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sources + i + 4));
        const __m128i red = Channel16(source0, source1, 16);
        const __m128i green = Channel16(source0, source1, 8);
        const __m128i blue = Channel16(source0, source1, 0);
        const __m128i packed = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(red, 3), RED_SHIFT),
                                                _mm_slli_epi16(_mm_srli_epi16(green, 8 - GREEN_BITS), 5)),
            _mm_srli_epi16(blue, 3));
        __m128i* target = reinterpret_cast<__m128i*>(p + i);
        if (_mm_movemask_epi8(isOpaque) == 0xFFFF) {
            _mm_storeu_si128(target, packed);
            continue;
        }
        const __m128i d = _mm_loadu_si128(target);
        const __m128i alpha
            = _mm_packs_epi32(_mm_and_si128(code0, lowByte32), _mm_and_si128(code1, lowByte32));
        const __m128i k = _mm_srli_epi16(_mm_sub_epi16(_mm_set1_epi16(255), alpha), 3);
        const __m128i fadeRed
            = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(d, RED_SHIFT), five), k), 5);
        const __m128i fadeGreen
            = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(d, 5), greenMask), k), 5);
        const __m128i fadeBlue = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(d, five), k), 5);
        const __m128i fade = _mm_or_si128(
            _mm_or_si128(_mm_slli_epi16(fadeRed, RED_SHIFT), _mm_slli_epi16(fadeGreen, 5)), fadeBlue);
        __m128i add;
        if constexpr (Premultiplied) {
            add = packed;
        } else {
            const __m128i r = _mm_srli_epi16(_mm_mullo_epi16(red, alpha), 11);
            const __m128i g = _mm_srli_epi16(_mm_mullo_epi16(green, alpha), 16 - GREEN_BITS);
            const __m128i b = _mm_srli_epi16(_mm_mullo_epi16(blue, alpha), 11);
            add = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, RED_SHIFT), _mm_slli_epi16(g, 5)), b);
        }
        const __m128i blended = _mm_add_epi16(fade, add);
        _mm_storeu_si128(target, Select(isSkip, d, Select(isOpaque, packed, blended)));
    }
    CombineScalar<FORMAT, Premultiplied>(p + i, sources + i, codes + i, count - i);
}

} // namespace Sse2

#endif

template <unsigned Format, bool Premultiplied, class Pixel>
inline void Combine(Pixel* p, const uint32_t* sources, const uint32_t* codes, int count, RasterKernel kernel)
{
    if (kernel == RASTER_KERNEL_AVX2 && count >= 16) {
        if constexpr (Format == RASTER_VARIANT_ARGB)
            RasterAvx2::CombineArgb(p, sources, codes, count, Premultiplied);
        else if constexpr (Format == RASTER_VARIANT_RGB)
            RasterAvx2::CombineRgb(p, sources, codes, count, Premultiplied);
        else
            RasterAvx2::CombineSixteen(p, sources, codes, count, Format == RASTER_VARIANT_565, Premultiplied);
        return;
    }
#if defined(__SSE2__)
    if (kernel != RASTER_KERNEL_SCALAR) {
        if constexpr (Format == RASTER_VARIANT_ARGB)
            Sse2::CombineArgb<Premultiplied>(p, sources, codes, count);
        else if constexpr (Format == RASTER_VARIANT_RGB)
            Sse2::CombineRgb<Premultiplied>(p, sources, codes, count);
        else
            Sse2::CombineSixteen<Format == RASTER_VARIANT_565, Premultiplied>(p, sources, codes, count);
        return;
    }
#endif
    (void)kernel;
    CombineScalar<Format, Premultiplied>(p, sources, codes, count);
}

} // namespace Kolvi::RasterScan
