/*
 * Paints shapes pixel by pixel into an array of packed straight-alpha words. Round shapes, rounded
 * rectangles and lines walk a bounding box, measure the signed distance from each pixel centre to
 * the edge and turn it into coverage, while triangles count sample hits instead. The result goes
 * through Blend, which clips to the canvas and mixes over what is there, so the order of calls
 * decides what ends up on top. Set and Fill skip that mix and overwrite the pixel, alpha included.
 */
#include "framework/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

namespace Kolvi::Paint {

namespace {

// Rounds to nearest, so 127.5 gives 128. The range is tested before the cast because converting a
// float that does not fit an int is undefined.
int Clamp255(float v)
{
    return v <= 0.0f ? 0 : v >= 255.0f ? 255 : static_cast<int>(v + 0.5f);
}

// Coverage of a pixel whose centre lies at signed distance d from an edge
// (negative inside).
float EdgeCoverage(float d)
{
    // A ramp one pixel wide: a centre on the edge (d = 0) gives 0.5, half a pixel inside gives 1
    // and half a pixel outside gives 0.
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

} // namespace

uint32_t Mix(uint32_t a, uint32_t b, float t)
{
    // Alpha is mixed like the other channels and does not weight them: halfway from 0 to opaque
    // white is 128 in all four. A t outside 0..1 extrapolates until Clamp255 stops it.
    auto channel = [t](int x, int y) { return Clamp255(static_cast<float>(x) + (y - x) * t); };
    return Argb(channel(Alpha(a), Alpha(b)), channel(Red(a), Red(b)), channel(Green(a), Green(b)),
        channel(Blue(a), Blue(b)));
}

uint32_t Shade(uint32_t c, float factor)
{
    // Above 1 the channel moves towards 255 by the excess, below 1 it scales towards 0: 100
    // becomes 170 at factor 1.45 and 45 at 0.45. A factor of 2 or more gives white.
    auto channel = [factor](int v) {
        return factor >= 1.0f ? Clamp255(v + (255 - v) * (factor - 1.0f)) : Clamp255(v * factor);
    };
    return Argb(Alpha(c), channel(Red(c)), channel(Green(c)), channel(Blue(c)));
}

uint32_t WithAlpha(uint32_t c, int alpha)
{
    return (c & 0xFFFFFFu) | (static_cast<uint32_t>(alpha & 255) << 24);
}

Canvas::Canvas(int width, int height)
    : mWidth(width)
    , mHeight(height)
    , mPixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0u)
{
}

void Canvas::Set(int x, int y, uint32_t color)
{
    if (x >= 0 && y >= 0 && x < mWidth && y < mHeight)
        mPixels[static_cast<size_t>(y) * mWidth + x] = color;
}

void Canvas::Blend(int x, int y, uint32_t color, float coverage)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || coverage <= 0.0f)
        return;
    uint32_t& d = mPixels[static_cast<size_t>(y) * mWidth + x];
    // Coverage scales the source alpha, so a half-covered opaque pixel blends like a
    // half-transparent one.
    const float sa = Alpha(color) / 255.0f * std::min(coverage, 1.0f);
    if (sa <= 0.0f)
        return;
    const float da = Alpha(d) / 255.0f;
    // Source-over for straight alpha: the colours are weighted by alpha, then divided by outA to
    // undo the weighting. The early return keeps outA above 0. Over a clear pixel, opaque red at
    // coverage 0.5 stores red 255 with alpha 128, so no black from the empty pixel bleeds into the
    // edge.
    const float outA = sa + da * (1.0f - sa);
    auto channel = [&](int s, int t) { return Clamp255((s * sa + t * da * (1.0f - sa)) / outA); };
    d = Argb(Clamp255(outA * 255.0f), channel(Red(color), Red(d)), channel(Green(color), Green(d)),
        channel(Blue(color), Blue(d)));
}

void Canvas::Fill(uint32_t color)
{
    std::fill(mPixels.begin(), mPixels.end(), color);
}

void Canvas::FillRect(int x, int y, int width, int height, uint32_t color)
{
    // Clipping here keeps the loops to visible pixels. A width or height of zero or less leaves an
    // empty range.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, mWidth), y1 = std::min(y + height, mHeight);
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i)
            Blend(i, j, color);
}

