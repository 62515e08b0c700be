// AVX2 row loops: eight pixels at a time. Each pixel is split into its blue
// and red channels (s AND 0x00FF00FF) and its green and alpha channels
// (s >> 8 in 16-bit lanes), which needs no shuffles; per-pixel factors are
// spread over both 16-bit halves of their pixel. The end of a row goes
// through masked loads and stores. Each loop gives exactly the scalar rule's
// pixels.
#include "framework/graphics/BlitKernels.h"

#include <immintrin.h>

// Every function here is built for AVX2; the caller picks them at run time.
#define KOLVI_AVX2 __attribute__((target("avx2")))

namespace Kolvi {

namespace {

using namespace PixelBlend;

KOLVI_AVX2 inline __m256i Load(const uint32_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
KOLVI_AVX2 inline void Store(uint32_t* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// The first count (1..7) lanes.
KOLVI_AVX2 inline __m256i TailMask(int count)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

KOLVI_AVX2 inline __m256i LoadSome(const uint32_t* p, __m256i mask)
{
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask);
}

KOLVI_AVX2 inline void StoreSome(uint32_t* p, __m256i mask, __m256i v)
{
    _mm256_maskstore_epi32(reinterpret_cast<int*>(p), mask, v);
}

KOLVI_AVX2 inline __m256i Set32(uint32_t v)
{
    return _mm256_set1_epi32(static_cast<int>(v));
}

KOLVI_AVX2 inline __m256i Select(__m256i mask, __m256i a, __m256i b)
{
    return _mm256_blendv_epi8(b, a, mask);
}

// Blue (even 16-bit lanes) and red (odd lanes) of each pixel.
KOLVI_AVX2 inline __m256i BlueRed(__m256i p)
{
    return _mm256_and_si256(p, Set32(0x00FF00FF));
}
// Green (even lanes) and alpha (odd lanes).
KOLVI_AVX2 inline __m256i GreenAlpha(__m256i p)
{
    return _mm256_srli_epi16(p, 8);
}

// Blue lanes from b, red lanes from r.
KOLVI_AVX2 inline __m256i BlueFrom(__m256i b, __m256i r)
{
    return _mm256_blend_epi16(r, b, 0x55);
}

// Packs blue/red and green results (each lane 0..255) with the alpha given
// in the top byte of alpha.
KOLVI_AVX2 inline __m256i Combine(__m256i br, __m256i ga, __m256i alpha)
{
    __m256i green = _mm256_slli_epi32(_mm256_and_si256(ga, Set32(0xFF)), 8);
    return _mm256_or_si256(_mm256_or_si256(br, green), alpha);
}

// A per-pixel value below 65536 in both 16-bit halves of its pixel.
KOLVI_AVX2 inline __m256i Pair(__m256i v)
{
    return _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
}

// floor(x / 255) for 0 <= x <= 65280 in 32-bit lanes.
KOLVI_AVX2 inline __m256i Div255(__m256i x)
{
    return _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)), 8);
}

// Lane-wise product of 32-bit lanes whose values and product stay below 65536.
KOLVI_AVX2 inline __m256i MulSmall(__m256i a, __m256i b)
{
    return _mm256_mullo_epi16(a, b);
}

// floor(num / den) for 0 <= num <= 65280 and 1 <= den <= 255 (den 0 is read as 1).
KOLVI_AVX2 inline __m256i DivSmall(__m256i num, __m256i den)
{
    den = _mm256_max_epi32(den, _mm256_set1_epi32(1));
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(num), _mm256_cvtepi32_ps(den)));
}

// ---- opaque destination ----

// floor((s * a + d * (256 - a)) / 256) for red and green, each half floored
// for blue; alpha 255. a is the pixel's alpha paired, with 255 read as 256
// (which gives s itself); a6 = a << 6.
KOLVI_AVX2 inline __m256i OpaqueDestRedGreen(__m256i s, __m256i d, __m256i a6)
{
    // d + floor((s - d) * a / 256), as floor(4 (s - d) * 64 a / 65536).
    __m256i diff = _mm256_slli_epi16(_mm256_sub_epi16(s, d), 2);
    return _mm256_add_epi16(d, _mm256_mulhi_epi16(diff, a6));
}

