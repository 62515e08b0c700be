#include "framework/raster/RasterAvx2.h"

#include "framework/raster/RasterScan.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#define KOLVI_AVX2 __attribute__((target("avx2")))

namespace Kolvi::RasterAvx2 {

using RasterScan::CODE_OPAQUE;
using RasterScan::CODE_SKIP;
using RasterScan::CombineScalar;

bool Supported()
{
    return __builtin_cpu_supports("avx2");
}

namespace {

KOLVI_AVX2 inline __m256i Steps(uint32_t start, uint32_t step)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm256_add_epi32(
        _mm256_set1_epi32(int(start)), _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(step))));
}

// index < texelCount, unsigned.
KOLVI_AVX2 inline __m256i InRange(__m256i index, __m256i limit)
{
    const __m256i bias = _mm256_set1_epi32(int(0x80000000u));
    return _mm256_cmpgt_epi32(limit, _mm256_xor_si256(index, bias));
}

KOLVI_AVX2 inline __m256i Gather(const uint32_t* texels, __m256i index, __m256i limit)
{
    return _mm256_mask_i32gather_epi32(
        _mm256_setzero_si256(), reinterpret_cast<const int*>(texels), index, InRange(index, limit), 4);
}

KOLVI_AVX2 inline __m256i Select(__m256i mask, __m256i whenSet, __m256i otherwise)
{
    return _mm256_blendv_epi8(otherwise, whenSet, mask);
}

KOLVI_AVX2 inline __m256i SpreadLow(__m256i perPixel)
{
    __m256i both = _mm256_or_si256(perPixel, _mm256_slli_epi32(perPixel, 16));
    return _mm256_unpacklo_epi32(both, both);
}

KOLVI_AVX2 inline __m256i SpreadHigh(__m256i perPixel)
{
    __m256i both = _mm256_or_si256(perPixel, _mm256_slli_epi32(perPixel, 16));
    return _mm256_unpackhi_epi32(both, both);
}

// Two groups of eight 32-bit lanes as sixteen 16-bit lanes in pixel order.
KOLVI_AVX2 inline __m256i Pack16(__m256i first, __m256i second)
{
    return _mm256_permute4x64_epi64(_mm256_packs_epi32(first, second), 0xD8);
}

// One channel of two groups of eight source words, as sixteen 16-bit lanes.
KOLVI_AVX2 inline __m256i Channel16(__m256i first, __m256i second, int shift)
{
    const __m256i mask = _mm256_set1_epi32(0xFF);
    return Pack16(_mm256_and_si256(_mm256_srl_epi32(first, _mm_cvtsi32_si128(shift)), mask),
        _mm256_and_si256(_mm256_srl_epi32(second, _mm_cvtsi32_si128(shift)), mask));
}

// The code of a texel that is its own source: alpha 8 or less skips it, 240
// or more writes it, the others blend by it.
KOLVI_AVX2 inline __m256i AlphaCodes(__m256i texels)
{
    const __m256i alpha = _mm256_srli_epi32(texels, 24);
    const __m256i isSkip = _mm256_cmpgt_epi32(_mm256_set1_epi32(9), alpha);
    const __m256i isOpaque = _mm256_cmpgt_epi32(alpha, _mm256_set1_epi32(239));
    return Select(isSkip, _mm256_set1_epi32(int(CODE_SKIP)),
        Select(isOpaque, _mm256_set1_epi32(int(CODE_OPAQUE)), alpha));
}

// Lanes 0 .. count - 1 set.
KOLVI_AVX2 inline __m256i FirstLanes(int count)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

} // namespace