void Canvas::VerticalGradient(int x, int y, int width, int height, uint32_t top, uint32_t bottom)
{
    for (int j = 0; j < height; ++j) {
        // Dividing by height - 1 makes the last row exactly the bottom colour: five rows use t =
        // 0, 0.25, 0.5, 0.75 and 1. A single row takes the top colour, which avoids dividing by
        // zero.
        const uint32_t c = Mix(top, bottom, height > 1 ? static_cast<float>(j) / (height - 1) : 0.0f);
        FillRect(x, y + j, width, 1, c);
    }
}

void Canvas::Disc(float cx, float cy, float radius, uint32_t color)
{
    Ellipse(cx, cy, radius, radius, color);
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, uint32_t color)
{
    if (rx <= 0.0f || ry <= 0.0f)
        return;
    const int x0 = static_cast<int>(std::floor(cx - rx - 1)), x1 = static_cast<int>(std::ceil(cx + rx + 1));
    const int y0 = static_cast<int>(std::floor(cy - ry - 1)), y1 = static_cast<int>(std::ceil(cy + ry + 1));
    const float r = std::min(rx, ry);
    for (int j = y0; j <= y1; ++j) {
        for (int i = x0; i <= x1; ++i) {
            const float dx = (i + 0.5f - cx) / rx, dy = (j + 0.5f - cy) / ry;
            // The scaled distance from the centre is 1 on the rim, and the smaller radius turns
            // the excess back into pixels. This is exact for a circle but only approximate
            // otherwise: with radii 20 and 10, a point one pixel beyond the long end measures 0.5,
            // so the edge is softer there.
            const float d = (std::sqrt(dx * dx + dy * dy) - 1.0f) * r;
            Blend(i, j, color, EdgeCoverage(d));
        }
    }
}

void Canvas::Ball(float cx, float cy, float radius, uint32_t color)
{
    const int x0 = static_cast<int>(std::floor(cx - radius - 1)), x1 = static_cast<int>(std::ceil(cx + radius + 1));
    const int y0 = static_cast<int>(std::floor(cy - radius - 1)), y1 = static_cast<int>(std::ceil(cy + radius + 1));
    const float lx = cx - radius * 0.35f, ly = cy - radius * 0.4f;
    for (int j = y0; j <= y1; ++j) {
        for (int i = x0; i <= x1; ++i) {
            const float px = i + 0.5f, py = j + 0.5f;
            const float d = std::hypot(px - cx, py - cy);
            const float coverage = EdgeCoverage(d - radius);
            if (coverage <= 0.0f)
                continue;
            // Bright near the light, dark towards the far rim.
            const float light = std::hypot(px - lx, py - ly) / (radius * 1.6f);
            // Both branches give the plain colour at light = 0.5, so the shading has no visible
            // seam. Changing one end of either Mix would break that.
            uint32_t c = light < 0.5f ? Mix(Shade(color, 1.45f), color, light * 2.0f)
                                      : Mix(color, Shade(color, 0.45f), std::min((light - 0.5f) * 1.6f, 1.0f));
            Blend(i, j, c, coverage);
            // Stretching y by 1.6 makes the gloss an ellipse wider than it is tall. The added 0.5
            // below moves the soft edge inside, so it fades to 0 right at the limit tested here,
            // and the ball's own coverage keeps it from spilling over the rim.
            const float gloss = std::hypot(px - (cx - radius * 0.3f), (py - (cy - radius * 0.45f)) * 1.6f);
            if (gloss < radius * 0.28f)
                Blend(i, j, Argb(170, 255, 255, 255), EdgeCoverage(gloss - radius * 0.28f + 0.5f) * coverage);
        }
    }
}

void Canvas::Ring(float cx, float cy, float radius, float thickness, uint32_t color)
{
    // The radius runs along the middle of the stroke: radius 10 with thickness 4 covers distances
    // 8 to 12.
    const float outer = radius + thickness * 0.5f, inner = radius - thickness * 0.5f;
    const int x0 = static_cast<int>(std::floor(cx - outer - 1)), x1 = static_cast<int>(std::ceil(cx + outer + 1));
    const int y0 = static_cast<int>(std::floor(cy - outer - 1)), y1 = static_cast<int>(std::ceil(cy + outer + 1));
    for (int j = y0; j <= y1; ++j) {
        for (int i = x0; i <= x1; ++i) {
            const float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy);
            Blend(i, j, color, std::min(EdgeCoverage(d - outer), EdgeCoverage(inner - d)));
        }
    }
}

