/*
 * Paints the scenery of the stages from procedural noise and a table of colour themes, one theme
 * per stage number. Each painter makes its own canvas, looks up its theme and works from back to
 * front, so later shapes hide the feet and lower edges of earlier ones. Ridge and FillBelow form
 * the hills, Water the lake and the sea, and Wrapped the foliage that crosses a tile's edge. The
 * noise is driven by fixed seeds and pixel positions, with no state kept between calls. Heights
 * are canvas rows, so a smaller y is higher up.
 */
#include "tools/datagen/StageLandscape.h"

#include "tools/datagen/DataSet.h"
#include "tools/datagen/PaintKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kolvi::Datagen {

namespace {

constexpr float kPi = 3.14159265f;

// The colours have several uses: mMiddle is the water of stages 1 and 3 but hills elsewhere, and
// mAccent colours the sun, tints the poles and reaches the track through StageAccent.
struct Theme {
    uint32_t mSkyTop, mSkyMiddle, mSkyLow; // the sky from the top to the horizon
    uint32_t mFar, mMiddle, mGround, mFoliage, mAccent;
    float mClouds; // 0 clear to 1 overcast
    // Each use of noise adds its own offset to the seed. The offsets go up to 80 and the themes
    // lie 101 apart, so the seeds passed from here differ between stages.
    uint32_t mSeed;
};

// Indexed by stage number, so the order of the entries matters.
const Theme kThemes[kStageCount] = {
    // Meadow: a clear spring day.
    { Rgb(70, 140, 225), Rgb(140, 195, 245), Rgb(215, 235, 250), Rgb(120, 175, 125), Rgb(95, 170, 70),
        Rgb(80, 150, 45), Rgb(50, 125, 40), Rgb(255, 220, 90), 0.45f, 101 },
    // Lake: a pale morning.
    { Rgb(120, 160, 220), Rgb(190, 210, 235), Rgb(250, 225, 205), Rgb(120, 140, 170), Rgb(60, 120, 175),
        Rgb(105, 150, 80), Rgb(60, 120, 70), Rgb(255, 200, 150), 0.35f, 202 },
    // Forest: green shade under a hazy sky.
    { Rgb(60, 110, 140), Rgb(120, 170, 170), Rgb(190, 215, 190), Rgb(50, 95, 80), Rgb(35, 90, 55), Rgb(60, 85, 40),
        Rgb(25, 80, 35), Rgb(240, 235, 160), 0.3f, 303 },
    // Beach: bright and hot.
    { Rgb(30, 150, 225), Rgb(110, 200, 240), Rgb(225, 245, 245), Rgb(90, 170, 150), Rgb(30, 170, 190),
        Rgb(230, 205, 140), Rgb(70, 160, 70), Rgb(255, 150, 80), 0.25f, 404 },
    // Mountains: cold and clear.
    { Rgb(90, 120, 185), Rgb(165, 185, 220), Rgb(230, 235, 245), Rgb(140, 150, 175), Rgb(105, 115, 135),
        Rgb(225, 232, 240), Rgb(60, 95, 80), Rgb(245, 250, 255), 0.55f, 505 },
};

// Draws with copies one tile to each side, so that what crosses an edge
// comes back in at the other.
template <typename Draw>
void Wrapped(int width, const Draw& draw)
{
    // The callback must add the shift to its drawing position only. Sizes and colours have to come
    // from the unshifted x, or the copies would not match at the seam.
    for (int shift : { -width, 0, width })
        draw(static_cast<float>(shift));
}

// A ridge line at x: base plus noise that repeats every period pixels.
float Ridge(float x, float base, float amplitude, float scale, int period, uint32_t seed, int octaves = 4)
{
    // The period must hold a whole number of noise cells to join up, so the scale is only
    // approximate: 800 / 300 rounds to 3 cells of about 267 pixels. At least one cell is kept when
    // the scale exceeds the period.
    const int cells = std::max(1, static_cast<int>(std::lround(period / scale)));
    return base + amplitude * Fractal(x * cells / period, 0.5f, octaves, seed, cells);
}

// Fills below a ridge with a gradient, light texture and a soft top edge.
void FillBelow(Canvas& c, const std::function<float(float)>& ridge, uint32_t top, uint32_t bottom, float texture,
    uint32_t seed, int period)
{
    // Texture cells are about 24 pixels wide and repeat over the period. For a tile that joins,
    // the ridge must repeat over the same period.
    const int cells = std::max(1, period / 24);
    for (int x = 0; x < c.mWidth; ++x) {
        const float edge = ridge(static_cast<float>(x));
        for (int y = std::max(0, static_cast<int>(std::floor(edge))); y < c.mHeight; ++y) {
            // The gradient runs from this column's own edge to the canvas bottom, so it follows
            // the hill's shape. The first row can lie slightly above the edge, giving a negative t
            // that is clamped to 0.
            const float t = c.mHeight > edge ? (y - edge) / (c.mHeight - edge) : 0.0f;
            uint32_t colour = Mix(top, bottom, std::clamp(t, 0.0f, 1.0f));
            if (texture > 0)
                colour = Shade(colour, 1.0f + texture * Fractal(x * cells / static_cast<float>(period), y / 24.0f, 3, seed, cells));
            // The edge row is blended by how much of it lies below the ridge: with an edge at
            // 100.3, row 100 gets 0.7 and row 101 is full.
            c.Blend(x, y, colour, std::clamp(y + 1.0f - edge, 0.0f, 1.0f));
        }
    }
}

// The clouds thin out linearly to nothing at the given height. Their noise has no period, so they
// do not join at the sides.
void Clouds(Canvas& c, const Theme& k, int height)
{
    for (int y = 0; y < height; ++y) {
        const float fade = 1.0f - static_cast<float>(y) / height;
        for (int x = 0; x < c.mWidth; ++x) {
            const float n = Fractal(x / 170.0f, y / 55.0f, 5, k.mSeed + 7);
            // mClouds lowers the noise level at which cloud appears. With 0.55, noise of 0 gives
            // (0.2475 - 0.12) * 3 = 0.38 cover at the top; with 0.25 the sum is just below zero
            // and the sky stays clear there.
            const float cover = std::clamp((n + 0.45f * k.mClouds - 0.12f) * 3.0f, 0.0f, 1.0f) * fade;
            if (cover <= 0)
                continue;
            const float shade = std::clamp(0.85f + 0.4f * Fractal(x / 60.0f, y / 30.0f, 2, k.mSeed + 9), 0.6f, 1.0f);
            c.Blend(x, y, Shade(Rgb(255, 255, 255), shade), cover * 0.9f);
        }
    }
}

void Sun(Canvas& c, float x, float y, float r, uint32_t colour)
{
    const int reach = static_cast<int>(r * 4);
    for (int j = static_cast<int>(y) - reach; j <= static_cast<int>(y) + reach; ++j)
        for (int i = static_cast<int>(x) - reach; i <= static_cast<int>(x) + reach; ++i) {
            const float d = std::hypot(i + 0.5f - x, j + 0.5f - y) / r;
            // The glow starts at the disc's rim and falls off with the square of the distance
            // left, reaching zero at four radii: 0.35 at the rim, about 0.09 at 2.5 radii.
            if (d > 1.0f && d < 4.0f)
                c.Blend(i, j, colour, 0.35f * (1 - (d - 1) / 3) * (1 - (d - 1) / 3));
        }
    c.Disc(x, y, r, Mix(colour, Rgb(255, 255, 255), 0.5f));
}

// A fir: layered triangles.
void Fir(Canvas& c, float x, float base, float height, uint32_t colour, bool snow)
{
    const float w = height * 0.42f;
    c.FillRect(static_cast<int>(x - height * 0.04f), static_cast<int>(base - height * 0.15f),
        std::max(2, static_cast<int>(height * 0.08f)), static_cast<int>(height * 0.15f) + 1, Rgb(80, 55, 35));
    // Tiers go from top to bottom, each wider, lighter and drawn over the one above. For a height
    // of 100 they span 100 to 46, 78 to 28 and 56 to 10 above the base, so they overlap and leave
    // the trunk's foot visible.
    for (int k = 0; k < 3; ++k) {
        const float top = base - height + k * height * 0.22f, bottom = base - height * 0.1f - (2 - k) * height * 0.18f;
        const float half = w * (0.55f + 0.22f * k);
        c.Triangle(x, top, x - half, bottom, x + half, bottom, Shade(colour, 0.85f + 0.1f * k));
        // The snow cap scales both height and width by 0.4, so its sides follow the slopes of the
        // tier.
        if (snow)
            c.Triangle(x, top, x - half * 0.4f, top + (bottom - top) * 0.4f, x + half * 0.4f, top + (bottom - top) * 0.4f,
                Rgb(240, 245, 250));
    }
}

// A round tree: trunk and a crown of shaded discs.
void RoundTree(Canvas& c, float x, float base, float height, uint32_t colour)
{
    // The trunk ends at half the height, inside the crown, whose lowest point is at 0.38 of the
    // height. The crown's discs follow from dark to light, with the brightest near the top.
    c.Line(x, base, x, base - height * 0.5f, std::max(2.0f, height * 0.09f), Rgb(95, 65, 40));
    const float r = height * 0.3f;
    const float cy = base - height * 0.68f;
    c.Disc(x, cy, r, Shade(colour, 0.75f));
    c.Disc(x - r * 0.45f, cy + r * 0.1f, r * 0.7f, Shade(colour, 0.85f));
    c.Disc(x + r * 0.4f, cy - r * 0.15f, r * 0.65f, colour);
    c.Disc(x - r * 0.1f, cy - r * 0.45f, r * 0.5f, Shade(colour, 1.15f));
}

void GrassBlade(Canvas& c, float x, float base, float height, float lean, uint32_t colour)
{
    // The lean moves only the tip, so the root stays centred on x.
    c.Triangle(x - 1.3f, base, x + 1.3f, base, x + lean, base - height, colour);
}

void Flower(Canvas& c, float x, float y, float r, uint32_t colour)
{
    for (int k = 0; k < 5; ++k) {
        const float a = k * 2 * kPi / 5;
        c.Disc(x + std::cos(a) * r, y + std::sin(a) * r, r * 0.75f, colour);
    }
    // Drawn last to cover the inner parts of the petals.
    c.Disc(x, y, r * 0.6f, Rgb(255, 220, 80));
}

// The water of the lake and beach stages: a gradient darker with depth,
// ripples of noise that repeat across the width, and glints.
void Water(Canvas& c, const Theme& k)
{
    const int period = c.mWidth;
    const int cells = std::max(1, period / 50);
    for (int y = 0; y < c.mHeight; ++y) {
        const float t = static_cast<float>(y) / std::max(c.mHeight - 1, 1);
        for (int x = 0; x < c.mWidth; ++x) {
            // The divisor grows from 6 at the top to 26 at the bottom, stretching the ripples as
            // they come nearer. Across the width the noise repeats after a whole number of cells,
            // 8 for a 400-pixel tile.
            const float ripple = Fractal(x * cells / static_cast<float>(period), y / (6.0f + 20 * t), 3, k.mSeed + 31, cells);
            uint32_t colour = Mix(Shade(k.mMiddle, 1.35f), Shade(k.mMiddle, 0.6f), t);
            colour = Shade(colour, 1.0f + 0.18f * ripple);
            // Only the crests get a glint: a ripple of 0.55 is mixed 30 percent towards white, and
            // at 0.35 the glint starts from nothing.
            if (ripple > 0.35f)
                colour = Mix(colour, Rgb(255, 255, 255), (ripple - 0.35f) * 1.5f);
            c.Blend(x, y, colour);
        }
    }
}

} // namespace