KOLVI_AVX2 void FetchPoint(const uint32_t* texels, uint32_t width, uint32_t texelCount, uint32_t u,
    uint32_t v, uint32_t du, uint32_t dv, uint32_t* out, int n)
{
    const __m256i limit = _mm256_set1_epi32(int(texelCount ^ 0x80000000u));
    const __m256i w = _mm256_set1_epi32(int(width));
    const __m256i du8 = _mm256_set1_epi32(int(du * 8)), dv8 = _mm256_set1_epi32(int(dv * 8));
    __m256i uu = Steps(u, du), vv = Steps(v, dv);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i index
            = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vv, 16), w), _mm256_srli_epi32(uu, 16));
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
        // Eight plain loads outrun the gather.
        alignas(32) uint32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
        if (_mm256_movemask_ps(_mm256_castsi256_ps(InRange(index, limit))) == 0xFF) {
            for (int k = 0; k < 8; ++k)
                out[i + k] = texels[at[k]];
        } else {
            for (int k = 0; k < 8; ++k)
                out[i + k] = at[k] < texelCount ? texels[at[k]] : 0u;
        }
    }
    if (i < n) {
        // The last few: a whole group, of which n - i are stored.
        const __m256i index
            = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vv, 16), w), _mm256_srli_epi32(uu, 16));
        _mm256_maskstore_epi32(
            reinterpret_cast<int*>(out + i), FirstLanes(n - i), Gather(texels, index, limit));
    }
}

// The filter for the eight pixels at (uu, vv).
KOLVI_AVX2 static inline __m256i FilterGroup(
    const uint32_t* texels, __m256i w, __m256i limit, __m256i uu, __m256i vv)
{
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i unit = _mm256_set1_epi32(0x10000);
    const __m256i fraction = _mm256_set1_epi32(0xFFFE);
    const __m256i redBlue = _mm256_set1_epi32(0xFF00FF);
    const __m256i greenMask = _mm256_set1_epi32(0xFF00);
    const __m256i low = _mm256_set1_epi32(0xFF);
    const __m256i i00
        = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(vv, 16), w), _mm256_srai_epi32(uu, 16));
    const __m256i i10 = _mm256_add_epi32(i00, one);
    const __m256i i01 = _mm256_add_epi32(i00, w);
    const __m256i i11 = _mm256_add_epi32(i01, one);
    const __m256i t00 = Gather(texels, i00, limit);
    const __m256i t10 = Gather(texels, i10, limit);
    const __m256i t01 = Gather(texels, i01, limit);
    const __m256i t11 = Gather(texels, i11, limit);
    const __m256i fu = _mm256_add_epi32(_mm256_and_si256(uu, fraction), one);
    const __m256i fv = _mm256_add_epi32(_mm256_and_si256(vv, fraction), one);
    const __m256i restU = _mm256_sub_epi32(unit, fu), restV = _mm256_sub_epi32(unit, fv);
    __m256i w00 = _mm256_srli_epi32(_mm256_mullo_epi32(restU, restV), 16);
    __m256i w10 = _mm256_srli_epi32(_mm256_mullo_epi32(restV, fu), 16);
    __m256i w01 = _mm256_srli_epi32(_mm256_mullo_epi32(restU, fv), 16);
    __m256i w11 = _mm256_srli_epi32(_mm256_mullo_epi32(fu, fv), 16);
    w00 = _mm256_srli_epi32(_mm256_mullo_epi32(w00, _mm256_srli_epi32(t00, 24)), 16);
    w10 = _mm256_srli_epi32(_mm256_mullo_epi32(w10, _mm256_srli_epi32(t10, 24)), 16);
    w01 = _mm256_srli_epi32(_mm256_mullo_epi32(w01, _mm256_srli_epi32(t01, 24)), 16);
    w11 = _mm256_srli_epi32(_mm256_mullo_epi32(w11, _mm256_srli_epi32(t11, 24)), 16);
    const __m256i sumRB
        = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(t00, redBlue), w00),
                               _mm256_mullo_epi32(_mm256_and_si256(t10, redBlue), w10)),
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(t01, redBlue), w01),
                _mm256_mullo_epi32(_mm256_and_si256(t11, redBlue), w11)));
    const __m256i sumG
        = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(t00, greenMask), w00),
                               _mm256_mullo_epi32(_mm256_and_si256(t10, greenMask), w10)),
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(t01, greenMask), w01),
                _mm256_mullo_epi32(_mm256_and_si256(t11, greenMask), w11)));
    const __m256i alpha
        = _mm256_and_si256(_mm256_add_epi32(_mm256_add_epi32(w00, w10), _mm256_add_epi32(w01, w11)), low);
    __m256i filtered
        = _mm256_or_si256(_mm256_slli_epi32(alpha, 24), _mm256_slli_epi32(_mm256_srli_epi32(sumRB, 24), 16));
    filtered
        = _mm256_or_si256(filtered, _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(sumG, 16), low), 8));
    filtered = _mm256_or_si256(filtered, _mm256_and_si256(_mm256_srli_epi32(sumRB, 8), low));
    return filtered;
}

