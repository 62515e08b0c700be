// Vector forms of the rasteriser's texel fetch and combine, written once over
// the operations of framework/kernels/Sse2Ops.h and Avx2Ops.h and built for
// each by including this file with KOLVI_RASTER_TARGET (the function
// attribute) and Ops defined. Every product of the filter and the blends fits
// in 16 bits, so 16-bit multiplies do nearly all of it. Pixels are split into
// blue and red (s AND 0x00FF00FF) and green and alpha (s >> 8 in 16-bit
// lanes), which needs no shuffles; per-pixel factors are spread over both
// 16-bit halves of their pixel. The last pixels of a span, fewer than a
// group, go through a padded group whose extra lanes touch nothing past the
// span. Each function gives exactly the bits of the scalar loops.
//
// Included only by RasterSse2.cpp and RasterAvx2.cpp, each in its own
// anonymous namespace.

#ifndef KOLVI_RASTER_TARGET
#error "define KOLVI_RASTER_TARGET before including RasterSimd.h"
#endif

// The codes, the scalar combine and the kernel table.
using namespace Kolvi::RasterScan;

using V = typename Ops::V;
constexpr int LANES = Ops::LANES32;

// --- lanes ------------------------------------------------------------------

KOLVI_RASTER_TARGET inline bool AllLanes(V mask)
{
    return Ops::MoveMask(mask) == Ops::ALL_BYTES;
}

KOLVI_RASTER_TARGET inline bool NoLane(V mask)
{
    return Ops::MoveMask(mask) == 0;
}

// The texture coordinates of a group of pixels, one per lane, from (u, v)
// stepping by (du, dv) a pixel.
struct Coordinates {
    V mU, mV, mGroupU, mGroupV;

    KOLVI_RASTER_TARGET Coordinates(uint32_t u, uint32_t v, uint32_t du, uint32_t dv)
    {
        const V lane = Ops::Lanes32([](int k) { return k; });
        mU = Ops::Add32(Ops::Set32(u), Ops::MulLo32(lane, Ops::Set32(du)));
        mV = Ops::Add32(Ops::Set32(v), Ops::MulLo32(lane, Ops::Set32(dv)));
        mGroupU = Ops::Set32(du * LANES);
        mGroupV = Ops::Set32(dv * LANES);
    }

    // On to the next group.
    KOLVI_RASTER_TARGET void Next()
    {
        mU = Ops::Add32(mU, mGroupU);
        mV = Ops::Add32(mV, mGroupV);
    }
};

// index < limit, unsigned; biasedLimit is the limit with its top bit flipped.
KOLVI_RASTER_TARGET inline V Below(V index, V biasedLimit)
{
    return Ops::CmpGt32(biasedLimit, Ops::Xor(index, Ops::Set32(0x80000000u)));
}

KOLVI_RASTER_TARGET inline V BiasedLimit(uint32_t limit)
{
    return Ops::Set32(limit ^ 0x80000000u);
}

// A per-pixel value below 65536 in both 16-bit halves of its pixel.
KOLVI_RASTER_TARGET inline V Pair(V v)
{
    return Ops::Or(v, Ops::template Sll32<16>(v));
}

// Blue (low 16-bit lanes) and red (high lanes) of each pixel; green and alpha.
KOLVI_RASTER_TARGET inline V BlueRed(V p)
{
    return Ops::And(p, Ops::Set32(0x00FF00FF));
}

KOLVI_RASTER_TARGET inline V GreenAlpha(V p)
{
    return Ops::template Srl16<8>(p);
}

// --- texel fetch ----------------------------------------------------------

// The point fetch's texel index of each pixel of a group, for textures
// narrower than 65536 texels.
KOLVI_RASTER_TARGET inline V PointIndex(const Coordinates& at, uint32_t width)
{
    return Ops::Add32(
        Ops::MulSmall32(Ops::template Srl32<16>(at.mV), Ops::Set32(width)), Ops::template Srl32<16>(at.mU));
}

