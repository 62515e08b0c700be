// Vector forms of the memory-image row loops, written once over the
// operations of Sse2Ops.h and Avx2Ops.h and built for each by including this
// file with KOLVI_BLIT_TARGET (the function attribute) and Ops defined. Each
// pixel is split into its blue and red channels (s AND 0x00FF00FF) and its
// green and alpha channels (s >> 8 in 16-bit lanes), which needs no
// shuffles; per-pixel factors are spread over both 16-bit halves of their
// pixel. The last pixels of a row, fewer than a vector, go through
// Ops::Tail, or for loops that write every vector, through one more vector
// laid over the row's end (DriveDense). Each loop gives exactly the scalar
// rule's pixels.
//
// Included only by BlitKernelsSse2.cpp and BlitKernelsAvx2.cpp, each in its
// own anonymous namespace.

#ifndef KOLVI_BLIT_TARGET
#error "define KOLVI_BLIT_TARGET before including BlitSimd.h"
#endif

using Kolvi::BlitRowKernels;
using Kolvi::Color;
using Kolvi::PixelBlend::ColorFactors;

using V = typename Ops::V;

// Blue (even 16-bit lanes) and red (odd lanes) of each pixel.
KOLVI_BLIT_TARGET inline V BlueRed(V p)
{
    return Ops::And(p, Ops::Set32(0x00FF00FF));
}
// Green (even lanes) and alpha (odd lanes).
KOLVI_BLIT_TARGET inline V GreenAlpha(V p)
{
    return Ops::template Srl16<8>(p);
}

// Blue lanes from b, red lanes from r.
KOLVI_BLIT_TARGET inline V BlueFrom(V b, V r)
{
    return Ops::EvenFrom(b, r);
}

// Runs block(source, destination) over a row, vector by vector; a vector of
// source pixels for which keep says the destination stays as it is is not
// written.
template <class Keep, class Block>
KOLVI_BLIT_TARGET inline void Drive(
    uint32_t* dst, const uint32_t* src, int count, const Keep& keep, const Block& block)
{
    int i = 0;
    for (; i + Ops::LANES32 <= count; i += Ops::LANES32) {
        V s = Ops::Load(src + i);
        if (keep(s))
            continue;
        Ops::Store(dst + i, block(s, Ops::Load(dst + i)));
    }
    if (i < count)
        Ops::Tail(dst + i, src + i, count - i, block);
}

// Runs block over a row and writes every vector. A row of a vector or more
// ends with one vector laid over its last LANES32 pixels: that vector is
// worked out first, from the destination as it was, and stored last, so the
// pixels it shares with the vector before come out as the rule gives them.
template <class Block>
KOLVI_BLIT_TARGET inline void DriveDense(uint32_t* dst, const uint32_t* src, int count, const Block& block)
{
    if (count < Ops::LANES32) {
        if (count > 0)
            Ops::Tail(dst, src, count, block);
        return;
    }
    int last = count - Ops::LANES32;
    V lastOut = block(Ops::Load(src + last), Ops::Load(dst + last));
    for (int i = 0; i < last; i += Ops::LANES32)
        Ops::Store(dst + i, block(Ops::Load(src + i), Ops::Load(dst + i)));
    Ops::Store(dst + last, lastOut);
}

// Whether no alpha bit is set: every source pixel is clear.
KOLVI_BLIT_TARGET inline bool AllClear(V s)
{
    return Ops::NoBitsSet(s, Ops::Set32(0xFF000000u));
}

// Moves i (a vector's start) and end (a whole number of vectors past it)
// past the whole vectors of clear source pixels at either end of a row,
// which a sprite's rows begin and end with.
KOLVI_BLIT_TARGET inline void ClearEnds(const uint32_t* src, int& i, int& end)
{
    while (i < end && AllClear(Ops::Load(src + i)))
        i += Ops::LANES32;
    while (end > i && AllClear(Ops::Load(src + end - Ops::LANES32)))
        end -= Ops::LANES32;
}

// Packs blue/red and green results (each lane 0..255) with the alpha given
// in the top byte of alpha.
KOLVI_BLIT_TARGET inline V Combine(V br, V ga, V alpha)
{
    V green = Ops::template Sll32<8>(Ops::And(ga, Ops::Set32(0xFF)));
    return Ops::Or(Ops::Or(br, green), alpha);
}