KOLVI_AVX2 void FetchFiltered(const uint32_t* texels, uint32_t width, uint32_t texelCount, uint32_t su,
    uint32_t sv, uint32_t du, uint32_t dv, uint32_t* out, int n)
{
    const __m256i limit = _mm256_set1_epi32(int(texelCount ^ 0x80000000u));
    const __m256i w = _mm256_set1_epi32(int(width));
    const __m256i du8 = _mm256_set1_epi32(int(du * 8)), dv8 = _mm256_set1_epi32(int(dv * 8));
    __m256i uu = Steps(su, du), vv = Steps(sv, dv);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), FilterGroup(texels, w, limit, uu, vv));
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
    }
    if (i < n)
        _mm256_maskstore_epi32(
            reinterpret_cast<int*>(out + i), FirstLanes(n - i), FilterGroup(texels, w, limit, uu, vv));
}

// Blended pixels: a base in 16-bit lanes of the low and high halves (the
// destination, for ARGB already scaled by its own alpha) fades by full - a
// (256 for ARGB, 255 for RGB), and the source (times a unless premultiplied)
// adds; opaque.
template <bool Premultiplied>
KOLVI_AVX2 static inline __m256i FadeAndAddHalves(
    const __m256i base[2], __m256i source, __m256i alpha, short full)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lowByte16 = _mm256_set1_epi16(0xFF);
    const __m256i full16 = _mm256_set1_epi16(full);
    const __m256i s16[2] = { _mm256_unpacklo_epi8(source, zero), _mm256_unpackhi_epi8(source, zero) };
    const __m256i a16[2] = { SpreadLow(alpha), SpreadHigh(alpha) };
    __m256i result[2];
    for (int half = 0; half < 2; ++half) {
        const __m256i part
            = _mm256_srli_epi16(_mm256_mullo_epi16(base[half], _mm256_sub_epi16(full16, a16[half])), 8);
        const __m256i add
            = Premultiplied ? s16[half] : _mm256_srli_epi16(_mm256_mullo_epi16(s16[half], a16[half]), 8);
        result[half] = _mm256_and_si256(_mm256_add_epi16(part, add), lowByte16);
    }
    return _mm256_or_si256(_mm256_packus_epi16(result[0], result[1]), _mm256_set1_epi32(int(0xFF000000u)));
}

// What eight ARGB destination pixels d become under their sources and codes
// (isSkip and isOpaque: the code lanes that skip and write opaquely, not all
// of them opaque). False when some lane's blend needs a true division (a
// destination that is not opaque); the scalar formula then serves.
template <bool Premultiplied>
KOLVI_AVX2 static inline bool ArgbGroup(
    __m256i d, __m256i source, __m256i code, __m256i isSkip, __m256i isOpaque, __m256i& out)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaByte = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i full32 = _mm256_set1_epi32(256);
    const __m256i opaqueValue = _mm256_or_si256(source, alphaByte);
    const __m256i alpha = _mm256_and_si256(code, _mm256_set1_epi32(0xFF));
    if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(d, alphaByte), alphaByte)))
            == 0xFF
        && _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(code, zero))) == 0) {
        // Over opaque pixels with a > 0, L is 256 and d * 255 >> 8 is
        // d - 1 (0 staying 0).
        const __m256i faded = _mm256_subs_epu8(d, _mm256_set1_epi8(1));
        const __m256i f16[2] = { _mm256_unpacklo_epi8(faded, zero), _mm256_unpackhi_epi8(faded, zero) };
        out = Select(isSkip, d,
            Select(isOpaque, opaqueValue, FadeAndAddHalves<Premultiplied>(f16, source, alpha, 256)));
        return true;
    }
    const __m256i dA = _mm256_srli_epi32(d, 24);
    const __m256i product = _mm256_mullo_epi32(_mm256_sub_epi32(full32, dA), _mm256_sub_epi32(full32, alpha));
    const __m256i divides = _mm256_andnot_si256(
        _mm256_or_si256(isSkip, isOpaque), _mm256_cmpgt_epi32(product, _mm256_set1_epi32(255)));
    if (_mm256_movemask_ps(_mm256_castsi256_ps(divides)) != 0)
        return false;
    const __m256i dA16[2] = { SpreadLow(dA), SpreadHigh(dA) };
    const __m256i scaled[2]
        = { _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), dA16[0]), 8),
              _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), dA16[1]), 8) };
    out = Select(isSkip, d,
        Select(isOpaque, opaqueValue, FadeAndAddHalves<Premultiplied>(scaled, source, alpha, 256)));
    return true;
}

