#include "tools/datagen/Catalogue.h"
#include "tools/datagen/PaintKit.h"
#include "tools/datagen/Painting.h"

#include <algorithm>
#include <cmath>

// The screens' pictures: buttons in three shades (normal, hover, pressed),
// panels, controls, logos, the map and its markers, help and tip pictures,
// and the decorations of the landscapes.

namespace Kolvi::Datagen {

namespace {

constexpr float kPi = 3.14159265f;

uint32_t ButtonColour(int scheme)
{
    static const uint32_t colours[] = { Rgb(40, 120, 150), Rgb(200, 110, 30), Rgb(50, 140, 60), Rgb(120, 70, 150),
        Rgb(180, 80, 40), Rgb(90, 95, 110), Rgb(40, 100, 170) };
    return colours[std::clamp(scheme, 0, 6)];
}

// Lettering with a dark outline and a soft shadow, painted apart and laid
// over the cel.
void Lettering(Canvas& c, int x, int y, int width, int height, const std::string& text, int pixelSize, uint32_t colour,
    uint32_t outline)
{
    Canvas layer(width, height);
    DrawLabel(layer, 0, 0, width, height, text, pixelSize, colour);
    Outline(layer, pixelSize >= 24 ? 2.0f : 1.2f, outline);
    DropShadow(layer, 1, 2, 1, Argb(110, 0, 0, 0));
    c.Draw(layer, x, y);
}

void Button(Cel& cel, const CatalogueEntry& e)
{
    Canvas& c = cel.mCanvas;
    uint32_t colour = ButtonColour(e.mParam);
    // Normal, hovered (lighter), pressed (darker and a pixel lower).
    const bool pressed = cel.mCount == 3 && cel.mIndex == 2;
    if (cel.mCount == 3 && cel.mIndex == 1)
        colour = Shade(colour, 1.3f);
    else if (pressed)
        colour = Shade(colour, 0.72f);
    Canvas face(cel.mWidth, cel.mHeight);
    const float inset = pressed ? 2.0f : 1.0f;
    const float w = cel.mWidth - 2 * inset, h = cel.mHeight - 2 * inset - 2;
    GlossyPill(face, inset, inset + (pressed ? 1.0f : 0.0f), w, h, std::min(h * 0.45f, 12.0f), colour, !pressed);
    c.Draw(face, cel.mX, cel.mY);
    if (e.mText == nullptr)
        return;
    const int lift = pressed ? 1 : 0;
    if (e.mParam == 4) // a start button: the mode above the game's label
        Lettering(c, cel.mX, cel.mY + 3 + lift, cel.mWidth, 24, e.mText, 16, Rgb(255, 235, 120), Shade(colour, 0.35f));
    else
        Lettering(c, cel.mX, cel.mY + lift, cel.mWidth, cel.mHeight, e.mText, std::min(15, cel.mHeight - 8),
            Rgb(255, 255, 255), Shade(colour, 0.35f));
}

void Panel(Cel& cel, uint32_t fill, uint32_t band)
{
    Canvas& c = cel.mCanvas;
    Canvas layer(cel.mWidth, cel.mHeight);
    const float w = cel.mWidth - 1.0f, h = cel.mHeight - 1.0f;
    layer.RoundRect(3.5f, 2.5f, w - 7, h - 7, 18, Argb(235, 50, 60, 70));
    // The fill shaded from top to bottom, with a faint grain.
    FillSampled(layer, 7, 6, static_cast<int>(w) - 14, static_cast<int>(h) - 14, 1, [&](float x, float y) -> uint32_t {
        const float t = y / h;
        const float grain = 0.04f * Fractal(x / 30.0f, y / 30.0f, 2, 77);
        return Shade(Mix(Shade(fill, 1.12f), Shade(fill, 0.85f), t), 1.0f + grain);
    });
    layer.RoundRect(12, 10, w - 24, 34, 12, band);
    layer.RoundRect(12, 10, w - 24, 12, 8, WithAlpha(Rgb(255, 255, 255), 60));
    DropShadow(layer, 2, 3, 2, Argb(100, 0, 0, 0));
    c.Draw(layer, cel.mX, cel.mY);
}

void Logo(Cel& cel, const CatalogueEntry& e)
{
    Canvas& c = cel.mCanvas;
    static const uint32_t colours[] = { Rgb(40, 120, 150), Rgb(120, 70, 150), Rgb(60, 60, 70), Rgb(30, 90, 130),
        Rgb(200, 90, 30), Rgb(200, 90, 30) };
    const uint32_t colour = colours[std::clamp(e.mParam, 0, 5)];
    Canvas plate(cel.mWidth, cel.mHeight);
    GlossyPill(plate, 2, 2, cel.mWidth - 4.0f, cel.mHeight - 6.0f, cel.mHeight * 0.3f, colour, true);
    c.Draw(plate, cel.mX, cel.mY);
    // A row of vorns under the name of the game's own logos.
    if (e.mParam >= 4) {
        const int balls = e.mParam == 4 ? 7 : 5;
        const float r = cel.mHeight * (e.mParam == 4 ? 0.09f : 0.12f);
        for (int k = 0; k < balls; ++k) {
            Sphere ball;
            ball.mCx = cel.mX + cel.mWidth * (k + 1.0f) / (balls + 1);
            ball.mCy = cel.mY + cel.mHeight * 0.78f;
            ball.mRadius = r;
            const uint32_t piece = PieceColor(k + 1);
            CastSphere(c, ball, [piece](Vec3) { return piece; });
        }
    }
    const int textHeight = e.mParam >= 4 ? cel.mHeight * 6 / 10 : cel.mHeight;
    Lettering(c, cel.mX + 6, cel.mY, cel.mWidth - 12, textHeight, e.mText != nullptr ? e.mText : "",
        std::max(10, textHeight * 55 / 100), Rgb(255, 250, 225), Shade(colour, 0.35f));
}

void MapPiece(Cel& cel, int stage)
{
    Canvas& c = cel.mCanvas;
    static const uint32_t grounds[] = { Rgb(120, 190, 80), Rgb(70, 140, 210), Rgb(40, 110, 50), Rgb(60, 200, 190),
        Rgb(140, 140, 150) };
    const uint32_t ground = grounds[std::clamp(stage - 1, 0, 4)];
    c.RoundRect(cel.mX + 1.0f, cel.mY + 1.0f, cel.mWidth - 2.0f, cel.mHeight - 2.0f, 10, Shade(ground, 0.7f));
    c.RoundRect(cel.mX + 4.0f, cel.mY + 4.0f, cel.mWidth - 8.0f, cel.mHeight - 8.0f, 8, ground);
    for (int k = 0; k < 7; ++k) {
        const float x = cel.mX + 14.0f + (k * 37 % 117), y = cel.mY + 14.0f + (k * 23 % 77);
        switch (stage) {
        case 1:
            c.Disc(x, y, 3, Rgb(255, 240, 120));
            break;
        case 2:
            c.Line(x - 6, y, x + 6, y, 2, Rgb(200, 230, 255));
            break;
        case 3:
            c.Triangle(x, y - 8, x - 6, y + 5, x + 6, y + 5, Rgb(20, 70, 30));
            break;
        case 4:
            c.Disc(x, y, 4, Rgb(240, 220, 150));
            break;
        default:
            c.Triangle(x, y - 9, x - 9, y + 6, x + 9, y + 6, Rgb(220, 225, 235));
            break;
        }
    }
}

void MapMarker(Cel& cel, bool big)
{
    Canvas& c = cel.mCanvas;
    // Cels: locked, reached, selected, hovered.
    static const uint32_t colours[] = { Rgb(130, 130, 130), Rgb(240, 120, 40), Rgb(255, 215, 40), Rgb(255, 250, 150) };
    const uint32_t colour = colours[std::clamp(cel.mIndex, 0, 3)];
    const float cx = big ? cel.mX + 16.0f : cel.CentreX(), cy = big ? cel.mY + 11.0f : cel.CentreY();
    const float r = big ? 10.0f : 6.5f;
    if (big)
        for (int k = 0; k < 5; ++k) {
            const float a = -kPi / 2 + k * 2 * kPi / 5;
            c.Triangle(cx, cy, cx + std::cos(a - 0.5f) * r * 0.6f, cy + std::sin(a - 0.5f) * r * 0.6f,
                cx + std::cos(a) * (r + 3), cy + std::sin(a) * (r + 3), colour);
        }
    c.Disc(cx, cy, r, Shade(colour, 0.6f));
    c.Disc(cx, cy, r - 1.5f, colour);
    if (cel.mIndex == 2)
        c.Ring(cx, cy, r + 0.5f, 1.5f, Rgb(255, 255, 255));
}

void HelpPicture(Cel& cel, int which)
{
    Canvas& c = cel.mCanvas;
    const float x = static_cast<float>(cel.mX), y = static_cast<float>(cel.mY);
    const float w = static_cast<float>(cel.mWidth), h = static_cast<float>(cel.mHeight);
    c.RoundRect(x + 1, y + 1, w - 2, h - 2, 10, Argb(220, 30, 50, 60));
    c.RoundRect(x + 4, y + 4, w - 8, h - 8, 8, Rgb(150, 200, 220));
    switch (which) {
    case 0: // a chain on a track, the gun below
        for (int k = 0; k < 6; ++k)
            c.Ball(x + 22 + k * 22.0f, y + 38 + std::sin(k * 0.9f) * 8, 10, PieceColor(1 + k % 4));
        c.Ball(x + w / 2, y + h - 22, 10, PieceColor(2));
        c.Line(x + w / 2, y + h - 34, x + w / 2 + 8, y + 62, 2, Argb(160, 255, 255, 255));
        return;
    case 1: // a field of vorns over a line
        for (int row = 0; row < 3; ++row)
            for (int k = 0; k < 7; ++k)
                c.Ball(x + 18 + k * 22.0f + (row % 2) * 11, y + 18 + row * 20.0f, 10, PieceColor(1 + (k + row) % 5));
        c.Line(x + 10, y + h - 30, x + w - 10, y + h - 30, 2, Rgb(220, 40, 40));
        c.Ball(x + w / 2, y + h - 14, 10, PieceColor(3));
        return;
    case 2: // swap: two vorns and arrows between them
        c.Ball(x + w * 0.3f, y + h * 0.55f, 16, PieceColor(1));
        c.Ball(x + w * 0.7f, y + h * 0.55f, 16, PieceColor(4));
        c.Line(x + w * 0.38f, y + h * 0.3f, x + w * 0.62f, y + h * 0.3f, 3, Rgb(255, 255, 255));
        c.Line(x + w * 0.38f, y + h * 0.8f, x + w * 0.62f, y + h * 0.8f, 3, Rgb(255, 255, 255));
        return;
    case 3: // a bonus vorn
        c.Ball(x + w / 2, y + h / 2, 20, PieceColor(5));
        c.Ring(x + w / 2, y + h / 2, 24, 3, Rgb(255, 230, 90));
        DrawKindSymbol(c, x + w / 2, y + h / 2, 30, 7, 0.3f);
        return;
    case 4: // coins
        for (int k = 0; k < 3; ++k)
            c.Ellipse(x + w * (0.3f + 0.2f * k), y + h / 2, 14, 16, Rgb(255, 205, 50));
        return;
    case 5: // a deflector turning a shot
        c.Disc(x + w / 2, y + h / 2, 16, Rgb(70, 70, 90));
        c.Ring(x + w / 2, y + h / 2, 11, 3, Rgb(120, 230, 255));
        c.Line(x + 12, y + h - 12, x + w / 2, y + h / 2, 2, Argb(200, 255, 255, 255));
        c.Line(x + w / 2, y + h / 2, x + w - 14, y + 12, 2, Argb(200, 255, 255, 255));
        return;
    default: // pieces falling from a field
        for (int k = 0; k < 5; ++k)
            c.Ball(x + 20 + k * 20.0f, y + 16, 9, PieceColor(1 + k % 3));
        for (int k = 0; k < 3; ++k)
            c.Ball(x + 40 + k * 25.0f, y + 44 + k * 8.0f, 9, PieceColor(2));
        return;
    }
}

void Decor(Cel& cel, int kind)
{
    Canvas& c = cel.mCanvas;
    const float w = static_cast<float>(cel.mWidth), h = static_cast<float>(cel.mHeight);
    const float x = static_cast<float>(cel.mX), y = static_cast<float>(cel.mY);
    switch (kind) {
    case 1: // bush
        for (int k = 0; k < 4; ++k)
            c.Disc(x + w * (0.25f + 0.17f * k), y + h * (0.55f + 0.1f * (k % 2)), h * 0.32f, Rgb(50, 130 + 10 * k, 50));
        return;
    case 2: // rock
        c.Ellipse(x + w / 2, y + h * 0.6f, w * 0.45f, h * 0.38f, Rgb(120, 115, 110));
        c.Ellipse(x + w * 0.4f, y + h * 0.5f, w * 0.2f, h * 0.15f, Rgb(160, 155, 150));
        return;
    case 3: // flowers
        for (int k = 0; k < 6; ++k) {
            const float fx = x + w * (0.12f + 0.15f * k), fy = y + h * (0.35f + 0.1f * (k % 3));
            c.Line(fx, fy, fx, y + h - 2, 2, Rgb(40, 120, 40));
            c.Disc(fx, fy, 5, PieceColor(1 + k % 6));
        }
        return;
    case 4: // stump
        c.RoundRect(x + w * 0.3f, y + h * 0.3f, w * 0.4f, h * 0.65f, 6, Rgb(110, 75, 40));
        c.Ellipse(x + w / 2, y + h * 0.3f, w * 0.2f, h * 0.08f, Rgb(190, 150, 100));
        return;
    default:
        break;
    }
    if (kind >= 11 && kind <= 14) { // trees of the middle layer
        c.FillRect(static_cast<int>(x + w / 2 - 5), static_cast<int>(y + h * 0.55f), 10, static_cast<int>(h * 0.45f),
            Rgb(100, 70, 40));
        c.Ellipse(x + w / 2, y + h * 0.35f, w * 0.45f, h * 0.33f, Rgb(30, 110 + 15 * (kind - 11), 50));
        return;
    }
    // Far trees behind everything, pale with distance.
    for (int k = 0; k < 3; ++k)
        c.Triangle(x + w * (0.2f + 0.3f * k), y + 4, x + w * (0.05f + 0.3f * k), y + h - 2, x + w * (0.35f + 0.3f * k),
            y + h - 2, Argb(200, 90, 140, 120));
}

} // namespace

void PaintScreen(Cel& cel, const CatalogueEntry& e)
{
    Canvas& c = cel.mCanvas;
    switch (e.mArt) {
    case Art::BUTTON:
        Button(cel, e);
        return;
    case Art::PANEL:
        if (e.mParam == 1) // the backdrop of the player list
            c.RoundRect(cel.mX + 0.5f, cel.mY + 0.5f, cel.mWidth - 1.0f, cel.mHeight - 1.0f, 12, Argb(200, 230, 240, 240));
        else
            Panel(cel, Argb(225, 95, 160, 175), Argb(235, 190, 225, 230));
        return;
    case Art::DIALOG:
        Panel(cel, Argb(245, 95, 150, 170), Argb(245, 190, 225, 230));
        return;
    case Art::CHECKBOX:
        c.RoundRect(cel.mX + 3.0f, cel.mY + 3.0f, cel.mWidth - 6.0f, cel.mHeight - 6.0f, 5, Rgb(40, 50, 60));
        c.RoundRect(cel.mX + 5.0f, cel.mY + 5.0f, cel.mWidth - 10.0f, cel.mHeight - 10.0f, 4, Rgb(245, 245, 235));
        if (cel.mIndex == 1) {
            c.Line(cel.mX + 9.0f, cel.mY + 16.0f, cel.mX + 14.0f, cel.mY + 23.0f, 3.5f, Rgb(40, 150, 40));
            c.Line(cel.mX + 14.0f, cel.mY + 23.0f, cel.mX + 24.0f, cel.mY + 8.0f, 3.5f, Rgb(40, 150, 40));
        }
        return;
    case Art::SLIDER_TRACK: {
        const float x = cel.mIndex == 0 ? cel.mX + 1.0f : cel.mX - 6.0f;
        const float w = cel.mIndex == 1 ? cel.mWidth + 12.0f : cel.mWidth + 5.0f;
        Canvas strip(cel.mWidth, cel.mHeight);
        strip.RoundRect(x - cel.mX, 1, w, cel.mHeight - 2.0f, 5, Rgb(60, 70, 80));
        strip.RoundRect(x - cel.mX + 2, 3, w - 4, cel.mHeight - 6.0f, 3, Rgb(150, 190, 200));
        c.Draw(strip, cel.mX, cel.mY);
        return;
    }
    case Art::SLIDER_THUMB:
        c.RoundRect(cel.mX + 1.0f, cel.mY + 1.0f, cel.mWidth - 2.0f, cel.mHeight - 2.0f, 6, Rgb(60, 60, 70));
        c.RoundRect(cel.mX + 3.0f, cel.mY + 3.0f, cel.mWidth - 6.0f, cel.mHeight - 6.0f, 4, Rgb(240, 200, 80));
        return;
    case Art::SELECT_BAR:
        c.RoundRect(cel.mX + 0.5f, cel.mY + 0.5f, cel.mWidth - 1.0f, cel.mHeight - 1.0f, 6,
            e.mParam == 0 ? Argb(200, 255, 210, 80) : Argb(110, 255, 255, 255));
        return;
    case Art::ARROW_BUTTON: {
        const uint32_t colour = cel.mIndex == 0 ? Rgb(70, 110, 130) : Rgb(100, 160, 190);
        c.RoundRect(cel.mX + 1.0f, cel.mY + 1.0f, cel.mWidth - 2.0f, cel.mHeight - 2.0f, 6, colour);
        const float cx = cel.CentreX(), cy = cel.CentreY(), d = e.mParam == 0 ? -1.0f : 1.0f;
        c.Triangle(cx, cy + d * 8, cx - 9, cy - d * 6, cx + 9, cy - d * 6, Rgb(255, 255, 255));
        return;
    }
    case Art::NAME_FIELD:
        c.RoundRect(cel.mX + 0.5f, cel.mY + 0.5f, cel.mWidth - 1.0f, cel.mHeight - 1.0f, 6, Rgb(40, 50, 60));
        c.RoundRect(cel.mX + 2.5f, cel.mY + 2.5f, cel.mWidth - 5.0f, cel.mHeight - 5.0f, 5, Rgb(30, 60, 80));
        return;
    case Art::WIRES: {
        // Around the start button, with the flock's wires to both sides at
        // 56 to 59 pixels down.
        c.RoundRect(140, 17, 202, 76, 14, Argb(200, 60, 40, 30));
        for (float x : { 6.0f, 150.0f, 333.0f, 468.0f })
            c.FillRect(static_cast<int>(x - 3), 50, 6, 40, Rgb(110, 80, 50));
        c.Line(6, 57.5f, 150, 57.5f, 3, Rgb(70, 60, 55));
        c.Line(333, 57.5f, 468, 57.5f, 3, Rgb(70, 60, 55));
        return;
    }
    case Art::LOGO:
        Logo(cel, e);
        return;
    case Art::LABEL:
        DrawLabel(c, cel.mX, cel.mY, cel.mWidth, cel.mHeight, e.mText != nullptr ? e.mText : "", 11,
            Rgb(255, 255, 255), false);
        return;
    case Art::MAP_FRAME:
        c.RoundRect(cel.mX + 0.5f, cel.mY + 0.5f, cel.mWidth - 1.0f, cel.mHeight - 1.0f, 14, Rgb(120, 90, 50));
        c.RoundRect(cel.mX + 5.0f, cel.mY + 5.0f, cel.mWidth - 10.0f, cel.mHeight - 10.0f, 10, Rgb(235, 215, 170));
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