// A per-pixel value below 65536 in both 16-bit halves of its pixel.
KOLVI_BLIT_TARGET inline V Pair(V v)
{
    return Ops::Or(v, Ops::template Sll32<16>(v));
}

// floor(x / 255) for 0 <= x <= 65280 in 32-bit lanes.
KOLVI_BLIT_TARGET inline V Div255(V x)
{
    return Ops::template Srl32<8>(Ops::Add32(Ops::Add32(x, Ops::Set32(1)), Ops::template Srl32<8>(x)));
}

// Lane-wise product of 32-bit lanes whose values and product stay below 65536.
KOLVI_BLIT_TARGET inline V MulSmall(V a, V b)
{
    return Ops::Mul16(a, b);
}

// floor(num / den) for 0 <= num <= 65280 and 1 <= den <= 255 (den 0 is read as 1).
KOLVI_BLIT_TARGET inline V DivSmall(V num, V den)
{
    return Ops::DivTrunc32(num, Ops::AtLeastOne32(den));
}

// ---- opaque destination ----

// floor((s * a + d * (256 - a)) / 256) for red and green, each half floored
// for blue, with a the pixel's alpha and 255 read as 256 (which gives s
// itself); alpha 255, but a clear pixel keeps the destination, alpha too.
// Every product stays below 65536, so all of it is 16-bit lanes. Without
// Mixed every alpha weighs itself and the result is opaque: the rule for
// alphas 1..254, and the destination-alpha rule onto opaque pixels (where a
// clear pixel gives d back through the sums).
template <bool Mixed> KOLVI_BLIT_TARGET inline V OpaqueDestBlock(V s, V d)
{
    V sGA = GreenAlpha(s);
    V a = Ops::OddPairs16(sGA);
    if constexpr (Mixed)
        a = Ops::Sub16(a, Ops::CmpEq16(a, Ops::Set16(255)));
    V inv = Ops::Sub16(Ops::Set16(256), a);

    // Blue drops the low byte of each product before the sum, red keeps it.
    const V floors = Ops::Set32(0xFFFFFF00u);
    V sBR = Ops::Mul16(BlueRed(s), a), dBR = Ops::Mul16(BlueRed(d), inv);
    V br = Ops::template Srl16<8>(Ops::Add16(Ops::And(sBR, floors), Ops::And(dBR, floors)));
    // Green's result is the high byte of its low lane, already in place; the
    // alpha lane's high byte is the destination's alpha where a is 0.
    V ga = Ops::Add16(Ops::Mul16(sGA, a), Ops::Mul16(GreenAlpha(d), inv));
    if constexpr (Mixed) {
        ga = Ops::And(ga, Ops::Set32(0xFF00FF00u));
        V opaque = Ops::AndNot(Ops::CmpEq16(a, Ops::Zero()), Ops::Set32(0xFF000000u));
        return Ops::Or(Ops::Or(br, ga), opaque);
    } else {
        ga = Ops::And(ga, Ops::Set32(0xFF00));
        return Ops::Or(Ops::Or(br, ga), Ops::Set32(0xFF000000u));
    }
}

// Opaque vectors are copied, clear ones skipped. Vectors in which no pixel is
// either take the quicker blend once a run of them lasts, as in a
// translucent layer: at a sprite's rim such runs are short, and a branch on
// every vector's kind would miss more often than the quicker form saves.
KOLVI_BLIT_TARGET inline __attribute__((always_inline)) void OpaqueDestSpan(
    uint32_t* dst, const uint32_t* src, int count)
{
    const V alphaBits = Ops::Set32(0xFF000000u);
    int whole = count - count % Ops::LANES32;
    int i = 0, end = whole, run = 0;
    ClearEnds(src, i, end);
    for (; i < end; i += Ops::LANES32) {
        V s = Ops::Load(src + i);
        V alpha = Ops::And(s, alphaBits);
        int opaque = Ops::MoveMask(Ops::CmpEq32(alpha, alphaBits));
        if (opaque == Ops::ALL_BYTES) {
            Ops::Store(dst + i, s);
            continue;
        }
        int clear = Ops::MoveMask(Ops::CmpEq32(alpha, Ops::Zero()));
        if (clear == Ops::ALL_BYTES)
            continue;
        run = (opaque | clear) == 0 ? run + 1 : 0;
        V d = Ops::Load(dst + i);
        Ops::Store(dst + i, run > 2 ? OpaqueDestBlock<false>(s, d) : OpaqueDestBlock<true>(s, d));
    }
    i = whole;
    if (i < count)
        Ops::Tail(dst + i, src + i, count - i, OpaqueDestBlock<true>);
}

