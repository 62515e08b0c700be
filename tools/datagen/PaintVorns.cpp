/*
 * Draws one cel of a ball creature's animation by posing a face and handing it to PaintVornBall.
 * PaintVorn first derives colour, centre, radius and two measures of progress from the entry and
 * the cel, then the case for the strip turns them into gaze, eyes, mouth, roll and squash. A pose
 * depends on no earlier cel, so cels can be painted in any order. Wings and feet are drawn before
 * the ball so that it covers their inner ends, and the tear after it.
 */
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/PaintKit.h"
#include "tools/datagen/Painting.h"

#include <algorithm>
#include <cmath>

// The vorns: one creature for every strip, the vorn painter's ball
// (game/foundation/VornPainter.h). The strips turn, roll, blink and squash
// that ball; the flock's and the flyers' strips add wings, feet and tears
// round it.

namespace Kolvi::Datagen {

namespace {

constexpr float kPi = 3.14159265f;

// A small wing on each side, flap 0 (down) to 1 (up).
void Wings(Canvas& c, float cx, float cy, float r, float flap, uint32_t colour)
{
    const uint32_t wing = Mix(colour, Rgb(255, 255, 255), 0.6f);
    for (int side = -1; side <= 1; side += 2) {
        const float baseX = cx + side * r * 0.8f;
        const float tipX = cx + side * r * 1.45f;
        // With a radius of 17 the tip goes from 3.4 pixels below the centre at flap 0 to 11.9
        // above it at flap 1.
        const float tipY = cy - r * (0.9f * flap - 0.2f);
        // The wide dark stroke comes first, so that it shows as a rim round the narrower light
        // one.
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
    // Phase stops short of 1, so a looping strip does not repeat its first pose, while step
    // reaches 1 in the last cel, for strips that move to an end pose. Over five cels they end at
    // 0.8 and 1. The max keeps a single cel from dividing by zero.
    const float step = static_cast<float>(cel.mIndex) / std::max(cel.mCount - 1, 1);
    float cx = cel.CentreX(), cy = cel.CentreY();
    // A 36-pixel vorn fills its cel but for a pixel; the 46-pixel cels hold
    // the same vorn with room around it.
    float r = cel.mWidth >= 36 ? 17.0f : std::min(cel.mWidth, cel.mHeight) * 0.44f;
    VornFace face;
    // Only a starting face: a case that sets the smile or the eyes replaces these values, the
    // others keep them.
    if (final) {
        face.mSmile = -0.4f;
        face.mOpen = 0.6f;
        face.mBlush = false;
    }

    switch (e.mArt) {
    case Art::VORN_BODY:
        PaintVornBall(c, cx, cy, r, colour, final, face);
        return;
    case Art::VORN_FINAL:
        face.mLookY = 0.5f;
        PaintVornBall(c, cx, cy, r, colour, final, face);
        return;
    case Art::VORN_ROLL: // once round, clockwise as it rolls to the right
        PaintVornBall(c, cx, cy, r, colour, final, face, -phase * 2 * kPi);
        return;
    case Art::VORN_TURNED:
        face.mLookX = 1;
        PaintVornBall(c, cx, cy, r, colour, final, face, -phase * 2 * kPi, 1.0f);
        return;
    case Art::VORN_CRAZY:
        face.mOpen = 1;
        face.mLookX = std::cos(phase * 4 * kPi);
        face.mLookY = std::sin(phase * 4 * kPi);
        face.mMouthOpen = 0.7f;
        PaintVornBall(c, cx, cy, r, colour, final, face, -phase * 4 * kPi);
        return;
    case Art::VORN_TURN:
        // Ends with gaze and turn both at 1, the pose in which VORN_TURNED starts its roll.
        face.mLookX = step;
        PaintVornBall(c, cx, cy, r, colour, final, face, 0, step * 1.0f);
        return;
    case Art::VORN_DOZE:
        face.mOpen = 1.0f - step;
        face.mLookY = 0.5f;
        face.mSmile = 0.1f;
        PaintVornBall(c, cx, cy, r, colour, final, face);
        return;
    case Art::VORN_SLEEP:
        face.mOpen = 0;
        // The sine makes it breathe: the mouth swings between 0.15 and 0.35, the squash between
        // 0.92 and 1.
        face.mMouthOpen = 0.15f + 0.1f * (wave + 1);
        PaintVornBall(c, cx, cy, r, colour, final, face, 0, 0, 0.96f + 0.04f * wave);
        return;
    case Art::VORN_HIT:
        face.mOpen = cel.mIndex % 2 == 0 ? 1.0f : 0.0f;
        face.mSmile = -0.3f + 0.1f * cel.mIndex;
        PaintVornBall(c, cx, cy, r, colour, final, face);
        return;
    case Art::VORN_FLIGHT:
        Wings(c, cx, cy, r, step, colour);
        face.mLookY = -0.6f;
        face.mSmile = 0.8f;
        PaintVornBall(c, cx, cy, r, colour, final, face);
        return;
    case Art::VORN_FLY_SMALL:
    case Art::VORN_FLY:
        // Facing right; mirrored by the game for leftward flight.
        Wings(c, cx - r * 0.1f, cy, r, 0.5f + 0.5f * wave, colour);
        face.mLookX = 1;
        PaintVornBall(c, cx, cy, r, colour, final, face, 0, 0.5f);
        return;
    case Art::VORN_TUMBLE:
        Wings(c, cx, cy, r, 0.3f + 0.3f * wave, colour);
        face.mLookX = std::cos(phase * 2 * kPi);
        face.mLookY = std::sin(phase * 2 * kPi);
        face.mSmile = -0.4f;
        face.mMouthOpen = 0.4f;
        PaintVornBall(c, cx, cy, r, colour, final, face, phase * 2 * kPi);
        return;
    case Art::VORN_YAWN: {
        // Half a sine wave: shut in the first cel, widest halfway, closing again towards the end.
        const float open = std::sin(phase * kPi);
        face.mOpen = 1.0f - open * 0.85f;
        face.mMouthOpen = open;
        PaintVornBall(c, cx, cy, r, colour, final, face, 0, 0, 1.0f + 0.03f * open);
        return;
    }
    case Art::VORN_CHEER:
        // Raised before the wings are drawn, so that they rise with the ball.
        cy -= step * 5.0f;
        Wings(c, cx, cy, r, step, colour);
        face.mLookY = -0.6f;
        face.mSmile = 1;
        face.mMouthOpen = 0.35f * step;
        PaintVornBall(c, cx, cy, r, colour, final, face);
        return;
    case Art::VORN_SWAY:
        face.mLookX = wave;
        face.mSmile = 1;
        PaintVornBall(c, cx + wave * 3.0f, cy, r, colour, final, face, wave * 0.25f);
        return;
    case Art::VORN_HAPPY:
        face.mLookX = std::cos(cel.mIndex * 1.7f);
        face.mLookY = std::sin(cel.mIndex * 2.3f);
        // Evaluated left to right in float, so no fraction is lost: the eyes go 0.7, 0.85, 1. The
        // remainders by 3, 4 and 5 line up again only after 60 cels, which keeps the strip from
        // looking regular.
        face.mOpen = 0.7f + 0.3f * (cel.mIndex % 3) / 2;
        face.mSmile = 0.5f + 0.5f * (cel.mIndex % 4) / 3;
        face.mMouthOpen = cel.mIndex % 5 == 0 ? 0.4f : 0;
        PaintVornBall(c, cx, cy - (cel.mIndex % 4 == 1 ? 2.0f : 0.0f), r, colour, final, face);
        return;
    case Art::VORN_SAD:
        face.mLookX = std::cos(cel.mIndex * 1.3f) * 0.5f;
        face.mLookY = 0.8f;
        face.mOpen = 0.5f + 0.5f * (cel.mIndex % 3) / 2;
        face.mSmile = -0.4f - 0.6f * (cel.mIndex % 4) / 3;
        face.mBlush = false;
        PaintVornBall(c, cx, cy + 1, r, colour, final, face, 0, 0, 0.97f);
        // A tear in every third cel, lowered by the index modulo 5: 1 pixel in cel 1, 4 in cel 4,
        // 2 in cel 7.
        if (cel.mIndex % 3 == 1)
            c.Ellipse(cx + r * 0.35f, cy + r * 0.05f + cel.mIndex % 5, 1.6f, 2.6f, Rgb(120, 200, 255));
        return;
    case Art::VORN_WALK: {
        // wave * side is positive for one foot at a time, so the feet lift in turn.
        for (int side = -1; side <= 1; side += 2)
            c.Ellipse(cx + side * r * 0.45f + wave * side * 2.5f, cy + r * 0.98f - std::max(0.0f, wave * side) * 2.0f,
                r * 0.3f, r * 0.16f, Shade(colour, 0.55f));
        face.mLookX = -1;
        PaintVornBall(c, cx, cy - std::fabs(wave) * 1.5f, r, colour, final, face, 0, -0.5f);
        return;
    }
    default:
        return;
    }
}

} // namespace Kolvi::Datagen
