#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pictures painted in code, in straight alpha and floating point: the data
// generator's whole data set and the program's own icon. Apart from the
// framework's images, which draw what is already painted.
namespace Kolvi::Paint {

// 0xAARRGGBB with straight (not premultiplied) alpha, the words image files
// hold.
constexpr uint32_t Argb(int a, int r, int g, int b)
{
    return (static_cast<uint32_t>(a & 255) << 24) | (static_cast<uint32_t>(r & 255) << 16)
        | (static_cast<uint32_t>(g & 255) << 8) | static_cast<uint32_t>(b & 255);
}
constexpr uint32_t Rgb(int r, int g, int b) { return Argb(255, r, g, b); }
constexpr int Alpha(uint32_t c) { return static_cast<int>(c >> 24); }
constexpr int Red(uint32_t c) { return static_cast<int>((c >> 16) & 255); }
constexpr int Green(uint32_t c) { return static_cast<int>((c >> 8) & 255); }
constexpr int Blue(uint32_t c) { return static_cast<int>(c & 255); }

// a + (b - a) x t per channel, t from 0 to 1.
uint32_t Mix(uint32_t a, uint32_t b, float t);
// The colour lightened (factor above 1) or darkened (below 1), alpha kept.
uint32_t Shade(uint32_t c, float factor);
// The same colour with another alpha.
uint32_t WithAlpha(uint32_t c, int alpha);

// A picture being painted: plain shapes with smooth (one-pixel) edges,
// blended over what is there. Everything outside the canvas is clipped.
struct Canvas {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mPixels; // rows from the top; transparent at start

    Canvas() = default;
    Canvas(int width, int height);

    uint32_t At(int x, int y) const { return mPixels[static_cast<size_t>(y) * mWidth + x]; }
    // Blends colour over the pixel with coverage 0..1 (nothing outside).
    void Blend(int x, int y, uint32_t color, float coverage = 1.0f);
    // Replaces the pixel (nothing outside).
    void Set(int x, int y, uint32_t color);

    void Fill(uint32_t color);
    void FillRect(int x, int y, int width, int height, uint32_t color);
    // Top to bottom from one colour to the other.
    void VerticalGradient(int x, int y, int width, int height, uint32_t top, uint32_t bottom);
    void Disc(float cx, float cy, float radius, uint32_t color);
    // A lit ball: the colour shaded from a highlight up and to the left to a
    // darker rim, with a white gloss.
    void Ball(float cx, float cy, float radius, uint32_t color);
    void Ring(float cx, float cy, float radius, float thickness, uint32_t color);
    // A rectangle with rounded corners.
    void RoundRect(float x, float y, float width, float height, float radius, uint32_t color);
    // A stroke with round ends.
    void Line(float x0, float y0, float x1, float y1, float width, uint32_t color);
    // An ellipse filled with one colour.
    void Ellipse(float cx, float cy, float rx, float ry, uint32_t color);
    // A triangle, edges smoothed by four samples a pixel.
    void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, uint32_t color);
    // Draws another canvas over this one with its top-left corner at (x, y).
    void Draw(const Canvas& other, int x, int y);
};

} // namespace Kolvi::Paint