KOLVI_BLIT_TARGET void OpaqueDestRow(uint32_t* dst, const uint32_t* src, int count)
{
    OpaqueDestSpan(dst, src, count);
}

// Asks for the destination words of the next row of a rectangle: a
// sprite's rows lie a screen's width apart, a stride the hardware does not
// foresee. Narrow rows gain less than the requests cost.
KOLVI_BLIT_TARGET inline void PrefetchNextRow(const uint32_t* row, ptrdiff_t stride, int count, int rowsLeft)
{
    if (count < 32 || rowsLeft < 2)
        return;
    const uint32_t* next = row + stride;
    for (int i = 0; i < count; i += 16)
        __builtin_prefetch(next + i, 1);
    __builtin_prefetch(next + count - 1, 1);
}

KOLVI_BLIT_TARGET void OpaqueDestRect(
    uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src, ptrdiff_t srcStride, int width, int height)
{
    // Rows of two vectors or less are mostly rim, where vectors mix kinds:
    // every vector takes the blend, which gives opaque pixels as they are and
    // leaves clear ones.
    if (width <= 2 * Ops::LANES32 && width >= Ops::LANES32) {
        for (int y = 0; y < height; ++y, dst += dstStride, src += srcStride)
            DriveDense(dst, src, width, OpaqueDestBlock<true>);
        return;
    }
    for (int y = 0; y < height; ++y, dst += dstStride, src += srcStride) {
        PrefetchNextRow(dst, dstStride, width, height - y);
        OpaqueDestSpan(dst, src, width);
    }
}

// ---- destination alpha and modulated blends ----

// (d * (256 - w) + s * c * w / 256) / 256 style mixes share this shape: the
// weighted source channel sw, the weighted destination channel dw (both in
// 16-bit lanes), red and green (sw + dw) >> 8, blue (sw >> 8) + (dw >> 8).
KOLVI_BLIT_TARGET inline V MixBlueRed(V sw, V dw)
{
    V red = Ops::template Srl16<8>(Ops::Add16(sw, dw));
    V blue = Ops::Add16(Ops::template Srl16<8>(sw), Ops::template Srl16<8>(dw));
    return BlueFrom(blue, red);
}

// The alpha a pixel of strength t (0..255 per pixel) leaves on d,
// outA = da + floor((255 - da) * t / 255), and the source's weight
// w = floor(t * 255 / outA), paired. (Onto opaque pixels outA is 255 and w
// is t: the loops take their 16-bit forms there.)
KOLVI_BLIT_TARGET inline void AlphaAndWeight(V t, V d, V& outA, V& w)
{
    const V c255 = Ops::Set32(255);
    V da = Ops::template Srl32<24>(d);
    outA = Ops::Add32(da, Div255(MulSmall(Ops::Sub32(c255, da), t)));
    w = Pair(DivSmall(MulSmall(t, c255), outA));
}

KOLVI_BLIT_TARGET inline V DestAlphaBlock(V s, V d)
{
    V sa = Ops::template Srl32<24>(s);
    V outA, w;
    AlphaAndWeight(sa, d, outA, w);
    V inv = Ops::Sub16(Ops::Set16(256), w);

    V br = MixBlueRed(Ops::Mul16(BlueRed(s), w), Ops::Mul16(BlueRed(d), inv));
    V ga = Ops::template Srl16<8>(Ops::Add16(Ops::Mul16(GreenAlpha(s), w), Ops::Mul16(GreenAlpha(d), inv)));
    V result = Combine(br, ga, Ops::template Sll32<24>(outA));
    return Ops::Select(Ops::CmpEq32(sa, Ops::Zero()), d, result);
}

KOLVI_BLIT_TARGET inline V DestAlphaAny(V s, V d)
{
    return Ops::AllBitsSet(d, Ops::Set32(0xFF000000u)) ? OpaqueDestBlock<false>(s, d)
                                                       : DestAlphaBlock(s, d);
}

