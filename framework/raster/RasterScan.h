#pragma once

// The one skeleton every fill function is made from: vertex order, edges and
// gradients in fixed point, the rows of both halves, the spans, the texel
// fetch or filter, the source colour and effective alpha, and the pixel write
// of one destination format. Each fill is an instance for one fixed variant
// index, so no pixel loop tests a feature or a format.
//
// Only the four format files include this header.

#include "framework/raster/RasterCombine.h"
#include "framework/raster/RasterFixed.h"
#include "framework/raster/RasterKernel.h"
#include "framework/raster/RasterPixels.h"
#include "framework/raster/RasterTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Kolvi::RasterScan {

enum Attribute { ATTR_A, ATTR_R, ATTR_G, ATTR_B, ATTR_U, ATTR_V, ATTR_COUNT };

template <RasterVariantIndex Index> struct Variant {
    static constexpr unsigned FORMAT = Index & RASTER_VARIANT_FORMAT_MASK;
    static constexpr bool TEXTURED = (Index & RASTER_VARIANT_TEXTURED) != 0;
    static constexpr bool BLENDED = (Index & RASTER_VARIANT_BLENDED) != 0;
    static constexpr bool VERTEX_COLORS = (Index & RASTER_VARIANT_VERTEX_COLORS) != 0;
    static constexpr bool MODULATE = (Index & RASTER_VARIANT_MODULATE) != 0;
    static constexpr bool FILTER = (Index & RASTER_VARIANT_FILTER) != 0;
    static constexpr unsigned ATTRIBUTES = (VERTEX_COLORS ? 0x0Fu : 0u) | (TEXTURED ? 0x30u : 0u);
    static constexpr bool WIDE = FORMAT == RASTER_VARIANT_ARGB || FORMAT == RASTER_VARIANT_RGB;
    using Pixel = std::conditional_t<WIDE, uint32_t, uint16_t>;
};

inline int32_t GetAttribute(const RasterFixedVertex& vertex, int k)
{
    switch (k) {
    case ATTR_A:
        return vertex.a;
    case ATTR_R:
        return vertex.r;
    case ATTR_G:
        return vertex.g;
    case ATTR_B:
        return vertex.b;
    case ATTR_U:
        return vertex.u;
    default:
        return vertex.v;
    }
}

// What every span of one triangle reads besides its attributes.
struct Context {
    const uint32_t* mTexels = nullptr;
    uint32_t mWidth = 0;
    uint32_t mTexelCount = 0;
    // Indices below this have all four filter neighbours in range.
    uint32_t mFilterLimit = 0;
    uint32_t mDrawA = 0;
    uint32_t mDrawR = 0;
    uint32_t mDrawG = 0;
    uint32_t mDrawB = 0;
};

// An edge whose step overflowed (32768 pixels or more sideways per pixel of
// height) has a meaningless x on the row it crosses; its x is then held
// inside the x range of its two vertices so that no span leaves the triangle.
struct EdgeGuard {
    bool mActive = false;
    int32_t mLow = 0;
    int32_t mHigh = 0;

    EdgeGuard(int32_t fromX, int32_t toX, int32_t dx, int64_t reciprocal)
        : mActive(RasterFixed::StepOverflows(dx, reciprocal))
        , mLow(std::min(fromX, toX))
        , mHigh(std::max(fromX, toX))
    {
    }

    int32_t Apply(int32_t x) const { return mActive ? std::clamp(x, mLow, mHigh) : x; }
};

// --- texels -------------------------------------------------------------

inline uint32_t FetchTexel(const Context& c, uint32_t index)
{
    return index < c.mTexelCount ? c.mTexels[index] : 0u;
}

inline uint32_t FetchPoint(const Context& c, uint32_t u, uint32_t v)
{
    return FetchTexel(c, (v >> 16) * c.mWidth + (u >> 16));
}

