// Vector forms of the surface row loops, written once over a small set of
// operations on 16- and 32-bit lanes and built for SSE2 and for AVX2 by
// including this file with KOLVI_SURFACE_TARGET (the function attribute) and
// the Ops type defined. The channel arithmetic happens in 16-bit lanes, where
// every product of the rules fits: a 32-bit pixel is split into its blue and
// red bytes (even and odd 16-bit lanes) and its green byte; a 16-bit pixel
// into its three fields. Every vector loop gives the pixels of the scalar
// loop, which is the rule as written.
//
// Included only by SurfaceKernelsSse2.cpp and SurfaceKernelsAvx2.cpp, each in
// its own anonymous namespace.

#ifndef KOLVI_SURFACE_TARGET
#error "define KOLVI_SURFACE_TARGET before including SurfaceSimd.h"
#endif

#include <algorithm>
#include <cstddef>
#include <type_traits>

using Kolvi::SurfaceColorParams;
using Kolvi::SurfaceFillParams;
using Kolvi::SurfaceRowKernels;
using Kolvi::SurfaceKernelDetail::AddColoredRowScalar;
using Kolvi::SurfaceKernelDetail::AddRowScalar;
using Kolvi::SurfaceKernelDetail::ColoredRowScalar;
using Kolvi::SurfaceKernelDetail::CopyRowScalar;
using Kolvi::SurfaceKernelDetail::FillRowScalar;
using Kolvi::SurfaceKernelDetail::OverRowScalar;
using Kolvi::SurfaceLayouts::Any;
using Kolvi::SurfaceLayouts::Layout555;
using Kolvi::SurfaceLayouts::Layout565;
using Kolvi::SurfaceLayouts::Layout888;
using Kolvi::SurfaceRules::Tables;

using V = typename Ops::V;

// floor(x / 255) for 16-bit lanes holding 0..65534.
KOLVI_SURFACE_TARGET inline V Div255(V x)
{
    return Ops::template Srl16<8>(Ops::Add16(Ops::Add16(x, Ops::Set16(1)), Ops::template Srl16<8>(x)));
}

// floor((a + b) / 256) for 16-bit lanes whose sum may need 17 bits.
KOLVI_SURFACE_TARGET inline V SumShift8(V a, V b)
{
    V half = Ops::Sub16(Ops::Avg16(a, b), Ops::And(Ops::Xor(a, b), Ops::Set16(1)));
    return Ops::template Srl16<7>(half);
}

// Runs step over whole vectors of a row. The last pixels are done by one
// more step over the row's last whole vector, worked out from the pixels as
// they were before: where it overlaps the vectors before it, it gives the
// same values again, since every loop decides each pixel by itself.
template <typename Pixel, class Step>
KOLVI_SURFACE_TARGET inline void Drive(Pixel* dst, const uint32_t* words, int count, const Step& step)
{
    constexpr int N = sizeof(Pixel) == 4 ? Ops::LANES32 : 2 * Ops::LANES32;
    int whole = count - count % N;
    Pixel lastPixels[N];
    uint32_t lastWords[N] = {};
    if (whole != count) {
        std::memcpy(lastPixels, dst + count - N, sizeof(lastPixels));
        if (words)
            std::memcpy(lastWords, words + count - N, sizeof(lastWords));
    }
    for (int i = 0; i < whole; i += N)
        step(dst + i, words ? words + i : nullptr);
    if (whole != count) {
        step(lastPixels, lastWords);
        std::memcpy(dst + count - N, lastPixels, sizeof(lastPixels));
    }
}

