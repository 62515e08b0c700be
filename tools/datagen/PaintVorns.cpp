#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Painting.h"

#include <algorithm>
#include <cmath>

// The vorns: shaded balls in the piece colours with a face; every cel of a
// strip changes something visible (a turning mark, the eyes, the mouth, the
// wings, the height).

namespace Kolvi::Datagen {

namespace {

constexpr float kPi = 3.14159265f;
constexpr uint32_t kInk = Rgb(25, 20, 30);

// Two eyes; look moves the pupils (-1..1 each way), open 0 (shut) to 1.
void Eyes(Canvas& c, float cx, float cy, float r, float lookX, float lookY, float open, float spread = 0.33f)
{
    for (int side = -1; side <= 1; side += 2) {
        const float ex = cx + side * r * spread + lookX * r * 0.12f;
        const float ey = cy - r * 0.18f + lookY * r * 0.08f;
        if (open <= 0.12f) {
            c.Line(ex - r * 0.2f, ey, ex + r * 0.2f, ey, std::max(1.2f, r * 0.09f), kInk);
            continue;
        }
        c.Ellipse(ex, ey, r * 0.22f, r * 0.26f * open, Rgb(255, 255, 255));
        c.Ellipse(ex + lookX * r * 0.08f, ey + lookY * r * 0.06f, r * 0.11f, r * 0.13f * std::min(open, 1.0f), kInk);
    }
}

// A mouth: smile -1 (sad) to 1 (happy), open 0 to 1.
void Mouth(Canvas& c, float cx, float cy, float r, float smile, float open)
{
    const float my = cy + r * 0.38f;
    if (open > 0.05f) {
        c.Ellipse(cx, my, r * 0.22f, r * 0.22f * open + 0.5f, Rgb(120, 20, 30));
        return;
    }
    const int steps = 8;
    for (int i = 0; i < steps; ++i) {
        const float t0 = -1.0f + 2.0f * i / steps, t1 = -1.0f + 2.0f * (i + 1) / steps;
        const float w = r * 0.3f, bend = r * 0.14f * smile;
        c.Line(cx + t0 * w, my + bend * (1 - t0 * t0), cx + t1 * w, my + bend * (1 - t1 * t1),
            std::max(1.2f, r * 0.08f), kInk);
    }
}

// A small wing on each side, flap 0 (down) to 1 (up).
void Wings(Canvas& c, float cx, float cy, float r, float flap, uint32_t colour)
{
    const uint32_t wing = Mix(colour, Rgb(255, 255, 255), 0.55f);
    for (int side = -1; side <= 1; side += 2) {
        const float baseX = cx + side * r * 0.85f;
        const float tipX = cx + side * r * 1.45f;
        const float tipY = cy - r * (0.9f * flap - 0.2f);
        c.Line(baseX, cy, tipX, tipY, r * 0.35f, wing);
        c.Line(baseX, cy + r * 0.15f, tipX, tipY + r * 0.25f, r * 0.25f, wing);
    }
}

// A mark on the ball that goes round as it rolls.
void RollMark(Canvas& c, float cx, float cy, float r, float angle, uint32_t colour)
{
    const uint32_t mark = Mix(colour, Rgb(255, 255, 255), 0.6f);
    const float mx = cx + std::cos(angle) * r * 0.62f, my = cy + std::sin(angle) * r * 0.62f;
    c.Disc(mx, my, r * 0.16f, WithAlpha(mark, 200));
}

uint32_t BodyColour(const CatalogueEntry& e)
{
    return PieceColor(e.mParam);
}

} // namespace

void PaintVorn(Cel& cel, const CatalogueEntry& e)
{
    Canvas& c = cel.mCanvas;
    const uint32_t colour = BodyColour(e);
    const float phase = cel.Phase();
    const float wave = std::sin(phase * 2 * kPi);
    const bool final = e.mParam == 8;
    float cx = cel.CentreX(), cy = cel.CentreY();
    float r = std::min(cel.mWidth, cel.mHeight) * 0.44f;
    if (cel.mWidth >= 46)
        r = 16.0f; // the 46-pixel cels hold a 36-pixel vorn with room around it

    switch (e.mArt) {
    case Art::VORN_BODY:
        c.Ball(cx, cy, r, colour);
        Eyes(c, cx, cy, r, 0, 0, 1);
        Mouth(c, cx, cy, r, final ? -0.5f : 0.6f, 0);
        return;
    case Art::VORN_FINAL:
        c.Ball(cx, cy, r, colour);
        c.Ring(cx, cy, r * 0.78f, 2.0f, WithAlpha(Rgb(255, 210, 90), 200));
        Eyes(c, cx, cy, r, 0, 0.4f, 0.7f);
        return;
    case Art::VORN_ROLL:
    case Art::VORN_TURNED: {
        c.Ball(cx, cy, r, colour);
        RollMark(c, cx, cy, r, phase * 2 * kPi, colour);
        const float look = e.mArt == Art::VORN_TURNED ? 1.0f : 0.0f;
        Eyes(c, cx, cy, r, look, 0, final ? 0.6f : 1.0f);
        Mouth(c, cx, cy, r, final ? -0.5f : 0.5f, 0);
        return;
    }
    case Art::VORN_CRAZY:
        c.Ball(cx, cy, r, colour);
        for (int k = 0; k < 3; ++k)
            RollMark(c, cx, cy, r, phase * 2 * kPi + k * 2.094f, Rgb(255, 120, 40));
        Eyes(c, cx, cy, r, std::cos(phase * 4 * kPi), std::sin(phase * 4 * kPi), 1.15f);
        Mouth(c, cx, cy, r, 0, 0.6f);
        return;
    case Art::VORN_TURN:
        c.Ball(cx, cy, r, colour);
        Eyes(c, cx, cy, r, phase * 1.2f, 0, 1);
        Mouth(c, cx, cy, r, 0.4f, 0);
        return;
    case Art::VORN_DOZE:
        c.Ball(cx, cy, r, colour);
        Eyes(c, cx, cy, r, 0, 0.5f, 1.0f - static_cast<float>(cel.mIndex) / std::max(cel.mCount - 1, 1));
        Mouth(c, cx, cy, r, 0.1f, 0);
        return;
    case Art::VORN_SLEEP: {
        c.Ball(cx, cy, r, colour);
        Eyes(c, cx, cy, r, 0, 0, 0);
        Mouth(c, cx, cy, r, 0, 0.15f + 0.1f * wave);
        const float zx = cx + r * 0.55f + phase * r * 0.3f, zy = cy - r * 0.5f - phase * r * 0.6f;
        c.Disc(zx, zy, r * (0.1f + 0.12f * phase), WithAlpha(Rgb(255, 255, 255), 210));
        return;
    }
    case Art::VORN_HIT:
        c.Ball(cx, cy, r, colour);
        Eyes(c, cx, cy, r, 0, 0, cel.mIndex % 2 == 0 ? 1.0f : 0.0f);
        Mouth(c, cx, cy, r, -0.3f + 0.1f * cel.mIndex, 0);
        return;
    case Art::VORN_FLIGHT:
        Wings(c, cx, cy, r, static_cast<float>(cel.mIndex) / std::max(cel.mCount - 1, 1), colour);
        c.Ball(cx, cy, r, colour);
        Eyes(c, cx, cy, r, 0, -0.5f, 1);
        Mouth(c, cx, cy, r, 0.8f, 0);
        return;
    case Art::VORN_FLY_SMALL:
    case Art::VORN_FLY:
        // Facing right; mirrored by the game for leftward flight.
        Wings(c, cx - r * 0.1f, cy, r, 0.5f + 0.5f * wave, colour);
        c.Ball(cx, cy, r, colour);
        Eyes(c, cx, cy, r, 1, 0, 1, 0.28f);
        return;
    case Art::VORN_TUMBLE: {
        const float a = phase * 2 * kPi;
        Wings(c, cx, cy, r, 0.3f + 0.3f * wave, colour);
        c.Ball(cx, cy, r, colour);
        Eyes(c, cx, cy, r, std::cos(a), std::sin(a), 0.8f);
        Mouth(c, cx, cy, r, -0.4f, 0.4f);
        return;
    }
    case Art::VORN_YAWN: {
        const float open = std::sin(phase * kPi);
        c.Ball(cx, cy, r, colour);
        Eyes(c, cx, cy, r, 0, 0, 1.0f - open * 0.8f);
        Mouth(c, cx, cy, r, 0, open);
        return;
    }
    case Art::VORN_CHEER: {
        const float lift = static_cast<float>(cel.mIndex) / std::max(cel.mCount - 1, 1);
        cy -= lift * 5.0f;
        Wings(c, cx, cy, r, lift, colour);
        c.Ball(cx, cy, r, colour);
        Eyes(c, cx, cy, r, 0, -0.5f, 0.9f);
        Mouth(c, cx, cy, r, 1, 0.3f * lift);
        return;
    }
    case Art::VORN_SWAY:
        cx += wave * 3.0f;
        c.Ball(cx, cy, r, colour);
        Eyes(c, cx, cy, r, wave, 0, 1);
        Mouth(c, cx, cy, r, 1, 0);
        return;
    case Art::VORN_HAPPY:
        c.Ball(cx, cy, r, colour);
        Eyes(c, cx, cy, r, std::cos(cel.mIndex * 1.7f), std::sin(cel.mIndex * 2.3f), 0.7f + 0.3f * (cel.mIndex % 3) / 2);
        Mouth(c, cx, cy, r, 0.5f + 0.5f * (cel.mIndex % 4) / 3, cel.mIndex % 5 == 0 ? 0.4f : 0);
        return;
    case Art::VORN_SAD:
        c.Ball(cx, cy, r, colour);
        Eyes(c, cx, cy, r, std::cos(cel.mIndex * 1.3f) * 0.5f, 0.8f, 0.5f + 0.5f * (cel.mIndex % 3) / 2);
        Mouth(c, cx, cy, r, -0.4f - 0.6f * (cel.mIndex % 4) / 3, 0);
        if (cel.mIndex % 3 == 1)
            c.Ellipse(cx + r * 0.4f, cy + r * 0.1f + cel.mIndex % 5, 1.5f, 2.5f, Rgb(120, 200, 255));
        return;
    case Art::VORN_WALK: {
        const float step = wave;
        for (int side = -1; side <= 1; side += 2)
            c.Ellipse(cx + side * r * 0.45f + step * side * 2.5f, cy + r * 1.0f - std::max(0.0f, step * side) * 2.0f,
                r * 0.28f, r * 0.15f, Shade(colour, 0.55f));
        c.Ball(cx, cy - std::fabs(step) * 1.5f, r, colour);
        Eyes(c, cx, cy - std::fabs(step) * 1.5f, r, -1, 0, 1);
        return;
    }
    default:
        return;
    }
}

} // namespace Kolvi::Datagen