// Onto an opaque destination the destination-alpha rule is the opaque
// blend with every alpha taken as it is (255 included), and the result is
// opaque; a clear pixel gives d back through the sums. So opaque vectors go
// through the 16-bit form, clear source included: a branch on clear vectors
// would miss at every edge of a sprite.
KOLVI_BLIT_TARGET void DestAlphaRow(uint32_t* dst, const uint32_t* src, int count)
{
    const V alphaBits = Ops::Set32(0xFF000000u);
    int i = 0;
    for (; i + Ops::LANES32 <= count; i += Ops::LANES32) {
        V s = Ops::Load(src + i), d = Ops::Load(dst + i);
        if (Ops::AllBitsSet(d, alphaBits))
            Ops::Store(dst + i, OpaqueDestBlock<false>(s, d));
        else if (!AllClear(s))
            Ops::Store(dst + i, DestAlphaBlock(s, d));
    }
    if (i < count)
        Ops::Tail(dst + i, src + i, count - i, DestAlphaAny);
}

struct ModulateFactors {
    V mAlpha; // colour alpha per pixel
    // ceil(colour alpha * 65536 / 255) in every 16-bit lane, for a colour
    // alpha below 255: the high half of its product with a pixel's alpha is
    // floor(alpha * colour alpha / 255) for every alpha 0..255.
    V mAlphaScale;
    V mBlueRed; // (cB, cR) per pixel
    V mGreen; // (cG, 0) per pixel
};

KOLVI_BLIT_TARGET inline V ModulatedBlock(V s, V d, const ModulateFactors& f)
{
    V t = Div255(MulSmall(Ops::template Srl32<24>(s), f.mAlpha));
    V outA, w;
    AlphaAndWeight(t, d, outA, w);
    V w8 = Ops::template Sll16<8>(w);
    V inv = Ops::Sub16(Ops::Set16(256), w);

    // Red and green: (floor(s * c * w / 256) + d * (256 - w)) >> 8; blue:
    // floor(s * c * w / 65536) + floor(d * (256 - w) / 256).
    V sc = Ops::Mul16(BlueRed(s), f.mBlueRed);
    V dw = Ops::Mul16(BlueRed(d), inv);
    V red = Ops::template Srl16<8>(Ops::Add16(Ops::MulHiU16(sc, w8), dw));
    V blue = Ops::Add16(Ops::MulHiU16(sc, w), Ops::template Srl16<8>(dw));
    V gc = Ops::Mul16(GreenAlpha(s), f.mGreen);
    V green = Ops::template Srl16<8>(Ops::Add16(Ops::MulHiU16(gc, w8), Ops::Mul16(GreenAlpha(d), inv)));
    V result = Combine(BlueFrom(blue, red), green, Ops::template Sll32<24>(outA));
    return Ops::Select(Ops::CmpEq32(t, Ops::Zero()), d, result);
}

// The modulated blend onto opaque pixels only, in 16-bit lanes: the weight
// is t itself and the result opaque; t = 0 gives d back through the sums.
// FullAlpha: the colour's alpha is 255, so t is the pixel's alpha.
template <bool FullAlpha> KOLVI_BLIT_TARGET inline V ModulatedOntoOpaque(V s, V d, const ModulateFactors& f)
{
    V sGA = GreenAlpha(s);
    V w = Ops::OddPairs16(sGA);
    if constexpr (!FullAlpha)
        w = Ops::MulHiU16(w, f.mAlphaScale);
    V w8 = Ops::template Sll16<8>(w);
    V inv = Ops::Sub16(Ops::Set16(256), w);

    // floor(s * c * w / 256) (s * c is below 65536), onto d * (256 - w); red
    // shifts the sum, blue drops each low byte first.
    const V floors = Ops::Set32(0xFFFFFF00u);
    V sw = Ops::MulHiU16(Ops::Mul16(BlueRed(s), f.mBlueRed), w8);
    V dw = Ops::Mul16(BlueRed(d), inv);
    V br = Ops::template Srl16<8>(Ops::Add16(Ops::And(sw, floors), Ops::And(dw, floors)));
    // Green's sum has its result in the high byte of its lane, in place.
    V g = Ops::Add16(Ops::MulHiU16(Ops::Mul16(sGA, f.mGreen), w8), Ops::Mul16(GreenAlpha(d), inv));
    g = Ops::And(g, Ops::Set32(0xFF00));
    return Ops::Or(Ops::Or(br, g), Ops::Set32(0xFF000000u));
}