// The kernels of the next narrower vector level for this layout, for rows
// shorter than one vector but at least as long as one of theirs; else null
// (the scalar loop takes the row).
template <class L> inline const SurfaceRowKernels<typename L::Pixel>* Narrower(int count)
{
    constexpr int N = sizeof(typename L::Pixel) == 4 ? Ops::LANES32 : 2 * Ops::LANES32;
    if constexpr (Ops::LANES32 == 8) {
        if (count >= N / 2) {
            if constexpr (std::is_same_v<L, Layout565>)
                return &Kolvi::SurfaceKernelDetail::Sse2Kernels565();
            else if constexpr (std::is_same_v<L, Layout555>)
                return &Kolvi::SurfaceKernelDetail::Sse2Kernels555();
            else
                return &Kolvi::SurfaceKernelDetail::Sse2Kernels888();
        }
    }
    return nullptr;
}

// Pixels per vector.
constexpr int N32 = Ops::LANES32;
constexpr int N16 = 2 * Ops::LANES32;

// The span [start, end) of a row the additive loops must visit: without its
// first run when that is black, and without the black runs after its last
// other run, as far as a few steps of the run bytes find it (else up to the
// row's end). True when the walk saw the whole span, and no black run in it.
inline bool AdditiveSpan(const uint32_t* words, const uint8_t* runs, int width, int& start, int& end)
{
    constexpr int MAX_RUNS = 6;
    auto black = [&](int i) { return (words[i] & 0xFFFFFF) == 0; };
    // A run byte reaches at most past the row's end, where the walk stops.
    auto runAt = [&](int i) { return std::max<int>(runs[i], 1); };
    start = black(0) ? std::min(runAt(0), width) : 0;
    int lastEnd = start;
    bool gap = false;
    int i = start;
    for (int steps = 0; i < width && steps < MAX_RUNS; ++steps) {
        int next = i + runAt(i);
        if (!black(i)) {
            gap = gap || lastEnd != i;
            lastEnd = next;
        }
        i = next;
    }
    end = i < width ? width : std::min(lastEnd, width);
    return i >= width && !gap;
}

// Asks for the cache lines of count pixels from p: the rows a block loop
// draws a little later, which sprites scatter over the surface.
template <typename Pixel> KOLVI_SURFACE_TARGET inline void PrefetchPixels(const Pixel* p, int count)
{
    const char* first = reinterpret_cast<const char*>(p);
    const char* last = reinterpret_cast<const char*>(p + count) - 1;
    for (const char* at = first; at <= last; at += 64)
        _mm_prefetch(at, _MM_HINT_T0);
    _mm_prefetch(last, _MM_HINT_T0);
}

// Rows ahead that the block loops ask for.
constexpr int PREFETCH_ROWS = 2;

// ---- 32-bit pixels ------------------------------------------------------------

// Blue and red bytes of each pixel in 16-bit lanes; green in the low lane.
KOLVI_SURFACE_TARGET inline V BlueRed(V p)
{
    return Ops::And(p, Ops::Set32(0x00FF00FF));
}
KOLVI_SURFACE_TARGET inline V Green(V p)
{
    return Ops::And(Ops::template Srl32<8>(p), Ops::Set32(0xFF));
}
// The blue/red lanes and the green lane (each 0..255) as one pixel, top byte 0.
KOLVI_SURFACE_TARGET inline V Join888(V br, V g)
{
    return Ops::Or(br, Ops::template Sll32<8>(g));
}
// A value below 65536 in both 16-bit halves of its 32-bit lane.
KOLVI_SURFACE_TARGET inline V BothHalves(V v)
{
    return Ops::Or(v, Ops::template Sll32<16>(v));
}

// The channels of d scaled by keep2 / 256 (keep2 in both halves), placed.
KOLVI_SURFACE_TARGET inline V Keep888(V d, V keep2)
{
    V br = Ops::template Srl16<8>(Ops::Mul16(BlueRed(d), keep2));
    V g = Ops::template Srl16<8>(Ops::Mul16(Green(d), keep2));
    return Join888(br, g);
}

