/*
 * Paints the still pictures a catalogue entry can ask for. PaintPicture picks a painter by the
 * entry's art and hands on its parameter. Each painter builds its picture in coordinates from zero
 * on a canvas of the cel's own size, and draws the finished result at the cel's place on the
 * shared canvas as its last step. Whole-canvas steps such as masking, outlines, shadows and height
 * lighting therefore touch one cel only. Foliage and Stone are helpers for the decorations. Noise
 * seeds are fixed numbers, offset by stage, picture or kind so that the variants differ.
 */
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/PaintKit.h"
#include "tools/datagen/Painting.h"

#include <algorithm>
#include <cmath>

// Painted pictures of the screens: the map's page, its five pieces and their markers,
// the help and tip pictures, and the decorations of the landscapes.

namespace Kolvi::Datagen {

namespace {

constexpr float kPi = 3.14159265f;

// Points to the upper left and out of the picture, as y grows downwards. It lights the two height
// fields only: LitBall has a fixed light of its own, and trunks and stump are made brighter on the
// left by their formulas, so turning this alone would make the pictures disagree.
const Vec3 kSun = { -0.5f, -0.7f, 0.6f };

// The map's page: parchment with a faint grain and darker edges in a
// wooden frame lit from the upper left.
void MapFrame(Cel& cel)
{
    const float w = static_cast<float>(cel.mWidth), h = static_cast<float>(cel.mHeight);
    Canvas c(cel.mWidth, cel.mHeight);
    // The white shape serves as a mask: the loop replaces its colour but keeps each pixel's alpha,
    // which preserves the smooth rounded corners.
    c.RoundRect(0.5f, 0.5f, w - 1, h - 1, 14, Rgb(255, 255, 255));
    std::vector<float> heights(c.mPixels.size());
    for (int y = 0; y < cel.mHeight; ++y)
        for (int x = 0; x < cel.mWidth; ++x) {
            // Distance from the pixel's centre to the nearest side, so the smallest value is 0.5.
            const float edge = std::min({ x + 0.5f, y + 0.5f, w - x - 0.5f, h - y - 0.5f });
            // Dividing y by ten times as much as x stretches the noise into streaks that run down
            // the frame like wood grain.
            const float grain = Fractal(x / 4.0f, y / 40.0f, 2, 810);
            const size_t i = static_cast<size_t>(y) * cel.mWidth + x;
            uint32_t& p = c.mPixels[i];
            if (edge < 6) { // the wood: a rounded moulding
                // A quarter sine climbs from near 0 at the outside to 3 at edge 6, the height of
                // the paper. The two must stay equal, or the light would draw a step where wood
                // meets paper.
                heights[i] = std::sin(edge / 6 * kPi / 2) * 3;
                p = WithAlpha(Shade(Rgb(125, 88, 48), 0.9f + 0.25f * grain), Alpha(p));
            } else {
                const float paper = Fractal(x / 30.0f, y / 30.0f, 3, 811);
                // Falls from 1 beside the wood to 0 at 36 pixels from the side. Squared below, it
                // fades quickly: at edge 21 burn is 0.5, so only a quarter of the dark tone is
                // mixed in.
                const float burn = std::clamp(1 - (edge - 6) / 30, 0.0f, 1.0f);
                heights[i] = 3;
                p = WithAlpha(Shade(Mix(Rgb(238, 220, 176), Rgb(200, 165, 110), burn * burn), 1 + 0.06f * paper), Alpha(p));
            }
        }
    LightHeightField(c, heights, 1.5f, kSun);
    cel.mCanvas.Draw(c, cel.mX, cel.mY);
}

// A terrain map of one stage's land: heights from noise coloured by a
// palette from low to high and lit by the sun, in a rounded parchment rim.
void MapPiece(Cel& cel, int stage)
{
    // One palette per stage, in stage order, with stops ascending as GradientAt needs. Stops set
    // close together make narrow bands: in the second, blue turns to sand between 0.42 and 0.47
    // and to green by 0.55, which gives a thin beach.
    static const std::vector<GradientStop> palettes[] = {
        { { 0, Rgb(70, 140, 60) }, { 0.5f, Rgb(120, 190, 80) }, { 0.8f, Rgb(170, 210, 100) }, { 1, Rgb(230, 225, 130) } },
        { { 0, Rgb(30, 90, 170) }, { 0.42f, Rgb(70, 150, 215) }, { 0.47f, Rgb(230, 215, 150) }, { 0.55f, Rgb(110, 180, 80) },
            { 1, Rgb(60, 130, 60) } },
        { { 0, Rgb(20, 70, 35) }, { 0.5f, Rgb(40, 110, 50) }, { 1, Rgb(90, 150, 70) } },
        { { 0, Rgb(30, 150, 180) }, { 0.45f, Rgb(80, 210, 200) }, { 0.5f, Rgb(245, 225, 160) }, { 0.62f, Rgb(90, 190, 90) },
            { 1, Rgb(40, 140, 60) } },
        { { 0, Rgb(90, 95, 110) }, { 0.55f, Rgb(140, 140, 150) }, { 0.8f, Rgb(190, 190, 200) }, { 0.9f, Rgb(245, 248, 255) },
            { 1, Rgb(255, 255, 255) } },
    };
    // Stages outside 1 to 5 take the nearest palette. The noise seed and the case below differ in
    // this: the seed uses the stage itself, the landmarks use the theme.
    const int theme = std::clamp(stage - 1, 0, 4);
    const int w = cel.mWidth, h = cel.mHeight;
    Canvas land(w, h);
    std::vector<float> heights(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            heights[static_cast<size_t>(y) * w + x]
                = std::clamp(0.5f + 0.55f * Fractal(x / 38.0f, y / 38.0f, 4, 900 + stage), 0.0f, 1.0f);
    // The land starts 4 pixels in, leaving room for the rim. Samples arrive in canvas coordinates,
    // so cutting them to whole numbers finds the height of the pixel they lie in.
    FillSampled(land, 4, 4, w - 8, h - 8, 1, [&](float x, float y) -> uint32_t {
        const float height = heights[static_cast<size_t>(y) * w + static_cast<int>(x)];
        return GradientAt(palettes[theme], height);
    });
    // Round the corners of the land off.
    Canvas mask(w, h);
    mask.RoundRect(4, 4, w - 8.0f, h - 8.0f, 8, Rgb(255, 255, 255));
    // Multiplies the two alphas, scaled back to 0 to 255: opaque land under a mask of 128 becomes
    // 128.
    for (size_t i = 0; i < land.mPixels.size(); ++i)
        land.mPixels[i] = WithAlpha(land.mPixels[i], Alpha(land.mPixels[i]) * Alpha(mask.mPixels[i]) / 255);
    // Heights here span only 0 to 1, against 0 to 3 in the frame, hence the much larger strength.
    // The landmarks come after this step so that the slopes under them do not shade them.
    LightHeightField(land, heights, 40.0f, kSun);
    // Landmarks of the stage: trees, houses, peaks.
    for (int k = 0; k < 7; ++k) {
        // The remainders scatter the landmarks without random numbers: k = 4 gives 148 % 117 = 31
        // and 92 % 77 = 15, so (45, 29). Over the seven, x stays within 14 to 125 and y within 14
        // to 83, in pixels and not in proportion to the cel.
        const float x = 14.0f + (k * 37 % 117), y = 14.0f + (k * 23 % 77);
        switch (theme) {
        case 0:
            LitBall(land, x, y, 4, Rgb(60, 120, 50), 2);
            break;
        case 1:
            land.Line(x - 6, y, x + 6, y, 1.5f, Argb(160, 220, 240, 255));
            break;
        case 2:
            land.Triangle(x, y - 8, x - 6, y + 5, x + 6, y + 5, Rgb(15, 55, 25));
            land.Triangle(x, y - 8, x, y + 5, x + 6, y + 5, Rgb(10, 40, 18));
            break;
        case 3:
            LitBall(land, x, y, 3, Rgb(255, 200, 90), 2);
            break;
        default:
            land.Triangle(x, y - 9, x - 9, y + 6, x + 9, y + 6, Rgb(130, 130, 145));
            land.Triangle(x, y - 9, x - 3, y - 4, x + 3, y - 4, Rgb(250, 250, 255));
            break;
        }
    }
    Canvas& c = cel.mCanvas;
    Canvas rim(w, h);
    // Two nested shapes leave a dark line and a lighter band showing round the land, which is
    // drawn over them.
    rim.RoundRect(1, 1, w - 2.0f, h - 2.0f, 10, Rgb(150, 115, 70));
    rim.RoundRect(2.5f, 2.5f, w - 5.0f, h - 5.0f, 9, Rgb(215, 190, 140));
    rim.Draw(land, 0, 0);
    c.Draw(rim, cel.mX, cel.mY);
}

// A marker of the map: a lit gem (a star for every tenth level) in the
// state's colour. Cels: locked, reached, selected, hovered.
void MapMarker(Cel& cel, bool big)
{
    static const uint32_t colours[] = { Rgb(130, 130, 135), Rgb(240, 120, 40), Rgb(255, 215, 40), Rgb(255, 250, 150) };
    const uint32_t colour = colours[std::clamp(cel.mIndex, 0, 3)];
    Canvas c(cel.mWidth, cel.mHeight);
    // Inside the cel with the outline: cels lie side by side.
    const float cx = big ? 16.0f : cel.mWidth * 0.5f, cy = big ? 12.0f : cel.mHeight * 0.5f;
    // The big star's points reach r + 2 = 11 pixels from the centre. With the centre at y = 12 the
    // top one ends at 1, which leaves just the pixel that the outline needs.
    const float r = big ? 9.0f : 5.5f;
    if (big) {
        FillSampled(c, 0, 0, cel.mWidth, cel.mHeight, 3, [&](float x, float y) -> uint32_t {
            // Adding a quarter turn makes the angle 0 straight up, so that one point of the star
            // stands upright.
            const float a = std::atan2(y - cy, x - cx) + kPi / 2;
            // The absolute cosine of 2.5 times the angle peaks every 72 degrees, giving five
            // points. The cube narrows them; the edge runs from 5.58 in the notches to 11 at the
            // tips.
            const float edge = r * 0.62f + (r + 2 - r * 0.62f) * std::pow(std::fabs(std::cos(a * 2.5f)), 3.0f);
            const float d = std::hypot(x - cx, y - cy);
            return d < edge ? Shade(colour, 0.75f + 0.45f * (1 - d / edge)) : 0u;
        });
    }
    Sphere gem;
    gem.mCx = cx;
    gem.mCy = cy;
    // For the big marker this is 8, which covers the notches of the star and lets only its points
    // stick out.
    gem.mRadius = r - 1.0f;
    gem.mShine = 0.8f;
    gem.mSamples = 4;
    CastSphere(c, gem, [colour](Vec3) { return colour; });
    if (cel.mIndex == 2)
        c.Ring(cx, cy, r - 1.2f, 1.2f, Rgb(255, 255, 255));
    // Must follow all the shapes, since it traces what is already opaque on the canvas.
    Outline(c, 1.0f, Argb(200, 50, 35, 20));
    cel.mCanvas.Draw(c, cel.mX, cel.mY);
}

// A small scene from play on a soft backdrop: the pictures of the help
// screen (0, 1) and of the tips (2 and up).
void HelpPicture(Cel& cel, int which)
{
    const float w = static_cast<float>(cel.mWidth), h = static_cast<float>(cel.mHeight);
    Canvas c(cel.mWidth, cel.mHeight);
    c.RoundRect(1, 1, w - 2, h - 2, 10, Argb(230, 30, 50, 60));
    FillSampled(c, 4, 4, cel.mWidth - 8, cel.mHeight - 8, 1, [&](float x, float y) -> uint32_t {
        const float t = y / h;
        const float cloud = 0.06f * Fractal(x / 25.0f, y / 25.0f, 3, 300 + which);
        return Shade(Mix(Rgb(170, 215, 235), Rgb(120, 180, 150), t), 1.0f + cloud);
    });
    Canvas mask(cel.mWidth, cel.mHeight);
    mask.RoundRect(1, 1, w - 2, h - 2, 10, Rgb(255, 255, 255));
    auto vorn = [&](float x, float y, float r, int colour) { LitBall(c, x, y, r, PieceColor(colour), 3); };
    // The wide dark line under the narrower light one leaves a kerb of 3 pixels on either side.
    auto track = [&](float x0, float y0, float x1, float y1) {
        c.Line(x0, y0, x1, y1, 22, Argb(120, 90, 70, 50));
        c.Line(x0, y0, x1, y1, 16, Argb(140, 200, 180, 140));
    };
    switch (which) {
    case 0: // a chain on a track, the gun below aiming
        // The segments join at the same points of the sine that the vorns below use as centres, so
        // a change to one formula must be made in both.
        for (int k = 0; k < 5; ++k)
            track(22 + k * 22.0f, 38 + std::sin(k * 0.9f) * 8, 44 + k * 22.0f, 38 + std::sin((k + 1) * 0.9f) * 8);
        for (int k = 0; k < 6; ++k)
            vorn(22 + k * 22.0f, 38 + std::sin(k * 0.9f) * 8, 10, 1 + k % 4);
        for (int k = 0; k < 5; ++k)
            c.Disc(w / 2 + k * 1.6f, h - 36 - k * 6.0f, 1.6f, Argb(200, 255, 255, 255));
        vorn(w / 2, h - 22, 10, 2);
        break;
    case 1: // a field of vorns over the danger line
        // Odd rows shift by 11, half the spacing of 22, so the balls sit in the gaps of the row
        // above.
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 7; ++k)
                vorn(18 + k * 22.0f + (row % 2) * 11, 18 + row * 20.0f, 10, 1 + (k + row) % 5);
        c.Line(10, h - 30, w - 10, h - 30, 3, Rgb(230, 50, 40));
        c.Line(10, h - 31, w - 10, h - 31, 1, Argb(160, 255, 200, 190));
        vorn(w / 2, h - 14, 10, 3);
        break;
    case 2: // swap: two vorns and arrows between them
        vorn(w * 0.3f, h * 0.55f, 16, 1);
        vorn(w * 0.7f, h * 0.55f, 16, 4);
        for (float y : { h * 0.25f, h * 0.85f }) {
            // The upper arrow points right and the lower one left; d turns both the tip and the
            // base of its head.
            const float d = y < h / 2 ? 1.0f : -1.0f;
            c.Line(w * 0.38f, y, w * 0.62f, y, 3, Rgb(255, 255, 255));
            const float tip = d > 0 ? w * 0.64f : w * 0.36f;
            c.Triangle(tip, y, tip - d * 8, y - 5, tip - d * 8, y + 5, Rgb(255, 255, 255));
        }
        break;
    case 3: // a bonus vorn with its ring
        vorn(w / 2, h / 2, 20, 5);
        c.Ring(w / 2, h / 2, 24, 3, Rgb(255, 230, 90));
        DrawKindSymbol(c, w / 2, h / 2, 30, 7, 0.3f);
        break;
    case 4: { // coins
        Sphere coin;
        coin.mRadius = 15;
        coin.mSquashY = 1.1f;
        coin.mShine = 0.8f;
        for (int k = 0; k < 3; ++k) {
            coin.mCx = w * (0.3f + 0.2f * k);
            coin.mCy = h / 2;
            // The colour depends on the distance from the ball's axis: beyond 0.8 of the radius it
            // is the darker rim, about 3 pixels of 15.
            CastSphere(c, coin, [](Vec3 q) { return std::hypot(q.x, q.y) > 0.8f ? Rgb(230, 165, 30) : Rgb(255, 210, 60); });
        }
        break;
    }
    case 5: // a deflector turning a shot
        LitBall(c, w / 2, h / 2, 16, Rgb(80, 80, 100), 3);
        c.Ring(w / 2, h / 2, 11, 3, Rgb(120, 230, 255));
        // The first run of dots climbs from the lower left towards the centre, the second from the
        // centre towards the vorn at the upper right. Each stops at five sixths of its way.
        for (int k = 0; k < 6; ++k) {
            c.Disc(12 + (w / 2 - 12) * k / 6, h - 12 - (h / 2 - 12) * k / 6, 1.8f, Argb(220, 255, 255, 255));
            c.Disc(w / 2 + (w / 2 - 14) * k / 6, h / 2 - (h / 2 - 12) * k / 6, 1.8f, Argb(220, 255, 255, 255));
        }
        vorn(w - 14, 12, 7, 2);
        break;
    default: // pieces falling from a field
        for (int k = 0; k < 5; ++k)
            vorn(20 + k * 20.0f, 16, 9, 1 + k % 3);
        // The streak is drawn before its vorn, which then covers the lower end.
        for (int k = 0; k < 3; ++k) {
            c.Line(40 + k * 25.0f, 30 + k * 8.0f, 40 + k * 25.0f, 40 + k * 8.0f, 4, Argb(90, 255, 255, 255));
            vorn(40 + k * 25.0f, 44 + k * 8.0f, 9, 2);
        }
        break;
    }
    // Cuts off whatever the scene painted beyond the rounded panel, so it has to come after the
    // switch.
    for (size_t i = 0; i < c.mPixels.size(); ++i)
        c.mPixels[i] = WithAlpha(c.mPixels[i], Alpha(c.mPixels[i]) * Alpha(mask.mPixels[i]) / 255);
    cel.mCanvas.Draw(c, cel.mX, cel.mY);
}

// A clump of foliage: a ball whose leaves are noise in its own frame.
void Foliage(Canvas& c, float cx, float cy, float r, uint32_t leaf, uint32_t seed)
{
    Sphere clump;
    clump.mCx = cx;
    clump.mCy = cy;
    clump.mRadius = r;
    clump.mShine = 0.15f;
    clump.mSamples = 2;
    // Adding q.z to the second noise coordinate makes the pattern follow the roundness of the ball
    // instead of lying flat across it.
    CastSphere(c, clump, [leaf, seed](Vec3 q) {
        const float n = Fractal(q.x * 4 + 7, q.y * 4 + q.z * 3, 3, seed);
        return Shade(leaf, 0.8f + 0.5f * n);
    });
}

// A stone: a squashed ball of speckled grey, flat where it stands.
void Stone(Canvas& c, float cx, float cy, float rx, float ry, uint32_t seed)
{
    Sphere stone;
    stone.mCx = cx;
    stone.mCy = cy;
    stone.mRadius = rx;
    stone.mSquashY = ry / rx;
    stone.mShine = 0.2f;
    stone.mSamples = 2;
    CastSphere(c, stone, [seed](Vec3 q) {
        // A colour of 0 is fully transparent, so the bottom of the ball is left out and the stone
        // gets its flat foot.
        if (q.y > 0.75f)
            return 0u;
        const float n = Fractal(q.x * 5, q.y * 5 + q.z * 2, 3, seed);
        return Shade(Rgb(135, 130, 122), 0.9f + 0.35f * n);
    });
}

// Paints one decoration: 1 to 4 are bush, rocks, flowers and stump, 11 to 14 are trees, and any
// other number gives the far firs. Places are mostly fractions of the cel, so the shapes stretch
// with it.
void Decor(Cel& cel, int kind)
{
    const float w = static_cast<float>(cel.mWidth), h = static_cast<float>(cel.mHeight);
    Canvas c(cel.mWidth, cel.mHeight);
    switch (kind) {
    case 1: // bush
        // Odd clumps sit higher, at 0.50 of the height instead of 0.62, for an uneven top, and the
        // green brightens from left to right.
        for (int k = 0; k < 5; ++k)
            Foliage(c, w * (0.2f + 0.15f * k), h * (0.62f - 0.12f * (k % 2 == 1)), h * (0.3f + 0.04f * (k % 3)),
                Rgb(50, 125 + 8 * k, 50), 500 + k);
        break;
    case 2: // rocks
        Stone(c, w * 0.58f, h * 0.6f, w * 0.36f, h * 0.5f, 610);
        Stone(c, w * 0.25f, h * 0.75f, w * 0.2f, h * 0.3f, 611);
        break;
    case 3: // flowers in grass
        for (int k = 0; k < 10; ++k) {
            const float gx = w * (0.05f + 0.1f * k);
            c.Line(gx, h - 1, gx + 4 * std::sin(k * 1.7f), h * 0.55f, 2, Rgb(50, 130 + 5 * k, 45));
        }
        // Each flower goes from back to front: stem, five petals 72 degrees apart, then the yellow
        // centre over their inner ends. Adding k to the angle turns every flower differently.
        for (int k = 0; k < 6; ++k) {
            const float fx = w * (0.12f + 0.15f * k), fy = h * (0.32f + 0.1f * (k % 3));
            c.Line(fx, fy, fx, h - 1, 2, Rgb(40, 120, 40));
            for (int p = 0; p < 5; ++p) {
                const float a = p * 2 * kPi / 5 + k;
                LitBall(c, fx + std::cos(a) * 4, fy + std::sin(a) * 4, 3.2f, PieceColor(1 + k % 6), 2);
            }
            LitBall(c, fx, fy, 2.5f, Rgb(255, 220, 60), 2);
        }
        break;
    case 4: { // a stump: a lit cylinder with rings on its top
        const float x0 = w * 0.3f, x1 = w * 0.7f, top = h * 0.3f;
        // The box is wider than the trunk by the 4 pixels that the roots gain on each side; a
        // larger flare needs a larger box. As the spread is squared, it is only 1 pixel halfway
        // down.
        FillSampled(c, static_cast<int>(x0) - 4, static_cast<int>(top), static_cast<int>(x1 - x0) + 9,
            static_cast<int>(h - top), 2, [&](float x, float y) -> uint32_t {
                const float spread = (y - top) / (h - top); // roots widen at the foot
                const float l = x0 - 4 * spread * spread, r = x1 + 4 * spread * spread;
                if (x < l || x >= r)
                    return 0u;
                // Runs from -1 at the left side to 1 at the right, which takes the shading factor
                // below from 1.15 down to 0.65.
                const float u = (x - l) / (r - l) * 2 - 1;
                const float bark = 0.85f + 0.25f * Fractal(x / 3.0f, y / 12.0f, 2, 620);
                return Shade(Rgb(115, 78, 42), bark * (1.15f - 0.5f * (u + 1) * 0.5f));
            });
        // Centred on the trunk's top edge and drawn after it, so the ellipse hides the straight
        // cut.
        c.Ellipse(w / 2, top, (x1 - x0) / 2, h * 0.08f, Rgb(200, 160, 105));
        for (float r : { 0.3f, 0.6f })
            c.Ring(w / 2, top, (x1 - x0) / 2 * r, 1, Argb(120, 120, 80, 40));
        break;
    }
    default:
        if (kind >= 11 && kind <= 14) { // trees of the middle layer
            // Half the trunk's width: 5 pixels for kind 11 up to 8 for kind 14.
            const float trunk = 5 + (kind - 11);
            FillSampled(c, static_cast<int>(w / 2 - trunk), static_cast<int>(h * 0.5f), static_cast<int>(2 * trunk),
                static_cast<int>(h * 0.5f), 2, [&](float x, float) -> uint32_t {
                    const float u = (x - (w / 2 - trunk)) / (2 * trunk);
                    return Shade(Rgb(105, 72, 40), 1.2f - 0.6f * u);
                });
            const uint32_t leaf = Rgb(30, 105 + 15 * (kind - 11), 50);
            // Clumps overlap from back to front, from a large dark one to a small light crown. The
            // seed bases lie 10 apart and the kinds span only 4, so no two clumps of these trees
            // share a seed.
            Foliage(c, w / 2, h * 0.4f, w * 0.32f, Shade(leaf, 0.85f), 700 + kind);
            Foliage(c, w * 0.33f, h * 0.3f, w * 0.22f, leaf, 710 + kind);
            Foliage(c, w * 0.66f, h * 0.28f, w * 0.24f, leaf, 720 + kind);
            Foliage(c, w / 2, h * 0.18f, w * 0.2f, Shade(leaf, 1.1f), 730 + kind);
            break;
        }
        // Far firs behind everything, pale with distance and fading upwards.
        for (int k = 0; k < 3; ++k) {
            const float tx = w * (0.2f + 0.3f * k), half = w * 0.15f;
            FillSampled(c, static_cast<int>(tx - half) - 1, 2, static_cast<int>(2 * half) + 3, cel.mHeight - 2, 2,
                [&](float x, float y) -> uint32_t {
                    // 0 at y = 4, the tip, and 1 at h - 2, the foot; samples outside that range
                    // are dropped below.
                    const float t = (y - 4) / (h - 6);
                    // The width grows with t, and the sine pinches it near t = 0.35 and 0.70,
                    // which makes three tiers of boughs.
                    const float reach = half * t * (0.8f + 0.2f * std::fabs(std::sin(t * 9)));
                    if (t < 0 || t > 1 || std::fabs(x - tx) > reach)
                        return 0u;
                    const uint32_t tone = x < tx ? Rgb(110, 160, 140) : Rgb(85, 135, 120);
                    return WithAlpha(tone, static_cast<int>(150 + 50 * t));
                });
        }
        break;
    }
    // Comes last because it shadows everything painted so far.
    DropShadow(c, 1, 2, 1, Argb(70, 0, 0, 0));
    cel.mCanvas.Draw(c, cel.mX, cel.mY);
}

} // namespace

// The parameter's meaning depends on the art: the stage for a map piece, 1 for a big marker, the
// picture's number, or the kind of decoration. Arts not listed here return with the cel untouched.
void PaintPicture(Cel& cel, const CatalogueEntry& e)
{
    switch (e.mArt) {
    case Art::MAP_FRAME:
        MapFrame(cel);
        return;
    case Art::MAP_PIECE:
        MapPiece(cel, e.mParam);
        return;
    case Art::MAP_MARKER:
        MapMarker(cel, e.mParam == 1);
        return;
    case Art::PICTURE:
        HelpPicture(cel, e.mParam);
        return;
    case Art::DECOR:
        Decor(cel, e.mParam);
        return;
    default:
        return;
    }
}

} // namespace Kolvi::Datagen