// What eight RGB destination pixels d become under their sources and codes.
template <bool Premultiplied>
KOLVI_AVX2 static inline __m256i RgbGroup(
    __m256i d, __m256i source, __m256i code, __m256i isSkip, __m256i isOpaque)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alpha = _mm256_and_si256(code, _mm256_set1_epi32(0xFF));
    const __m256i d16[2] = { _mm256_unpacklo_epi8(d, zero), _mm256_unpackhi_epi8(d, zero) };
    return Select(
        isSkip, d, Select(isOpaque, source, FadeAndAddHalves<Premultiplied>(d16, source, alpha, 255)));
}

// With FromAlpha the codes are unused: each source's own alpha gives its code.
template <bool Premultiplied, bool FromAlpha = false>
KOLVI_AVX2 static int CombineArgbGroups(uint32_t* p, const uint32_t* sources, const uint32_t* codes, int n)
{
    const __m256i skip = _mm256_set1_epi32(CODE_SKIP);
    const __m256i opaque = _mm256_set1_epi32(CODE_OPAQUE);
    const __m256i alphaByte = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i code = FromAlpha
            ? AlphaCodes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sources + i)))
            : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + i));
        const __m256i isSkip = _mm256_cmpeq_epi32(code, skip);
        const __m256i isOpaque = _mm256_cmpeq_epi32(code, opaque);
        if (_mm256_movemask_ps(_mm256_castsi256_ps(isSkip)) == 0xFF)
            continue;
        const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sources + i));
        __m256i* target = reinterpret_cast<__m256i*>(p + i);
        if (_mm256_movemask_ps(_mm256_castsi256_ps(isOpaque)) == 0xFF) {
            _mm256_storeu_si256(target, _mm256_or_si256(source, alphaByte));
            continue;
        }
        __m256i written;
        if (ArgbGroup<Premultiplied>(_mm256_loadu_si256(target), source, code, isSkip, isOpaque, written)) {
            _mm256_storeu_si256(target, written);
        } else {
            alignas(32) uint32_t codeWords[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(codeWords), code);
            CombineScalar<RASTER_VARIANT_ARGB, Premultiplied>(p + i, sources + i, codeWords, 8);
        }
    }
    return i;
}

// With FromAlpha the codes are unused: each source's own alpha gives its code.
template <bool Premultiplied, bool FromAlpha = false>
KOLVI_AVX2 static int CombineRgbGroups(uint32_t* p, const uint32_t* sources, const uint32_t* codes, int n)
{
    const __m256i skip = _mm256_set1_epi32(CODE_SKIP);
    const __m256i opaque = _mm256_set1_epi32(CODE_OPAQUE);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i code = FromAlpha
            ? AlphaCodes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(sources + i)))
            : _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + i));
        const __m256i isSkip = _mm256_cmpeq_epi32(code, skip);
        const __m256i isOpaque = _mm256_cmpeq_epi32(code, opaque);
        if (_mm256_movemask_ps(_mm256_castsi256_ps(isSkip)) == 0xFF)
            continue;
        const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sources + i));
        __m256i* target = reinterpret_cast<__m256i*>(p + i);
        if (_mm256_movemask_ps(_mm256_castsi256_ps(isOpaque)) == 0xFF) {
            _mm256_storeu_si256(target, source);
            continue;
        }
        _mm256_storeu_si256(
            target, RgbGroup<Premultiplied>(_mm256_loadu_si256(target), source, code, isSkip, isOpaque));
    }
    return i;
}

