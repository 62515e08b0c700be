#include "tools/datagen/Catalogue.h"
#include "tools/datagen/PaintKit.h"
#include "tools/datagen/Painting.h"

#include <algorithm>
#include <cmath>

// The vorns: one creature for every strip, a ray-cast ball in the piece's
// colour with a lighter band round its sides, eyes with lids and a mouth
// painted on the ball itself, lit by one fixed light. The strips turn, roll,
// blink and squash that ball; the flock's and the flyers' strips add wings,
// feet and tears round it.

namespace Kolvi::Datagen {

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kInk = Rgb(28, 20, 34);

// What the face shows.
struct Face {
    float mOpen = 1; // eyelids: 1 open, 0 shut
    float mLookX = 0, mLookY = 0; // pupils, -1 to 1
    float mSmile = 0.5f; // -1 sad to 1 happy
    float mMouthOpen = 0; // 0 shut to 1 wide
    bool mBlush = true;
};

uint32_t Over(uint32_t base, uint32_t top, float amount)
{
    return Mix(base, WithAlpha(top, Alpha(base)), std::clamp(amount, 0.0f, 1.0f));
}

// The ball's colour at a point of its surface (its own frame: the face looks
// along +z, y runs down).
uint32_t VornSkin(Vec3 q, uint32_t colour, bool final, const Face& f)
{
    uint32_t c = colour;
    // The band round the sides and back, and spots on the back.
    const uint32_t band = final ? Rgb(255, 205, 80) : Mix(colour, Rgb(255, 255, 255), 0.5f);
    const float bandEdge = std::fabs(q.y) - 0.15f;
    if (q.z < 0.45f && bandEdge < 0.03f)
        c = Over(c, band, std::clamp((0.03f - bandEdge) / 0.03f, 0.0f, 1.0f) * std::clamp((0.45f - q.z) / 0.1f, 0.0f, 1.0f));
    for (const Vec3 spot : { Vec3 { 0.55f, -0.62f, -0.56f }, Vec3 { -0.6f, 0.55f, -0.58f }, Vec3 { 0.1f, 0.7f, -0.7f } }) {
        const float d = Dot(q, Normalized(spot));
        if (d > 0.95f)
            c = Over(c, band, (d - 0.95f) / 0.012f);
    }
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
        const float curve = f.mSmile * 3.0f * (0.029f - mx * mx);
        const float d = std::fabs(my - curve);
        if (d < 0.035f)
            c = Over(c, kInk, (0.035f - d) / 0.015f);
    }
    return c;
}

// The ball of a cel; roll turns it in the picture's plane, yaw aside (face to
// the right), squash flattens it.
void Ball(Canvas& c, float cx, float cy, float r, uint32_t colour, bool final, const Face& face, float roll = 0,
    float yaw = 0, float squash = 1)
{
    Sphere s;
    s.mCx = cx;
    s.mCy = cy + r * (1 - squash);
    s.mRadius = r;
    s.mSquashY = squash;
    float z[9], y[9];
    RotationZ(roll, z);
    RotationY(yaw, y);
    Multiply(y, z, s.mRotation);
    CastSphere(c, s, [&](Vec3 q) { return VornSkin(q, colour, final, face); });
}

// A small wing on each side, flap 0 (down) to 1 (up).
void Wings(Canvas& c, float cx, float cy, float r, float flap, uint32_t colour)
{
    const uint32_t wing = Mix(colour, Rgb(255, 255, 255), 0.6f);
    for (int side = -1; side <= 1; side += 2) {
        const float baseX = cx + side * r * 0.8f;
        const float tipX = cx + side * r * 1.45f;
        const float tipY = cy - r * (0.9f * flap - 0.2f);
        c.Line(baseX, cy, tipX, tipY, r * 0.42f, Shade(wing, 0.7f));
        c.Line(baseX, cy, tipX, tipY, r * 0.3f, wing);
        c.Line(baseX, cy + r * 0.15f, tipX, tipY + r * 0.25f, r * 0.22f, wing);
    }
}

} // namespace