KOLVI_RASTER_TARGET void FetchPoint(
    const TexelSource& source, uint32_t u, uint32_t v, uint32_t du, uint32_t dv, uint32_t* out, int n)
{
    const TexelSource s = source; // kept in registers across the stores below
    const V limit = BiasedLimit(s.mTexelCount);
    Coordinates coordinates(u, v, du, dv);
    int i = 0;
    for (; i + LANES <= n; i += LANES) {
        const V index = PointIndex(coordinates, s.mWidth);
        coordinates.Next();
        // Plain loads outrun a gather.
        alignas(32) uint32_t at[LANES];
        Ops::Store(at, index);
        uint32_t* to = out + i;
        if (AllLanes(Below(index, limit))) {
            for (int k = 0; k < LANES; ++k)
                to[k] = s.mTexels[at[k]];
        } else {
            for (int k = 0; k < LANES; ++k)
                to[k] = s.At(at[k]);
        }
    }
    if (i < n) {
        alignas(32) uint32_t at[LANES];
        Ops::Store(at, PointIndex(coordinates, s.mWidth));
        for (int k = 0; k < n - i; ++k)
            out[i + k] = s.At(at[k]);
    }
}

// One texel's part of the filter sums. weight is in the low 16 bits of each
// lane. Red and blue go in the two halves of sumRB; green in the low half of
// sumGA and 256 times the alpha weight in its high half.
KOLVI_RASTER_TARGET inline void AddTexel(V texel, V weight, V& sumRB, V& sumGA)
{
    const V both = Pair(Ops::MulHiU16(weight, Ops::template Srl32<24>(texel)));
    const V rb = Ops::And(texel, Ops::Set32(0xFF00FF));
    const V ga = Ops::Or(Ops::And(Ops::template Srl32<8>(texel), Ops::Set32(0xFF)), Ops::Set32(0x01000000));
    sumRB = Ops::Add16(sumRB, Ops::Mul16(rb, both));
    sumGA = Ops::Add16(sumGA, Ops::Mul16(ga, both));
}

// The filter of a group of pixels, whose coordinates carry the half-texel
// offset; at (and index, for gathers) holds the index of each one's first
// texel. All four texels of every pixel are in range when inRange.
KOLVI_RASTER_TARGET inline V FilterGroup(
    const TexelSource& s, const uint32_t* at, bool inRange, V index, const Coordinates& coordinates)
{
    const uint32_t w = s.mWidth;
    V t00, t10, t01, t11;
    if (inRange) {
        if constexpr (Ops::GATHERS) {
            const V one = Ops::Set32(1), below = Ops::Add32(index, Ops::Set32(w));
            t00 = Ops::Gather32(s.mTexels, index);
            t10 = Ops::Gather32(s.mTexels, Ops::Add32(index, one));
            t01 = Ops::Gather32(s.mTexels, below);
            t11 = Ops::Gather32(s.mTexels, Ops::Add32(below, one));
        } else {
            Ops::GatherPairs32(s.mTexels, at, t00, t10);
            Ops::GatherPairs32(s.mTexels + w, at, t01, t11);
        }
    } else {
        t00 = Ops::Lanes32([&](int k) { return s.At(at[k]); });
        t10 = Ops::Lanes32([&](int k) { return s.At(at[k] + 1); });
        t01 = Ops::Lanes32([&](int k) { return s.At(at[k] + w); });
        t11 = Ops::Lanes32([&](int k) { return s.At(at[k] + w + 1); });
    }
    // fu = (u & 0xFFFE) + 1 and 0x10000 - fu, all within 16 bits.
    const V fraction = Ops::Set32(0xFFFE), zero = Ops::Zero(), one = Ops::Set32(1);
    const V fu = Ops::Add32(Ops::And(coordinates.mU, fraction), one);
    const V fv = Ops::Add32(Ops::And(coordinates.mV, fraction), one);
    const V restU = Ops::Sub16(zero, fu), restV = Ops::Sub16(zero, fv);
    V sumRB = zero, sumGA = zero;
    AddTexel(t00, Ops::MulHiU16(restU, restV), sumRB, sumGA);
    AddTexel(t10, Ops::MulHiU16(restV, fu), sumRB, sumGA);
    AddTexel(t01, Ops::MulHiU16(restU, fv), sumRB, sumGA);
    AddTexel(t11, Ops::MulHiU16(fu, fv), sumRB, sumGA);
    return Ops::Or(Ops::And(sumGA, Ops::Set32(0xFF00FF00u)),
        Ops::And(Ops::template Srl32<8>(sumRB), Ops::Set32(0x00FF00FF)));
}