// The bilinear filter at (su, sv), which already carry the half-texel
// offset. The result's colour is multiplied by its coverage, in the top byte.
inline uint32_t FetchFiltered(const Context& c, uint32_t su, uint32_t sv)
{
    uint32_t column = static_cast<uint32_t>(static_cast<int32_t>(su) >> 16);
    uint32_t row = static_cast<uint32_t>(static_cast<int32_t>(sv) >> 16);
    uint32_t i = row * c.mWidth + column;
    uint32_t t00, t10, t01, t11;
    // All four in range: one test instead of four.
    if (i < c.mFilterLimit) {
        const uint32_t* p = c.mTexels + i;
        t00 = p[0];
        t10 = p[1];
        t01 = p[c.mWidth];
        t11 = p[c.mWidth + 1];
    } else {
        t00 = FetchTexel(c, i);
        t10 = FetchTexel(c, i + 1);
        t01 = FetchTexel(c, i + c.mWidth);
        t11 = FetchTexel(c, i + c.mWidth + 1);
    }
    uint32_t fu = (su & 0xFFFEu) + 1;
    uint32_t fv = (sv & 0xFFFEu) + 1;
    uint32_t w00 = ((0x10000u - fu) * (0x10000u - fv)) >> 16;
    uint32_t w10 = ((0x10000u - fv) * fu) >> 16;
    uint32_t w01 = ((0x10000u - fu) * fv) >> 16;
    uint32_t w11 = (fu * fv) >> 16;
    w00 = (w00 * (t00 >> 24)) >> 16;
    w10 = (w10 * (t10 >> 24)) >> 16;
    w01 = (w01 * (t01 >> 24)) >> 16;
    w11 = (w11 * (t11 >> 24)) >> 16;
    // Red and blue share one sum: the blue sum stays below bit 16.
    uint32_t sumRB = (t00 & 0xFF00FFu) * w00 + (t10 & 0xFF00FFu) * w10 + (t01 & 0xFF00FFu) * w01
        + (t11 & 0xFF00FFu) * w11;
    uint32_t sumG
        = (t00 & 0xFF00u) * w00 + (t10 & 0xFF00u) * w10 + (t01 & 0xFF00u) * w01 + (t11 & 0xFF00u) * w11;
    uint32_t alpha = (w00 + w10 + w01 + w11) & 0xFF;
    return (alpha << 24) | ((sumRB >> 24) << 16) | (sumG >> 16 & 0xFFu) << 8 | ((sumRB >> 8) & 0xFFu);
}

// --- pixel writes by format ---------------------------------------------

template <unsigned Format, class Pixel>
inline void WriteGouraud(Pixel* p, uint32_t A, uint32_t R, uint32_t G, uint32_t B)
{
    if (A > 0xF00000u) {
        if constexpr (Format == RASTER_VARIANT_ARGB)
            *p = GouraudOpaqueArgb(R, G, B);
        else if constexpr (Format == RASTER_VARIANT_RGB)
            *p = GouraudOpaque888(R, G, B);
        else if constexpr (Format == RASTER_VARIANT_565)
            *p = static_cast<Pixel>(Pack565(GouraudColor(R, G, B)));
        else
            *p = static_cast<Pixel>(Pack555(GouraudColor(R, G, B)));
    } else if (A > 0x80000u) {
        uint32_t alpha = A >> 16;
        uint32_t d = *p;
        if constexpr (Format == RASTER_VARIANT_ARGB)
            *p = BlendGouraudArgb(d, R, G, B, alpha);
        else if constexpr (Format == RASTER_VARIANT_RGB)
            *p = BlendGouraud888(d, R, G, B, alpha);
        else if constexpr (Format == RASTER_VARIANT_565)
            *p = static_cast<Pixel>(Blend565(d, GouraudColor(R, G, B), alpha));
        else
            *p = static_cast<Pixel>(Blend555(d, GouraudColor(R, G, B), alpha));
    }
}

// The vector kernels a texel fetch of n pixels may use: the AVX2 ones
// gather with 31-bit indices, and the point fetch's index maths holds rows
// narrower than 65536 texels.
inline const VectorKernels* FetchKernels(const Context& c, bool filter, int n, RasterKernel kernel)
{
    if (!filter && c.mWidth >= 0x10000u)
        return nullptr;
    if (kernel == RASTER_KERNEL_AVX2 && c.mTexelCount >= 0x80000000u)
        kernel = RASTER_KERNEL_SSE2;
    return PickKernels(kernel, n);
}

