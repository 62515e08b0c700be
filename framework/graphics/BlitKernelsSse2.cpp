// SSE2 row loops: four pixels at a time, laid out as the AVX2 ones. Each
// pixel is split into its blue and red channels (s AND 0x00FF00FF) and its
// green and alpha channels (s >> 8 in 16-bit lanes), which needs no
// shuffles; per-pixel factors are spread over both 16-bit halves of their
// pixel. The last one to three pixels of a row go through a small buffer.
// Each loop gives exactly the scalar rule's pixels.
#include "framework/graphics/BlitKernels.h"

#include <emmintrin.h>

namespace Kolvi {

namespace {

using namespace PixelBlend;

inline __m128i Load(const uint32_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint32_t* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The last count (1..3) pixels of a row through a four-pixel block.
template <typename Block> inline void Tail(uint32_t* dst, const uint32_t* src, int count, Block block)
{
    uint32_t s[4] = { 0, 0, 0, 0 }, d[4] = { 0, 0, 0, 0 };
    for (int i = 0; i < count; ++i) {
        s[i] = src[i];
        d[i] = dst[i];
    }
    Store(d, block(Load(s), Load(d)));
    for (int i = 0; i < count; ++i)
        dst[i] = d[i];
}

inline __m128i Set32(uint32_t v)
{
    return _mm_set1_epi32(static_cast<int>(v));
}

inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Whether every bit of bits is set in every lane, or none is in any lane.
inline bool AllBitsSet(__m128i v, __m128i bits)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, bits), bits)) == 0xFFFF;
}

inline bool NoBitsSet(__m128i v, __m128i bits)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, bits), _mm_setzero_si128())) == 0xFFFF;
}

// Blue (even 16-bit lanes) and red (odd lanes) of each pixel.
inline __m128i BlueRed(__m128i p)
{
    return _mm_and_si128(p, Set32(0x00FF00FF));
}
// Green (even lanes) and alpha (odd lanes).
inline __m128i GreenAlpha(__m128i p)
{
    return _mm_srli_epi16(p, 8);
}

// Blue lanes from b, red lanes from r.
inline __m128i BlueFrom(__m128i b, __m128i r)
{
    return Select(_mm_set1_epi32(0xFFFF), b, r);
}

// Packs blue/red and green results (each lane 0..255) with the alpha given
// in the top byte of alpha.
inline __m128i Combine(__m128i br, __m128i ga, __m128i alpha)
{
    __m128i green = _mm_slli_epi32(_mm_and_si128(ga, Set32(0xFF)), 8);
    return _mm_or_si128(_mm_or_si128(br, green), alpha);
}

// A per-pixel value below 65536 in both 16-bit halves of its pixel.
inline __m128i Pair(__m128i v)
{
    return _mm_or_si128(v, _mm_slli_epi32(v, 16));
}

// floor(x / 255) for 0 <= x <= 65280 in 32-bit lanes.
inline __m128i Div255(__m128i x)
{
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
}

// Lane-wise product of 32-bit lanes whose values and product stay below 65536.
inline __m128i MulSmall(__m128i a, __m128i b)
{
    return _mm_mullo_epi16(a, b);
}

// floor(num / den) for 0 <= num <= 65280 and 1 <= den <= 255 (den 0 is read as 1).
inline __m128i DivSmall(__m128i num, __m128i den)
{
    den = _mm_add_epi32(den, _mm_and_si128(_mm_cmpeq_epi32(den, _mm_setzero_si128()), _mm_set1_epi32(1)));
    return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(num), _mm_cvtepi32_ps(den)));
}

// ---- opaque destination ----