KOLVI_RASTER_TARGET void FetchFiltered(
    const TexelSource& source, uint32_t su, uint32_t sv, uint32_t du, uint32_t dv, uint32_t* out, int n)
{
    const TexelSource s = source; // kept in registers across the stores below
    const V width = Ops::Set32(s.mWidth);
    const V filterLimit = BiasedLimit(s.mFilterLimit);
    Coordinates coordinates(su, sv, du, dv);
    for (int i = 0; i < n; i += LANES) {
        // The texel indices: in a vector for gathers, else from scalar code,
        // whose results the loads take sooner.
        alignas(32) uint32_t at[LANES];
        V index = Ops::Zero();
        bool inRange = true;
        if constexpr (Ops::GATHERS) {
            index = Ops::Add32(Ops::MulLo32(Ops::template Sra32<16>(coordinates.mV), width),
                Ops::template Sra32<16>(coordinates.mU));
            Ops::Store(at, index);
            inRange = AllLanes(Below(index, filterLimit));
        } else {
            for (int k = 0; k < LANES; ++k, su += du, sv += dv) {
                at[k] = static_cast<uint32_t>(static_cast<int32_t>(sv) >> 16) * s.mWidth
                    + static_cast<uint32_t>(static_cast<int32_t>(su) >> 16);
                inRange &= at[k] < s.mFilterLimit;
            }
        }
        const V filtered = FilterGroup(s, at, inRange, index, coordinates);
        if (n - i >= LANES)
            Ops::Store(out + i, filtered);
        else
            Ops::StoreFirst32(out + i, n - i, filtered);
        coordinates.Next();
    }
}

// --- combine ----------------------------------------------------------------

// TexelCode of each texel.
KOLVI_RASTER_TARGET inline V TexelCodes(V texels)
{
    const V alpha = Ops::template Srl32<24>(texels);
    const V isSkip = Ops::CmpGt32(Ops::Set32(9), alpha);
    const V isOpaque = Ops::CmpGt32(alpha, Ops::Set32(239));
    return Ops::Select(isSkip, Ops::Set32(CODE_SKIP), Ops::Select(isOpaque, Ops::Set32(CODE_OPAQUE), alpha));
}

// Blended pixels: a base (the destination's channels, for ARGB already
// scaled by its own alpha) fades by full - a (256 for ARGB, 255 for RGB),
// and the source (times a unless premultiplied) adds; opaque.
template <bool Premultiplied>
KOLVI_RASTER_TARGET inline V FadeAndAdd(V baseBR, V baseGA, V source, V alpha, int full)
{
    const V a = Pair(alpha);
    const V keep = Ops::Sub16(Ops::Set16(full), a);
    const V low = Ops::Set32(0x00FF00FF);
    V sBR = BlueRed(source), sGA = GreenAlpha(source);
    if constexpr (!Premultiplied) {
        sBR = Ops::template Srl16<8>(Ops::Mul16(sBR, a));
        sGA = Ops::template Srl16<8>(Ops::Mul16(sGA, a));
    }
    const V br = Ops::Add16(Ops::template Srl16<8>(Ops::Mul16(baseBR, keep)), sBR);
    const V ga = Ops::Add16(Ops::template Srl16<8>(Ops::Mul16(baseGA, keep)), sGA);
    return Ops::Or(
        Ops::Or(Ops::And(br, low), Ops::template Sll16<8>(Ops::And(ga, low))), Ops::Set32(0xFF000000u));
}

// What ARGB destination pixels d become under their sources and codes
// (isSkip and isOpaque: the code lanes that skip and write opaquely, not all
// of them opaque). False when some lane's blend needs a true division (a
// destination that is not opaque); the scalar formula then serves.
template <bool Premultiplied>
KOLVI_RASTER_TARGET inline bool ArgbGroup(V d, V source, V code, V isSkip, V isOpaque, V& out)
{
    const V alphaByte = Ops::Set32(0xFF000000u);
    const V opaqueValue = Ops::Or(source, alphaByte);
    const V alpha = Ops::And(code, Ops::Set32(0xFF));
    V blended;
    if (Ops::AllBitsSet(d, alphaByte) && NoLane(Ops::CmpEq32(code, Ops::Zero()))) {
        // Over opaque pixels with a > 0, L is 256 and d * 255 >> 8 is
        // d - 1 (0 staying 0).
        const V faded = Ops::SubSat8(d, Ops::Set32(0x01010101));
        blended = FadeAndAdd<Premultiplied>(BlueRed(faded), GreenAlpha(faded), source, alpha, 256);
    } else {
        // L = 256 exactly when (256 - dA) * (256 - a) < 256.
        const V full = Ops::Set32(256);
        const V dA = Ops::template Srl32<24>(d);
        const V product = Ops::MulLo32(Ops::Sub32(full, dA), Ops::Sub32(full, alpha));
        const V divides = Ops::AndNot(Ops::Or(isSkip, isOpaque), Ops::CmpGt32(product, Ops::Set32(255)));
        if (!NoLane(divides))
            return false;
        const V scale = Pair(dA);
        blended = FadeAndAdd<Premultiplied>(Ops::template Srl16<8>(Ops::Mul16(BlueRed(d), scale)),
            Ops::template Srl16<8>(Ops::Mul16(GreenAlpha(d), scale)), source, alpha, 256);
    }
    out = Ops::Select(isSkip, d, Ops::Select(isOpaque, opaqueValue, blended));
    return true;
}