inline TexelSource Texels(const Context& c)
{
    return { c.mTexels, c.mWidth, c.mTexelCount, c.mFilterLimit };
}

// Texels of n pixels from (u, v) stepping by (du, dv); filtered ones from
// (u, v) with the half-texel offset already applied.
template <bool Filter>
inline void FetchTexels(const Context& c, uint32_t u, uint32_t v, uint32_t du, uint32_t dv, uint32_t* out,
    int n, RasterKernel kernel)
{
    if (const VectorKernels* vector = FetchKernels(c, Filter, n, kernel)) {
        (Filter ? vector->mFetchFiltered : vector->mFetchPoint)(Texels(c), u, v, du, dv, out, n);
        return;
    }
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        if constexpr (Filter)
            out[i] = FetchFiltered(c, u, v);
        else
            out[i] = FetchPoint(c, u, v);
    }
}

// --- spans ----------------------------------------------------------------

// Draws count pixels from p with the attributes at the first pixel in k and
// their per-pixel steps in dk.
template <RasterVariantIndex Index>
inline void DrawSpan(
    typename Variant<Index>::Pixel* p, int count, const int32_t* k, const int32_t* dk, const Context& context)
{
    const Context c = context; // kept in registers across the stores below
    using V = Variant<Index>;
    constexpr unsigned FORMAT = V::FORMAT;
    uint32_t A = static_cast<uint32_t>(k[ATTR_A]);
    uint32_t R = static_cast<uint32_t>(k[ATTR_R]);
    uint32_t G = static_cast<uint32_t>(k[ATTR_G]);
    uint32_t B = static_cast<uint32_t>(k[ATTR_B]);
    const uint32_t dA = static_cast<uint32_t>(dk[ATTR_A]);
    const uint32_t dR = static_cast<uint32_t>(dk[ATTR_R]);
    const uint32_t dG = static_cast<uint32_t>(dk[ATTR_G]);
    const uint32_t dB = static_cast<uint32_t>(dk[ATTR_B]);

    if constexpr (!V::TEXTURED) {
        for (int i = 0; i < count; ++i, ++p) {
            WriteGouraud<FORMAT>(p, A, R, G, B);
            A += dA;
            R += dR;
            G += dG;
            B += dB;
        }
        return;
    } else {
        uint32_t u = static_cast<uint32_t>(k[ATTR_U]);
        uint32_t v = static_cast<uint32_t>(k[ATTR_V]);
        const uint32_t du = static_cast<uint32_t>(dk[ATTR_U]);
        const uint32_t dv = static_cast<uint32_t>(dk[ATTR_V]);
        if constexpr (V::FILTER) {
            u -= 0x8000u;
            v -= 0x8000u;
        }
        const RasterKernel kernel = GetRasterKernel();
        if constexpr (V::WIDE && !V::FILTER && !V::VERTEX_COLORS && !V::MODULATE) {
            // The texel is the source: one vector pass of fetch and combine.
            if (kernel == RASTER_KERNEL_AVX2 && c.mTexelCount < 0x80000000u && c.mWidth < 0x10000u) {
                Avx2PointSpan(FORMAT == RASTER_VARIANT_ARGB, V::BLENDED)(p, count, u, v, du, dv, Texels(c));
                return;
            }
        }
        // The span goes in chunks: texels first, then each pixel's source
        // word and code, then one combine pass over the destination.
        constexpr int CHUNK = 64;
        uint32_t texels[CHUNK];
        uint32_t sources[CHUNK];
        uint32_t codes[CHUNK];
        while (count > 0) {
            const int n = count < CHUNK ? count : CHUNK;
            FetchTexels<V::FILTER>(c, u, v, du, dv, texels, n, kernel);
            u += du * uint32_t(n);
            v += dv * uint32_t(n);
            if constexpr (!V::BLENDED && !V::VERTEX_COLORS && !V::MODULATE) {
                // Always opaque.
                for (int i = 0; i < n; ++i)
                    WriteOpaque<FORMAT>(p + i, texels[i]);
            } else if constexpr (!V::VERTEX_COLORS && !V::MODULATE) {
                // The texel is the source; its alpha alone decides.
                if constexpr (V::WIDE) {
                    if (const VectorKernels* vector = PickKernels(kernel, n)) {
                        // Codes made in the combine pass.
                        const auto combine
                            = FORMAT == RASTER_VARIANT_ARGB ? vector->mCombineArgb : vector->mCombineRgb;
                        combine[V::FILTER][true](p, texels, texels, n);
                        p += n;
                        count -= n;
                        continue;
                    }
                }
                for (int i = 0; i < n; ++i)
                    codes[i] = TexelCode(texels[i]);
                Combine<FORMAT, V::FILTER>(p, texels, codes, n, kernel);
            } else {
                // Texel times the vertex colour, the draw colour or both.
                for (int i = 0; i < n; ++i) {
                    const uint32_t texel = texels[i];
                    const uint32_t texelAlpha = texel >> 24;
                    uint32_t mr, mg, mb, ma;
                    if constexpr (V::VERTEX_COLORS && V::MODULATE) {
                        mr = (c.mDrawR * R) >> 24;
                        mg = (c.mDrawG * G) >> 24;
                        mb = (c.mDrawB * B) >> 24;
                        ma = (c.mDrawA * A) >> 24;
                    } else if constexpr (V::VERTEX_COLORS) {
                        mr = R >> 16;
                        mg = G >> 16;
                        mb = B >> 16;
                        ma = A >> 16;
                    } else {
                        mr = c.mDrawR;
                        mg = c.mDrawG;
                        mb = c.mDrawB;
                        ma = c.mDrawA;
                    }
                    if constexpr (V::VERTEX_COLORS) {
                        A += dA;
                        R += dR;
                        G += dG;
                        B += dB;
                    }
                    uint32_t red = ((((texel >> 16) & 0xFFu) * mr) >> 8) & 0xFFu;
                    uint32_t green = ((((texel >> 8) & 0xFFu) * mg) >> 8) & 0xFFu;
                    uint32_t blue = (((texel & 0xFFu) * mb) >> 8) & 0xFFu;
                    if constexpr (V::FILTER) {
                        // Filtered colours are carried premultiplied.
                        red = ((red * ma) >> 8) & 0xFFu;
                        green = ((green * ma) >> 8) & 0xFFu;
                        blue = ((blue * ma) >> 8) & 0xFFu;
                    }
                    const uint32_t alpha = (ma * (V::BLENDED ? texelAlpha : 255u)) >> 8;
                    uint32_t code = alpha >= 240 ? CODE_OPAQUE : alpha;
                    if constexpr (V::BLENDED)
                        code = texelAlpha <= 8 ? CODE_SKIP : code;
                    sources[i] = (red << 16) | (green << 8) | blue;
                    codes[i] = code;
                }
                Combine<FORMAT, V::FILTER>(p, sources, codes, n, kernel);
            }
            p += n;
            count -= n;
        }
    }
}