template <bool FullAlpha> KOLVI_BLIT_TARGET inline V ModulatedAny(V s, V d, const ModulateFactors& f)
{
    return Ops::AllBitsSet(d, Ops::Set32(0xFF000000u)) ? ModulatedOntoOpaque<FullAlpha>(s, d, f)
                                                       : ModulatedBlock(s, d, f);
}

KOLVI_BLIT_TARGET inline ModulateFactors MakeModulateFactors(const Color& color)
{
    uint32_t alpha = static_cast<uint32_t>(color.mAlpha);
    int scale = alpha < 255 ? static_cast<int>((alpha * 65536 + 254) / 255) : 0;
    return { Ops::Set32(alpha), Ops::Set16(scale),
        Ops::Set32(static_cast<uint32_t>(color.mRed) << 16 | static_cast<uint32_t>(color.mBlue)),
        Ops::Set32(static_cast<uint32_t>(color.mGreen)) };
}

// Onto opaque vectors the blend runs on clear pixels as well (they give the
// destination back): a branch on clear source vectors would miss at every
// sprite edge. Elsewhere clear vectors are skipped.
template <bool FullAlpha>
KOLVI_BLIT_TARGET inline __attribute__((always_inline)) void ModulatedSpan(
    uint32_t* dst, const uint32_t* src, int count, const ModulateFactors& f)
{
    const V alphaBits = Ops::Set32(0xFF000000u);
    int whole = count - count % Ops::LANES32;
    int i = 0, end = whole;
    ClearEnds(src, i, end);
    for (; i < end; i += Ops::LANES32) {
        V s = Ops::Load(src + i), d = Ops::Load(dst + i);
        if (Ops::AllBitsSet(d, alphaBits))
            Ops::Store(dst + i, ModulatedOntoOpaque<FullAlpha>(s, d, f));
        else if (!AllClear(s))
            Ops::Store(dst + i, ModulatedBlock(s, d, f));
    }
    i = whole;
    if (i < count)
        Ops::Tail(dst + i, src + i, count - i,
            [&](V s, V d) KOLVI_BLIT_TARGET { return ModulatedAny<FullAlpha>(s, d, f); });
}

template <bool FullAlpha>
KOLVI_BLIT_TARGET void ModulatedRectOf(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src,
    ptrdiff_t srcStride, int width, int height, const ModulateFactors& f)
{
    for (int y = 0; y < height; ++y, dst += dstStride, src += srcStride) {
        PrefetchNextRow(dst, dstStride, width, height - y);
        ModulatedSpan<FullAlpha>(dst, src, width, f);
    }
}

KOLVI_BLIT_TARGET void ModulatedRect(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src,
    ptrdiff_t srcStride, int width, int height, const Color& color)
{
    ModulateFactors f = MakeModulateFactors(color);
    if (color.mAlpha == 255)
        ModulatedRectOf<true>(dst, dstStride, src, srcStride, width, height, f);
    else
        ModulatedRectOf<false>(dst, dstStride, src, srcStride, width, height, f);
}

KOLVI_BLIT_TARGET void ModulatedRow(uint32_t* dst, const uint32_t* src, int count, const Color& color)
{
    ModulatedRect(dst, 0, src, 0, count, 1, color);
}

// ---- additive ----

KOLVI_BLIT_TARGET inline V AddPlainBlock(V s, V d)
{
    return Ops::AddSat8(d, Ops::And(s, Ops::Set32(0x00FFFFFF)));
}

// Every vector is written: a test for black ones costs more than the add.
KOLVI_BLIT_TARGET void AddPlainRow(uint32_t* dst, const uint32_t* src, int count, const uint8_t*)
{
    DriveDense(dst, src, count, AddPlainBlock);
}

// No prefetch of the next row here: the add is so light that the requests
// cost more than they save (measured on 64-pixel sprite rows).
KOLVI_BLIT_TARGET void AddPlainRect(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* src,
    ptrdiff_t srcStride, int width, int height, const uint8_t*)
{
    for (int y = 0; y < height; ++y, dst += dstStride, src += srcStride)
        DriveDense(dst, src, width, AddPlainBlock);
}

