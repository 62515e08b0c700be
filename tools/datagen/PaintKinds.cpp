/*
 * Paints the symbols that tell piece kinds apart, and the pictures built around them. PaintKind
 * picks the picture by the entry's art and, for badges, shots and gun looks, passes the entry's
 * parameter as the kind to DrawKindSymbol. That draws the symbol with the shape helpers on its own
 * layer and lays the layer on the target. Sizes are mostly fractions of s, so a symbol scales with
 * its picture. The phase drives the animation over one cycle, and y grows downwards.
 */
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/PaintKit.h"
#include "tools/datagen/Painting.h"

#include <algorithm>
#include <cmath>

// Pictures of the piece kinds: the bonus badges over chain pieces, the
// special shots, their looks in the gun, the bonus ring and the guide dot.

namespace Kolvi::Datagen {

namespace {

constexpr float kPi = 3.14159265f;

// (dx, dy) has to be of unit length for the proportions to hold. (px, py) is the same direction
// turned a quarter, and places the barbs on either side of the shaft. With s = 50 and (-1, 0) the
// tip lies 20 left of the centre, and the barbs end 11 back from it and 10 off the axis.
void Arrow(Canvas& c, float cx, float cy, float s, float dx, float dy, uint32_t colour)
{
    const float tipX = cx + dx * s * 0.4f, tipY = cy + dy * s * 0.4f;
    const float tailX = cx - dx * s * 0.4f, tailY = cy - dy * s * 0.4f;
    c.Line(tailX, tailY, tipX, tipY, s * 0.14f, colour);
    const float px = -dy, py = dx;
    c.Line(tipX, tipY, tipX - dx * s * 0.22f + px * s * 0.2f, tipY - dy * s * 0.22f + py * s * 0.2f, s * 0.12f, colour);
    c.Line(tipX, tipY, tipX - dx * s * 0.22f - px * s * 0.2f, tipY - dy * s * 0.22f - py * s * 0.2f, s * 0.12f, colour);
}

// A rocket pointing up: a body lit from the left like a cylinder, a window,
// fins and a flame.
void Rocket(Canvas& c, float cx, float cy, float s, uint32_t body)
{
    // Painted back to front as fins, flame, hull and window, so the hull covers the inner parts of
    // the fins and the top of the flame.
    const float rx = s * 0.12f, ry = s * 0.3f;
    c.Triangle(cx - rx, cy + s * 0.1f, cx - s * 0.22f, cy + s * 0.32f, cx - rx * 0.2f, cy + s * 0.22f, Rgb(200, 50, 40));
    c.Triangle(cx + rx, cy + s * 0.1f, cx + s * 0.22f, cy + s * 0.32f, cx + rx * 0.2f, cy + s * 0.22f, Rgb(150, 30, 25));
    FillSampled(c, static_cast<int>(cx - rx - 1), static_cast<int>(cy + ry - 2), static_cast<int>(2 * rx + 3),
        static_cast<int>(s * 0.22f) + 2, 2, [&](float x, float y) -> uint32_t {
            // v runs from 0, one pixel inside the hull's bottom, to 1 at the flame's tip. The
            // flame narrows with it, so at v = 0.5 it is half as wide, and it fades out on the
            // way.
            const float u = (x - cx) / (rx * 0.7f), v = (y - cy - ry + 1) / (s * 0.2f);
            if (v < 0 || v >= 1 || std::fabs(u) >= 1 - v)
                return 0u;
            return Mix(Rgb(255, 250, 190), Argb(0, 255, 80, 20), v);
        });
    FillSampled(c, static_cast<int>(cx - rx - 1), static_cast<int>(cy - ry - 1), static_cast<int>(2 * rx + 3),
        static_cast<int>(2 * ry + 3), 3, [&](float x, float y) -> uint32_t {
            const float u = (x - cx) / rx, v = (y - cy) / ry;
            if (u * u + v * v >= 1)
                return 0u;
            // Brightness falls from about 1.25 at the left edge to 0.7 at the right, and the
            // exponential adds a highlight centred on u = -0.45.
            const float lit = 1.25f - 0.55f * (u + 1) * 0.5f + 0.25f * std::exp(-(u + 0.45f) * (u + 0.45f) * 20);
            return Shade(v < -0.55f ? Rgb(220, 60, 50) : body, lit);
        });
    LitBall(c, cx, cy - s * 0.05f, s * 0.06f, Rgb(110, 200, 255), 3);
}

// A round bomb with a fuse and a flickering spark.
void Bomb(Canvas& c, float cx, float cy, float s, uint32_t body, float phase)
{
    c.Line(cx + s * 0.15f, cy - s * 0.17f, cx + s * 0.27f, cy - s * 0.32f, s * 0.06f, Rgb(140, 110, 80));
    c.RoundRect(cx + s * 0.08f, cy - s * 0.24f, s * 0.14f, s * 0.1f, s * 0.02f, Rgb(90, 90, 100));
    LitBall(c, cx, cy + s * 0.05f, s * 0.27f, body, 3);
    // The absolute value gives two flickers a cycle; the spark's radius moves between 0.108 and
    // 0.18 of s.
    const float flicker = 0.06f + 0.04f * std::fabs(std::sin(phase * 2 * kPi));
    const float fx = cx + s * 0.29f, fy = cy - s * 0.34f, r = s * flicker * 1.8f;
    FillSampled(c, static_cast<int>(fx - r - 1), static_cast<int>(fy - r - 1), static_cast<int>(2 * r + 3),
        static_cast<int>(2 * r + 3), 2, [&](float x, float y) -> uint32_t {
            const float d = std::hypot(x - fx, y - fy) / r;
            return d < 1 ? Mix(Rgb(255, 255, 220), Argb(0, 255, 120, 20), d) : 0u;
        });
}

// A bird with wings up, flapping with the phase.
void Bird(Canvas& c, float cx, float cy, float s, uint32_t colour, float phase)
{
    // A positive flap lowers the wing tips. The roots stay put, and the body drawn later covers
    // them.
    const float flap = std::sin(phase * 2 * kPi) * s * 0.1f;
    for (float side : { -1.0f, 1.0f }) {
        c.Line(cx, cy, cx + side * s * 0.35f, cy - s * 0.22f + flap, s * 0.13f, Shade(colour, 0.75f));
        c.Line(cx, cy - s * 0.02f, cx + side * s * 0.33f, cy - s * 0.24f + flap, s * 0.06f, Shade(colour, 1.3f));
    }
    Sphere body;
    body.mCx = cx;
    body.mCy = cy + s * 0.05f;
    body.mRadius = s * 0.16f;
    body.mSquashY = 1.0f;
    body.mSamples = 3;
    CastSphere(c, body, [colour](Vec3 q) { return q.y > 0.3f ? Shade(colour, 1.25f) : colour; });
    c.Triangle(cx - s * 0.05f, cy + s * 0.18f, cx + s * 0.05f, cy + s * 0.18f, cx, cy + s * 0.34f, Rgb(255, 150, 30));
}

// Rings of the spectrum, blended smoothly from band to band.
void Rainbow(Canvas& c, float cx, float cy, float s)
{
    static const std::vector<GradientStop> bands = { { 0.0f, Rgb(140, 60, 220) }, { 0.2f, Rgb(57, 140, 255) },
        { 0.4f, Rgb(60, 194, 42) }, { 0.6f, Rgb(255, 231, 24) }, { 0.8f, Rgb(255, 160, 30) }, { 1.0f, Rgb(255, 40, 40) } };
    // The rings are whole circles around a point 0.15 s below the symbol's centre. With s = 100
    // they span radii 11 to 39, so r = 25 gives t = 0.5, halfway between the green and the yellow
    // stop.
    const float inner = s * 0.11f, outer = s * 0.39f, y0 = cy + s * 0.15f;
    FillSampled(c, static_cast<int>(cx - outer - 1), static_cast<int>(y0 - outer - 1), static_cast<int>(2 * outer + 3),
        static_cast<int>(2 * outer + 3), 3, [&](float x, float y) -> uint32_t {
            const float r = std::hypot(x - cx, y - y0);
            if (r < inner || r > outer)
                return 0u;
            const float t = (r - inner) / (outer - inner);
            return Shade(GradientAt(bands, t), 0.85f + 0.3f * std::sin(t * kPi));
        });
}

// A four-pointed throwing star with bevelled blades, turned by spin.
void Star(Canvas& c, float cx, float cy, float s, float spin, uint32_t colour)
{
    const float reach = s * 0.42f;
    FillSampled(c, static_cast<int>(cx - reach - 1), static_cast<int>(cy - reach - 1), static_cast<int>(2 * reach + 3),
        static_cast<int>(2 * reach + 3), 3, [&](float x, float y) -> uint32_t {
            const float dx = x - cx, dy = y - cy, r = std::hypot(dx, dy) / reach;
            const float a = std::atan2(dy, dx) - spin;
            // fmod keeps the sign of its first argument, so 8 pi is added to make the angle
            // positive. At spin 0 the blades lie on the diagonals.
            const float blade = std::fmod(a + 8 * kPi, kPi / 2) - kPi / 4; // -pi/4..pi/4 from a blade's axis
            // Half the blade's angle, shrinking to nothing at the tip. The second term below adds
            // a nearly even thickness and joins the blades around the centre; its max avoids a
            // division by zero. At r = 0.5 the limit is 0.15 + 0.12 = 0.27 radians.
            const float width = 0.3f * (1 - r);
            if (r >= 1 || std::fabs(blade) > width + 0.06f / std::max(r, 0.06f))
                return 0u;
            if (r < 0.16f)
                return Rgb(60, 60, 70); // the hole
            return Shade(colour, blade > 0 ? 1.9f : 1.15f);
        });
}

} // namespace

// Symbols are painted on a layer of their own, outlined and shadowed there,
// so they stand out on any badge, gun or cursor.
void DrawKindSymbol(Canvas& canvas, float cx, float cy, float s, int kind, float phase)
{
    // The 8 extra pixels leave a margin for the outline and shadow. For s = 40 and cx = 100.5 the
    // layer is 48 wide and starts at 76, so the local centre is 24.5 and keeps its fraction.
    const int size = static_cast<int>(std::ceil(s)) + 8;
    const int ox = static_cast<int>(std::floor(cx)) - size / 2, oy = static_cast<int>(std::floor(cy)) - size / 2;
    Canvas c(size, size);
    cx -= ox;
    cy -= oy;
    const uint32_t white = Rgb(250, 250, 255);
    bool outlined = true;
    switch (kind) {
    case 1: // pause
        GlossyPill(c, cx - s * 0.22f, cy - s * 0.26f, s * 0.16f, s * 0.52f, s * 0.05f, white, false);
        GlossyPill(c, cx + s * 0.06f, cy - s * 0.26f, s * 0.16f, s * 0.52f, s * 0.05f, white, false);
        break;
    case 2: { // slow: a clock
        LitBall(c, cx, cy, s * 0.3f, Rgb(250, 250, 240), 3);
        c.Ring(cx, cy, s * 0.29f, s * 0.05f, Rgb(70, 90, 120));
        c.Line(cx, cy, cx, cy - s * 0.19f, s * 0.06f, Rgb(40, 40, 50));
        c.Line(cx, cy, cx + s * 0.14f * std::cos(phase * 2 * kPi), cy + s * 0.14f * std::sin(phase * 2 * kPi),
            s * 0.05f, Rgb(200, 40, 40));
        break;
    }
    case 3: // back
        Arrow(c, cx, cy, s, -1, 0, white);
        break;
    case 4: // aim guide: a row of dots, one growing in turn
        for (int i = 0; i < 4; ++i)
            LitBall(c, cx - s * 0.3f + i * s * 0.2f, cy + s * 0.2f - i * s * 0.13f,
                s * (0.05f + 0.025f * (i == static_cast<int>(phase * 4))), white, 3);
        break;
    case 5: // up
        Arrow(c, cx, cy, s, 0, -1, white);
        break;
    case 6:
    case 22:
        Rainbow(c, cx, cy, s);
        break;
    case 7:
    case 20:
        Bomb(c, cx, cy, s, Rgb(50, 52, 64), phase);
        break;
    case 8:
    case 21:
        Rocket(c, cx, cy, s, Rgb(220, 222, 232));
        break;
    case 9:
    case 17:
        Bird(c, cx, cy, s, Rgb(255, 140, 30), phase);
        break;
    case 10:
    case 27: // colour bomb
        for (int k = 0; k < 6; ++k) {
            const float a = k * kPi / 3 + phase * 2 * kPi;
            LitBall(c, cx + std::cos(a) * s * 0.2f, cy + std::sin(a) * s * 0.2f, s * 0.12f, PieceColor(k + 1), 3);
        }
        LitBall(c, cx, cy, s * 0.1f, white, 3);
        break;
    case 12:
    case 26: // rocket bomb
        Rocket(c, cx - s * 0.12f, cy, s * 0.9f, Rgb(220, 222, 232));
        Bomb(c, cx + s * 0.15f, cy + s * 0.1f, s * 0.6f, Rgb(50, 52, 64), phase);
        break;
    case 13:
    case 24: // ninja
        // A quarter turn a cycle is enough: each blade then stands where the next one began, and
        // the loop closes without a jump.
        Star(c, cx, cy, s, phase * kPi / 2, Rgb(90, 92, 110));
        break;
    case 14:
    case 23: // triple rocket
        for (int i = -1; i <= 1; ++i)
            Rocket(c, cx + i * s * 0.24f, cy + std::abs(i) * s * 0.08f, s * 0.6f, Rgb(230, 230, 240));
        break;
    case 15:
    case 18: // recolour fenix
        // Phase 0.5 gives colour 4; the remainder brings phase 1 back to colour 1.
        Bird(c, cx, cy, s, PieceColor(1 + static_cast<int>(phase * 6) % 6), phase);
        c.Ring(cx, cy, s * 0.42f, s * 0.04f, white);
        break;
    case 25: // the drunk bomb: green and swaying
        Bomb(c, cx + s * 0.05f * std::sin(phase * 2 * kPi), cy, s, Rgb(70, 160, 70), phase);
        break;
    default:
        // A kind with no symbol, such as 0 or 11, leaves the target canvas untouched.
        outlined = false;
        break;
    }
    if (!outlined)
        return;
    // The outline comes first so that the shadow falls from the outlined shape.
    Outline(c, std::max(0.8f, s * 0.035f), Argb(190, 20, 22, 34));
    DropShadow(c, 1, 1, 1, Argb(80, 0, 0, 0));
    canvas.Draw(c, ox, oy);
}

void PaintKind(Cel& cel, const CatalogueEntry& e)
{
    Canvas& c = cel.mCanvas;
    const float cx = cel.CentreX(), cy = cel.CentreY();
    const float s = static_cast<float>(std::min(cel.mWidth, cel.mHeight));
    switch (e.mArt) {
    case Art::KIND_BADGE: {
        // Drawn over a chain piece: a dark disc that breathes, the symbol on it.
        const float pulse = 0.5f + 0.5f * std::sin(cel.Phase() * 2 * kPi);
        c.Disc(cx, cy, s * (0.3f + 0.03f * pulse), Argb(150, 20, 20, 40));
        DrawKindSymbol(c, cx, cy, s * 0.8f, e.mParam, cel.Phase());
        return;
    }
    case Art::KIND_SHOT:
        // Seven nested discs with radii from 0.36 down to 0.09 of s; k % 6 brings the first colour
        // back for the innermost. The kind's own symbol still goes on top.
        if (e.mParam == 22) // the rainbow piece is a ball in all colours
            for (int k = 0; k < 7; ++k)
                c.Disc(cx, cy, s * (0.36f - k * 0.045f), PieceColor(1 + k % 6));
        DrawKindSymbol(c, cx, cy, s, e.mParam, 0.0f);
        return;
    case Art::KIND_GUN_LOOK:
        c.Ring(cx, cy, s * 0.42f, 2.0f, Argb(200, 255, 255, 255));
        // A fixed phase keeps this picture still; at 0.25 the clock's red hand, for instance,
        // points straight down.
        DrawKindSymbol(c, cx, cy, s * 0.8f, e.mParam, 0.25f);
        return;
    case Art::BONUS_RING: // white, tinted by the game with the pulse colour
        c.Ring(cx, cy, s * 0.44f, 3.0f + cel.mIndex % 2, Argb(230, 255, 255, 255));
        for (int k = 0; k < 4; ++k) {
            // The dots sit a quarter turn apart and move a quarter turn a cycle, so the end of the
            // cycle matches its start.
            const float a = cel.Phase() * kPi / 2 + k * kPi / 2;
            c.Disc(cx + std::cos(a) * s * 0.44f, cy + std::sin(a) * s * 0.44f, 2.5f, Rgb(255, 255, 255));
        }
        return;
    case Art::AIM_DOT: // white, tinted by the game
        c.Disc(cx, cy, s * 0.4f, Rgb(255, 255, 255));
        return;
    default:
        return;
    }
}

} // namespace Kolvi::Datagen