KOLVI_SURFACE_TARGET void FillRow888(
    uint32_t* dst, int count, const SurfaceFillParams& params, const Any<uint32_t>& any)
{
    if (count < N32) {
        if (auto* narrower = Narrower<Layout888>(count))
            return narrower->mFillRow(dst, count, params, any);
        return FillRowScalar<Layout888>(dst, count, params, any);
    }
    V keep2 = Ops::Set32(static_cast<int>(params.mKeep | (params.mKeep << 16)));
    V add = Ops::Set32(static_cast<int>(params.mAdd));
    Drive(dst, nullptr, count, [&](uint32_t* pd, const uint32_t*) KOLVI_SURFACE_TARGET {
        Ops::Store(pd, Ops::Add32(add, Keep888(Ops::Load(pd), keep2)));
    });
}

KOLVI_SURFACE_TARGET void OverRow888(
    uint32_t* dst, const uint32_t* words, int count, const Any<uint32_t>& any)
{
    if (count < N32) {
        if (auto* narrower = Narrower<Layout888>(count))
            return narrower->mOverRow(dst, words, count, any);
        return OverRowScalar<Layout888>(dst, words, count, any);
    }
    Drive(dst, words, count, [&](uint32_t* pd, const uint32_t* pw) KOLVI_SURFACE_TARGET {
        V w = Ops::Load(pw);
        V alpha = Ops::template Srl32<24>(w);
        // Whole vectors of opaque or of clear words need no arithmetic.
        if (Ops::MoveMask(Ops::CmpEq32(alpha, Ops::Set32(255))) == Ops::ALL_BYTES) {
            Ops::Store(pd, w);
            return;
        }
        V clear = Ops::CmpEq32(alpha, Ops::Zero());
        if (Ops::MoveMask(clear) == Ops::ALL_BYTES)
            return;
        V d = Ops::Load(pd);
        V keep2 = BothHalves(Ops::Sub32(Ops::Set32(256), alpha));
        V v = Ops::Add32(w, Keep888(d, keep2));
        Ops::Store(pd, Ops::Select(clear, d, v));
    });
}

// The C library copies rows of a few kilobytes with rep movsb, which some
// CPUs run far below their speed when source and destination lie
// differently against the cache lines. Here every store but the first and
// the last is aligned, whatever the source; a row of fewer than four vectors
// goes to memcpy.
KOLVI_SURFACE_TARGET void CopyRow888(uint32_t* dst, const uint32_t* words, int count)
{
    constexpr uintptr_t BYTES = N32 * sizeof(uint32_t);
    const uintptr_t at = reinterpret_cast<uintptr_t>(dst);
    if (count < 4 * N32 || at % sizeof(uint32_t) != 0)
        return CopyRowScalar<uint32_t>(dst, words, count);
    // One vector at the start, then aligned ones from the first vector
    // boundary after it (over pixels copied already, where they meet), and
    // one laid over the end.
    Ops::Store(dst, Ops::Load(words));
    int i = static_cast<int>((BYTES - at % BYTES) / sizeof(uint32_t));
    for (; i + 4 * N32 <= count; i += 4 * N32) {
        V a = Ops::Load(words + i), b = Ops::Load(words + i + N32);
        V c = Ops::Load(words + i + 2 * N32), d = Ops::Load(words + i + 3 * N32);
        Ops::Store(dst + i, a);
        Ops::Store(dst + i + N32, b);
        Ops::Store(dst + i + 2 * N32, c);
        Ops::Store(dst + i + 3 * N32, d);
    }
    for (; i + N32 <= count; i += N32)
        Ops::Store(dst + i, Ops::Load(words + i));
    if (i < count)
        Ops::Store(dst + count - N32, Ops::Load(words + count - N32));
}

