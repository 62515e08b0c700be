// AVX2 row loops: eight pixels at a time, channels widened to 16-bit lanes
// (B, G, R, A per pixel). Each loop gives exactly the scalar rule's pixels;
// the remainder of a row runs through the scalar rule itself.
#include "framework/graphics/BlitKernels.h"

#include <immintrin.h>

// Only what follows is built for AVX2; the caller picks it at run time.
#pragma GCC push_options
#pragma GCC target("avx2")

namespace Kolvi {

namespace {

using namespace PixelBlend;

inline __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

inline __m256i Select(__m256i mask, __m256i a, __m256i b) { return _mm256_blendv_epi8(b, a, mask); }

// floor(x / 255) for 0 <= x <= 65280 in 32-bit lanes.
inline __m256i Div255(__m256i x)
{
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8);
}

// Lane-wise product of 32-bit lanes whose values and product stay below 65536.
inline __m256i MulSmall(__m256i a, __m256i b) { return _mm256_mullo_epi16(a, b); }

inline __m256i BlueLanes() { return _mm256_set1_epi64x(0xFFFF); }

// Each pixel's alpha in all four of its 16-bit lanes.
inline __m256i SpreadAlpha(__m256i v16) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v16, 0xFF), 0xFF); }

// A per-pixel 32-bit value (below 65536) in all four 16-bit lanes of its pixel:
// pixels 0 and 1 in lo, 2 and 3 in hi.
inline void Spread32(__m256i v, __m256i& lo, __m256i& hi)
{
    __m256i pair = _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
    lo = _mm256_unpacklo_epi32(pair, pair);
    hi = _mm256_unpackhi_epi32(pair, pair);
}

// floor(num / den) for 0 <= num <= 65280 and 1 <= den <= 255 (den 0 is read as 1).
inline __m256i DivSmall(__m256i num, __m256i den)
{
    den = _mm256_add_epi32(den, _mm256_and_si256(_mm256_cmpeq_epi32(den, _mm256_setzero_si256()), _mm256_set1_epi32(1)));
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(num), _mm256_cvtepi32_ps(den)));
}

// The factors (r, g, b, 0) of every pixel as 16-bit lanes.
inline __m256i Factors16(uint32_t r, uint32_t g, uint32_t b)
{
    return _mm256_set1_epi64x(static_cast<long long>((uint64_t(r) << 32) | (uint64_t(g) << 16) | b));
}

inline bool AllSet(__m256i mask) { return _mm256_movemask_epi8(mask) == -1; }

__m256i OpaqueDestHalf(__m256i s16, __m256i d16)
{
    __m256i a16 = SpreadAlpha(s16);
    // d + floor((s - d) * a / 256) == floor((s * a + d * (256 - a)) / 256)
    __m256i rg = _mm256_add_epi16(
        d16, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(s16, d16), 7), _mm256_slli_epi16(a16, 1)));
    __m256i b = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_slli_epi16(s16, 8), a16),
        _mm256_mulhi_epu16(_mm256_slli_epi16(d16, 8), _mm256_sub_epi16(_mm256_set1_epi16(256), a16)));
    return Select(BlueLanes(), b, rg);
}