// What RGB destination pixels d become under their sources and codes.
template <bool Premultiplied>
KOLVI_RASTER_TARGET inline V RgbGroup(V d, V source, V code, V isSkip, V isOpaque)
{
    const V alpha = Ops::And(code, Ops::Set32(0xFF));
    const V blended = FadeAndAdd<Premultiplied>(BlueRed(d), GreenAlpha(d), source, alpha, 255);
    return Ops::Select(isSkip, d, Ops::Select(isOpaque, source, blended));
}

// The whole groups among n 32-bit pixels, ARGB or RGB; returns how many
// pixels they hold. With Texels the codes are unused: each source's own
// alpha gives its code.
template <bool Argb, bool Premultiplied, bool Texels>
KOLVI_RASTER_TARGET int CombineWideGroups(uint32_t* p, const uint32_t* sources, const uint32_t* codes, int n)
{
    const V skip = Ops::Set32(CODE_SKIP), opaque = Ops::Set32(CODE_OPAQUE);
    int i = 0;
    for (; i + LANES <= n; i += LANES) {
        const V code = Texels ? TexelCodes(Ops::Load(sources + i)) : Ops::Load(codes + i);
        const V isSkip = Ops::CmpEq32(code, skip);
        if (AllLanes(isSkip))
            continue;
        const V isOpaque = Ops::CmpEq32(code, opaque);
        const V source = Ops::Load(sources + i);
        if (AllLanes(isOpaque)) {
            Ops::Store(p + i, Argb ? Ops::Or(source, Ops::Set32(0xFF000000u)) : source);
            continue;
        }
        const V d = Ops::Load(p + i);
        if constexpr (Argb) {
            V written;
            if (ArgbGroup<Premultiplied>(d, source, code, isSkip, isOpaque, written)) {
                Ops::Store(p + i, written);
            } else {
                alignas(32) uint32_t codeWords[LANES];
                Ops::Store(codeWords, code);
                CombineScalar<RASTER_VARIANT_ARGB, Premultiplied>(p + i, sources + i, codeWords, LANES);
            }
        } else {
            Ops::Store(p + i, RgbGroup<Premultiplied>(d, source, code, isSkip, isOpaque));
        }
    }
    return i;
}

// One channel of two groups of source words, as 16-bit lanes in pixel order.
template <int Shift> KOLVI_RASTER_TARGET inline V Channel16(V first, V second)
{
    const V mask = Ops::Set32(0xFF);
    return Ops::PackSmall16(Ops::And(Ops::template Srl32<Shift>(first), mask),
        Ops::And(Ops::template Srl32<Shift>(second), mask));
}