KOLVI_SURFACE_TARGET void ColoredRow888(uint32_t* dst, const uint32_t* words, int count,
    const SurfaceColorParams& color, const Any<uint32_t>& any)
{
    if (count < N32) {
        if (auto* narrower = Narrower<Layout888>(count))
            return narrower->mColoredRow(dst, words, count, color, any);
        return ColoredRowScalar<Layout888>(dst, words, count, color, any);
    }
    V kBR = Ops::Set32(static_cast<int>(color.mK[2] | (color.mK[0] << 16)));
    V kG = Ops::Set32(static_cast<int>(color.mK[1]));
    V colorAlpha = Ops::Set32(static_cast<int>(color.mAlpha));
    bool opaque = color.mAlpha == 255;
    Drive(dst, words, count, [&](uint32_t* pd, const uint32_t* pw) KOLVI_SURFACE_TARGET {
        V w = Ops::Load(pw);
        V alpha = Ops::template Srl32<24>(w);
        V clear = Ops::CmpEq32(alpha, Ops::Zero());
        if (Ops::MoveMask(clear) == Ops::ALL_BYTES)
            return;
        V d = Ops::Load(pd);
        // E = 256 - alpha x colour alpha / 255, in both halves.
        V e = Ops::Sub32(
            Ops::Set32(256), Ops::And(Div255(Ops::Mul16(alpha, colorAlpha)), Ops::Set32(0xFFFF)));
        V e2 = BothHalves(e);
        V sourceBR = Ops::Mul16(BlueRed(w), kBR);
        V sourceG = Ops::Mul16(Green(w), kG);
        V br = Ops::And(SumShift8(Ops::Mul16(BlueRed(d), e2), sourceBR), Ops::Set32(0x00FF00FF));
        V g = Ops::And(SumShift8(Ops::Mul16(Green(d), e2), sourceG), Ops::Set32(0xFF));
        V v = Join888(br, g);
        if (opaque) {
            V scaled = Join888(Ops::template Srl16<8>(sourceBR), Ops::template Srl16<8>(sourceG));
            v = Ops::Select(Ops::CmpEq32(alpha, Ops::Set32(255)), scaled, v);
        }
        Ops::Store(pd, Ops::Select(clear, d, v));
    });
}

// The white additive rule on 32-bit pixels: a black word adds nothing and
// keeps the whole pixel; any other clears the top byte.
KOLVI_SURFACE_TARGET inline V AddWhite888(V d, V w, V rgb)
{
    V keep = Ops::Or(Ops::CmpEq32(Ops::And(w, rgb), Ops::Zero()), rgb);
    return Ops::And(Ops::AddSat8(d, Ops::And(w, rgb)), keep);
}

KOLVI_SURFACE_TARGET void AddRow888(
    uint32_t* dst, const uint32_t* words, int count, const Tables& tables, const Any<uint32_t>& any)
{
    if (count < N32) {
        if (auto* narrower = Narrower<Layout888>(count))
            return narrower->mAddRow(dst, words, count, tables, any);
        return AddRowScalar<Layout888>(dst, words, count, tables, any);
    }
    V rgb = Ops::Set32(0x00FFFFFF);
    Drive(dst, words, count, [&](uint32_t* pd, const uint32_t* pw) KOLVI_SURFACE_TARGET {
        V w = Ops::Load(pw);
        if (Ops::NoBitsSet(w, rgb))
            return;
        Ops::Store(pd, AddWhite888(Ops::Load(pd), w, rgb));
    });
}

