/*
 * Paints a ball by casting it as a sphere and asking for a colour at the surface points hit.
 * PaintVornBall sets the sphere's place, squash and rotation, then hands CastSphere a callback
 * into VornSkin. VornSkin starts from the plain colour and lays band, spots, cheeks, eyes and
 * mouth over it in that order, so a later layer covers an earlier one.
 */
#include "game/foundation/VornPainter.h"

#include "framework/graphics/SphereCast.h"

#include <algorithm>
#include <cmath>

namespace Kolvi::Paint {

uint32_t PieceColor(int colour)
{
    static const uint32_t colours[]
        = { Rgb(255, 255, 255), Rgb(255, 32, 32), Rgb(255, 231, 24), Rgb(60, 194, 42), Rgb(57, 173, 255),
              Rgb(41, 72, 203), Rgb(255, 37, 176), Rgb(20, 20, 20), Rgb(96, 78, 118) };
    // An index outside 0 to 8 falls back to entry 0, white, so it cannot read past the table.
    return colours[colour >= 0 && colour <= 8 ? colour : 0];
}

namespace {

constexpr uint32_t kInk = Rgb(28, 20, 34);

uint32_t Over(uint32_t base, uint32_t top, float amount)
{
    // The top colour takes the base's alpha, so a layer tints without changing opacity. The clamp
    // lets callers pass overshooting ramps.
    return Mix(base, WithAlpha(top, Alpha(base)), std::clamp(amount, 0.0f, 1.0f));
}

// The ball's colour at a point of its surface (its own frame: the face looks
// along +z, y runs down).
uint32_t VornSkin(Vec3 q, uint32_t colour, bool final, const VornFace& f)
{
    uint32_t c = colour;
    // The band round the sides and back, and spots on the back.
    if (f.mBand) {
        const uint32_t band = final ? Rgb(255, 205, 80) : Mix(colour, Rgb(255, 255, 255), 0.5f);
        const float bandEdge = std::fabs(q.y) - 0.15f;
        // The band is solid up to |y| = 0.15 and gone at 0.18; towards the face it fades between z
        // = 0.35 and 0.45.
        if (q.z < 0.45f && bandEdge < 0.03f)
            c = Over(c, band,
                std::clamp((0.03f - bandEdge) / 0.03f, 0.0f, 1.0f)
                    * std::clamp((0.45f - q.z) / 0.1f, 0.0f, 1.0f));
        for (const Vec3 spot :
            { Vec3 { 0.55f, -0.62f, -0.56f }, Vec3 { -0.6f, 0.55f, -0.58f }, Vec3 { 0.1f, 0.7f, -0.7f } }) {
            const float d = Dot(q, Normalized(spot));
            // The dot product is the cosine of the angle to the spot's centre, so a spot reaches
            // about 18 degrees out and is solid from 0.962 on.
            if (d > 0.95f)
                c = Over(c, band, (d - 0.95f) / 0.012f);
        }
    }
    // The tests below use just x and y, so without this return the face would also appear on the
    // back.
    if (q.z <= 0.2f)
        return c;
    // The cheeks.
    if (f.mBlush)
        for (float side : { -1.0f, 1.0f }) {
            const float dx = q.x - side * 0.52f, dy = q.y - 0.12f;
            const float d = (dx * dx + dy * dy) / (0.12f * 0.12f);
            if (d < 1)
                c = Over(c, Rgb(255, 120, 140), 0.35f * (1 - d));
        }
    // The eyes with their lids.
    for (float side : { -1.0f, 1.0f }) {
        const float ex = side * 0.31f, ey = -0.2f;
        const float dx = (q.x - ex) / 0.19f, dy = (q.y - ey) / 0.25f;
        const float r2 = dx * dx + dy * dy;
        if (r2 > 1.3f)
            continue;
        if (r2 > 1.0f) { // a thin dark rim
            c = Over(c, kInk, (1.3f - r2) / 0.3f * 0.8f);
            continue;
        }
        // mOpen 1 puts the edge at -1, the eye's top; 0.5 puts it at 0, the middle; 0 at 1,
        // covering the whole eye.
        const float lid = -1.0f + 2.0f * (1.0f - f.mOpen); // the lid's edge, from the top
        if (dy < lid) {
            c = Shade(colour, 0.85f);
            if (dy > lid - 0.2f)
                c = Over(c, kInk, (dy - lid + 0.2f) / 0.2f);
            continue;
        }
        uint32_t eye = Rgb(255, 255, 255);
        const float px = (q.x - ex - f.mLookX * 0.07f) / 0.1f, py = (q.y - ey - f.mLookY * 0.09f) / 0.12f;
        const float p2 = px * px + py * py;
        if (p2 < 1.0f)
            eye = kInk;
        const float hx = px + 0.35f, hy = py + 0.4f;
        if (hx * hx + hy * hy < 0.12f)
            eye = Rgb(255, 255, 255);
        c = eye;
    }
    // The mouth: a line bent by the smile, or open.
    const float mx = q.x, my = q.y - 0.3f;
    if (f.mMouthOpen > 0.05f) {
        const float ox = mx / 0.14f, oy = (my - 0.02f) / (0.12f * f.mMouthOpen + 0.02f);
        const float o2 = ox * ox + oy * oy;
        if (o2 < 1.0f)
            c = oy > 0.3f ? Rgb(235, 100, 110) : Rgb(110, 20, 35);
        else if (o2 < 1.35f)
            c = Over(c, kInk, (1.35f - o2) / 0.35f);
    } else if (std::fabs(mx) < 0.17f) {
        // As y runs down, a smile of 1 lowers the middle by 0.087 while the ends, at mx = 0.17,
        // stay near 0; a negative smile bends it the other way.
        const float curve = f.mSmile * 3.0f * (0.029f - mx * mx);
        const float d = std::fabs(my - curve);
        if (d < 0.035f)
            c = Over(c, kInk, (0.035f - d) / 0.015f);
    }
    return c;
}

} // namespace

void PaintVornBall(Canvas& c, float cx, float cy, float r, uint32_t colour, bool final, const VornFace& face,
    float roll, float yaw, float squash, int samples)
{
    Sphere s;
    s.mCx = cx;
    // Moving the centre down by the lost height keeps the lower edge at cy + r: radius 50 squashed
    // to 0.8 sits 10 px lower.
    s.mCy = cy + r * (1 - squash);
    s.mRadius = r;
    s.mSquashY = squash;
    s.mSamples = samples;
    float z[9], y[9];
    RotationZ(roll, z);
    RotationY(yaw, y);
    Multiply(y, z, s.mRotation);
    CastSphere(c, s, [&](Vec3 q) { return VornSkin(q, colour, final, face); });
}

} // namespace Kolvi::Paint
