// SSE2 row loops: four pixels at a time, channels widened to 16-bit lanes
// (B, G, R, A per pixel). Each loop gives exactly the scalar rule's pixels;
// the remainder of a row runs through the scalar rule itself.
#include "framework/graphics/BlitKernels.h"

#include <emmintrin.h>

namespace Kolvi {

namespace {

using namespace PixelBlend;

inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// floor(x / 255) for 0 <= x <= 65280 in 32-bit lanes.
inline __m128i Div255(__m128i x)
{
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
}

// Lane-wise product of 32-bit lanes whose values and product stay below 65536.
inline __m128i MulSmall(__m128i a, __m128i b) { return _mm_mullo_epi16(a, b); }

inline __m128i BlueLanes() { return _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1); }

// Each pixel's alpha in all four of its 16-bit lanes.
inline __m128i SpreadAlpha(__m128i v16) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v16, 0xFF), 0xFF); }

// A per-pixel 32-bit value (below 65536) in all four 16-bit lanes of its pixel:
// pixels 0 and 1 in lo, 2 and 3 in hi.
inline void Spread32(__m128i v, __m128i& lo, __m128i& hi)
{
    __m128i pair = _mm_or_si128(v, _mm_slli_epi32(v, 16));
    lo = _mm_unpacklo_epi32(pair, pair);
    hi = _mm_unpackhi_epi32(pair, pair);
}

// floor(num / den) for 0 <= num <= 65280 and 1 <= den <= 255 (den 0 is read as 1).
inline __m128i DivSmall(__m128i num, __m128i den)
{
    den = _mm_add_epi32(den, _mm_and_si128(_mm_cmpeq_epi32(den, _mm_setzero_si128()), _mm_set1_epi32(1)));
    return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(num), _mm_cvtepi32_ps(den)));
}

// The factors (r, g, b, 0) of every pixel as 16-bit lanes.
inline __m128i Factors16(uint32_t r, uint32_t g, uint32_t b)
{
    return _mm_set1_epi64x(static_cast<long long>((uint64_t(r) << 32) | (uint64_t(g) << 16) | b));
}

inline bool AllSet(__m128i mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }

__m128i OpaqueDestHalf(__m128i s16, __m128i d16)
{
    __m128i a16 = SpreadAlpha(s16);
    // d + floor((s - d) * a / 256) == floor((s * a + d * (256 - a)) / 256)
    __m128i rg = _mm_add_epi16(
        d16, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(s16, d16), 7), _mm_slli_epi16(a16, 1)));
    __m128i b = _mm_add_epi16(_mm_mulhi_epu16(_mm_slli_epi16(s16, 8), a16),
        _mm_mulhi_epu16(_mm_slli_epi16(d16, 8), _mm_sub_epi16(_mm_set1_epi16(256), a16)));
    return Select(BlueLanes(), b, rg);
}

void OpaqueDestRow(uint32_t* dst, const uint32_t* src, int count)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        __m128i alpha = _mm_srli_epi32(s, 24);
        __m128i opaque = _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255));
        if (AllSet(opaque)) {
            Store(dst + i, s);
            continue;
        }
        __m128i clear = _mm_cmpeq_epi32(alpha, zero);
        if (AllSet(clear))
            continue;
        __m128i d = Load(dst + i);
        __m128i lo = OpaqueDestHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        __m128i hi = OpaqueDestHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        __m128i blended = _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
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
inline __m128i WeighHalf(__m128i s16, __m128i d16, __m128i w16)
{
    __m128i dw = _mm_mullo_epi16(d16, _mm_sub_epi16(_mm_set1_epi16(256), w16));
    __m128i sw = _mm_mullo_epi16(s16, w16);
    __m128i rg = _mm_srli_epi16(_mm_add_epi16(dw, sw), 8);
    __m128i b = _mm_add_epi16(_mm_srli_epi16(dw, 8), _mm_srli_epi16(sw, 8));
    return Select(BlueLanes(), b, rg);
}

inline __m128i WithAlpha(__m128i packed, __m128i alpha32)
{
    return _mm_or_si128(_mm_and_si128(packed, _mm_set1_epi32(0x00FFFFFF)), _mm_slli_epi32(alpha32, 24));
}

void DestAlphaRow(uint32_t* dst, const uint32_t* src, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi32(255);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        __m128i sa = _mm_srli_epi32(s, 24);
        __m128i clear = _mm_cmpeq_epi32(sa, zero);
        if (AllSet(clear))
            continue;
        __m128i d = Load(dst + i);
        __m128i da = _mm_srli_epi32(d, 24);
        __m128i outA = _mm_add_epi32(da, Div255(MulSmall(_mm_sub_epi32(c255, da), sa)));
        __m128i w = DivSmall(MulSmall(sa, c255), outA);
        __m128i wlo, whi;
        Spread32(w, wlo, whi);
        __m128i lo = WeighHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), wlo);
        __m128i hi = WeighHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), whi);
        __m128i result = WithAlpha(_mm_packus_epi16(lo, hi), outA);
        Store(dst + i, Select(clear, d, result));
    }
    for (; i < count; ++i) {
        if (AlphaOf(src[i]) != 0)
            dst[i] = BlendDestAlpha(src[i], dst[i]);
    }
}