template <bool Is565, bool Premultiplied>
KOLVI_AVX2 static int CombineSixteenGroups(uint16_t* p, const uint32_t* sources, const uint32_t* codes, int n)
{
    constexpr int RED_SHIFT = Is565 ? 11 : 10;
    constexpr int GREEN_BITS = Is565 ? 6 : 5;
    const __m256i skip = _mm256_set1_epi32(CODE_SKIP);
    const __m256i opaque = _mm256_set1_epi32(CODE_OPAQUE);
    const __m256i lowByte32 = _mm256_set1_epi32(0xFF);
    const __m256i five = _mm256_set1_epi16(31);
    const __m256i greenMask = _mm256_set1_epi16((1 << GREEN_BITS) - 1);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i code0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + i));
        const __m256i code1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + i + 8));
        const __m256i isSkip = Pack16(_mm256_cmpeq_epi32(code0, skip), _mm256_cmpeq_epi32(code1, skip));
        const __m256i isOpaque = Pack16(_mm256_cmpeq_epi32(code0, opaque), _mm256_cmpeq_epi32(code1, opaque));
        if (_mm256_movemask_epi8(isSkip) == -1)
            continue;
        const __m256i source0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sources + i));
        const __m256i source1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(sources + i + 8));
        const __m256i red = Channel16(source0, source1, 16);
        const __m256i green = Channel16(source0, source1, 8);
        const __m256i blue = Channel16(source0, source1, 0);
        const __m256i packed
            = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_srli_epi16(red, 3), RED_SHIFT),
                                  _mm256_slli_epi16(_mm256_srli_epi16(green, 8 - GREEN_BITS), 5)),
                _mm256_srli_epi16(blue, 3));
        __m256i* target = reinterpret_cast<__m256i*>(p + i);
        if (_mm256_movemask_epi8(isOpaque) == -1) {
            _mm256_storeu_si256(target, packed);
            continue;
        }
        const __m256i d = _mm256_loadu_si256(target);
        const __m256i alpha = Pack16(_mm256_and_si256(code0, lowByte32), _mm256_and_si256(code1, lowByte32));
        const __m256i k = _mm256_srli_epi16(_mm256_sub_epi16(_mm256_set1_epi16(255), alpha), 3);
        const __m256i fadeRed = _mm256_srli_epi16(
            _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(d, RED_SHIFT), five), k), 5);
        const __m256i fadeGreen = _mm256_srli_epi16(
            _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi16(d, 5), greenMask), k), 5);
        const __m256i fadeBlue = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(d, five), k), 5);
        const __m256i fade = _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi16(fadeRed, RED_SHIFT), _mm256_slli_epi16(fadeGreen, 5)),
            fadeBlue);
        __m256i add;
        if constexpr (Premultiplied) {
            add = packed;
        } else {
            const __m256i r = _mm256_srli_epi16(_mm256_mullo_epi16(red, alpha), 11);
            const __m256i g = _mm256_srli_epi16(_mm256_mullo_epi16(green, alpha), 16 - GREEN_BITS);
            const __m256i b = _mm256_srli_epi16(_mm256_mullo_epi16(blue, alpha), 11);
            add = _mm256_or_si256(
                _mm256_or_si256(_mm256_slli_epi16(r, RED_SHIFT), _mm256_slli_epi16(g, 5)), b);
        }
        const __m256i blended = _mm256_add_epi16(fade, add);
        _mm256_storeu_si256(target, Select(isSkip, d, Select(isOpaque, packed, blended)));
    }
    return i;
}

// Eight words from `from` of which only the first `count` are read; the
// others are `fill`.
KOLVI_AVX2 static inline __m256i LoadFirst(const uint32_t* from, int count, __m256i fill)
{
    const __m256i mask = FirstLanes(count);
    return Select(mask, _mm256_maskload_epi32(reinterpret_cast<const int*>(from), mask), fill);
}

