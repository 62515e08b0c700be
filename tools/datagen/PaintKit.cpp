/*
 * Gives the painters shared tools: colour gradients, seeded noise, and effects on whole canvases.
 * The noise depends only on position, seed and period, so the same inputs give the same picture
 * again. Outline and DropShadow build a new layer from the canvas's alpha, draw the original over
 * it and move the result back into the canvas. Because these effects work on everything a canvas
 * holds, GlossyPill builds its pill on a separate layer and shadows it there before drawing it on
 * the target.
 */
#include "tools/datagen/PaintKit.h"

#include <algorithm>
#include <cmath>

namespace Kolvi::Datagen {

namespace {

uint32_t Hash(int x, int y, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B1u ^ static_cast<uint32_t>(x) * 0x85EBCA6Bu ^ static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

// The slope is zero at 0 and at 1, so neighbouring noise cells meet without a crease.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

// The second remainder handles negative values: Wrap(-1, 8) is (-1 + 8) % 8 = 7. A period of 0 or
// less means no repetition.
int Wrap(int v, int period) { return period > 0 ? ((v % period) + period) % period : v; }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

} // namespace

uint32_t GradientAt(const std::vector<GradientStop>& stops, float t)
{
    if (stops.empty())
        return 0;
    if (t <= stops.front().mAt)
        return stops.front().mColour;
    // Stops have to be in ascending order, as the first one at or beyond t ends the search.
    // Between stops at 0.2 and 0.4, t = 0.3 mixes the two colours evenly.
    for (size_t i = 1; i < stops.size(); ++i)
        if (t <= stops[i].mAt) {
            const float span = stops[i].mAt - stops[i - 1].mAt;
            return Mix(stops[i - 1].mColour, stops[i].mColour, span > 0 ? (t - stops[i - 1].mAt) / span : 1.0f);
        }
    return stops.back().mColour;
}

// Blends values from 0 to 1 drawn for the four surrounding grid points. Only x repeats with the
// period; y does not.
float ValueNoise(float x, float y, uint32_t seed, int period)
{
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = Fade(x - x0), fy = Fade(y - y0);
    auto at = [&](int i, int j) { return (Hash(Wrap(i, period), j, seed) & 0xFFFF) / 65535.0f; };
    return Lerp(Lerp(at(x0, y0), at(x0 + 1, y0), fx), Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx), fy);
}

float GradientNoise(float x, float y, uint32_t seed, int period)
{
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float dx = x - x0, dy = y - y0;
    // Each grid point gets a direction from its hash. Its contribution is the dot product with the
    // offset from that point, so the noise is 0 on the grid points themselves.
    auto grad = [&](int i, int j, float px, float py) {
        const float angle = (Hash(Wrap(i, period), j, seed) & 0xFFFF) / 65536.0f * 6.2831853f;
        return std::cos(angle) * px + std::sin(angle) * py;
    };
    const float fx = Fade(dx), fy = Fade(dy);
    return 1.4f
        * Lerp(Lerp(grad(x0, y0, dx, dy), grad(x0 + 1, y0, dx - 1, dy), fx),
            Lerp(grad(x0, y0 + 1, dx, dy - 1), grad(x0 + 1, y0 + 1, dx - 1, dy - 1), fx), fy);
}

float Fractal(float x, float y, int octaves, uint32_t seed, int period)
{
    float sum = 0, weight = 1, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // Each octave has its own seed, twice the frequency and half the weight. The period
        // doubles as well, so every octave still repeats over the same width. Three octaves weigh
        // 1 + 0.5 + 0.25 = 1.75, and dividing by that total keeps the sum in the range of a single
        // octave.
        sum += GradientNoise(x, y, seed + static_cast<uint32_t>(o) * 101u, period) * weight;
        total += weight;
        x *= 2;
        y *= 2;
        period *= 2;
        weight *= 0.5f;
    }
    return total > 0 ? sum / total : 0;
}