void OpaqueDestRow(uint32_t* dst, const uint32_t* src, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = Load(src + i);
        __m256i alpha = _mm256_srli_epi32(s, 24);
        __m256i opaque = _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255));
        if (AllSet(opaque)) {
            Store(dst + i, s);
            continue;
        }
        __m256i clear = _mm256_cmpeq_epi32(alpha, zero);
        if (AllSet(clear))
            continue;
        __m256i d = Load(dst + i);
        __m256i lo = OpaqueDestHalf(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
        __m256i hi = OpaqueDestHalf(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
        __m256i blended = _mm256_or_si256(_mm256_packus_epi16(lo, hi), _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
        Store(dst + i, Select(opaque, s, Select(clear, d, blended)));
    }
    for (; i < count; ++i) {
        uint32_t sa = AlphaOf(src[i]);
        if (sa == 255)
            dst[i] = src[i];
        else if (sa != 0)
            dst[i] = BlendOpaqueDest(src[i], dst[i]);
    }
}

// (d * (256 - w) + s * w) >> 8 for red and green, each half floored for blue.
inline __m256i WeighHalf(__m256i s16, __m256i d16, __m256i w16)
{
    __m256i dw = _mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(256), w16));
    __m256i sw = _mm256_mullo_epi16(s16, w16);
    __m256i rg = _mm256_srli_epi16(_mm256_add_epi16(dw, sw), 8);
    __m256i b = _mm256_add_epi16(_mm256_srli_epi16(dw, 8), _mm256_srli_epi16(sw, 8));
    return Select(BlueLanes(), b, rg);
}

inline __m256i WithAlpha(__m256i packed, __m256i alpha32)
{
    return _mm256_or_si256(_mm256_and_si256(packed, _mm256_set1_epi32(0x00FFFFFF)), _mm256_slli_epi32(alpha32, 24));
}

void DestAlphaRow(uint32_t* dst, const uint32_t* src, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi32(255);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = Load(src + i);
        __m256i sa = _mm256_srli_epi32(s, 24);
        __m256i clear = _mm256_cmpeq_epi32(sa, zero);
        if (AllSet(clear))
            continue;
        __m256i d = Load(dst + i);
        __m256i da = _mm256_srli_epi32(d, 24);
        __m256i outA = _mm256_add_epi32(da, Div255(MulSmall(_mm256_sub_epi32(c255, da), sa)));
        __m256i w = DivSmall(MulSmall(sa, c255), outA);
        __m256i wlo, whi;
        Spread32(w, wlo, whi);
        __m256i lo = WeighHalf(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), wlo);
        __m256i hi = WeighHalf(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), whi);
        __m256i result = WithAlpha(_mm256_packus_epi16(lo, hi), outA);
        Store(dst + i, Select(clear, d, result));
    }
    for (; i < count; ++i) {
        if (AlphaOf(src[i]) != 0)
            dst[i] = BlendDestAlpha(src[i], dst[i]);
    }
}

inline __m256i ModulateHalf(__m256i s16, __m256i d16, __m256i w16, __m256i c16)
{
    __m256i sc = _mm256_mullo_epi16(s16, c16);
    __m256i dw = _mm256_mullo_epi16(d16, _mm256_sub_epi16(_mm256_set1_epi16(256), w16));
    // floor(s * c * w / 256) + d * (256 - w) stays below 65536.
    __m256i rg = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(sc, _mm256_slli_epi16(w16, 8)), dw), 8);
    __m256i b = _mm256_add_epi16(_mm256_mulhi_epu16(sc, w16), _mm256_srli_epi16(dw, 8));
    return Select(BlueLanes(), b, rg);
}

void ModulatedRow(uint32_t* dst, const uint32_t* src, int count, const Color& color)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c255 = _mm256_set1_epi32(255);
    const __m256i cA = _mm256_set1_epi32(color.mAlpha);
    const __m256i c16 = Factors16(static_cast<uint32_t>(color.mRed), static_cast<uint32_t>(color.mGreen),
        static_cast<uint32_t>(color.mBlue));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = Load(src + i);
        __m256i t = Div255(MulSmall(_mm256_srli_epi32(s, 24), cA));
        __m256i clear = _mm256_cmpeq_epi32(t, zero);
        if (AllSet(clear))
            continue;
        __m256i d = Load(dst + i);
        __m256i da = _mm256_srli_epi32(d, 24);
        __m256i outA = _mm256_add_epi32(da, Div255(MulSmall(_mm256_sub_epi32(c255, da), t)));
        __m256i w = DivSmall(MulSmall(t, c255), outA);
        __m256i wlo, whi;
        Spread32(w, wlo, whi);
        __m256i lo = ModulateHalf(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero), wlo, c16);
        __m256i hi = ModulateHalf(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero), whi, c16);
        __m256i result = WithAlpha(_mm256_packus_epi16(lo, hi), outA);
        Store(dst + i, Select(clear, d, result));
    }
    for (; i < count; ++i)
        dst[i] = BlendModulated(src[i], dst[i], color);
}