KOLVI_AVX2 inline __m256i OpaqueDestBlock(__m256i s, __m256i d)
{
    __m256i alpha = _mm256_srli_epi32(s, 24);
    // An opaque pixel weighs 256: the blend then gives the source pixel.
    __m256i a = Pair(_mm256_sub_epi32(alpha, _mm256_cmpeq_epi32(alpha, _mm256_set1_epi32(255))));
    __m256i a6 = _mm256_slli_epi16(a, 6);
    __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(256), a);

    __m256i sBR = BlueRed(s), dBR = BlueRed(d);
    __m256i red = OpaqueDestRedGreen(sBR, dBR, a6);
    __m256i blue = _mm256_add_epi16(
        _mm256_mulhi_epu16(_mm256_slli_epi16(sBR, 8), a), _mm256_mulhi_epu16(_mm256_slli_epi16(dBR, 8), inv));
    __m256i green = OpaqueDestRedGreen(GreenAlpha(s), GreenAlpha(d), a6);
    __m256i blended = Combine(BlueFrom(blue, red), green, Set32(0xFF000000u));
    // A clear pixel keeps the destination, alpha included.
    return Select(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256()), d, blended);
}

KOLVI_AVX2 void OpaqueDestRow(uint32_t* dst, const uint32_t* src, int count)
{
    const __m256i alphaBits = Set32(0xFF000000u);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = Load(src + i);
        if (_mm256_testc_si256(s, alphaBits)) { // every alpha 255
            Store(dst + i, s);
            continue;
        }
        if (_mm256_testz_si256(s, alphaBits)) // every alpha 0
            continue;
        Store(dst + i, OpaqueDestBlock(s, Load(dst + i)));
    }
    if (i < count) {
        __m256i mask = TailMask(count - i);
        StoreSome(dst + i, mask, OpaqueDestBlock(LoadSome(src + i, mask), LoadSome(dst + i, mask)));
    }
}

// ---- destination alpha and modulated blends ----

// (d * (256 - w) + s * c * w / 256) / 256 style mixes share this shape: the
// weighted source channel sw, the weighted destination channel dw (both in
// 16-bit lanes), red and green (sw + dw) >> 8, blue (sw >> 8) + (dw >> 8).
KOLVI_AVX2 inline __m256i MixBlueRed(__m256i sw, __m256i dw)
{
    __m256i red = _mm256_srli_epi16(_mm256_add_epi16(sw, dw), 8);
    __m256i blue = _mm256_add_epi16(_mm256_srli_epi16(sw, 8), _mm256_srli_epi16(dw, 8));
    return BlueFrom(blue, red);
}

// With an opaque destination outA is 255 and w is the source alpha: no
// division. OpaqueDest says every destination pixel in the block is opaque.
template <bool OpaqueDest> KOLVI_AVX2 inline __m256i DestAlphaBlock(__m256i s, __m256i d)
{
    const __m256i c255 = _mm256_set1_epi32(255);
    __m256i sa = _mm256_srli_epi32(s, 24);
    __m256i outA, w;
    if constexpr (OpaqueDest) {
        outA = c255;
        w = Pair(sa);
    } else {
        __m256i da = _mm256_srli_epi32(d, 24);
        outA = _mm256_add_epi32(da, Div255(MulSmall(_mm256_sub_epi32(c255, da), sa)));
        w = Pair(DivSmall(MulSmall(sa, c255), outA));
    }
    __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(256), w);

    __m256i br = MixBlueRed(_mm256_mullo_epi16(BlueRed(s), w), _mm256_mullo_epi16(BlueRed(d), inv));
    __m256i ga = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(GreenAlpha(s), w), _mm256_mullo_epi16(GreenAlpha(d), inv)), 8);
    __m256i result = Combine(br, ga, _mm256_slli_epi32(outA, 24));
    return Select(_mm256_cmpeq_epi32(sa, _mm256_setzero_si256()), d, result);
}

KOLVI_AVX2 inline __m256i DestAlphaAny(__m256i s, __m256i d)
{
    return _mm256_testc_si256(d, Set32(0xFF000000u)) ? DestAlphaBlock<true>(s, d)
                                                     : DestAlphaBlock<false>(s, d);
}