void Blur(Canvas& canvas, int radius)
{
    if (radius <= 0 || canvas.mWidth == 0 || canvas.mHeight == 0)
        return;
    const int w = canvas.mWidth, h = canvas.mHeight;
    // Premultiplied channels a, r, g, b.
    std::vector<float> p(static_cast<size_t>(w) * h * 4);
    // Colour is weighted by alpha so that transparent pixels do not bleed their colour into the
    // edges.
    for (size_t i = 0; i < canvas.mPixels.size(); ++i) {
        const uint32_t c = canvas.mPixels[i];
        const float a = Alpha(c) / 255.0f;
        p[i * 4] = a;
        p[i * 4 + 1] = Red(c) * a;
        p[i * 4 + 2] = Green(c) * a;
        p[i * 4 + 3] = Blue(c) * a;
    }
    std::vector<float> line;
    // Averages count lines of length pixels: stride leads from line to line and step from pixel to
    // pixel, so one function serves rows and columns. Each line is copied first because p is
    // overwritten while its old values are still needed.
    auto pass = [&](int count, int length, size_t stride, size_t step) {
        for (int k = 0; k < count; ++k) {
            const size_t base = static_cast<size_t>(k) * stride;
            line.assign(static_cast<size_t>(length) * 4, 0.0f);
            for (int i = 0; i < length; ++i)
                for (int c = 0; c < 4; ++c)
                    line[static_cast<size_t>(i) * 4 + c] = p[(base + static_cast<size_t>(i) * step) * 4 + c];
            for (int i = 0; i < length; ++i)
                for (int c = 0; c < 4; ++c) {
                    float sum = 0;
                    for (int d = -radius; d <= radius; ++d) {
                        const int at = std::clamp(i + d, 0, length - 1);
                        sum += line[static_cast<size_t>(at) * 4 + c];
                    }
                    p[(base + static_cast<size_t>(i) * step) * 4 + c] = sum / (2 * radius + 1);
                }
        }
    };
    // Three box averages in a row come close to a Gaussian blur.
    for (int round = 0; round < 3; ++round) {
        pass(h, w, static_cast<size_t>(w), 1);
        pass(w, h, 1, static_cast<size_t>(w));
    }
    for (size_t i = 0; i < canvas.mPixels.size(); ++i) {
        const float a = p[i * 4];
        // Dividing by a undoes the weighting; the threshold keeps an alpha of zero out of the
        // division.
        canvas.mPixels[i] = a > 0.002f ? Argb(static_cast<int>(a * 255 + 0.5f), static_cast<int>(p[i * 4 + 1] / a + 0.5f),
                                             static_cast<int>(p[i * 4 + 2] / a + 0.5f), static_cast<int>(p[i * 4 + 3] / a + 0.5f))
                                       : 0u;
    }
}