uint32_t StageAccent(int stage)
{
    // An out-of-range stage takes the nearest theme here. The painters below index the table
    // directly and need a stage from 0 to kStageCount - 1.
    return kThemes[std::clamp(stage, 0, kStageCount - 1)].mAccent;
}

Canvas PaintSky(int s, int w, int h)
{
    const Theme& k = kThemes[s];
    Canvas c(w, h);
    // The water stages show their water from the horizon down.
    const int horizon = s == 1 ? 280 : s == 3 ? 314 : h;
    const int skyEnd = std::min(horizon, h);
    for (int y = 0; y < skyEnd; ++y) {
        // In a dry sky 600 high, t reaches 1 at row 419, close to where the ground begins, and
        // goes above 1 in the rows below. The lake's sky ends at row 279, where t is exactly 1.
        const float t = static_cast<float>(y) / std::max(std::min(skyEnd, 420) - 1, 1);
        c.FillRect(0, y, w, 1, GradientAt({ { 0, k.mSkyTop }, { 0.55f, k.mSkyMiddle }, { 1, k.mSkyLow } }, t));
    }
    // The sun comes before the clouds and hills so that both can pass in front of it.
    Sun(c, s == 2 ? 180.0f : 610.0f, s == 1 ? 200.0f : 95.0f, s == 4 ? 30.0f : 36.0f, k.mAccent);
    Clouds(c, k, std::min(skyEnd, 300));
    const uint32_t haze = k.mSkyLow;
    // The returned function holds copies of its parameters, so it stays valid after this call
    // ends. Its period is the full width.
    auto farRidge = [&](float base, float amplitude, float scale, uint32_t seed) {
        return [=](float x) { return Ridge(x, base, amplitude, scale, w, seed); };
    };
    switch (s) {
    case 0: // rolling hills, the far row paler
        FillBelow(c, farRidge(250, 45, 300, k.mSeed), Mix(k.mFar, haze, 0.45f), Mix(k.mFar, haze, 0.3f), 0, 0, w);
        FillBelow(c, farRidge(320, 40, 220, k.mSeed + 1), k.mFar, Shade(k.mFar, 0.8f), 0.06f, k.mSeed + 2, w);
        break;
    case 1: // blue hills across the lake
        FillBelow(c, farRidge(240, 30, 250, k.mSeed), Mix(k.mFar, haze, 0.4f), Mix(k.mFar, haze, 0.2f), 0, 0, w);
        FillBelow(c, farRidge(262, 14, 120, k.mSeed + 1), Shade(k.mFar, 0.85f), Shade(k.mFar, 0.75f), 0.05f, k.mSeed + 2, w);
        break;
    case 2: { // a wall of firs in the haze
        FillBelow(c, farRidge(260, 30, 260, k.mSeed), Mix(k.mFar, haze, 0.5f), Mix(k.mFar, haze, 0.4f), 0, 0, w);
        // The row starts left of the canvas and runs past its right side, so that the wall has no
        // gap at either end.
        for (int x = -10; x < w + 20; x += 17) {
            const float base = Ridge(static_cast<float>(x), 330, 25, 200, w, k.mSeed + 3);
            // The feet go 40 pixels below the ridge value, around row 370. The nearer ridge, based
            // at 360, is filled afterwards and covers them.
            Fir(c, static_cast<float>(x), base + 40, 70.0f + 30 * ValueNoise(x / 9.0f, 0, k.mSeed + 4), Mix(k.mFar, haze, 0.2f),
                false);
        }
        FillBelow(c, farRidge(360, 20, 200, k.mSeed + 5), Shade(k.mFar, 0.8f), Shade(k.mFar, 0.6f), 0.08f, k.mSeed + 6, w);
        break;
    }
    case 3: // the sea's horizon and far islands
        for (int k2 = 0; k2 < 3; ++k2) {
            const float x = 120.0f + k2 * 260, half = 60.0f + k2 * 20;
            // Each island is a full ellipse centred on the horizon. The water drawn at the end
            // hides its lower half.
            c.Ellipse(x, static_cast<float>(horizon), half, 16.0f + 6 * k2, Mix(k.mFar, haze, 0.35f));
        }
        break;
    default: { // snowy peaks
        auto peaks = [&](float x) {
            // Taking the absolute value folds the noise where it crosses zero, which makes sharp
            // valleys. The sine then lifts the range by up to 30 pixels at x 400, the middle of an
            // 800-pixel sky.
            const float jag = std::fabs(Fractal(x / 170.0f, 0.3f, 3, k.mSeed + 11));
            return 330 - 240 * jag - 30 * std::sin(x / 800.0f * kPi);
        };
        for (int x = 0; x < w; ++x) {
            const float top = peaks(static_cast<float>(x));
            // Light from the left: slopes that rise to the right lie in shade.
            const float slope = peaks(x + 5.0f) - peaks(x - 5.0f);
            // Since y grows downwards, a positive slope is ground that falls to the right. It
            // darkens by up to 20 percent, reached at a drop of 12 pixels over the 10 sampled.
            const float shade = 1.0f - 0.2f * std::clamp(slope / 12.0f, 0.0f, 1.0f);
            const float snowLine = 215 + 35 * Fractal(x / 90.0f, 0.7f, 2, k.mSeed + 12);
            for (int y = std::max(0, static_cast<int>(top)); y < h; ++y) {
                uint32_t colour = Mix(k.mFar, haze, 0.25f);
                // Snow fades in over the 25 rows above the snow line: with the line at 215, row
                // 215 is bare rock and row 190 is fully white.
                colour = Mix(colour, Rgb(245, 248, 255), std::clamp((snowLine - y) / 25.0f, 0.0f, 1.0f));
                c.Blend(x, y, Shade(colour, shade), std::clamp(y + 1.0f - top, 0.0f, 1.0f));
            }
        }
        FillBelow(c, farRidge(380, 25, 180, k.mSeed + 13), Shade(k.mMiddle, 0.9f), Shade(k.mMiddle, 0.7f), 0.06f,
            k.mSeed + 14, w);
        break;
    }
    }
    // Water gets a canvas of its own so that its depth gradient and ripples start at the horizon
    // and not at the top of the sky. The other stages get near ground instead.
    if (horizon < h) {
        Canvas water(w, h - horizon);
        Water(water, k);
        c.Draw(water, 0, horizon);
    } else {
        FillBelow(c, farRidge(420, 12, 200, k.mSeed + 20), k.mGround, Shade(k.mGround, 0.6f), 0.1f, k.mSeed + 21, w);
    }
    return c;
}