void PaintVorn(Cel& cel, const CatalogueEntry& e)
{
    Canvas& c = cel.mCanvas;
    const uint32_t colour = PieceColor(e.mParam);
    const bool final = e.mParam == 8;
    const float phase = cel.Phase();
    const float wave = std::sin(phase * 2 * kPi);
    const float step = static_cast<float>(cel.mIndex) / std::max(cel.mCount - 1, 1);
    float cx = cel.CentreX(), cy = cel.CentreY();
    // A 36-pixel vorn fills its cel but for a pixel; the 46-pixel cels hold
    // the same vorn with room around it.
    float r = cel.mWidth >= 36 ? 17.0f : std::min(cel.mWidth, cel.mHeight) * 0.44f;
    Face face;
    if (final) {
        face.mSmile = -0.4f;
        face.mOpen = 0.6f;
        face.mBlush = false;
    }

    switch (e.mArt) {
    case Art::VORN_BODY:
        Ball(c, cx, cy, r, colour, final, face);
        return;
    case Art::VORN_FINAL:
        face.mLookY = 0.5f;
        Ball(c, cx, cy, r, colour, final, face);
        return;
    case Art::VORN_ROLL: // once round, clockwise as it rolls to the right
        Ball(c, cx, cy, r, colour, final, face, -phase * 2 * kPi);
        return;
    case Art::VORN_TURNED:
        face.mLookX = 1;
        Ball(c, cx, cy, r, colour, final, face, -phase * 2 * kPi, 1.0f);
        return;
    case Art::VORN_CRAZY:
        face.mOpen = 1;
        face.mLookX = std::cos(phase * 4 * kPi);
        face.mLookY = std::sin(phase * 4 * kPi);
        face.mMouthOpen = 0.7f;
        Ball(c, cx, cy, r, colour, final, face, -phase * 4 * kPi);
        return;
    case Art::VORN_TURN:
        face.mLookX = step;
        Ball(c, cx, cy, r, colour, final, face, 0, step * 1.0f);
        return;
    case Art::VORN_DOZE:
        face.mOpen = 1.0f - step;
        face.mLookY = 0.5f;
        face.mSmile = 0.1f;
        Ball(c, cx, cy, r, colour, final, face);
        return;
    case Art::VORN_SLEEP:
        face.mOpen = 0;
        face.mMouthOpen = 0.15f + 0.1f * (wave + 1);
        Ball(c, cx, cy, r, colour, final, face, 0, 0, 0.96f + 0.04f * wave);
        return;
    case Art::VORN_HIT:
        face.mOpen = cel.mIndex % 2 == 0 ? 1.0f : 0.0f;
        face.mSmile = -0.3f + 0.1f * cel.mIndex;
        Ball(c, cx, cy, r, colour, final, face);
        return;
    case Art::VORN_FLIGHT:
        Wings(c, cx, cy, r, step, colour);
        face.mLookY = -0.6f;
        face.mSmile = 0.8f;
        Ball(c, cx, cy, r, colour, final, face);
        return;
    case Art::VORN_FLY_SMALL:
    case Art::VORN_FLY:
        // Facing right; mirrored by the game for leftward flight.
        Wings(c, cx - r * 0.1f, cy, r, 0.5f + 0.5f * wave, colour);
        face.mLookX = 1;
        Ball(c, cx, cy, r, colour, final, face, 0, 0.5f);
        return;
    case Art::VORN_TUMBLE:
        Wings(c, cx, cy, r, 0.3f + 0.3f * wave, colour);
        face.mLookX = std::cos(phase * 2 * kPi);
        face.mLookY = std::sin(phase * 2 * kPi);
        face.mSmile = -0.4f;
        face.mMouthOpen = 0.4f;
        Ball(c, cx, cy, r, colour, final, face, phase * 2 * kPi);
        return;
    case Art::VORN_YAWN: {
        const float open = std::sin(phase * kPi);
        face.mOpen = 1.0f - open * 0.85f;
        face.mMouthOpen = open;
        Ball(c, cx, cy, r, colour, final, face, 0, 0, 1.0f + 0.03f * open);
        return;
    }
    case Art::VORN_CHEER:
        cy -= step * 5.0f;
        Wings(c, cx, cy, r, step, colour);
        face.mLookY = -0.6f;
        face.mSmile = 1;
        face.mMouthOpen = 0.35f * step;
        Ball(c, cx, cy, r, colour, final, face);
        return;
    case Art::VORN_SWAY:
        face.mLookX = wave;
        face.mSmile = 1;
        Ball(c, cx + wave * 3.0f, cy, r, colour, final, face, wave * 0.25f);
        return;
    case Art::VORN_HAPPY:
        face.mLookX = std::cos(cel.mIndex * 1.7f);
        face.mLookY = std::sin(cel.mIndex * 2.3f);
        face.mOpen = 0.7f + 0.3f * (cel.mIndex % 3) / 2;
        face.mSmile = 0.5f + 0.5f * (cel.mIndex % 4) / 3;
        face.mMouthOpen = cel.mIndex % 5 == 0 ? 0.4f : 0;
        Ball(c, cx, cy - (cel.mIndex % 4 == 1 ? 2.0f : 0.0f), r, colour, final, face);
        return;
    case Art::VORN_SAD:
        face.mLookX = std::cos(cel.mIndex * 1.3f) * 0.5f;
        face.mLookY = 0.8f;
        face.mOpen = 0.5f + 0.5f * (cel.mIndex % 3) / 2;
        face.mSmile = -0.4f - 0.6f * (cel.mIndex % 4) / 3;
        face.mBlush = false;
        Ball(c, cx, cy + 1, r, colour, final, face, 0, 0, 0.97f);
        if (cel.mIndex % 3 == 1)
            c.Ellipse(cx + r * 0.35f, cy + r * 0.05f + cel.mIndex % 5, 1.6f, 2.6f, Rgb(120, 200, 255));
        return;
    case Art::VORN_WALK: {
        for (int side = -1; side <= 1; side += 2)
            c.Ellipse(cx + side * r * 0.45f + wave * side * 2.5f, cy + r * 0.98f - std::max(0.0f, wave * side) * 2.0f,
                r * 0.3f, r * 0.16f, Shade(colour, 0.55f));
        face.mLookX = -1;
        Ball(c, cx, cy - std::fabs(wave) * 1.5f, r, colour, final, face, 0, -0.5f);
        return;
    }
    default:
        return;
    }
}

} // namespace Kolvi::Datagen