KOLVI_AVX2 void DestAlphaRow(uint32_t* dst, const uint32_t* src, int count)
{
    const __m256i alphaBits = Set32(0xFF000000u);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = Load(src + i);
        if (_mm256_testz_si256(s, alphaBits))
            continue;
        Store(dst + i, DestAlphaAny(s, Load(dst + i)));
    }
    if (i < count) {
        __m256i mask = TailMask(count - i);
        StoreSome(dst + i, mask, DestAlphaAny(LoadSome(src + i, mask), LoadSome(dst + i, mask)));
    }
}

struct ModulateFactors {
    __m256i mAlpha; // colour alpha per pixel
    __m256i mBlueRed; // (cB, cR) per pixel
    __m256i mGreen; // (cG, 0) per pixel
};

template <bool OpaqueDest>
KOLVI_AVX2 inline __m256i ModulatedBlock(__m256i s, __m256i d, const ModulateFactors& f)
{
    const __m256i c255 = _mm256_set1_epi32(255);
    __m256i t = Div255(MulSmall(_mm256_srli_epi32(s, 24), f.mAlpha));
    __m256i outA, w;
    if constexpr (OpaqueDest) {
        outA = c255;
        w = Pair(t);
    } else {
        __m256i da = _mm256_srli_epi32(d, 24);
        outA = _mm256_add_epi32(da, Div255(MulSmall(_mm256_sub_epi32(c255, da), t)));
        w = Pair(DivSmall(MulSmall(t, c255), outA));
    }
    __m256i w8 = _mm256_slli_epi16(w, 8);
    __m256i inv = _mm256_sub_epi16(_mm256_set1_epi16(256), w);

    // Red and green: (floor(s * c * w / 256) + d * (256 - w)) >> 8; blue:
    // floor(s * c * w / 65536) + floor(d * (256 - w) / 256).
    __m256i sc = _mm256_mullo_epi16(BlueRed(s), f.mBlueRed);
    __m256i dw = _mm256_mullo_epi16(BlueRed(d), inv);
    __m256i red = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(sc, w8), dw), 8);
    __m256i blue = _mm256_add_epi16(_mm256_mulhi_epu16(sc, w), _mm256_srli_epi16(dw, 8));
    __m256i gc = _mm256_mullo_epi16(GreenAlpha(s), f.mGreen);
    __m256i green = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mulhi_epu16(gc, w8), _mm256_mullo_epi16(GreenAlpha(d), inv)), 8);
    __m256i result = Combine(BlueFrom(blue, red), green, _mm256_slli_epi32(outA, 24));
    return Select(_mm256_cmpeq_epi32(t, _mm256_setzero_si256()), d, result);
}

KOLVI_AVX2 inline __m256i ModulatedAny(__m256i s, __m256i d, const ModulateFactors& f)
{
    return _mm256_testc_si256(d, Set32(0xFF000000u)) ? ModulatedBlock<true>(s, d, f)
                                                     : ModulatedBlock<false>(s, d, f);
}

KOLVI_AVX2 void ModulatedRow(uint32_t* dst, const uint32_t* src, int count, const Color& color)
{
    ModulateFactors f { _mm256_set1_epi32(color.mAlpha),
        Set32(static_cast<uint32_t>(color.mRed) << 16 | static_cast<uint32_t>(color.mBlue)),
        Set32(static_cast<uint32_t>(color.mGreen)) };
    // Pixels whose alpha times the colour's stays below 255 change nothing.
    const __m256i alphaBits = Set32(0xFF000000u);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = Load(src + i);
        if (_mm256_testz_si256(s, alphaBits))
            continue;
        Store(dst + i, ModulatedAny(s, Load(dst + i), f));
    }
    if (i < count) {
        __m256i mask = TailMask(count - i);
        StoreSome(dst + i, mask, ModulatedAny(LoadSome(src + i, mask), LoadSome(dst + i, mask), f));
    }
}

// ---- additive ----

KOLVI_AVX2 inline __m256i AddPlainBlock(__m256i s, __m256i d)
{
    return _mm256_adds_epu8(d, _mm256_and_si256(s, Set32(0x00FFFFFF)));
}