// Whole groups go through `groups`; the last few pixels are copied into a
// padded group (the padding skipped), so that no pixel past the span is
// touched.
template <int Group, class Pixel, class Groups>
KOLVI_AVX2 static void CombineWithTail(
    Pixel* p, const uint32_t* sources, const uint32_t* codes, int n, Groups groups)
{
    const int done = groups(p, sources, codes, n);
    const int rest = n - done;
    if (rest <= 0)
        return;
    alignas(32) Pixel pixels[Group];
    alignas(32) uint32_t paddedSources[Group];
    alignas(32) uint32_t paddedCodes[Group];
    const __m256i zero = _mm256_setzero_si256(), skip = _mm256_set1_epi32(CODE_SKIP);
    for (int k = 0; k < Group; k += 8) {
        const int count = rest - k;
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(paddedSources + k), LoadFirst(sources + done + k, count, zero));
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(paddedCodes + k), LoadFirst(codes + done + k, count, skip));
    }
    if constexpr (sizeof(Pixel) == 4) {
        const __m256i mask = FirstLanes(rest);
        int* target = reinterpret_cast<int*>(p + done);
        _mm256_store_si256(reinterpret_cast<__m256i*>(pixels), _mm256_maskload_epi32(target, mask));
        groups(pixels, paddedSources, paddedCodes, Group);
        _mm256_maskstore_epi32(target, mask, _mm256_load_si256(reinterpret_cast<const __m256i*>(pixels)));
    } else {
        for (int i = 0; i < Group; ++i)
            pixels[i] = i < rest ? p[done + i] : Pixel(0);
        groups(pixels, paddedSources, paddedCodes, Group);
        for (int i = 0; i < rest; ++i)
            p[done + i] = pixels[i];
    }
}

// One pass of the point fetch, the alpha codes and the combine: the texels
// of eight pixels go straight to their destination pixels. The last few
// pixels are a masked group whose missing lanes read as clear texels.
template <bool Argb, bool Blended>
KOLVI_AVX2 static void PointSpan(uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
    const uint32_t* texels, uint32_t width, uint32_t texelCount)
{
    const __m256i limit = _mm256_set1_epi32(int(texelCount ^ 0x80000000u));
    const __m256i w = _mm256_set1_epi32(int(width));
    const __m256i du8 = _mm256_set1_epi32(int(du * 8)), dv8 = _mm256_set1_epi32(int(dv * 8));
    const __m256i skip = _mm256_set1_epi32(CODE_SKIP);
    const __m256i opaque = _mm256_set1_epi32(CODE_OPAQUE);
    const __m256i alphaByte = _mm256_set1_epi32(int(0xFF000000u));
    __m256i uu = Steps(u, du), vv = Steps(v, dv);
    for (int i = 0; i < n; i += 8) {
        const int rest = n - i;
        const __m256i lanes = rest >= 8 ? _mm256_set1_epi32(-1) : FirstLanes(rest);
        const __m256i index
            = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vv, 16), w), _mm256_srli_epi32(uu, 16));
        uu = _mm256_add_epi32(uu, du8);
        vv = _mm256_add_epi32(vv, dv8);
        const __m256i fetched = _mm256_and_si256(InRange(index, limit), lanes);
        __m256i texel;
        if (_mm256_movemask_ps(_mm256_castsi256_ps(fetched)) == 0xFF) {
            // Eight plain loads outrun the gather.
            alignas(32) uint32_t at[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
            texel = _mm256_setr_epi32(int(texels[at[0]]), int(texels[at[1]]), int(texels[at[2]]),
                int(texels[at[3]]), int(texels[at[4]]), int(texels[at[5]]), int(texels[at[6]]),
                int(texels[at[7]]));
        } else {
            texel = _mm256_mask_i32gather_epi32(
                _mm256_setzero_si256(), reinterpret_cast<const int*>(texels), index, fetched, 4);
        }
        int* target = reinterpret_cast<int*>(p + i);
        if constexpr (!Blended) {
            const __m256i written = Argb ? _mm256_or_si256(texel, alphaByte) : texel;
            if (rest >= 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), written);
            else
                _mm256_maskstore_epi32(target, lanes, written);
            continue;
        } else {
            // Missing lanes hold clear texels, which skip.
            const __m256i code = AlphaCodes(texel);
            const __m256i isSkip = _mm256_cmpeq_epi32(code, skip);
            if (_mm256_movemask_ps(_mm256_castsi256_ps(isSkip)) == 0xFF)
                continue;
            const __m256i isOpaque = _mm256_cmpeq_epi32(code, opaque);
            if (rest >= 8 && _mm256_movemask_ps(_mm256_castsi256_ps(isOpaque)) == 0xFF) {
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(target), Argb ? _mm256_or_si256(texel, alphaByte) : texel);
                continue;
            }
            // Missing lanes read as opaque pixels, which every lane's form takes.
            const __m256i d = rest >= 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(target))
                                        : Select(lanes, _mm256_maskload_epi32(target, lanes), alphaByte);
            __m256i written;
            if constexpr (Argb) {
                if (!ArgbGroup<false>(d, texel, code, isSkip, isOpaque, written)) {
                    alignas(32) uint32_t sourceWords[8];
                    alignas(32) uint32_t codeWords[8];
                    _mm256_store_si256(reinterpret_cast<__m256i*>(sourceWords), texel);
                    _mm256_store_si256(reinterpret_cast<__m256i*>(codeWords), code);
                    CombineScalar<RASTER_VARIANT_ARGB, false>(
                        p + i, sourceWords, codeWords, rest < 8 ? rest : 8);
                    continue;
                }
            } else {
                written = RgbGroup<false>(d, texel, code, isSkip, isOpaque);
            }
            if (rest >= 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), written);
            else
                _mm256_maskstore_epi32(target, lanes, written);
        }
    }
}