Canvas PaintMiddle(int s, int w, int h)
{
    const Theme& k = kThemes[s];
    Canvas c(w, h);
    // Water fills the whole tile and already repeats over its width, so it needs no wrapped
    // copies.
    if (s == 1 || s == 3) {
        Water(c, k);
        return c;
    }
    auto ridge = [&](float x) { return Ridge(x, 95, 40, 200, w, k.mSeed + 40); };
    // Trees behind the crest, then the hill over their feet.
    for (int x = 6; x < w; x += 23) {
        const float jitter = 10 * (ValueNoise(x / 7.0f, 1, k.mSeed + 41) - 0.5f);
        const float size = 45 + 30 * ValueNoise(x / 5.0f, 2, k.mSeed + 42);
        Wrapped(w, [&](float shift) {
            const float tx = x + jitter + shift;
            // The ground height is read at the unshifted column, brought into 0 to w - 1, so the
            // three copies stand equally high. The second modulo is for negative columns, as %
            // keeps the sign: -3 becomes 397 at a width of 400. The extra 12 pixels sink the foot
            // behind the hill.
            const float base = ridge(static_cast<float>(((static_cast<int>(x + jitter) % w) + w) % w)) + 12;
            if (s == 0)
                RoundTree(c, tx, base, size, Mix(k.mFoliage, k.mMiddle, 0.3f));
            else
                Fir(c, tx, base, size * 1.2f, s == 4 ? Rgb(50, 85, 75) : Shade(k.mFoliage, 1.1f), s == 4);
        });
    }
    const uint32_t top = s == 4 ? Rgb(235, 240, 248) : k.mMiddle;
    FillBelow(c, ridge, top, Shade(s == 4 ? Rgb(190, 200, 215) : k.mMiddle, 0.6f), 0.12f, k.mSeed + 43, w);
    return c;
}