// --- triangles ------------------------------------------------------------

template <RasterVariantIndex Index>
void FillTriangle(const RasterFixedVertex* records, void* bits, int pitch, const RasterTexture* texture,
    const RasterDrawColor* colour)
{
    using namespace RasterFixed;
    using V = Variant<Index>;
    using Pixel = typename V::Pixel;
    constexpr unsigned ATTRIBUTES = V::ATTRIBUTES;

    if constexpr (!V::TEXTURED && V::MODULATE) {
        // Multiply copies, so that every triangle of a fan starts from the
        // records as they were given.
        RasterFixedVertex copies[3] = { records[0], records[1], records[2] };
        for (RasterFixedVertex& vertex : copies) {
            vertex.a = static_cast<int32_t>(
                (static_cast<uint32_t>(vertex.a) * static_cast<uint32_t>(colour->a)) >> 8);
            vertex.r = static_cast<int32_t>(
                (static_cast<uint32_t>(vertex.r) * static_cast<uint32_t>(colour->r)) >> 8);
            vertex.g = static_cast<int32_t>(
                (static_cast<uint32_t>(vertex.g) * static_cast<uint32_t>(colour->g)) >> 8);
            vertex.b = static_cast<int32_t>(
                (static_cast<uint32_t>(vertex.b) * static_cast<uint32_t>(colour->b)) >> 8);
        }
        FillTriangle<Index & ~RASTER_VARIANT_MODULATE>(copies, bits, pitch, texture, colour);
        return;
    } else {
        const RasterFixedVertex* top = &records[0];
        const RasterFixedVertex* mid = &records[1];
        const RasterFixedVertex* bottom;
        if (top->y > mid->y)
            std::swap(top, mid);
        if (mid->y > records[2].y) {
            bottom = mid;
            mid = &records[2];
        } else {
            bottom = &records[2];
        }
        if (top->y > mid->y)
            std::swap(top, mid);

        const int32_t topRow = CeilToUnit(top->y);
        const int32_t midRow = CeilToUnit(mid->y);
        const int32_t bottomRow = CeilToUnit(bottom->y);
        if (topRow == bottomRow)
            return;

        // Long edge, top to bottom.
        const int64_t invLong = Reciprocal(Sub(bottom->y, top->y));
        const int32_t longDx = Sub(bottom->x, top->x);
        const int32_t dxLong = MulReciprocal(longDx, invLong);
        const EdgeGuard longGuard(top->x, bottom->x, longDx, invLong);
        int32_t dLong[ATTR_COUNT] = {};
        for (int k = 0; k < ATTR_COUNT; ++k)
            if (ATTRIBUTES & (1u << k))
                dLong[k] = MulReciprocal(Sub(GetAttribute(*bottom, k), GetAttribute(*top, k)), invLong);

        // Which side the long edge is on; none when mid lies on it.
        const int32_t midDy = Sub(mid->y, top->y);
        const int32_t xAtMid = Add(top->x, MulShift16(dxLong, midDy));
        if (xAtMid == mid->x)
            return;
        const bool longIsLeft = xAtMid < mid->x;

        // Per-pixel steps, the same for every span.
        const int64_t invWidth = Reciprocal(Sub(mid->x, xAtMid));
        int32_t dx[ATTR_COUNT] = {};
        for (int k = 0; k < ATTR_COUNT; ++k) {
            if (ATTRIBUTES & (1u << k)) {
                int64_t change = int64_t(GetAttribute(*mid, k)) - int64_t(GetAttribute(*top, k))
                    - ((int64_t(dLong[k]) * int64_t(midDy)) >> 16);
                dx[k] = MulReciprocal(change, invWidth);
            }
        }

        // Prestep to the first row.
        const int32_t yPre = Sub(static_cast<int32_t>(static_cast<uint32_t>(topRow) << 16), top->y);
        int32_t xLong = Add(top->x, MulShift16(dxLong, yPre));
        int32_t kLong[ATTR_COUNT] = {};
        for (int k = 0; k < ATTR_COUNT; ++k)
            if (ATTRIBUTES & (1u << k))
                kLong[k] = Add(GetAttribute(*top, k), MulShift16(dLong[k], yPre));

        Context c;
        if constexpr (V::TEXTURED) {
            c.mTexels = texture->bits;
            c.mWidth = static_cast<uint32_t>(texture->width);
            c.mTexelCount = texture->texelCount;
            if (uint64_t(c.mTexelCount) > uint64_t(c.mWidth) + 1)
                c.mFilterLimit = c.mTexelCount - c.mWidth - 1;
        }
        if constexpr (V::MODULATE) {
            c.mDrawA = static_cast<uint32_t>(colour->a);
            c.mDrawR = static_cast<uint32_t>(colour->r);
            c.mDrawG = static_cast<uint32_t>(colour->g);
            c.mDrawB = static_cast<uint32_t>(colour->b);
        }

        // Rows are pitch bytes apart, rounded down to whole pixels.
        const ptrdiff_t stride = pitch & ~static_cast<int>(sizeof(Pixel) - 1);
        char* row = static_cast<char*>(bits) + static_cast<ptrdiff_t>(topRow) * stride;

        auto drawRows = [&](int rows, int32_t xShort, int32_t dxShort, const EdgeGuard& shortGuard) {
            for (; rows > 0; --rows) {
                const int32_t longX = longGuard.Apply(xLong);
                const int32_t shortX = shortGuard.Apply(xShort);
                const int32_t xLeft = longIsLeft ? longX : shortX;
                const int32_t xRight = longIsLeft ? shortX : longX;
                const int32_t first
                    = static_cast<int32_t>(static_cast<uint32_t>(Add(xLeft, 0xFFFF)) & 0xFFFF0000u);
                const int32_t end
                    = static_cast<int32_t>(static_cast<uint32_t>(Add(xRight, 0xFFFF)) & 0xFFFF0000u);
                const int32_t count = Sub(end, first) >> 16;
                if (count > 0) {
                    const int32_t offset = Sub(first, longX);
                    int32_t k0[ATTR_COUNT] = {};
                    for (int k = 0; k < ATTR_COUNT; ++k)
                        if (ATTRIBUTES & (1u << k))
                            k0[k] = Add(kLong[k], MulShift16(dx[k], offset));
                    DrawSpan<Index>(reinterpret_cast<Pixel*>(row) + (first >> 16), count, k0, dx, c);
                }
                xLong = Add(xLong, dxLong);
                for (int k = 0; k < ATTR_COUNT; ++k)
                    if (ATTRIBUTES & (1u << k))
                        kLong[k] = Add(kLong[k], dLong[k]);
                xShort = Add(xShort, dxShort);
                row += stride;
            }
        };

        if (midRow > topRow) {
            const int64_t invShort = Reciprocal(midDy);
            const int32_t shortDx = Sub(mid->x, top->x);
            const int32_t dxShort = MulReciprocal(shortDx, invShort);
            const EdgeGuard guard(top->x, mid->x, shortDx, invShort);
            drawRows(midRow - topRow, Add(top->x, MulShift16(dxShort, yPre)), dxShort, guard);
        }
        if (bottomRow > midRow) {
            const int64_t invShort = Reciprocal(Sub(bottom->y, mid->y));
            const int32_t shortDx = Sub(bottom->x, mid->x);
            const int32_t dxShort = MulReciprocal(shortDx, invShort);
            const EdgeGuard guard(mid->x, bottom->x, shortDx, invShort);
            const int32_t midPre = Sub(static_cast<int32_t>(static_cast<uint32_t>(midRow) << 16), mid->y);
            drawRows(bottomRow - midRow, Add(mid->x, MulShift16(dxShort, midPre)), dxShort, guard);
        }
    }
}

