#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Cursors.h"
#include "tools/datagen/PaintKit.h"
#include "tools/datagen/Painting.h"

#include <algorithm>
#include <cmath>

// The objects of play: coins, gems, particles, the gun and its rack, the
// deflectors, the eye marker at a track's end, cursors, water, the HUD.

namespace Kolvi::Datagen {

namespace {

constexpr float kPi = 3.14159265f;

void Heart(Canvas& c, float cx, float cy, float s, uint32_t colour)
{
    c.Disc(cx - s * 0.22f, cy - s * 0.1f, s * 0.25f, colour);
    c.Disc(cx + s * 0.22f, cy - s * 0.1f, s * 0.25f, colour);
    c.Triangle(cx - s * 0.46f, cy - s * 0.02f, cx + s * 0.46f, cy - s * 0.02f, cx, cy + s * 0.45f, colour);
}

// A gold coin seen at an angle: rx is its apparent half width. The face
// carries a raised star, lit from the upper left.
void CoinFace(Canvas& c, float cx, float cy, float rx, float ry)
{
    c.Ellipse(cx + std::max(rx * 0.12f, 0.8f), cy, rx, ry, Rgb(150, 95, 10)); // the edge
    Sphere face;
    face.mCx = cx;
    face.mCy = cy;
    face.mRadius = ry;
    face.mShine = 0.7f;
    face.mSamples = 2;
    // The ball is squeezed to the coin's width by scaling x afterwards.
    Canvas disc(static_cast<int>(std::ceil(cx + ry + 2)), static_cast<int>(std::ceil(cy + ry + 2)));
    CastSphere(disc, face, [](Vec3 q) {
        const float r = std::hypot(q.x, q.y);
        if (r > 0.82f)
            return Rgb(235, 170, 30); // the rim
        const float a = std::atan2(q.y, q.x);
        const float star = 0.32f + 0.16f * std::cos(5 * a + 1.57f);
        return r < star ? Rgb(255, 236, 120) : Rgb(250, 200, 50);
    });
    const float squeeze = std::max(rx / ry, 0.05f);
    for (int y = 0; y < disc.mHeight; ++y)
        for (int x = 0; x < disc.mWidth; ++x) {
            const float sx = cx + (x + 0.5f - cx) / squeeze;
            const int ix = static_cast<int>(std::floor(sx));
            if (ix < 0 || ix >= disc.mWidth)
                continue;
            const uint32_t p = disc.At(ix, y);
            if (Alpha(p) != 0)
                c.Blend(x, y, p);
        }
}

void Diamond(Canvas& c, float cx, float cy, float s, uint32_t colour)
{
    c.Triangle(cx - s * 0.45f, cy - s * 0.1f, cx + s * 0.45f, cy - s * 0.1f, cx, cy + s * 0.45f, Shade(colour, 0.8f));
    c.Triangle(cx - s * 0.45f, cy - s * 0.1f, cx - s * 0.25f, cy - s * 0.4f, cx + s * 0.25f, cy - s * 0.4f, colour);
    c.Triangle(cx - s * 0.45f, cy - s * 0.1f, cx + s * 0.25f, cy - s * 0.4f, cx + s * 0.45f, cy - s * 0.1f,
        Shade(colour, 1.3f));
}

uint32_t GemColour(int kind)
{
    static const uint32_t colours[] = { Rgb(235, 240, 255), Rgb(255, 107, 225), Rgb(230, 30, 40), Rgb(40, 220, 70) };
    return colours[std::clamp(kind - 1, 0, 3)];
}

// The arrow's point is the hot spot's pixel: the outline starts at that
// pixel's top-left corner and runs down and to the right only, and the
// pixel itself is painted whole (the smoothing would leave it faint). Each
// cel is painted apart, so that nothing reaches into the next cel of an
// animated cursor.
void Cursor(Cel& cel, int kind)
{
    Canvas c(cel.mWidth, cel.mHeight);
    const float x = kCursorHotX, y = kCursorHotY;
    const uint32_t outline = Rgb(20, 20, 20);
    c.Triangle(x, y, x, y + 21, x + 16, y + 16, outline);
    c.Set(kCursorHotX, kCursorHotY, outline);
    c.Triangle(x + 1.5f, y + 3, x + 1.5f, y + 17.5f, x + 12.5f, y + 14, Rgb(255, 255, 255));
    if (kind < 8) {
        c.Ball(25.0f, 25.0f, 6.5f, PieceColor(kind));
    } else {
        // Bomb, ninja, rainbow, rocket, rocket bomb, triple rocket.
        static const int shots[] = { 20, 24, 22, 21, 26, 23 };
        DrawKindSymbol(c, 22.5f, 22.5f, 16.0f + 2.0f * std::sin(cel.Phase() * 2 * kPi), shots[kind - 8], cel.Phase());
    }
    cel.mCanvas.Draw(c, cel.mX, cel.mY);
}

// The eye marker: a round creature whose point (70, 60) lies on the track's
// end; its eyes are centred at (53, 22) and (75, 22) (the game draws the
// pupils there); the mouth opens and the brows frown with the danger level
// (the cel).
void EyeMarker(Cel& cel)
{
    Canvas& c = cel.mCanvas;
    const float ox = static_cast<float>(cel.mX), oy = static_cast<float>(cel.mY);
    const float danger = cel.mCount > 1 ? static_cast<float>(cel.mIndex) / (cel.mCount - 1) : 0.0f;
    Canvas layer(cel.mWidth, cel.mHeight);
    // A mossy body: noise patches in body coordinates, so they sit on the ball.
    Sphere body;
    body.mCx = 64;
    body.mCy = 44;
    body.mRadius = 43;
    body.mSquashY = 38.0f / 43.0f;
    body.mShine = 0.3f;
    body.mSamples = 2;
    CastSphere(layer, body, [](Vec3 q) {
        const float moss = Fractal(q.x * 3 + 5, q.y * 3 + q.z * 2, 3, 401);
        return Mix(Rgb(96, 150, 72), Rgb(60, 108, 52), std::clamp(moss + 0.5f, 0.0f, 1.0f));
    });
    // The eyes: lit white balls in dark sockets, the lids sinking as the
    // danger grows (never over the pupil's centre).
    for (float ex : { 53.0f, 75.0f }) {
        layer.Disc(ex, 22, 10.5f, Rgb(36, 56, 30));
        LitBall(layer, ex, 22, 8.5f, Rgb(250, 250, 240));
        const float lid = 22 - 8.5f + 5.0f * danger;
        FillSampled(layer, static_cast<int>(ex - 10), 11, 21, static_cast<int>(lid - 10) + 1, 3, [&](float x, float y) -> uint32_t {
            return std::hypot(x - ex, y - 22) < 9.5f && y < lid ? Rgb(74, 118, 58) : 0u;
        });
        // The brow tilts down towards the middle when worried.
        const float inner = ex < 64 ? 1.0f : -1.0f;
        layer.Line(ex - 8, 9 + 3 * danger * -inner * 0.5f, ex + 8, 9 + 3 * danger * inner * 0.5f, 3, Rgb(40, 66, 34));
    }
    // The mouth at the track's end: a dark opening with a red throat and
    // two teeth once it gapes.
    const float rx = 9 + 8 * danger, ry = 3 + 11 * danger;
    layer.Ellipse(70, 60, rx + 1.5f, ry + 1.5f, Rgb(40, 60, 30));
    FillSampled(layer, static_cast<int>(70 - rx - 1), static_cast<int>(60 - ry - 1), static_cast<int>(2 * rx + 3),
        static_cast<int>(2 * ry + 3), 3, [&](float x, float y) -> uint32_t {
            const float d = std::hypot((x - 70) / rx, (y - 60) / ry);
            if (d >= 1)
                return 0u;
            return Mix(Rgb(20, 2, 6), Mix(Rgb(110, 20, 30), Rgb(210, 40, 50), danger), std::max(0.0f, (y - 60) / ry) * (1 - d));
        });
    if (danger > 0.3f)
        for (float tx : { 70 - rx * 0.4f, 70 + rx * 0.4f })
            layer.Triangle(tx - 2.5f, 60 - ry + 1, tx + 2.5f, 60 - ry + 1, tx, 60 - ry + 5, Rgb(250, 248, 235));
    DropShadow(layer, 2, 3, 2, Argb(90, 0, 0, 0));
    c.Draw(layer, static_cast<int>(ox), static_cast<int>(oy));
}

// A white shape for particles the game tints: kept grey so that the tint
// alone gives the colour.
uint32_t White(float alpha) { return Argb(static_cast<int>(std::clamp(alpha, 0.0f, 1.0f) * 255 + 0.5f), 255, 255, 255); }

} // namespace

void PaintPlay(Cel& cel, const CatalogueEntry& e)
{
    Canvas& c = cel.mCanvas;
    const float cx = cel.CentreX(), cy = cel.CentreY();
    const float s = static_cast<float>(std::min(cel.mWidth, cel.mHeight));
    const float phase = cel.Phase();
    const float wave = std::sin(phase * 2 * kPi);
    switch (e.mArt) {
    case Art::COIN: // spinning: the face narrows and widens
        CoinFace(c, cx, cy, s * 0.4f * std::max(0.15f, std::fabs(std::cos(phase * kPi))), s * 0.4f);
        return;
    case Art::GEM:
        Diamond(c, cx, cy, s, GemColour(e.mParam));
        c.Disc(cx - s * 0.2f + phase * s * 0.4f, cy - s * 0.22f, 1.5f + 1.0f * (cel.mIndex % 2), Rgb(255, 255, 255));
        return;
    case Art::GLOW:
        for (int j = 0; j < cel.mHeight; ++j)
            for (int i = 0; i < cel.mWidth; ++i) {
                const float d = std::hypot(i + 0.5f - cx, j + 0.5f - cy) / (s * 0.5f);
                if (d < 1.0f)
                    c.Blend(cel.mX + i, cel.mY + j, Argb(static_cast<int>(200 * (1 - d) * (1 - d)), 255, 250, 200));
            }
        return;
    case Art::SPARK: { // a white twinkle, tinted by the game: four long rays and four short ones turning, fading out
        const float spin = phase * kPi / 2, reach = s * (0.2f + 0.28f * (1 - phase)), fade = 1 - 0.6f * phase;
        FillSampled(c, cel.mX, cel.mY, cel.mWidth, cel.mHeight, 3, [&](float x, float y) -> uint32_t {
            const float dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
            const float a = std::atan2(dy, dx) - spin;
            const float rays = std::pow(std::fabs(std::cos(2 * a)), 24.0f) + 0.5f * std::pow(std::fabs(std::sin(2 * a)), 24.0f);
            const float core = std::exp(-r * r / (s * s * 0.012f));
            return White(fade * std::max(core, rays * std::max(0.0f, 1 - r / reach)));
        });
        return;
    }
    case Art::DUST: { // a gold grain that twinkles
        LitBall(c, cx, cy, s * (0.28f + 0.07f * (cel.mIndex % 2)), Rgb(255, 200, 60), 3);
        const float glint = 0.4f + 0.6f * std::fabs(wave);
        c.Blend(static_cast<int>(cx) - 1, static_cast<int>(cy) - 1, Rgb(255, 250, 220), glint);
        return;
    }
    case Art::SPLASH: { // white droplets flying out round a thinning ring, tinted by the game
        const float spread = s * (0.14f + 0.32f * phase), fade = 1 - phase * 0.7f;
        const float drop = (e.mParam == 1 ? 2.6f : 1.3f) * (1 - 0.5f * phase);
        c.Ring(cx, cy, spread * 0.8f, std::max(0.8f, (e.mParam == 1 ? 2.5f : 1.2f) * (1 - phase)), White(fade * 0.6f));
        for (int k = 0; k < 8; ++k) {
            const float a = k * kPi / 4 + 0.3f * (k % 2);
            const float r = spread * (k % 2 ? 0.85f : 1.0f);
            c.Disc(cx + std::cos(a) * r, cy + std::sin(a) * r, drop, White(fade));
        }
        return;
    }
    case Art::PETAL: { // a white petal turning as it falls, shaded grey so the tint colours it
        const float a = phase * kPi, tilt = 0.55f + 0.45f * std::fabs(std::cos(phase * 2 * kPi));
        const float ca = std::cos(a), sa = std::sin(a);
        const float len = s * 0.44f, wide = s * 0.24f * tilt;
        FillSampled(c, cel.mX, cel.mY, cel.mWidth, cel.mHeight, 3, [&](float x, float y) -> uint32_t {
            const float u = ((x - cx) * ca + (y - cy) * sa) / len, v = (-(x - cx) * sa + (y - cy) * ca) / wide;
            // A teardrop: wide near the round end, narrowing to the tip.
            const float half = (1 - u * u) * (1.1f - 0.35f * u);
            if (std::fabs(u) >= 1 || std::fabs(v) >= half)
                return 0u;
            const int grey = static_cast<int>(255 - 55 * std::fabs(v) / half - 30 * (u + 1) * 0.5f);
            return Rgb(grey, grey, grey);
        });
        return;
    }
    case Art::CLOUDS:
        for (int k = 0; k < 6; ++k)
            c.Disc(cel.mX + 22.0f + k * 17.0f, cel.mY + 38.0f + ((k % 2) ? -10.0f : 6.0f), 22.0f,
                Argb(235, 235, 238, 245));
        return;
    case Art::GUN: {
        // The barrel points up from the pivot (21, 50); it kicks back while firing.
        const float kick = std::sin(phase * kPi) * 5.0f;
        const float px = cel.mX + 21.0f, py = cel.mY + 50.0f;
        Canvas barrel(c.mWidth, c.mHeight);
        GlossyPill(barrel, px - 10, cel.mY + 4 + kick, 20, 46, 6, Rgb(120, 128, 145), false);
        barrel.FillRect(static_cast<int>(px - 8), static_cast<int>(cel.mY + 12 + kick), 16, 3, Rgb(70, 75, 90));
        c.Draw(barrel, 0, 0);
        c.Disc(px, py, 15, Rgb(60, 64, 78));
        Sphere ball;
        ball.mCx = px;
        ball.mCy = py;
        ball.mRadius = 11;
        const uint32_t colour = e.mParam == 8 ? Rgb(200, 200, 210) : PieceColor(e.mParam);
        CastSphere(c, ball, [colour](Vec3) { return colour; });
        return;
    }
    case Art::GUN_CARRIAGE:
        GlossyPill(c, cel.mX + 2.0f, cel.mY + 8.0f, cel.mWidth - 4.0f, cel.mHeight - 10.0f, 8, Rgb(110, 90, 70), false);
        GlossyPill(c, cel.mX + 14.0f, cel.mY + 2.0f, 40.0f, 36.0f, 6, Rgb(150, 130, 100), false);
        c.Line(cel.mX + 20.0f, cel.mY + 21.0f, cel.mX + 48.0f, cel.mY + 21.0f, 3, Rgb(90, 75, 60));
        return;
    case Art::RACK_TILE:
        GlossyPill(c, cel.mX + 1.0f, cel.mY + 1.0f, cel.mWidth - 2.0f, cel.mHeight - 2.0f, 8, Rgb(150, 120, 85), false);
        c.RoundRect(cel.mX + 7.0f, cel.mY + 7.0f, cel.mWidth - 14.0f, cel.mHeight - 14.0f, 6, Argb(90, 60, 40, 20));
        return;
    case Art::RACK_LINK:
        c.VerticalGradient(cel.mX, cel.mY + 10, cel.mWidth, 10, Rgb(150, 125, 95), Rgb(80, 62, 45));
        return;
    case Art::GLOSS:
        c.Ellipse(cx, cy, cel.mWidth * 0.45f, cel.mHeight * 0.4f, Argb(120, 255, 255, 255));
        return;
    case Art::DEFLECTOR:
        c.Disc(cx, cy, s * 0.45f, Rgb(70, 70, 90));
        c.Ring(cx, cy, s * (0.32f + 0.06f * wave), 3.0f, Rgb(120, 230, 255));
        return;
    case Art::DEFLECTOR_ARROW: // points up; the game turns it by the spot's angle
        c.Triangle(cx, cy - s * 0.42f, cx - s * 0.16f, cy - s * 0.16f, cx + s * 0.16f, cy - s * 0.16f,
            Argb(170 + static_cast<int>(80 * std::fabs(wave)), 255, 255, 120));
        return;
    case Art::EYE_MARKER:
        EyeMarker(cel);
        return;
    case Art::EYE_BLINK: { // an alarmed eye glowing red, closing over the cels
        const float open = 1.0f - static_cast<float>(cel.mIndex) / cel.mCount;
        FillSampled(c, cel.mX, cel.mY, cel.mWidth, cel.mHeight, 1, [&](float x, float y) -> uint32_t {
            const float d = std::hypot(x - cx, y - cy) / (s * 0.5f);
            return d < 1 ? Argb(static_cast<int>(150 * (1 - d) * open), 255, 60, 30) : 0u;
        });
        LitBall(c, cx, cy, s * 0.36f, Rgb(255, 236, 200), 3);
        FillSampled(c, cel.mX, cel.mY, cel.mWidth, cel.mHeight, 3, [&](float x, float y) -> uint32_t {
            const float ry = s * 0.28f * open + 0.3f;
            const float d = std::hypot((x - cx) / (s * 0.26f), (y - cy) / ry);
            return d < 1 ? Mix(Rgb(255, 90, 40), Rgb(170, 10, 10), d) : 0u;
        });
        return;
    }
    case Art::PUPIL: { // a black ball with a glint
        Sphere ball;
        ball.mCx = cx;
        ball.mCy = cy;
        ball.mRadius = s * 0.5f;
        ball.mShine = 0.9f;
        ball.mSamples = 4;
        CastSphere(c, ball, [](Vec3) { return Rgb(16, 16, 20); });
        return;
    }
    case Art::CURSOR:
        Cursor(cel, e.mParam);
        return;
    case Art::WATER_SPRITE: { // a glint on the water
        const uint32_t tone = e.mParam < 2 ? Argb(120, 220, 240, 255) : Argb(110, 200, 255, 240);
        c.Line(cx - 14, cy + e.mParam * 3 - 4, cx + 14, cy + e.mParam * 3 - 4, 2.5f, tone);
        c.Line(cx - 8, cy + 6, cx + 6, cy + 6, 2.0f, WithAlpha(tone, 80));
        return;
    }
    case Art::WATER_BAND:
        for (int j = 0; j < cel.mHeight; ++j) {
            const int alpha = 90 - j * 80 / cel.mHeight;
            c.FillRect(cel.mX, cel.mY + j, cel.mWidth, 1, Argb(alpha, 150, 210, 240));
        }
        for (int x = 10; x < cel.mWidth; x += 50)
            c.Line(cel.mX + x, cel.mY + 20.0f + (x % 3) * 12, cel.mX + x + 24.0f, cel.mY + 20.0f + (x % 3) * 12, 1.5f,
                Argb(120, 255, 255, 255));
        return;
    case Art::ISLAND: {
        c.Ellipse(cx, cel.mY + cel.mHeight - 12.0f, cel.mWidth * 0.45f, 12, Rgb(220, 200, 140));
        const float tx = e.mParam == 0 ? cx - 20 : cx + 10;
        c.Line(tx, cel.mY + cel.mHeight - 18.0f, tx + 8, cel.mY + 20.0f, 5, Rgb(120, 80, 40));
        for (int k = -2; k <= 2; ++k)
            c.Line(tx + 8, cel.mY + 20.0f, tx + 8 + k * 14.0f, cel.mY + 24.0f + std::abs(k) * 6.0f, 4, Rgb(40, 140, 50));
        return;
    }
    case Art::PROGRESS: {
        const uint32_t fill = e.mParam == 0 ? Rgb(255, 190, 40) : Rgb(120, 255, 90);
        c.VerticalGradient(cel.mX, cel.mY, cel.mWidth, cel.mHeight, Shade(fill, 1.3f), Shade(fill, 0.75f));
        for (int x = 8; x < cel.mWidth; x += 16)
            c.FillRect(cel.mX + x, cel.mY + 2, 2, cel.mHeight - 4, Argb(60, 255, 255, 255));
        return;
    }
    case Art::HUD_PANEL: {
        Canvas panel(c.mWidth, c.mHeight);
        GlossyPill(panel, cel.mX + 1.0f, cel.mY + 1.0f, cel.mWidth - 2.0f, cel.mHeight - 4.0f, 10, Rgb(236, 214, 168), false);
        panel.RoundRect(cel.mX + 6.0f, cel.mY + 5.0f, cel.mWidth - 12.0f, cel.mHeight - 12.0f, 7, Argb(150, 255, 248, 225));
        c.Draw(panel, 0, 0);
        if (e.mParam == 1) {
            Heart(c, cel.mX + 24.0f, cel.mY + 26.0f, 20, Rgb(220, 40, 50));
            CoinFace(c, cel.mX + 98.0f, cel.mY + 24.0f, 9, 9);
        }
        return;
    }
    default:
        return;
    }
}

} // namespace Kolvi::Datagen