Canvas PaintFront(int s, int w, int h)
{
    const Theme& k = kThemes[s];
    Canvas c(w, h);
    auto ridge = [&](float x) { return Ridge(x, 48, 16, 130, w, k.mSeed + 60); };
    FillBelow(c, ridge, Shade(k.mGround, 1.1f), Shade(k.mGround, 0.55f), 0.15f, k.mSeed + 61, w);
    // Foliage along the edge, every piece drawn wrapped.
    for (int x = 0; x < w; x += 4) {
        // Roots sit 3 pixels below the ridge line so that no gap shows under them. As x moves in
        // steps of 4, the spacings tested below are multiples of 4; a spacing of 30 would match
        // only every 60 pixels.
        const float edge = ridge(static_cast<float>(x)) + 3;
        const float n = ValueNoise(x / 3.0f, 0, k.mSeed + 62);
        Wrapped(w, [&](float shift) {
            const float fx = x + shift;
            switch (s) {
            case 0: // grass and flowers
                GrassBlade(c, fx, edge, 8 + 10 * n, (n - 0.5f) * 6, Shade(k.mFoliage, 0.9f + 0.4f * n));
                if (x % 36 == 0)
                    Flower(c, fx + 2, edge - 10 - 6 * n, 2.6f, x % 72 == 0 ? Rgb(255, 110, 140) : Rgb(250, 250, 255));
                break;
            case 1: // reeds
                GrassBlade(c, fx, edge, 10 + 22 * n, (n - 0.5f) * 4, Shade(k.mFoliage, 0.8f + 0.4f * n));
                // The head uses the blade's own lean and height, so it sits on the tip: its centre
                // is 4 pixels above it and its half height is 5.5, an overlap of 1.5.
                if (x % 44 == 0)
                    c.Ellipse(fx + (n - 0.5f) * 4, edge - 14 - 22 * n, 2.2f, 5.5f, Rgb(120, 80, 45));
                break;
            case 2: // ferns
                // Five fronds spread from one root. With n at 0 the middle one rises 14 pixels,
                // and the outer ones end 12 pixels to the side and 6 up.
                if (x % 12 == 0)
                    for (int leaf = -2; leaf <= 2; ++leaf)
                        c.Line(fx, edge, fx + leaf * 6.0f, edge - 14 - 6 * n + std::abs(leaf) * 4.0f, 2.2f,
                            Shade(k.mFoliage, 0.9f + 0.15f * leaf));
                break;
            case 3: // dune grass and shells
                if (x % 20 == 0)
                    GrassBlade(c, fx, edge, 12 + 10 * n, (n - 0.5f) * 10, Rgb(150, 170, 80));
                if (x % 52 == 0)
                    c.Ellipse(fx, edge + 12, 3, 2, Rgb(250, 230, 220));
                break;
            default: // snow drifts and stones
                // Even at n = 0 the discs are 5 pixels wide at steps of 4, so they merge into an
                // unbroken snow edge.
                c.Disc(fx, edge - 1, 2.5f + 2 * n, Rgb(245, 248, 252));
                if (x % 56 == 28)
                    c.Ellipse(fx, edge + 9, 7 + 4 * n, 4 + 2 * n, Rgb(125, 130, 140));
                break;
            }
        });
    }
    return c;
}