// The whole groups (two vectors of sources) among n 16-bit pixels, 565
// (Is565) or 555; returns how many pixels they hold.
template <bool Is565, bool Premultiplied>
KOLVI_RASTER_TARGET int CombineSixteenGroups(
    uint16_t* p, const uint32_t* sources, const uint32_t* codes, int n)
{
    constexpr int RED_SHIFT = Is565 ? 11 : 10;
    constexpr int GREEN_BITS = Is565 ? 6 : 5;
    const V skip = Ops::Set32(CODE_SKIP), opaque = Ops::Set32(CODE_OPAQUE);
    const V lowByte32 = Ops::Set32(0xFF);
    const V five = Ops::Set16(31);
    const V greenMask = Ops::Set16((1 << GREEN_BITS) - 1);
    int i = 0;
    for (; i + 2 * LANES <= n; i += 2 * LANES) {
        const V code0 = Ops::Load(codes + i), code1 = Ops::Load(codes + i + LANES);
        const V isSkip = Ops::PackSmall16(Ops::CmpEq32(code0, skip), Ops::CmpEq32(code1, skip));
        if (AllLanes(isSkip))
            continue;
        const V isOpaque = Ops::PackSmall16(Ops::CmpEq32(code0, opaque), Ops::CmpEq32(code1, opaque));
        const V source0 = Ops::Load(sources + i), source1 = Ops::Load(sources + i + LANES);
        const V red = Channel16<16>(source0, source1);
        const V green = Channel16<8>(source0, source1);
        const V blue = Channel16<0>(source0, source1);
        const V packed = Ops::Or(Ops::Or(Ops::template Sll16<RED_SHIFT>(Ops::template Srl16<3>(red)),
                                     Ops::template Sll16<5>(Ops::template Srl16<8 - GREEN_BITS>(green))),
            Ops::template Srl16<3>(blue));
        if (AllLanes(isOpaque)) {
            Ops::Store(p + i, packed);
            continue;
        }
        const V d = Ops::Load(p + i);
        const V alpha = Ops::PackSmall16(Ops::And(code0, lowByte32), Ops::And(code1, lowByte32));
        const V k = Ops::template Srl16<3>(Ops::Sub16(Ops::Set16(255), alpha));
        const V fadeRed
            = Ops::template Srl16<5>(Ops::Mul16(Ops::And(Ops::template Srl16<RED_SHIFT>(d), five), k));
        const V fadeGreen
            = Ops::template Srl16<5>(Ops::Mul16(Ops::And(Ops::template Srl16<5>(d), greenMask), k));
        const V fadeBlue = Ops::template Srl16<5>(Ops::Mul16(Ops::And(d, five), k));
        const V fade = Ops::Or(
            Ops::Or(Ops::template Sll16<RED_SHIFT>(fadeRed), Ops::template Sll16<5>(fadeGreen)), fadeBlue);
        V add = packed;
        if constexpr (!Premultiplied) {
            const V r = Ops::template Srl16<11>(Ops::Mul16(red, alpha));
            const V g = Ops::template Srl16<16 - GREEN_BITS>(Ops::Mul16(green, alpha));
            const V b = Ops::template Srl16<11>(Ops::Mul16(blue, alpha));
            add = Ops::Or(Ops::Or(Ops::template Sll16<RED_SHIFT>(r), Ops::template Sll16<5>(g)), b);
        }
        Ops::Store(p + i, Ops::Select(isSkip, d, Ops::Select(isOpaque, packed, Ops::Add16(fade, add))));
    }
    return i;
}

// Whole groups go through Groups; the last few pixels are copied into a
// padded group (the padding skipped), so that no pixel past the span is
// touched.
template <int Group, class Pixel, int (*Groups)(Pixel*, const uint32_t*, const uint32_t*, int)>
KOLVI_RASTER_TARGET void CombineWithTail(Pixel* p, const uint32_t* sources, const uint32_t* codes, int n)
{
    const int done = Groups(p, sources, codes, n);
    const int rest = n - done;
    if (rest <= 0)
        return;
    alignas(32) Pixel pixels[Group];
    alignas(32) uint32_t paddedSources[Group];
    alignas(32) uint32_t paddedCodes[Group];
    const V skip = Ops::Set32(CODE_SKIP);
    for (int k = 0; k < Group; k += LANES) {
        const int count = rest - k;
        Ops::Store(paddedSources + k, Ops::LoadFirst32(sources + done + k, count));
        Ops::Store(paddedCodes + k,
            Ops::Select(Ops::FirstLanes32(count), Ops::LoadFirst32(codes + done + k, count), skip));
    }
    if constexpr (sizeof(Pixel) == 4) {
        // Padding pixels read as opaque, so an opaque destination keeps
        // its short way.
        const V lanes = Ops::FirstLanes32(rest);
        Ops::Store(pixels, Ops::Select(lanes, Ops::LoadFirst32(p + done, rest), Ops::Set32(0xFF000000u)));
        Groups(pixels, paddedSources, paddedCodes, Group);
        Ops::StoreFirst32(p + done, rest, Ops::Load(pixels));
    } else {
        for (int i = 0; i < Group; ++i)
            pixels[i] = i < rest ? p[done + i] : Pixel(0);
        Groups(pixels, paddedSources, paddedCodes, Group);
        for (int i = 0; i < rest; ++i)
            p[done + i] = pixels[i];
    }
}