inline __m128i ModulateHalf(__m128i s16, __m128i d16, __m128i w16, __m128i c16)
{
    __m128i sc = _mm_mullo_epi16(s16, c16);
    __m128i dw = _mm_mullo_epi16(d16, _mm_sub_epi16(_mm_set1_epi16(256), w16));
    // floor(s * c * w / 256) + d * (256 - w) stays below 65536.
    __m128i rg = _mm_srli_epi16(_mm_add_epi16(_mm_mulhi_epu16(sc, _mm_slli_epi16(w16, 8)), dw), 8);
    __m128i b = _mm_add_epi16(_mm_mulhi_epu16(sc, w16), _mm_srli_epi16(dw, 8));
    return Select(BlueLanes(), b, rg);
}

void ModulatedRow(uint32_t* dst, const uint32_t* src, int count, const Color& color)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi32(255);
    const __m128i cA = _mm_set1_epi32(color.mAlpha);
    const __m128i c16 = Factors16(static_cast<uint32_t>(color.mRed), static_cast<uint32_t>(color.mGreen),
        static_cast<uint32_t>(color.mBlue));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        __m128i t = Div255(MulSmall(_mm_srli_epi32(s, 24), cA));
        __m128i clear = _mm_cmpeq_epi32(t, zero);
        if (AllSet(clear))
            continue;
        __m128i d = Load(dst + i);
        __m128i da = _mm_srli_epi32(d, 24);
        __m128i outA = _mm_add_epi32(da, Div255(MulSmall(_mm_sub_epi32(c255, da), t)));
        __m128i w = DivSmall(MulSmall(t, c255), outA);
        __m128i wlo, whi;
        Spread32(w, wlo, whi);
        __m128i lo = ModulateHalf(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), wlo, c16);
        __m128i hi = ModulateHalf(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), whi, c16);
        __m128i result = WithAlpha(_mm_packus_epi16(lo, hi), outA);
        Store(dst + i, Select(clear, d, result));
    }
    for (; i < count; ++i)
        dst[i] = BlendModulated(src[i], dst[i], color);
}

void AddPlainRow(uint32_t* dst, const uint32_t* src, int count, const uint8_t* sat)
{
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = _mm_and_si128(Load(src + i), rgb);
        if (AllSet(_mm_cmpeq_epi32(s, _mm_setzero_si128())))
            continue;
        Store(dst + i, _mm_adds_epu8(Load(dst + i), s));
    }
    for (; i < count; ++i)
        dst[i] = AddPlain(src[i], dst[i], sat);
}

// The amount each channel adds, with per-lane factors k16 (0 in the alpha lane):
// red and green floor(s * k * a / 65536), blue floor(a * floor(k * s / 256) / 256).
inline __m128i ScaledAddHalf(__m128i s16, __m128i k16)
{
    __m128i a16 = SpreadAlpha(s16);
    __m128i sk = _mm_mullo_epi16(s16, k16);
    sk = Select(BlueLanes(), _mm_and_si128(sk, _mm_set1_epi16(static_cast<short>(0xFF00))), sk);
    return _mm_mulhi_epu16(sk, a16);
}

void AddScaledRow(uint32_t* dst, const uint32_t* src, int count, __m128i k16)
{
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        if (AllSet(_mm_cmpeq_epi32(s, zero)))
            continue;
        __m128i add = _mm_packus_epi16(
            ScaledAddHalf(_mm_unpacklo_epi8(s, zero), k16), ScaledAddHalf(_mm_unpackhi_epi8(s, zero), k16));
        Store(dst + i, _mm_adds_epu8(Load(dst + i), add));
    }
}


void AddTranslucentRow(uint32_t* dst, const uint32_t* src, int count, const uint8_t* sat)
{
    // With factor 256 the scaled rule is floor(s * a / 256) in every channel.
    AddScaledRow(dst, src, count, Factors16(256, 256, 256));
    for (int i = count & ~3; i < count; ++i)
        dst[i] = AddTranslucent(src[i], dst[i], sat);
}

void AddColoredTranslucentRow(
    uint32_t* dst, const uint32_t* src, int count, const ColorFactors& k, const uint8_t* sat)
{
    AddScaledRow(dst, src, count, Factors16(k.mRed, k.mGreen, k.mBlue));
    for (int i = count & ~3; i < count; ++i)
        dst[i] = AddColoredTranslucent(src[i], dst[i], k, sat);
}

void AddColoredRow(uint32_t* dst, const uint32_t* src, int count, const ColorFactors& k, const uint8_t* sat)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i k16 = Factors16(k.mRed, k.mGreen, k.mBlue);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), k16), 8);
        __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), k16), 8);
        Store(dst + i, _mm_adds_epu8(Load(dst + i), _mm_packus_epi16(lo, hi)));
    }
    for (; i < count; ++i)
        dst[i] = AddColored(src[i], dst[i], k, sat);
}

const BlitRowKernels gSse2Kernels = {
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
    const BlitRowKernels& Sse2BlitRowKernels() { return gSse2Kernels; }
}

} // namespace Kolvi