Canvas PaintPole(int s, int pass, int w, int h)
{
    const Theme& k = kThemes[s];
    Canvas c(w, h);
    // Wood for the green stages, pale stone for the beach and the snow.
    const uint32_t base = s >= 3 ? Rgb(190, 175, 150) : Rgb(140, 96, 52);
    // Each pass adds 8 percent of the accent, from none at pass 0 to 32 percent at pass 4.
    const uint32_t material = Mix(base, k.mAccent, 0.08f * pass);
    // The post with its grain, lit from the left.
    FillSampled(c, 25, 30, 50, h - 30, 1, [&](float x, float y) -> uint32_t {
        const float u = (x - 25) / 50;
        // Brightness across the post goes from 0.55 at the left edge through about 1.03 in the
        // middle to 0.3 at the right, which makes the flat strip look round.
        const float round = 0.55f + 0.6f * std::sin(u * kPi) - 0.25f * u;
        const float grain = Fractal(x / 6.0f, y / 90.0f, 3, k.mSeed + 80);
        const float edge = std::min({ x - 25, 75 - x }) < 1.5f ? 0.6f : 1.0f;
        return Shade(Shade(material, 0.7f + 0.1f * grain), round * edge);
    });
    // Bands counting the pass, inlaid on later passes.
    for (int i = 0; i <= pass; ++i) {
        // Pass 0 has one band at row 70 and pass 4 has five, the last at row 142. The inlaid studs
        // start at pass 2.
        const int y = 70 + i * 18;
        c.FillRect(24, y, 52, 8, Shade(material, 0.45f));
        c.FillRect(24, y + 1, 52, 2, Shade(material, 1.25f));
        if (pass >= 2)
            c.Disc(50, y + 4.0f, 3.2f, Mix(k.mAccent, Rgb(255, 255, 255), 0.2f));
    }
    // Each mark is a triangle with its point up. On a 600-pixel pole there are six, from row 200
    // to row 500, clear of the bands above.
    if (pass >= 3) // carved diamonds down the post
        for (int y = 200; y < h - 60; y += 60)
            c.Triangle(50, static_cast<float>(y), 40, y + 15.0f, 60, y + 15.0f, Shade(material, 0.6f));
    // The lamp takes the knob's place, with the same centre and radius, and returns before the
    // knob is drawn. Both reach down to row 50 and so cover the post's top at row 30.
    if (pass >= 4) { // a glowing lamp on top
        Sphere lamp;
        lamp.mCx = 50;
        lamp.mCy = 28;
        lamp.mRadius = 22;
        lamp.mAmbient = 0.7f;
        CastSphere(c, lamp, [&](Vec3) { return Mix(k.mAccent, Rgb(255, 255, 230), 0.4f); });
        return c;
    }
    Sphere knob;
    knob.mCx = 50;
    knob.mCy = 28;
    knob.mRadius = 22;
    CastSphere(c, knob, [&](Vec3 q) {
        return Mix(material, Rgb(255, 255, 255), q.y < -0.7f ? 0.3f : 0.1f);
    });
    return c;
}