// floor((s * a + d * (256 - a)) / 256) for red and green, each half floored
// for blue; alpha 255. a is the pixel's alpha paired, with 255 read as 256
// (which gives s itself); a6 = a << 6.
inline __m128i OpaqueDestRedGreen(__m128i s, __m128i d, __m128i a6)
{
    // d + floor((s - d) * a / 256), as floor(4 (s - d) * 64 a / 65536).
    __m128i diff = _mm_slli_epi16(_mm_sub_epi16(s, d), 2);
    return _mm_add_epi16(d, _mm_mulhi_epi16(diff, a6));
}

inline __m128i OpaqueDestBlock(__m128i s, __m128i d)
{
    __m128i alpha = _mm_srli_epi32(s, 24);
    // An opaque pixel weighs 256: the blend then gives the source pixel.
    __m128i a = Pair(_mm_sub_epi32(alpha, _mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))));
    __m128i a6 = _mm_slli_epi16(a, 6);
    __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), a);

    __m128i sBR = BlueRed(s), dBR = BlueRed(d);
    __m128i red = OpaqueDestRedGreen(sBR, dBR, a6);
    __m128i blue = _mm_add_epi16(
        _mm_mulhi_epu16(_mm_slli_epi16(sBR, 8), a), _mm_mulhi_epu16(_mm_slli_epi16(dBR, 8), inv));
    __m128i green = OpaqueDestRedGreen(GreenAlpha(s), GreenAlpha(d), a6);
    __m128i blended = Combine(BlueFrom(blue, red), green, Set32(0xFF000000u));
    // A clear pixel keeps the destination, alpha included.
    return Select(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()), d, blended);
}

void OpaqueDestRow(uint32_t* dst, const uint32_t* src, int count)
{
    const __m128i alphaBits = Set32(0xFF000000u);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        if (AllBitsSet(s, alphaBits)) { // every alpha 255
            Store(dst + i, s);
            continue;
        }
        if (NoBitsSet(s, alphaBits)) // every alpha 0
            continue;
        Store(dst + i, OpaqueDestBlock(s, Load(dst + i)));
    }
    if (i < count)
        Tail(dst + i, src + i, count - i, [&](__m128i s, __m128i d) { return OpaqueDestBlock(s, d); });
}

// ---- destination alpha and modulated blends ----

// (d * (256 - w) + s * c * w / 256) / 256 style mixes share this shape: the
// weighted source channel sw, the weighted destination channel dw (both in
// 16-bit lanes), red and green (sw + dw) >> 8, blue (sw >> 8) + (dw >> 8).
inline __m128i MixBlueRed(__m128i sw, __m128i dw)
{
    __m128i red = _mm_srli_epi16(_mm_add_epi16(sw, dw), 8);
    __m128i blue = _mm_add_epi16(_mm_srli_epi16(sw, 8), _mm_srli_epi16(dw, 8));
    return BlueFrom(blue, red);
}

// With an opaque destination outA is 255 and w is the source alpha: no
// division. OpaqueDest says every destination pixel in the block is opaque.
template <bool OpaqueDest> inline __m128i DestAlphaBlock(__m128i s, __m128i d)
{
    const __m128i c255 = _mm_set1_epi32(255);
    __m128i sa = _mm_srli_epi32(s, 24);
    __m128i outA, w;
    if constexpr (OpaqueDest) {
        outA = c255;
        w = Pair(sa);
    } else {
        __m128i da = _mm_srli_epi32(d, 24);
        outA = _mm_add_epi32(da, Div255(MulSmall(_mm_sub_epi32(c255, da), sa)));
        w = Pair(DivSmall(MulSmall(sa, c255), outA));
    }
    __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), w);

    __m128i br = MixBlueRed(_mm_mullo_epi16(BlueRed(s), w), _mm_mullo_epi16(BlueRed(d), inv));
    __m128i ga = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(GreenAlpha(s), w), _mm_mullo_epi16(GreenAlpha(d), inv)), 8);
    __m128i result = Combine(br, ga, _mm_slli_epi32(outA, 24));
    return Select(_mm_cmpeq_epi32(sa, _mm_setzero_si128()), d, result);
}