// Each row from the start of its span by whole vectors; the span's last
// vector is worked out first, from the pixels as they were, and stored last
// over whatever the loop left there. Vectors may reach past the span into
// its black runs, whose pixels stay as they are.
KOLVI_SURFACE_TARGET void AddBlock888(uint32_t* dst, ptrdiff_t dstStride, const uint32_t* words,
    const uint8_t* runs, ptrdiff_t sourceStride, int width, int height, const Tables& tables,
    const Any<uint32_t>& any)
{
    if (width < N32) {
        for (int j = 0; j < height; ++j)
            AddRow888(dst + j * dstStride, words + j * sourceStride, width, tables, any);
        return;
    }
    V rgb = Ops::Set32(0x00FFFFFF);
    for (int j = 0; j < height; ++j) {
        uint32_t* d = dst + j * dstStride;
        const uint32_t* w = words + j * sourceStride;
        int start, end;
        bool solid = AdditiveSpan(w, runs + j * sourceStride, width, start, end);
        if (j + PREFETCH_ROWS < height)
            PrefetchPixels(d + PREFETCH_ROWS * dstStride, width);
        if (start >= end)
            continue;
        int last = std::max(end - N32, 0);
        V tail = AddWhite888(Ops::Load(d + last), Ops::Load(w + last), rgb);
        if (solid) {
            // No black word in the span: every pixel the loop reaches takes
            // the colour bytes alone.
            for (int i = start; i < last; i += N32)
                Ops::Store(d + i, Ops::And(Ops::AddSat8(Ops::Load(d + i), Ops::Load(w + i)), rgb));
        } else {
            for (int i = start; i < last; i += N32)
                Ops::Store(d + i, AddWhite888(Ops::Load(d + i), Ops::Load(w + i), rgb));
        }
        Ops::Store(d + last, tail);
    }
}

KOLVI_SURFACE_TARGET void AddColoredRow888(uint32_t* dst, const uint32_t* words, int count,
    const SurfaceColorParams& color, const Tables& tables, const Any<uint32_t>& any)
{
    if (count < N32) {
        if (auto* narrower = Narrower<Layout888>(count))
            return narrower->mAddColoredRow(dst, words, count, color, tables, any);
        return AddColoredRowScalar<Layout888>(dst, words, count, color, tables, any);
    }
    V kBR = Ops::Set32(static_cast<int>(color.mK[2] | (color.mK[0] << 16)));
    V kG = Ops::Set32(static_cast<int>(color.mK[1]));
    V rgb = Ops::Set32(0x00FFFFFF);
    V top = Ops::Set16(255);
    Drive(dst, words, count, [&](uint32_t* pd, const uint32_t* pw) KOLVI_SURFACE_TARGET {
        V w = Ops::Load(pw);
        V black = Ops::CmpEq32(Ops::And(w, rgb), Ops::Zero());
        if (Ops::MoveMask(black) == Ops::ALL_BYTES)
            return;
        V d = Ops::Load(pd);
        V br = Ops::Min16(Ops::Add16(BlueRed(d), Ops::template Srl16<8>(Ops::Mul16(BlueRed(w), kBR))), top);
        V g = Ops::Min16(Ops::Add16(Green(d), Ops::template Srl16<8>(Ops::Mul16(Green(w), kG))), top);
        Ops::Store(pd, Ops::Select(black, d, Join888(br, g)));
    });
}

// ---- 16-bit pixels ------------------------------------------------------------

template <class L, int Channel> KOLVI_SURFACE_TARGET inline V Field(V p)
{
    constexpr int top = (1 << L::BITS[Channel]) - 1;
    return Ops::And(Ops::template Srl16<L::SHIFT[Channel]>(p), Ops::Set16(top));
}

template <class L, int Channel> KOLVI_SURFACE_TARGET inline V Top()
{
    return Ops::Set16((1 << L::BITS[Channel]) - 1);
}

template <class L> KOLVI_SURFACE_TARGET inline V Join16(V r, V g, V b)
{
    return Ops::Or(Ops::Or(Ops::template Sll16<L::SHIFT[0]>(r), Ops::template Sll16<L::SHIFT[1]>(g)),
        Ops::template Sll16<L::SHIFT[2]>(b));
}

// 2 x LANES32 native words as 16-bit lanes: their low halves and their alpha.
struct Words16 {
    V mLow;
    V mAlpha;
};