KOLVI_AVX2 void AddPlainRow(uint32_t* dst, const uint32_t* src, int count, const uint8_t*)
{
    const __m256i rgb = Set32(0x00FFFFFF);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = Load(src + i);
        if (_mm256_testz_si256(s, rgb))
            continue;
        Store(dst + i, AddPlainBlock(s, Load(dst + i)));
    }
    if (i < count) {
        __m256i mask = TailMask(count - i);
        StoreSome(dst + i, mask, AddPlainBlock(LoadSome(src + i, mask), LoadSome(dst + i, mask)));
    }
}

struct AddFactors {
    __m256i mBlueRed; // (kB, kR) per pixel
    __m256i mGreen; // (kG, 0) per pixel
};

KOLVI_AVX2 AddFactors MakeAddFactors(uint32_t r, uint32_t g, uint32_t b)
{
    return { Set32(r << 16 | b), Set32(g) };
}

// The amounts a translucent source adds: red and green floor(s * k * a / 65536),
// blue floor(a * floor(k * s / 256) / 256); 0 in the alpha lane (k = 0 there).
KOLVI_AVX2 inline __m256i AddScaledBlock(__m256i s, __m256i d, const AddFactors& k)
{
    __m256i a = Pair(_mm256_srli_epi32(s, 24));
    __m256i sk = _mm256_mullo_epi16(BlueRed(s), k.mBlueRed);
    sk = BlueFrom(_mm256_and_si256(sk, _mm256_set1_epi16(static_cast<short>(0xFF00))), sk);
    __m256i br = _mm256_mulhi_epu16(sk, a);
    __m256i ga = _mm256_mulhi_epu16(_mm256_mullo_epi16(GreenAlpha(s), k.mGreen), a);
    return _mm256_adds_epu8(d, Combine(br, ga, _mm256_setzero_si256()));
}

KOLVI_AVX2 void AddScaledRow(uint32_t* dst, const uint32_t* src, int count, const AddFactors& k)
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = Load(src + i);
        if (_mm256_testz_si256(s, s))
            continue;
        Store(dst + i, AddScaledBlock(s, Load(dst + i), k));
    }
    if (i < count) {
        __m256i mask = TailMask(count - i);
        StoreSome(dst + i, mask, AddScaledBlock(LoadSome(src + i, mask), LoadSome(dst + i, mask), k));
    }
}

KOLVI_AVX2 void AddTranslucentRow(uint32_t* dst, const uint32_t* src, int count, const uint8_t*)
{
    // With factor 256 the scaled rule is floor(s * a / 256) in every channel.
    AddScaledRow(dst, src, count, MakeAddFactors(256, 256, 256));
}

KOLVI_AVX2 void AddColoredTranslucentRow(
    uint32_t* dst, const uint32_t* src, int count, const ColorFactors& k, const uint8_t*)
{
    AddScaledRow(dst, src, count, MakeAddFactors(k.mRed, k.mGreen, k.mBlue));
}

KOLVI_AVX2 inline __m256i AddColoredBlock(__m256i s, __m256i d, const AddFactors& k)
{
    __m256i br = _mm256_srli_epi16(_mm256_mullo_epi16(BlueRed(s), k.mBlueRed), 8);
    __m256i ga = _mm256_srli_epi16(_mm256_mullo_epi16(GreenAlpha(s), k.mGreen), 8);
    return _mm256_adds_epu8(d, Combine(br, ga, _mm256_setzero_si256()));
}

KOLVI_AVX2 void AddColoredRow(
    uint32_t* dst, const uint32_t* src, int count, const ColorFactors& factors, const uint8_t*)
{
    AddFactors k = MakeAddFactors(factors.mRed, factors.mGreen, factors.mBlue);
    int i = 0;
    for (; i + 8 <= count; i += 8)
        Store(dst + i, AddColoredBlock(Load(src + i), Load(dst + i), k));
    if (i < count) {
        __m256i mask = TailMask(count - i);
        StoreSome(dst + i, mask, AddColoredBlock(LoadSome(src + i, mask), LoadSome(dst + i, mask), k));
    }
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
const BlitRowKernels& Avx2BlitRowKernels()
{
    return gAvx2Kernels;
}
} // namespace Detail

} // namespace Kolvi