inline __m128i DestAlphaAny(__m128i s, __m128i d)
{
    return AllBitsSet(d, Set32(0xFF000000u)) ? DestAlphaBlock<true>(s, d) : DestAlphaBlock<false>(s, d);
}

void DestAlphaRow(uint32_t* dst, const uint32_t* src, int count)
{
    const __m128i alphaBits = Set32(0xFF000000u);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        if (NoBitsSet(s, alphaBits))
            continue;
        Store(dst + i, DestAlphaAny(s, Load(dst + i)));
    }
    if (i < count)
        Tail(dst + i, src + i, count - i, [&](__m128i s, __m128i d) { return DestAlphaAny(s, d); });
}

struct ModulateFactors {
    __m128i mAlpha; // colour alpha per pixel
    __m128i mBlueRed; // (cB, cR) per pixel
    __m128i mGreen; // (cG, 0) per pixel
};

template <bool OpaqueDest> inline __m128i ModulatedBlock(__m128i s, __m128i d, const ModulateFactors& f)
{
    const __m128i c255 = _mm_set1_epi32(255);
    __m128i t = Div255(MulSmall(_mm_srli_epi32(s, 24), f.mAlpha));
    __m128i outA, w;
    if constexpr (OpaqueDest) {
        outA = c255;
        w = Pair(t);
    } else {
        __m128i da = _mm_srli_epi32(d, 24);
        outA = _mm_add_epi32(da, Div255(MulSmall(_mm_sub_epi32(c255, da), t)));
        w = Pair(DivSmall(MulSmall(t, c255), outA));
    }
    __m128i w8 = _mm_slli_epi16(w, 8);
    __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), w);

    // Red and green: (floor(s * c * w / 256) + d * (256 - w)) >> 8; blue:
    // floor(s * c * w / 65536) + floor(d * (256 - w) / 256).
    __m128i sc = _mm_mullo_epi16(BlueRed(s), f.mBlueRed);
    __m128i dw = _mm_mullo_epi16(BlueRed(d), inv);
    __m128i red = _mm_srli_epi16(_mm_add_epi16(_mm_mulhi_epu16(sc, w8), dw), 8);
    __m128i blue = _mm_add_epi16(_mm_mulhi_epu16(sc, w), _mm_srli_epi16(dw, 8));
    __m128i gc = _mm_mullo_epi16(GreenAlpha(s), f.mGreen);
    __m128i green
        = _mm_srli_epi16(_mm_add_epi16(_mm_mulhi_epu16(gc, w8), _mm_mullo_epi16(GreenAlpha(d), inv)), 8);
    __m128i result = Combine(BlueFrom(blue, red), green, _mm_slli_epi32(outA, 24));
    return Select(_mm_cmpeq_epi32(t, _mm_setzero_si128()), d, result);
}

inline __m128i ModulatedAny(__m128i s, __m128i d, const ModulateFactors& f)
{
    return AllBitsSet(d, Set32(0xFF000000u)) ? ModulatedBlock<true>(s, d, f) : ModulatedBlock<false>(s, d, f);
}

void ModulatedRow(uint32_t* dst, const uint32_t* src, int count, const Color& color)
{
    ModulateFactors f { _mm_set1_epi32(color.mAlpha),
        Set32(static_cast<uint32_t>(color.mRed) << 16 | static_cast<uint32_t>(color.mBlue)),
        Set32(static_cast<uint32_t>(color.mGreen)) };
    // Pixels whose alpha times the colour's stays below 255 change nothing.
    const __m128i alphaBits = Set32(0xFF000000u);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        if (NoBitsSet(s, alphaBits))
            continue;
        Store(dst + i, ModulatedAny(s, Load(dst + i), f));
    }
    if (i < count)
        Tail(dst + i, src + i, count - i, [&](__m128i s, __m128i d) { return ModulatedAny(s, d, f); });
}

// ---- additive ----

