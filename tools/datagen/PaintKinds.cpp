#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Painting.h"

#include <algorithm>
#include <cmath>

// Pictures of the piece kinds: the bonus badges over chain pieces, the
// special shots, their looks in the gun, the bonus ring and the guide dot.

namespace Kolvi::Datagen {

namespace {

constexpr float kPi = 3.14159265f;

void Arrow(Canvas& c, float cx, float cy, float s, float dx, float dy, uint32_t colour)
{
    const float tipX = cx + dx * s * 0.4f, tipY = cy + dy * s * 0.4f;
    const float tailX = cx - dx * s * 0.4f, tailY = cy - dy * s * 0.4f;
    c.Line(tailX, tailY, tipX, tipY, s * 0.14f, colour);
    const float px = -dy, py = dx;
    c.Line(tipX, tipY, tipX - dx * s * 0.22f + px * s * 0.2f, tipY - dy * s * 0.22f + py * s * 0.2f, s * 0.12f, colour);
    c.Line(tipX, tipY, tipX - dx * s * 0.22f - px * s * 0.2f, tipY - dy * s * 0.22f - py * s * 0.2f, s * 0.12f, colour);
}

void Rocket(Canvas& c, float cx, float cy, float s, uint32_t body)
{
    c.Ellipse(cx, cy, s * 0.12f, s * 0.3f, body);
    c.Disc(cx, cy - s * 0.05f, s * 0.06f, Rgb(150, 220, 255));
    c.Line(cx - s * 0.12f, cy + s * 0.18f, cx - s * 0.2f, cy + s * 0.3f, s * 0.07f, Shade(body, 0.6f));
    c.Line(cx + s * 0.12f, cy + s * 0.18f, cx + s * 0.2f, cy + s * 0.3f, s * 0.07f, Shade(body, 0.6f));
    c.Disc(cx, cy + s * 0.36f, s * 0.07f, Rgb(255, 170, 40));
}

void Bomb(Canvas& c, float cx, float cy, float s, uint32_t body, float phase)
{
    c.Ball(cx, cy + s * 0.05f, s * 0.27f, body);
    c.Line(cx + s * 0.15f, cy - s * 0.17f, cx + s * 0.27f, cy - s * 0.32f, s * 0.06f, Rgb(140, 110, 80));
    c.Disc(cx + s * 0.29f, cy - s * 0.34f, s * (0.06f + 0.04f * std::fabs(std::sin(phase * 2 * kPi))), Rgb(255, 220, 60));
}

void Bird(Canvas& c, float cx, float cy, float s, uint32_t colour, float phase)
{
    const float flap = std::sin(phase * 2 * kPi) * s * 0.1f;
    c.Line(cx, cy, cx - s * 0.35f, cy - s * 0.22f + flap, s * 0.12f, colour);
    c.Line(cx, cy, cx + s * 0.35f, cy - s * 0.22f + flap, s * 0.12f, colour);
    c.Ellipse(cx, cy + s * 0.05f, s * 0.1f, s * 0.16f, Shade(colour, 0.8f));
    c.Line(cx, cy + s * 0.18f, cx, cy + s * 0.34f, s * 0.08f, Rgb(255, 120, 30));
}

void Rainbow(Canvas& c, float cx, float cy, float s)
{
    static const uint32_t bands[] = { Rgb(255, 40, 40), Rgb(255, 160, 30), Rgb(255, 231, 24), Rgb(60, 194, 42),
        Rgb(57, 173, 255), Rgb(140, 60, 220) };
    for (int i = 0; i < 6; ++i)
        c.Ring(cx, cy + s * 0.15f, s * (0.36f - i * 0.045f), s * 0.05f, bands[i]);
}

void Star(Canvas& c, float cx, float cy, float s, float spin, uint32_t colour)
{
    for (int k = 0; k < 4; ++k) {
        const float a = spin + k * kPi / 2;
        c.Line(cx, cy, cx + std::cos(a) * s * 0.38f, cy + std::sin(a) * s * 0.38f, s * 0.12f, colour);
    }
    c.Disc(cx, cy, s * 0.09f, Rgb(230, 230, 240));
}

} // namespace

void DrawKindSymbol(Canvas& c, float cx, float cy, float s, int kind, float phase)
{
    const uint32_t white = Rgb(255, 255, 255);
    switch (kind) {
    case 1: // pause
        c.FillRect(static_cast<int>(cx - s * 0.2f), static_cast<int>(cy - s * 0.25f), static_cast<int>(s * 0.13f),
            static_cast<int>(s * 0.5f), white);
        c.FillRect(static_cast<int>(cx + s * 0.07f), static_cast<int>(cy - s * 0.25f), static_cast<int>(s * 0.13f),
            static_cast<int>(s * 0.5f), white);
        return;
    case 2: // slow: a clock
        c.Ring(cx, cy, s * 0.28f, s * 0.07f, white);
        c.Line(cx, cy, cx, cy - s * 0.18f, s * 0.07f, white);
        c.Line(cx, cy, cx + s * 0.14f * std::cos(phase * 2 * kPi), cy + s * 0.14f * std::sin(phase * 2 * kPi),
            s * 0.06f, white);
        return;
    case 3: // back
        Arrow(c, cx, cy, s, -1, 0, white);
        return;
    case 4: // aim guide: a row of dots
        for (int i = 0; i < 4; ++i)
            c.Disc(cx - s * 0.3f + i * s * 0.2f, cy + s * 0.2f - i * s * 0.13f, s * (0.05f + 0.02f * (i == static_cast<int>(phase * 4))), white);
        return;
    case 5: // up
        Arrow(c, cx, cy, s, 0, -1, white);
        return;
    case 6:
    case 22:
        Rainbow(c, cx, cy, s);
        return;
    case 7:
    case 20:
        Bomb(c, cx, cy, s, Rgb(40, 40, 50), phase);
        return;
    case 8:
    case 21:
        Rocket(c, cx, cy, s, Rgb(220, 220, 230));
        return;
    case 9:
    case 17:
        Bird(c, cx, cy, s, Rgb(255, 140, 30), phase);
        return;
    case 10:
    case 27: // colour bomb
        for (int k = 0; k < 6; ++k) {
            const float a = k * kPi / 3 + phase * 2 * kPi;
            c.Disc(cx + std::cos(a) * s * 0.2f, cy + std::sin(a) * s * 0.2f, s * 0.12f, PieceColor(k + 1));
        }
        c.Disc(cx, cy, s * 0.1f, white);
        return;
    case 12:
    case 26: // rocket bomb
        Rocket(c, cx - s * 0.12f, cy, s * 0.9f, Rgb(220, 220, 230));
        Bomb(c, cx + s * 0.15f, cy + s * 0.1f, s * 0.6f, Rgb(40, 40, 50), phase);
        return;
    case 13:
    case 24: // ninja
        Star(c, cx, cy, s, phase * kPi / 2, Rgb(70, 70, 90));
        return;
    case 14:
    case 23: // triple rocket
        for (int i = -1; i <= 1; ++i)
            Rocket(c, cx + i * s * 0.24f, cy + std::abs(i) * s * 0.08f, s * 0.6f, Rgb(230, 230, 240));
        return;
    case 15:
    case 18: // recolour fenix
        Bird(c, cx, cy, s, PieceColor(1 + static_cast<int>(phase * 6) % 6), phase);
        c.Ring(cx, cy, s * 0.42f, s * 0.04f, Rgb(255, 255, 255));
        return;
    case 25: // the drunk bomb: green and tilted
        Bomb(c, cx + s * 0.05f * std::sin(phase * 2 * kPi), cy, s, Rgb(60, 150, 60), phase);
        return;
    default:
        return;
    }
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
        if (e.mParam == 22) // the rainbow piece is a ball in all colours
            for (int k = 0; k < 7; ++k)
                c.Disc(cx, cy, s * (0.36f - k * 0.045f), PieceColor(1 + k % 6));
        DrawKindSymbol(c, cx, cy, s, e.mParam, 0.0f);
        return;
    case Art::KIND_GUN_LOOK:
        c.Ring(cx, cy, s * 0.42f, 2.0f, Argb(200, 255, 255, 255));
        DrawKindSymbol(c, cx, cy, s * 0.8f, e.mParam, 0.25f);
        return;
    case Art::BONUS_RING: // white, tinted by the game with the pulse colour
        c.Ring(cx, cy, s * 0.44f, 3.0f + cel.mIndex % 2, Argb(230, 255, 255, 255));
        for (int k = 0; k < 4; ++k) {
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