KOLVI_SURFACE_TARGET inline Words16 LoadWords16(const uint32_t* words)
{
    V w0 = Ops::Load(words), w1 = Ops::Load(words + Ops::LANES32);
    return { Ops::PackLow16(w0, w1),
        Ops::PackSmall16(Ops::template Srl32<24>(w0), Ops::template Srl32<24>(w1)) };
}

// All ones for the words without colour bits.
KOLVI_SURFACE_TARGET inline V BlackMask16(const uint32_t* words)
{
    V rgb = Ops::Set32(0x00FFFFFF);
    V w0 = Ops::Load(words), w1 = Ops::Load(words + Ops::LANES32);
    return Ops::PackLow16(
        Ops::CmpEq32(Ops::And(w0, rgb), Ops::Zero()), Ops::CmpEq32(Ops::And(w1, rgb), Ops::Zero()));
}

template <class L>
KOLVI_SURFACE_TARGET void FillRow16(
    uint16_t* dst, int count, const SurfaceFillParams& params, const Any<uint16_t>& any)
{
    if (count < N16) {
        if (auto* narrower = Narrower<L>(count))
            return narrower->mFillRow(dst, count, params, any);
        return FillRowScalar<L>(dst, count, params, any);
    }
    V keep = Ops::Set16(static_cast<int>(params.mKeep));
    V add = Ops::Set16(static_cast<int>(params.mAdd & 0xFFFF));
    Drive(dst, nullptr, count, [&](uint16_t* pd, const uint32_t*) KOLVI_SURFACE_TARGET {
        V d = Ops::Load(pd);
        // ((c x keep + 2^b - 1) >> 8) per field: the rounding term of 16 bits.
        V r = Ops::template Srl16<8>(Ops::Add16(Ops::Mul16(Field<L, 0>(d), keep), Top<L, 0>()));
        V g = Ops::template Srl16<8>(Ops::Add16(Ops::Mul16(Field<L, 1>(d), keep), Top<L, 1>()));
        V b = Ops::template Srl16<8>(Ops::Add16(Ops::Mul16(Field<L, 2>(d), keep), Top<L, 2>()));
        Ops::Store(pd, Ops::Add16(add, Join16<L>(r, g, b)));
    });
}

template <class L>
KOLVI_SURFACE_TARGET void OverRow16(uint16_t* dst, const uint32_t* words, int count, const Any<uint16_t>& any)
{
    if (count < N16) {
        if (auto* narrower = Narrower<L>(count))
            return narrower->mOverRow(dst, words, count, any);
        return OverRowScalar<L>(dst, words, count, any);
    }
    Drive(dst, words, count, [&](uint16_t* pd, const uint32_t* pw) KOLVI_SURFACE_TARGET {
        // Whole vectors of opaque or of clear words need no arithmetic; both
        // show in the alpha bytes of the two halves taken together.
        V w0 = Ops::Load(pw), w1 = Ops::Load(pw + Ops::LANES32);
        V alphaBits = Ops::Set32(static_cast<int>(0xFF000000u));
        V both = Ops::And(Ops::And(w0, w1), alphaBits);
        if (Ops::MoveMask(Ops::CmpEq32(both, alphaBits)) == Ops::ALL_BYTES) {
            Ops::Store(pd, Ops::PackLow16(w0, w1));
            return;
        }
        V either = Ops::And(Ops::Or(w0, w1), alphaBits);
        if (Ops::MoveMask(Ops::CmpEq32(either, Ops::Zero())) == Ops::ALL_BYTES)
            return;
        Words16 w = LoadWords16(pw);
        V clear = Ops::CmpEq16(w.mAlpha, Ops::Zero());
        V d = Ops::Load(pd);
        V keep = Ops::Sub16(Ops::Set16(256), w.mAlpha);
        V r = Ops::template Srl16<8>(Ops::Mul16(Field<L, 0>(d), keep));
        V g = Ops::template Srl16<8>(Ops::Mul16(Field<L, 1>(d), keep));
        V b = Ops::template Srl16<8>(Ops::Mul16(Field<L, 2>(d), keep));
        V v = Ops::Add16(w.mLow, Join16<L>(r, g, b));
        Ops::Store(pd, Ops::Select(clear, d, v));
    });
}