struct AddFactors {
    V mBlueRed; // (kB, kR) per pixel
    V mGreen; // (kG, 0) per pixel
};

KOLVI_BLIT_TARGET inline AddFactors MakeAddFactors(uint32_t r, uint32_t g, uint32_t b)
{
    return { Ops::Set32(r << 16 | b), Ops::Set32(g) };
}

// The amounts a translucent source adds: red and green floor(s * k * a / 65536),
// blue floor(a * floor(k * s / 256) / 256); 0 in the alpha lane (k = 0 there).
KOLVI_BLIT_TARGET inline V AddScaledBlock(V s, V d, const AddFactors& k)
{
    V a = Pair(Ops::template Srl32<24>(s));
    V sk = Ops::Mul16(BlueRed(s), k.mBlueRed);
    sk = BlueFrom(Ops::And(sk, Ops::Set16(0xFF00)), sk);
    V br = Ops::MulHiU16(sk, a);
    V ga = Ops::MulHiU16(Ops::Mul16(GreenAlpha(s), k.mGreen), a);
    return Ops::AddSat8(d, Combine(br, ga, Ops::Zero()));
}

KOLVI_BLIT_TARGET void AddScaledRow(uint32_t* dst, const uint32_t* src, int count, const AddFactors& k)
{
    // Pixels that are all zero add nothing.
    Drive(
        dst, src, count, [](V s) KOLVI_BLIT_TARGET { return Ops::NoBitsSet(s, s); },
        [&](V s, V d) KOLVI_BLIT_TARGET { return AddScaledBlock(s, d, k); });
}

// floor(s * a / 256) added to each colour channel: blue and red as the high
// halves of (s << 8) * a, green as the high byte of s * a, which is where
// green sits in the pixel; the alpha lane's product is masked away.
KOLVI_BLIT_TARGET inline V AddTranslucentBlock(V s, V d)
{
    V ga = GreenAlpha(s);
    V a = Ops::OddPairs16(ga);
    V br = Ops::MulHiU16(Ops::template Sll16<8>(s), a);
    V green = Ops::And(Ops::Mul16(ga, a), Ops::Set32(0xFF00));
    return Ops::AddSat8(d, Ops::Or(br, green));
}

KOLVI_BLIT_TARGET void AddTranslucentRow(uint32_t* dst, const uint32_t* src, int count, const uint8_t*)
{
    // Alpha 0 adds nothing.
    Drive(
        dst, src, count, [](V s) KOLVI_BLIT_TARGET { return Ops::NoBitsSet(s, Ops::Set32(0xFF000000u)); },
        AddTranslucentBlock);
}

KOLVI_BLIT_TARGET void AddColoredTranslucentRow(
    uint32_t* dst, const uint32_t* src, int count, const ColorFactors& k, const uint8_t*)
{
    AddScaledRow(dst, src, count, MakeAddFactors(k.mRed, k.mGreen, k.mBlue));
}

KOLVI_BLIT_TARGET inline V AddColoredBlock(V s, V d, const AddFactors& k)
{
    V br = Ops::template Srl16<8>(Ops::Mul16(BlueRed(s), k.mBlueRed));
    V ga = Ops::template Srl16<8>(Ops::Mul16(GreenAlpha(s), k.mGreen));
    return Ops::AddSat8(d, Combine(br, ga, Ops::Zero()));
}

KOLVI_BLIT_TARGET void AddColoredRow(
    uint32_t* dst, const uint32_t* src, int count, const ColorFactors& factors, const uint8_t*)
{
    AddFactors k = MakeAddFactors(factors.mRed, factors.mGreen, factors.mBlue);
    Drive(
        dst, src, count, [](V) KOLVI_BLIT_TARGET { return false; },
        [&](V s, V d) KOLVI_BLIT_TARGET { return AddColoredBlock(s, d, k); });
}

const BlitRowKernels gVectorKernels = {
    OpaqueDestRow,
    DestAlphaRow,
    ModulatedRow,
    AddPlainRow,
    AddTranslucentRow,
    AddColoredRow,
    AddColoredTranslucentRow,
    OpaqueDestRect,
    AddPlainRect,
    ModulatedRect,
};