void AddPlainRow(uint32_t* dst, const uint32_t* src, int count, const uint8_t* sat)
{
    const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = _mm256_and_si256(Load(src + i), rgb);
        if (AllSet(_mm256_cmpeq_epi32(s, _mm256_setzero_si256())))
            continue;
        Store(dst + i, _mm256_adds_epu8(Load(dst + i), s));
    }
    for (; i < count; ++i)
        dst[i] = AddPlain(src[i], dst[i], sat);
}

// The amount each channel adds, with per-lane factors k16 (0 in the alpha lane):
// red and green floor(s * k * a / 65536), blue floor(a * floor(k * s / 256) / 256).
inline __m256i ScaledAddHalf(__m256i s16, __m256i k16)
{
    __m256i a16 = SpreadAlpha(s16);
    __m256i sk = _mm256_mullo_epi16(s16, k16);
    sk = Select(BlueLanes(), _mm256_and_si256(sk, _mm256_set1_epi16(static_cast<short>(0xFF00))), sk);
    return _mm256_mulhi_epu16(sk, a16);
}

void AddScaledRow(uint32_t* dst, const uint32_t* src, int count, __m256i k16)
{
    const __m256i zero = _mm256_setzero_si256();
    for (int i = 0; i + 8 <= count; i += 8) {
        __m256i s = Load(src + i);
        if (AllSet(_mm256_cmpeq_epi32(s, zero)))
            continue;
        __m256i add = _mm256_packus_epi16(
            ScaledAddHalf(_mm256_unpacklo_epi8(s, zero), k16), ScaledAddHalf(_mm256_unpackhi_epi8(s, zero), k16));
        Store(dst + i, _mm256_adds_epu8(Load(dst + i), add));
    }
}


void AddTranslucentRow(uint32_t* dst, const uint32_t* src, int count, const uint8_t* sat)
{
    // With factor 256 the scaled rule is floor(s * a / 256) in every channel.
    AddScaledRow(dst, src, count, Factors16(256, 256, 256));
    for (int i = count & ~7; i < count; ++i)
        dst[i] = AddTranslucent(src[i], dst[i], sat);
}

void AddColoredTranslucentRow(
    uint32_t* dst, const uint32_t* src, int count, const ColorFactors& k, const uint8_t* sat)
{
    AddScaledRow(dst, src, count, Factors16(k.mRed, k.mGreen, k.mBlue));
    for (int i = count & ~7; i < count; ++i)
        dst[i] = AddColoredTranslucent(src[i], dst[i], k, sat);
}

void AddColoredRow(uint32_t* dst, const uint32_t* src, int count, const ColorFactors& k, const uint8_t* sat)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k16 = Factors16(k.mRed, k.mGreen, k.mBlue);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = Load(src + i);
        __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), k16), 8);
        __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), k16), 8);
        Store(dst + i, _mm256_adds_epu8(Load(dst + i), _mm256_packus_epi16(lo, hi)));
    }
    for (; i < count; ++i)
        dst[i] = AddColored(src[i], dst[i], k, sat);
}

const BlitRowKernels gAvx2Kernels = {
    OpaqueDestRow,
    DestAlphaRow,
    ModulatedRow,
    AddPlainRow,
    AddTranslucentRow,
    AddColoredRow,
    AddColoredTranslucentRow,
};

} // namespace

namespace Detail {
    const BlitRowKernels& Avx2BlitRowKernels() { return gAvx2Kernels; }
}

} // namespace Kolvi

#pragma GCC pop_options