KOLVI_SURFACE_TARGET void CopyRow16(uint16_t* dst, const uint32_t* words, int count)
{
    if (count < N16) {
        if (auto* narrower = Narrower<Layout565>(count))
            return narrower->mCopyRow(dst, words, count);
        return CopyRowScalar<uint16_t>(dst, words, count);
    }
    Drive(dst, words, count, [&](uint16_t* pd, const uint32_t* pw) KOLVI_SURFACE_TARGET {
        Ops::Store(pd, Ops::PackLow16(Ops::Load(pw), Ops::Load(pw + Ops::LANES32)));
    });
}

template <class L>
KOLVI_SURFACE_TARGET void ColoredRow16(uint16_t* dst, const uint32_t* words, int count,
    const SurfaceColorParams& color, const Any<uint16_t>& any)
{
    if (count < N16) {
        if (auto* narrower = Narrower<L>(count))
            return narrower->mColoredRow(dst, words, count, color, any);
        return ColoredRowScalar<L>(dst, words, count, color, any);
    }
    V k0 = Ops::Set16(static_cast<int>(color.mK[0])), k1 = Ops::Set16(static_cast<int>(color.mK[1])),
      k2 = Ops::Set16(static_cast<int>(color.mK[2]));
    V colorAlpha = Ops::Set16(static_cast<int>(color.mAlpha));
    bool opaque = color.mAlpha == 255;
    Drive(dst, words, count, [&](uint16_t* pd, const uint32_t* pw) KOLVI_SURFACE_TARGET {
        Words16 w = LoadWords16(pw);
        V clear = Ops::CmpEq16(w.mAlpha, Ops::Zero());
        if (Ops::MoveMask(clear) == Ops::ALL_BYTES)
            return;
        V d = Ops::Load(pd);
        V e = Ops::Sub16(Ops::Set16(256), Div255(Ops::Mul16(w.mAlpha, colorAlpha)));
        V s0 = Ops::Mul16(Field<L, 0>(w.mLow), k0), s1 = Ops::Mul16(Field<L, 1>(w.mLow), k1),
          s2 = Ops::Mul16(Field<L, 2>(w.mLow), k2);
        V r = Ops::And(Ops::template Srl16<8>(Ops::Add16(Ops::Mul16(Field<L, 0>(d), e), s0)), Top<L, 0>());
        V g = Ops::And(Ops::template Srl16<8>(Ops::Add16(Ops::Mul16(Field<L, 1>(d), e), s1)), Top<L, 1>());
        V b = Ops::And(Ops::template Srl16<8>(Ops::Add16(Ops::Mul16(Field<L, 2>(d), e), s2)), Top<L, 2>());
        V v = Join16<L>(r, g, b);
        if (opaque) {
            V scaled = Join16<L>(Ops::And(Ops::template Srl16<8>(s0), Top<L, 0>()),
                Ops::And(Ops::template Srl16<8>(s1), Top<L, 1>()),
                Ops::And(Ops::template Srl16<8>(s2), Top<L, 2>()));
            v = Ops::Select(Ops::CmpEq16(w.mAlpha, Ops::Set16(255)), scaled, v);
        }
        Ops::Store(pd, Ops::Select(clear, d, v));
    });
}

