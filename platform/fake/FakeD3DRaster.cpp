/*
 * Turns clears, triangle lists and line strips into pixels in the memory a FakeRasterTarget
 * describes. Clip first limits the work to the target and the viewport. A clear then writes its
 * colour directly, while a draw takes each pixel through CombineStage, Blend and WritePixel.
 * Nothing is kept between calls, but the target's bits must stay valid for the whole of each one.
 */
#include "platform/fake/FakeDirect3D.h"

#include "platform/gfx/D3DSampler.h"
#include "platform/gfx/PixelBits.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

// A plain software rasteriser for the fake 3D device: slow, exact enough for
// tests that read the pixels back.

namespace Kolvi {

namespace {

// Widens the three colour channels to 8 bits each. The result is opaque whatever the target holds,
// so destination alpha plays no part in blending.
uint32_t ReadPixel(const FakeRasterTarget& t, int x, int y)
{
    const int bytes = t.mFormat.BytesPerPixel();
    const uint32_t raw
        = ReadRawPixel(t.mBits + static_cast<size_t>(y) * t.mPitch + static_cast<size_t>(x) * bytes, bytes);
    return 0xFF000000u | WidenChannel(raw, t.mFormat.mRedMask) << 16
        | WidenChannel(raw, t.mFormat.mGreenMask) << 8 | WidenChannel(raw, t.mFormat.mBlueMask);
}

void WritePixel(const FakeRasterTarget& t, int x, int y, uint32_t argb)
{
    const int bytes = t.mFormat.BytesPerPixel();
    const uint32_t raw = NarrowChannel((argb >> 16) & 0xFF, t.mFormat.mRedMask)
        | NarrowChannel((argb >> 8) & 0xFF, t.mFormat.mGreenMask)
        | NarrowChannel(argb & 0xFF, t.mFormat.mBlueMask);
    WriteRawPixel(t.mBits + static_cast<size_t>(y) * t.mPitch + static_cast<size_t>(x) * bytes, bytes, raw);
}

// Factors run 0..255 with 255 meaning one. A blend value not listed counts as zero.
uint32_t Factor(uint32_t blend, uint32_t srcAlpha)
{
    switch (blend) {
    case BLEND_ZERO:
        return 0;
    case BLEND_ONE:
        return 255;
    case BLEND_SRC_ALPHA:
        return srcAlpha;
    case BLEND_INV_SRC_ALPHA:
        return 255 - srcAlpha;
    default:
        return 0;
    }
}

uint32_t Blend(const D3DDrawState& state, uint32_t src, uint32_t dst)
{
    if (!state.mBlendEnabled)
        return src;
    // The source alpha drives both factors.
    const uint32_t a = src >> 24;
    const uint32_t fs = Factor(state.mSrcBlend, a);
    const uint32_t fd = Factor(state.mDestBlend, a);
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (src >> shift) & 0xFF;
        const uint32_t d = (dst >> shift) & 0xFF;
        // Adding 127 rounds to the nearest value: s 200 and d 100 at alpha 128 with SRC_ALPHA and
        // INV_SRC_ALPHA give (25600 + 12700 + 127) / 255 = 150. The clamp matters for ONE with
        // ONE, where 200 + 100 would spill into the next channel.
        out |= std::min<uint32_t>(255, (s * fs + d * fd + 127) / 255) << shift;
    }
    return out;
}

// Twice the signed area of a, b and the point. With y running down it is positive for a clockwise
// turn: (0,0), (4,0), (0,4) gives 16.
float EdgeValue(const D3DVertexTL& a, const D3DVertexTL& b, float px, float py)
{
    return (b.mX - a.mX) * (py - a.mY) - (b.mY - a.mY) * (px - a.mX);
}

// Top edges run right along a constant y, left edges run up (for the
// orientation used below).
bool IsTopLeft(const D3DVertexTL& a, const D3DVertexTL& b)
{
    const float dx = b.mX - a.mX;
    const float dy = b.mY - a.mY;
    return (dy == 0 && dx > 0) || dy < 0;
}

// A pixel exactly on an edge shared by two triangles is drawn once: with both wound the same way,
// the edge runs in opposite directions, and just one of those counts as top-left. Drawing it twice
// would show up when blending.
bool Inside(float e, bool topLeft)
{
    return e > 0 || (e == 0 && topLeft);
}

// The bounds are inclusive: a viewport at 10 of width 20 ends at 29. Without an overlap the end
// falls below the start, and the callers' loops do not run.
void Clip(const FakeRasterTarget& t, const D3DViewport& vp, int& x0, int& y0, int& x1, int& y1)
{
    x0 = std::max({ x0, 0, vp.mX });
    y0 = std::max({ y0, 0, vp.mY });
    x1 = std::min({ x1, t.mWidth - 1, vp.mX + vp.mWidth - 1 });
    y1 = std::min({ y1, t.mHeight - 1, vp.mY + vp.mHeight - 1 });
}

void DrawTriangle(
    const FakeRasterTarget& t, D3DVertexTL a, D3DVertexTL b, D3DVertexTL c, const D3DDrawState& state)
{
    float area = EdgeValue(a, b, c.mX, c.mY);
    if (area == 0)
        return;
    // Both windings are drawn. Swapping two corners makes the area positive, so one sign test
    // serves all three edges; the top-left flags must be worked out after it.
    if (area < 0) {
        std::swap(b, c);
        area = -area;
    }
    const bool tlA = IsTopLeft(b, c); // the edge opposite a
    const bool tlB = IsTopLeft(c, a);
    const bool tlC = IsTopLeft(a, b);
    // Pixels are sampled at whole coordinates, so a triangle spanning 1.2 to 3.7 can only touch 2
    // and 3.
    int x0 = static_cast<int>(std::ceil(std::min({ a.mX, b.mX, c.mX })));
    int y0 = static_cast<int>(std::ceil(std::min({ a.mY, b.mY, c.mY })));
    int x1 = static_cast<int>(std::floor(std::max({ a.mX, b.mX, c.mX })));
    int y1 = static_cast<int>(std::floor(std::max({ a.mY, b.mY, c.mY })));
    Clip(t, state.mViewport, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x);
            const float py = static_cast<float>(y);
            const float ea = EdgeValue(b, c, px, py);
            const float eb = EdgeValue(c, a, px, py);
            const float ec = EdgeValue(a, b, px, py);
            if (!Inside(ea, tlA) || !Inside(eb, tlB) || !Inside(ec, tlC))
                continue;
            // Each weight is the edge value opposite a corner over the full area. In (0,0), (4,0),
            // (0,4) the pixel (1,1) has edge values 8, 4, 4 of 16, giving weights 0.5, 0.25, 0.25.
            const float wa = ea / area;
            const float wb = eb / area;
            const float wc = ec / area;
            uint32_t diffuse = 0;
            for (int shift = 0; shift <= 24; shift += 8) {
                const float v = wa * static_cast<float>((a.mDiffuse >> shift) & 0xFF)
                    + wb * static_cast<float>((b.mDiffuse >> shift) & 0xFF)
                    + wc * static_cast<float>((c.mDiffuse >> shift) & 0xFF);
                diffuse |= static_cast<uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)) << shift;
            }
            uint32_t texel = 0;
            if (state.mTexture != nullptr) {
                // Texture coordinates are mixed linearly on screen, with no perspective division.
                const float u = wa * a.mU + wb * b.mU + wc * c.mU;
                const float v = wa * a.mV + wb * b.mV + wc * c.mV;
                texel = SampleTexture(*state.mTexture, u, v, state.mLinear, state.mClampU, state.mClampV);
            }
            const uint32_t src = CombineStage(state, texel, diffuse);
            WritePixel(t, x, y, Blend(state, src, ReadPixel(t, x, y)));
        }
    }
}

} // namespace

