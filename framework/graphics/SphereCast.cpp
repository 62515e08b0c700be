/*
 * Paints a shaded ball sample by sample. CastSphere hands FillSampled the ball's bounding box and
 * a colour function; FillSampled calls that function n x n times a pixel and blends the average
 * onto the canvas. For a sample on the ball the function rebuilds the surface normal from the
 * position in the disc, turns it by the rotation to look up the texture, then shades the result.
 * The rotation builders and Multiply make the 3 x 3 matrix for this, stored row by row.
 */
#include "framework/graphics/SphereCast.h"

#include <algorithm>
#include <cmath>

namespace Kolvi::Paint {

Vec3 Normalized(Vec3 v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector has no direction and comes back unchanged rather than divided by zero.
    return length > 0 ? Vec3 { v.x / length, v.y / length, v.z / length } : v;
}

float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void FillSampled(Canvas& canvas, int x, int y, int width, int height, int n,
    const std::function<uint32_t(float, float)>& colour)
{
    n = std::max(n, 1);
    for (int j = y; j < y + height; ++j)
        for (int i = x; i < x + width; ++i) {
            float a = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx) {
                    const uint32_t c = colour(i + (sx + 0.5f) / n, j + (sy + 0.5f) / n);
                    // Colours are summed weighted by alpha, so clear samples do not darken the
                    // edge. With n = 2, one opaque sample of red 200 and three clear ones give a =
                    // 1 and r = 200: the pixel gets red 200 at alpha 64.
                    const float ca = Alpha(c) / 255.0f;
                    a += ca;
                    r += Red(c) * ca;
                    g += Green(c) * ca;
                    b += Blue(c) * ca;
                }
            if (a <= 0)
                continue;
            canvas.Blend(i, j, Argb(static_cast<int>(a / (n * n) * 255 + 0.5f), static_cast<int>(r / a + 0.5f),
                static_cast<int>(g / a + 0.5f), static_cast<int>(b / a + 0.5f)));
        }
}

void CastSphere(Canvas& canvas, const Sphere& s, const std::function<uint32_t(Vec3)>& texture)
{
    const Vec3 light = Normalized(s.mLight);
    // The direction halfway between the light and the viewer, who looks along z.
    const Vec3 half = Normalized({ light.x, light.y, light.z + 1.0f });
    const float ry = s.mRadius * s.mSquashY;
    const int x0 = static_cast<int>(std::floor(s.mCx - s.mRadius)), x1 = static_cast<int>(std::ceil(s.mCx + s.mRadius));
    const int y0 = static_cast<int>(std::floor(s.mCy - ry)), y1 = static_cast<int>(std::ceil(s.mCy + ry));
    const float* m = s.mRotation;
    FillSampled(canvas, x0, y0, x1 - x0, y1 - y0, s.mSamples, [&](float px, float py) -> uint32_t {
        const float nx = (px - s.mCx) / s.mRadius, ny = (py - s.mCy) / ry;
        const float d2 = nx * nx + ny * ny;
        // Outside the disc the sample is clear; this also keeps the square root below from a
        // negative argument.
        if (d2 >= 1.0f)
            return 0u;
        const Vec3 n { nx, ny, std::sqrt(1.0f - d2) };
        // Only the texture lookup uses the turned normal. The shading keeps the unturned one, so
        // the light stays put while the ball rolls.
        const Vec3 body { m[0] * n.x + m[1] * n.y + m[2] * n.z, m[3] * n.x + m[4] * n.y + m[5] * n.z,
            m[6] * n.x + m[7] * n.y + m[8] * n.z };
        const uint32_t base = texture(body);
        const float diffuse = std::max(0.0f, Dot(n, light));
        const float lit = s.mAmbient + s.mDiffuse * diffuse;
        // A soft darkening towards the rim, and the highlight.
        const float rim = 0.8f + 0.2f * n.z;
        const float highlight = s.mShine * std::pow(std::max(0.0f, Dot(n, half)), 28.0f);
        auto channel = [&](int v) { return std::clamp(static_cast<int>(v * lit * rim + 255 * highlight + 0.5f), 0, 255); };
        return Argb(Alpha(base), channel(Red(base)), channel(Green(base)), channel(Blue(base)));
    });
}

void RotationZ(float a, float out[9])
{
    const float c = std::cos(a), s = std::sin(a);
    const float m[9] = { c, -s, 0, s, c, 0, 0, 0, 1 };
    std::copy(m, m + 9, out);
}

void RotationY(float a, float out[9])
{
    const float c = std::cos(a), s = std::sin(a);
    const float m[9] = { c, 0, s, 0, 1, 0, -s, 0, c };
    std::copy(m, m + 9, out);
}

void RotationX(float a, float out[9])
{
    const float c = std::cos(a), s = std::sin(a);
    const float m[9] = { 1, 0, 0, 0, c, -s, 0, s, c };
    std::copy(m, m + 9, out);
}

void Multiply(const float a[9], const float b[9], float out[9])
{
    // Built in a local array first, so out may be the same array as a or b.
    float r[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    std::copy(r, r + 9, out);
}

} // namespace Kolvi::Paint