template <class L>
KOLVI_SURFACE_TARGET void AddRow16(
    uint16_t* dst, const uint32_t* words, int count, const Tables& tables, const Any<uint16_t>& any)
{
    if (count < N16) {
        if (auto* narrower = Narrower<L>(count))
            return narrower->mAddRow(dst, words, count, tables, any);
        return AddRowScalar<L>(dst, words, count, tables, any);
    }
    Drive(dst, words, count, [&](uint16_t* pd, const uint32_t* pw) KOLVI_SURFACE_TARGET {
        V black = BlackMask16(pw);
        if (Ops::MoveMask(black) == Ops::ALL_BYTES)
            return;
        Words16 w = LoadWords16(pw);
        V d = Ops::Load(pd);
        V r = Ops::Min16(Ops::Add16(Field<L, 0>(d), Field<L, 0>(w.mLow)), Top<L, 0>());
        V g = Ops::Min16(Ops::Add16(Field<L, 1>(d), Field<L, 1>(w.mLow)), Top<L, 1>());
        V b = Ops::Min16(Ops::Add16(Field<L, 2>(d), Field<L, 2>(w.mLow)), Top<L, 2>());
        Ops::Store(pd, Ops::Select(black, d, Join16<L>(r, g, b)));
    });
}

template <class L>
KOLVI_SURFACE_TARGET void AddColoredRow16(uint16_t* dst, const uint32_t* words, int count,
    const SurfaceColorParams& color, const Tables& tables, const Any<uint16_t>& any)
{
    if (count < N16) {
        if (auto* narrower = Narrower<L>(count))
            return narrower->mAddColoredRow(dst, words, count, color, tables, any);
        return AddColoredRowScalar<L>(dst, words, count, color, tables, any);
    }
    V k0 = Ops::Set16(static_cast<int>(color.mK[0])), k1 = Ops::Set16(static_cast<int>(color.mK[1])),
      k2 = Ops::Set16(static_cast<int>(color.mK[2]));
    Drive(dst, words, count, [&](uint16_t* pd, const uint32_t* pw) KOLVI_SURFACE_TARGET {
        V black = BlackMask16(pw);
        if (Ops::MoveMask(black) == Ops::ALL_BYTES)
            return;
        Words16 w = LoadWords16(pw);
        V d = Ops::Load(pd);
        V r = Ops::Min16(
            Ops::Add16(Field<L, 0>(d), Ops::template Srl16<8>(Ops::Mul16(Field<L, 0>(w.mLow), k0))),
            Top<L, 0>());
        V g = Ops::Min16(
            Ops::Add16(Field<L, 1>(d), Ops::template Srl16<8>(Ops::Mul16(Field<L, 1>(w.mLow), k1))),
            Top<L, 1>());
        V b = Ops::Min16(
            Ops::Add16(Field<L, 2>(d), Ops::template Srl16<8>(Ops::Mul16(Field<L, 2>(w.mLow), k2))),
            Top<L, 2>());
        Ops::Store(pd, Ops::Select(black, d, Join16<L>(r, g, b)));
    });
}

template <class L>
KOLVI_SURFACE_TARGET void AddBlock16(uint16_t* dst, ptrdiff_t dstStride, const uint32_t* words,
    const uint8_t* runs, ptrdiff_t sourceStride, int width, int height, const Tables& tables,
    const Any<uint16_t>& any)
{
    for (int j = 0; j < height; ++j) {
        int start, end;
        AdditiveSpan(words + j * sourceStride, runs + j * sourceStride, width, start, end);
        if (j + PREFETCH_ROWS < height)
            PrefetchPixels(dst + (j + PREFETCH_ROWS) * dstStride, width);
        if (start < end)
            AddRow16<L>(
                dst + j * dstStride + start, words + j * sourceStride + start, end - start, tables, any);
    }
}

template <class L> SurfaceRowKernels<uint16_t> Kernels16()
{
    return { FillRow16<L>, OverRow16<L>, CopyRow16, ColoredRow16<L>, AddRow16<L>, AddColoredRow16<L>,
        AddBlock16<L>, true };
}

inline SurfaceRowKernels<uint32_t> Kernels32()
{
    return { FillRow888, OverRow888, CopyRow888, ColoredRow888, AddRow888, AddColoredRow888, AddBlock888,
        true };
}