void FakeRasterClear(const FakeRasterTarget& target, const D3DViewport& viewport, uint32_t color)
{
    int x0 = 0;
    int y0 = 0;
    int x1 = target.mWidth - 1;
    int y1 = target.mHeight - 1;
    Clip(target, viewport, x0, y0, x1, y1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x)
            WritePixel(target, x, y, color);
    }
}

void FakeRasterTriangles(const FakeRasterTarget& target, const D3DVertexTL* vertices,
    const std::vector<int>& indices, const D3DDrawState& state)
{
    // One or two indices left over at the end are ignored.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        DrawTriangle(target, vertices[indices[i]], vertices[indices[i + 1]], vertices[indices[i + 2]], state);
}

void FakeRasterLineStrip(
    const FakeRasterTarget& target, const D3DVertexTL* vertices, int count, const D3DDrawState& state)
{
    int x0 = 0;
    int y0 = 0;
    int x1 = target.mWidth - 1;
    int y1 = target.mHeight - 1;
    Clip(target, state.mViewport, x0, y0, x1, y1);
    for (int i = 0; i + 1 < count; ++i) {
        const D3DVertexTL& a = vertices[i];
        const D3DVertexTL& b = vertices[i + 1];
        const float dx = b.mX - a.mX;
        const float dy = b.mY - a.mY;
        // One step per pixel along the longer axis: (0,0) to (4,2) takes 4 steps and gives y 0, 1,
        // 1, 2. A segment of no length takes none, so the division by steps is never by zero.
        const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
        // The end point belongs to the next segment.
        for (int s = 0; s < steps; ++s) {
            const float f = static_cast<float>(s) / static_cast<float>(steps);
            const int x = static_cast<int>(std::floor(a.mX + dx * f + 0.5f));
            const int y = static_cast<int>(std::floor(a.mY + dy * f + 0.5f));
            if (x < x0 || x > x1 || y < y0 || y > y1)
                continue;
            // A segment has the flat colour of its first vertex, and a white texel stands in for a
            // texture lookup.
            const uint32_t src = CombineStage(state, 0xFFFFFFFFu, a.mDiffuse);
            WritePixel(target, x, y, Blend(state, src, ReadPixel(target, x, y)));
        }
    }
}

} // namespace Kolvi