// The entry for index bits I of one destination format: the textured fill
// for I, the plain or the modulated gouraud fill, or `none` where neither a
// texture nor vertex colours are asked for.
template <RasterVariantIndex Index> RasterFillFunction PickFill(RasterFillFunction none)
{
    constexpr unsigned FORMAT = Index & RASTER_VARIANT_FORMAT_MASK;
    if constexpr ((Index & RASTER_VARIANT_TEXTURED) != 0)
        return &FillTriangle<Index>;
    else if constexpr ((Index & RASTER_VARIANT_VERTEX_COLORS) == 0)
        return none;
    else if constexpr ((Index & RASTER_VARIANT_MODULATE) != 0)
        return &FillTriangle<FORMAT | RASTER_VARIANT_VERTEX_COLORS | RASTER_VARIANT_MODULATE>;
    else
        return &FillTriangle<FORMAT | RASTER_VARIANT_VERTEX_COLORS>;
}

template <unsigned Format, size_t... I>
void InitFormatEntries(RasterFillFunction* entries, RasterFillFunction none, std::index_sequence<I...>)
{
    ((entries[I] = PickFill<Format | I>(none)), ...);
}

// Writes the 32 entries of one destination format.
template <unsigned Format> void InitFormatEntries(RasterFillFunction* entries, RasterFillFunction none)
{
    InitFormatEntries<Format>(entries, none, std::make_index_sequence<32>());
}

} // namespace Kolvi::RasterScan