void Canvas::RoundRect(float x, float y, float width, float height, float radius, uint32_t color)
{
    radius = std::clamp(radius, 0.0f, std::min(width, height) * 0.5f);
    // No extra margin is needed: a pixel outside these bounds has its centre at least half a pixel
    // from the rectangle, where coverage is already 0.
    const int x0 = static_cast<int>(std::floor(x)), x1 = static_cast<int>(std::ceil(x + width));
    const int y0 = static_cast<int>(std::floor(y)), y1 = static_cast<int>(std::ceil(y + height));
    for (int j = y0; j < y1; ++j) {
        for (int i = x0; i < x1; ++i) {
            // Signed distance to the rectangle shrunk by the radius, less the radius.
            const float qx = std::fabs(i + 0.5f - (x + width * 0.5f)) - (width * 0.5f - radius);
            const float qy = std::fabs(j + 0.5f - (y + height * 0.5f)) - (height * 0.5f - radius);
            // The first term measures distance outside the shrunk rectangle, the second depth
            // inside it. For a 20 by 10 rectangle at the origin with radius 3, the corner pixel
            // has qx = qy = 2.5, so d is about 0.54 and it stays empty.
            const float d = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
            Blend(i, j, color, EdgeCoverage(d));
        }
    }
}

void Canvas::Line(float x0, float y0, float x1, float y1, float width, uint32_t color)
{
    const float h = width * 0.5f;
    const int ix0 = static_cast<int>(std::floor(std::min(x0, x1) - h - 1));
    const int ix1 = static_cast<int>(std::ceil(std::max(x0, x1) + h + 1));
    const int iy0 = static_cast<int>(std::floor(std::min(y0, y1) - h - 1));
    const int iy1 = static_cast<int>(std::ceil(std::max(y0, y1) + h + 1));
    const float dx = x1 - x0, dy = y1 - y0;
    const float length2 = dx * dx + dy * dy;
    for (int j = iy0; j <= iy1; ++j) {
        for (int i = ix0; i <= ix1; ++i) {
            const float px = i + 0.5f - x0, py = j + 0.5f - y0;
            // The nearest point of the segment, as a fraction of its length. Clamping t to the
            // ends is what makes the caps round, and a zero-length line becomes a dot of the given
            // width.
            const float t = length2 > 0.0f ? std::clamp((px * dx + py * dy) / length2, 0.0f, 1.0f) : 0.0f;
            const float d = std::hypot(px - t * dx, py - t * dy) - h;
            Blend(i, j, color, EdgeCoverage(d));
        }
    }
}

void Canvas::Triangle(float x0, float y0, float x1, float y1, float x2, float y2, uint32_t color)
{
    const float area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    if (area == 0.0f)
        return;
    // a and b are the barycentric weights of the first two corners. Dividing by the signed area
    // makes either winding order work, and points on an edge count as inside.
    auto inside = [&](float px, float py) {
        const float a = ((x1 - px) * (y2 - py) - (x2 - px) * (y1 - py)) / area;
        const float b = ((x2 - px) * (y0 - py) - (x0 - px) * (y2 - py)) / area;
        return a >= 0.0f && b >= 0.0f && a + b <= 1.0f;
    };
    const int ix0 = static_cast<int>(std::floor(std::min({ x0, x1, x2 })));
    const int ix1 = static_cast<int>(std::ceil(std::max({ x0, x1, x2 })));
    const int iy0 = static_cast<int>(std::floor(std::min({ y0, y1, y2 })));
    const int iy1 = static_cast<int>(std::ceil(std::max({ y0, y1, y2 })));
    for (int j = iy0; j <= iy1; ++j)
        for (int i = ix0; i <= ix1; ++i) {
            int hits = 0;
            // Samples sit at 0.25 and 0.75 in each direction, so coverage comes in quarters.
            for (int s = 0; s < 4; ++s)
                hits += inside(i + 0.25f + 0.5f * (s & 1), j + 0.25f + 0.5f * (s >> 1)) ? 1 : 0;
            Blend(i, j, color, hits / 4.0f);
        }
}

void Canvas::Draw(const Canvas& other, int x, int y)
{
    // Blend clips, so x and y may be negative or place part of the other canvas outside.
    for (int j = 0; j < other.mHeight; ++j)
        for (int i = 0; i < other.mWidth; ++i) {
            const uint32_t c = other.At(i, j);
            if (Alpha(c) != 0)
                Blend(x + i, y + j, c);
        }
}

} // namespace Kolvi::Paint