Canvas PaintPalm(int s, const char* name, int w, int h)
{
    const Theme& k = kThemes[s];
    Canvas c(w, h);
    // A fixed palm green with 35 percent of the stage's foliage colour, so the palms suit the
    // scenery.
    const uint32_t leaf = Mix(Rgb(40, 140, 50), k.mFoliage, 0.35f);
    if (std::strcmp(name, "palm_shadow") == 0) {
        c.Ellipse(w / 2.0f, h / 2.0f, w * 0.42f, h * 0.3f, Argb(110, 0, 0, 0));
        Blur(c, 4);
        return c;
    }
    const bool back = std::strcmp(name, "palm_leafs_back") == 0;
    // Names other than "palm_leaf" and the shadow get six fronds.
    const int fronds = std::strcmp(name, "palm_leaf") == 0 ? 2 : 6;
    const float cx = w / 2.0f, cy = h / 2.0f;
    for (int f = 0; f < fronds; ++f) {
        // A frond from the centre out, drooping, with leaflets along it.
        const float side = f % 2 == 0 ? -1.0f : 1.0f;
        // Fronds come in mirrored pairs, f / 2 being the pair. The three pairs reach 0.6, 0.8 and
        // 1.0 of the half width less a 6-pixel margin: 98, 131 and 164 pixels for a width of 340.
        const float reach = (w / 2.0f - 6) * (0.6f + 0.4f * ((f / 2) % 3) / 2.0f);
        const float lift = (f / 2) % 2 == 0 ? -0.25f : 0.2f;
        const uint32_t colour = back ? Shade(leaf, 0.7f) : Shade(leaf, 0.9f + 0.1f * (f % 3));
        float px = cx, py = cy;
        const int steps = 12;
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / steps;
            // The squared term bends the frond down. With a lift of -0.25 it first rises, then
            // ends 0.1 of the height below the centre, 8 pixels on an 80-pixel canvas.
            const float x = cx + side * reach * t, y = cy + h * (lift * t + 0.35f * t * t);
            c.Line(px, py, x, y, 3.0f * (1 - t) + 1, Shade(colour, 0.7f));
            // Leaflets are longest halfway along and shrink to nothing at the tip. Both slant back
            // towards the centre.
            const float len = h * 0.22f * std::sin(t * kPi);
            c.Line(x, y, x - side * len * 0.3f, y + len, 2.2f, colour);
            c.Line(x, y, x - side * len * 0.5f, y - len * 0.6f, 2.0f, Shade(colour, 1.15f));
            // The next segment starts where this one ended, which keeps the stem unbroken.
            px = x;
            py = y;
        }
    }
    return c;
}

} // namespace Kolvi::Datagen