template <bool Argb, bool Premultiplied, bool Texels>
KOLVI_RASTER_TARGET void CombineWide(uint32_t* p, const uint32_t* sources, const uint32_t* codes, int n)
{
    // A padded group's sources are 0, whose alpha skips them too.
    CombineWithTail<LANES, uint32_t, CombineWideGroups<Argb, Premultiplied, Texels>>(p, sources, codes, n);
}

template <bool Is565, bool Premultiplied>
KOLVI_RASTER_TARGET void CombineSixteen(uint16_t* p, const uint32_t* sources, const uint32_t* codes, int n)
{
    CombineWithTail<2 * LANES, uint16_t, CombineSixteenGroups<Is565, Premultiplied>>(p, sources, codes, n);
}

// --- one pass of fetch and combine -------------------------------------------

// (Built for AVX2 only: four pixels at a time, the passes above are faster.)
// The texels of a group of pixels go straight to their destination pixels.
// The last few pixels are a group whose missing lanes hold clear texels and
// read as opaque pixels, which every lane's form takes; they are not stored.
template <bool Argb, bool Blended>
KOLVI_RASTER_TARGET void PointSpan(
    uint32_t* p, int n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv, const TexelSource& source)
{
    const TexelSource s = source; // kept in registers across the stores below
    const V limit = BiasedLimit(s.mTexelCount);
    const V skip = Ops::Set32(CODE_SKIP), opaque = Ops::Set32(CODE_OPAQUE);
    const V alphaByte = Ops::Set32(0xFF000000u);
    Coordinates coordinates(u, v, du, dv);
    for (int i = 0; i < n; i += LANES) {
        const int rest = n - i;
        const V index = PointIndex(coordinates, s.mWidth);
        coordinates.Next();
        alignas(32) uint32_t at[LANES];
        Ops::Store(at, index);
        V texel;
        if (rest >= LANES && AllLanes(Below(index, limit)))
            texel = Ops::Lanes32([&](int k) { return s.mTexels[at[k]]; });
        else
            texel = Ops::Lanes32([&](int k) { return k < rest ? s.At(at[k]) : 0u; });
        uint32_t* target = p + i;
        V written;
        if constexpr (!Blended) {
            written = Argb ? Ops::Or(texel, alphaByte) : texel;
        } else {
            const V code = TexelCodes(texel);
            const V isSkip = Ops::CmpEq32(code, skip);
            if (AllLanes(isSkip))
                continue;
            const V isOpaque = Ops::CmpEq32(code, opaque);
            if (rest >= LANES && AllLanes(isOpaque)) {
                Ops::Store(target, Argb ? Ops::Or(texel, alphaByte) : texel);
                continue;
            }
            const V d = rest >= LANES
                ? Ops::Load(target)
                : Ops::Select(Ops::FirstLanes32(rest), Ops::LoadFirst32(target, rest), alphaByte);
            if constexpr (Argb) {
                if (!ArgbGroup<false>(d, texel, code, isSkip, isOpaque, written)) {
                    alignas(32) uint32_t sourceWords[LANES];
                    alignas(32) uint32_t codeWords[LANES];
                    Ops::Store(sourceWords, texel);
                    Ops::Store(codeWords, code);
                    CombineScalar<RASTER_VARIANT_ARGB, false>(
                        target, sourceWords, codeWords, rest < LANES ? rest : LANES);
                    continue;
                }
            } else {
                written = RgbGroup<false>(d, texel, code, isSkip, isOpaque);
            }
        }
        if (rest >= LANES)
            Ops::Store(target, written);
        else
            Ops::StoreFirst32(target, rest, written);
    }
}

const VectorKernels gVectorKernels = {
    FetchPoint,
    FetchFiltered,
    { { CombineWide<true, false, false>, CombineWide<true, false, true> },
        { CombineWide<true, true, false>, CombineWide<true, true, true> } },
    { { CombineWide<false, false, false>, CombineWide<false, false, true> },
        { CombineWide<false, true, false>, CombineWide<false, true, true> } },
    { { CombineSixteen<false, false>, CombineSixteen<false, true> },
        { CombineSixteen<true, false>, CombineSixteen<true, true> } },
};