inline __m128i AddPlainBlock(__m128i s, __m128i d)
{
    return _mm_adds_epu8(d, _mm_and_si128(s, Set32(0x00FFFFFF)));
}

void AddPlainRow(uint32_t* dst, const uint32_t* src, int count, const uint8_t*)
{
    const __m128i rgb = Set32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        if (NoBitsSet(s, rgb))
            continue;
        Store(dst + i, AddPlainBlock(s, Load(dst + i)));
    }
    if (i < count)
        Tail(dst + i, src + i, count - i, [&](__m128i s, __m128i d) { return AddPlainBlock(s, d); });
}

struct AddFactors {
    __m128i mBlueRed; // (kB, kR) per pixel
    __m128i mGreen; // (kG, 0) per pixel
};

AddFactors MakeAddFactors(uint32_t r, uint32_t g, uint32_t b)
{
    return { Set32(r << 16 | b), Set32(g) };
}

// The amounts a translucent source adds: red and green floor(s * k * a / 65536),
// blue floor(a * floor(k * s / 256) / 256); 0 in the alpha lane (k = 0 there).
inline __m128i AddScaledBlock(__m128i s, __m128i d, const AddFactors& k)
{
    __m128i a = Pair(_mm_srli_epi32(s, 24));
    __m128i sk = _mm_mullo_epi16(BlueRed(s), k.mBlueRed);
    sk = BlueFrom(_mm_and_si128(sk, _mm_set1_epi16(static_cast<short>(0xFF00))), sk);
    __m128i br = _mm_mulhi_epu16(sk, a);
    __m128i ga = _mm_mulhi_epu16(_mm_mullo_epi16(GreenAlpha(s), k.mGreen), a);
    return _mm_adds_epu8(d, Combine(br, ga, _mm_setzero_si128()));
}

void AddScaledRow(uint32_t* dst, const uint32_t* src, int count, const AddFactors& k)
{
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        if (NoBitsSet(s, s))
            continue;
        Store(dst + i, AddScaledBlock(s, Load(dst + i), k));
    }
    if (i < count)
        Tail(dst + i, src + i, count - i, [&](__m128i s, __m128i d) { return AddScaledBlock(s, d, k); });
}

void AddTranslucentRow(uint32_t* dst, const uint32_t* src, int count, const uint8_t*)
{
    // With factor 256 the scaled rule is floor(s * a / 256) in every channel.
    AddScaledRow(dst, src, count, MakeAddFactors(256, 256, 256));
}

void AddColoredTranslucentRow(
    uint32_t* dst, const uint32_t* src, int count, const ColorFactors& k, const uint8_t*)
{
    AddScaledRow(dst, src, count, MakeAddFactors(k.mRed, k.mGreen, k.mBlue));
}

inline __m128i AddColoredBlock(__m128i s, __m128i d, const AddFactors& k)
{
    __m128i br = _mm_srli_epi16(_mm_mullo_epi16(BlueRed(s), k.mBlueRed), 8);
    __m128i ga = _mm_srli_epi16(_mm_mullo_epi16(GreenAlpha(s), k.mGreen), 8);
    return _mm_adds_epu8(d, Combine(br, ga, _mm_setzero_si128()));
}

void AddColoredRow(uint32_t* dst, const uint32_t* src, int count, const ColorFactors& factors, const uint8_t*)
{
    AddFactors k = MakeAddFactors(factors.mRed, factors.mGreen, factors.mBlue);
    int i = 0;
    for (; i + 4 <= count; i += 4)
        Store(dst + i, AddColoredBlock(Load(src + i), Load(dst + i), k));
    if (i < count)
        Tail(dst + i, src + i, count - i, [&](__m128i s, __m128i d) { return AddColoredBlock(s, d, k); });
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
const BlitRowKernels& Sse2BlitRowKernels()
{
    return gSse2Kernels;
}
} // namespace Detail

} // namespace Kolvi