void PointSpan32(uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv, const uint32_t* texels,
    uint32_t width, uint32_t texelCount, bool argb, bool blended)
{
    auto span = argb ? (blended ? PointSpan<true, true> : PointSpan<true, false>)
                     : (blended ? PointSpan<false, true> : PointSpan<false, false>);
    span(p, n, u, v, du, dv, texels, width, texelCount);
}

void CombineArgb(uint32_t* p, const uint32_t* sources, const uint32_t* codes, int n, bool premultiplied)
{
    if (premultiplied)
        CombineWithTail<8>(p, sources, codes, n, CombineArgbGroups<true>);
    else
        CombineWithTail<8>(p, sources, codes, n, CombineArgbGroups<false>);
}

// A padded tail's sources are 0, whose alpha skips them.
void CombineArgbTexels(uint32_t* p, const uint32_t* texels, int n, bool premultiplied)
{
    if (premultiplied)
        CombineWithTail<8>(p, texels, texels, n, CombineArgbGroups<true, true>);
    else
        CombineWithTail<8>(p, texels, texels, n, CombineArgbGroups<false, true>);
}

void CombineRgbTexels(uint32_t* p, const uint32_t* texels, int n, bool premultiplied)
{
    if (premultiplied)
        CombineWithTail<8>(p, texels, texels, n, CombineRgbGroups<true, true>);
    else
        CombineWithTail<8>(p, texels, texels, n, CombineRgbGroups<false, true>);
}

void CombineRgb(uint32_t* p, const uint32_t* sources, const uint32_t* codes, int n, bool premultiplied)
{
    if (premultiplied)
        CombineWithTail<8>(p, sources, codes, n, CombineRgbGroups<true>);
    else
        CombineWithTail<8>(p, sources, codes, n, CombineRgbGroups<false>);
}

void CombineSixteen(
    uint16_t* p, const uint32_t* sources, const uint32_t* codes, int n, bool is565, bool premultiplied)
{
    if (is565) {
        if (premultiplied)
            CombineWithTail<16>(p, sources, codes, n, CombineSixteenGroups<true, true>);
        else
            CombineWithTail<16>(p, sources, codes, n, CombineSixteenGroups<true, false>);
    } else {
        if (premultiplied)
            CombineWithTail<16>(p, sources, codes, n, CombineSixteenGroups<false, true>);
        else
            CombineWithTail<16>(p, sources, codes, n, CombineSixteenGroups<false, false>);
    }
}

} // namespace Kolvi::RasterAvx2

#else

namespace Kolvi::RasterAvx2 {

bool Supported()
{
    return false;
}
void FetchPoint(const uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*, int)
{
}
void FetchFiltered(
    const uint32_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*, int)
{
}
void PointSpan32(uint32_t*, int, uint32_t, uint32_t, uint32_t, uint32_t, const uint32_t*, uint32_t, uint32_t,
    bool, bool)
{
}
void CombineArgb(uint32_t*, const uint32_t*, const uint32_t*, int, bool) { }
void CombineRgb(uint32_t*, const uint32_t*, const uint32_t*, int, bool) { }
void CombineArgbTexels(uint32_t*, const uint32_t*, int, bool) { }
void CombineRgbTexels(uint32_t*, const uint32_t*, int, bool) { }
void CombineSixteen(uint16_t*, const uint32_t*, const uint32_t*, int, bool, bool) { }

} // namespace Kolvi::RasterAvx2

#endif