void Outline(Canvas& canvas, float thickness, uint32_t colour)
{
    const int w = canvas.mWidth, h = canvas.mHeight;
    const int reach = static_cast<int>(std::ceil(thickness)) + 1;
    Canvas band(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float cover = 0;
            for (int dy = -reach; dy <= reach; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                        continue;
                    // Cover is full up to thickness - 0.5 from a solid pixel and fades to none one
                    // pixel further out. With thickness 1.4, a pixel at distance 1 gets 0.9.
                    const float near = std::clamp(thickness + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
                    cover = std::max(cover, near * Alpha(canvas.At(sx, sy)) / 255.0f);
                }
            if (cover > 0)
                band.Set(x, y, WithAlpha(colour, static_cast<int>(Alpha(colour) * cover + 0.5f)));
        }
    band.Draw(canvas, 0, 0);
    canvas = std::move(band);
}

void DropShadow(Canvas& canvas, int dx, int dy, int blur, uint32_t colour)
{
    Canvas shadow(canvas.mWidth, canvas.mHeight);
    for (int y = 0; y < canvas.mHeight; ++y)
        for (int x = 0; x < canvas.mWidth; ++x) {
            // Looks back to the pixel that casts its shadow here. The alphas multiply: a pixel of
            // 190 under a shadow colour of 80 gives 59.
            const int sx = x - dx, sy = y - dy;
            if (sx < 0 || sy < 0 || sx >= canvas.mWidth || sy >= canvas.mHeight)
                continue;
            const int a = Alpha(canvas.At(sx, sy)) * Alpha(colour) / 255;
            if (a > 0)
                shadow.Set(x, y, WithAlpha(colour, a));
        }
    Blur(shadow, blur);
    shadow.Draw(canvas, 0, 0);
    canvas = std::move(shadow);
}

void LightHeightField(Canvas& canvas, const std::vector<float>& heights, float strength, Vec3 light)
{
    const int w = canvas.mWidth, h = canvas.mHeight;
    if (heights.size() != static_cast<size_t>(w) * h)
        return;
    light = Normalized(light);
    auto at = [&](int x, int y) { return heights[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)]; };
    const float flat = light.z;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t& p = canvas.mPixels[static_cast<size_t>(y) * w + x];
            if (Alpha(p) == 0)
                continue;
            const Vec3 n = Normalized({ (at(x - 1, y) - at(x + 1, y)) * strength, (at(x, y - 1) - at(x, y + 1)) * strength, 2.0f });
            // Level ground has the normal (0, 0, 1), so shade is 1 and the brightness factor is 1
            // as long as flat is at least 0.05. Slopes towards the light reach a factor of 1.6,
            // and those turned away drop to 0.35.
            const float shade = std::clamp(Dot(n, light) / std::max(flat, 0.05f), 0.0f, 2.0f);
            p = shade >= 1.0f ? WithAlpha(Shade(p, 1.0f + (shade - 1.0f) * 0.6f), Alpha(p)) : WithAlpha(Shade(p, 0.35f + 0.65f * shade), Alpha(p));
        }
}

void LitBall(Canvas& canvas, float cx, float cy, float radius, uint32_t colour, int samples)
{
    Sphere ball;
    ball.mCx = cx;
    ball.mCy = cy;
    ball.mRadius = radius;
    ball.mSamples = samples;
    CastSphere(canvas, ball, [colour](Vec3) { return colour; });
}

void GlossyPill(Canvas& c, float x, float y, float w, float h, float radius, uint32_t colour, bool shadow)
{
    Canvas layer(c.mWidth, c.mHeight);
    layer.RoundRect(x, y, w, h, radius, Shade(colour, 0.5f));
    Canvas body(c.mWidth, c.mHeight);
    // Inset by 2 so that the darker shape beneath shows as a rim. The white serves only as a mask:
    // the loop keeps its alpha and replaces the colour with the gradient.
    body.RoundRect(x + 2, y + 2, w - 4, h - 4, std::max(radius - 2, 1.0f), Rgb(255, 255, 255));
    for (int j = 0; j < body.mHeight; ++j) {
        const float t = std::clamp((j - y) / std::max(h, 1.0f), 0.0f, 1.0f);
        const uint32_t shade = GradientAt({ { 0, Shade(colour, 1.35f) }, { 0.5f, colour }, { 1, Shade(colour, 0.7f) } }, t);
        for (int i = 0; i < body.mWidth; ++i) {
            uint32_t& p = body.mPixels[static_cast<size_t>(j) * body.mWidth + i];
            if (Alpha(p) != 0)
                p = WithAlpha(shade, Alpha(p));
        }
    }
    layer.Draw(body, 0, 0);
    layer.RoundRect(x + 5, y + 3, w - 10, (h - 6) * 0.42f, std::max(radius - 4, 1.0f), WithAlpha(Rgb(255, 255, 255), 80));
    if (shadow)
        DropShadow(layer, 0, 2, 1, Argb(120, 0, 0, 0));
    c.Draw(layer, 0, 0);
}

} // namespace Kolvi::Datagen
