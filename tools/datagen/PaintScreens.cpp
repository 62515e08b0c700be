/*
 * Paints one cel of a screen element per call: buttons, panels, sliders, labels, logos and the
 * like. PaintScreen chooses by the entry's art kind and draws straight on the shared image, or
 * first on a layer of the cel's size where a shape has to be shaded or cut as a whole.
 * PictureTexts only describes the lettering, and the painters hand its result to PaintPictureText
 * once the background is down. Both sides take their colours from the same functions, so an
 * outline matches the face under it.
 */
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/PaintKit.h"
#include "tools/datagen/Painting.h"
#include "tools/datagen/PictureTexts.h"

#include <algorithm>
#include <cmath>

// The screens' pictures: buttons in three shades (normal, hover, pressed),
// panels, controls and logos.

namespace Kolvi::Datagen {

namespace {

// Seven colours, with the clamp ending at the last index, so the two must change together. A
// scheme of 9 gives the last colour, -1 the first.
uint32_t ButtonColour(int scheme)
{
    static const uint32_t colours[] = { Rgb(40, 120, 150), Rgb(200, 110, 30), Rgb(50, 140, 60), Rgb(120, 70, 150),
        Rgb(180, 80, 40), Rgb(90, 95, 110), Rgb(40, 100, 170) };
    return colours[std::clamp(scheme, 0, 6)];
}

// The colour of a button in its cel: normal, hovered (lighter), pressed
// (darker).
uint32_t ButtonCelColour(const CatalogueEntry& e, int cel, int cels)
{
    // The shades apply only to a strip of exactly three cels; with another count each cel keeps
    // the plain colour. PictureTexts calls this too, for the outline of the letters.
    const uint32_t colour = ButtonColour(e.mParam);
    if (cels == 3 && cel == 1)
        return Shade(colour, 1.3f);
    if (cels == 3 && cel == 2)
        return Shade(colour, 0.72f);
    return colour;
}

uint32_t LogoColour(const CatalogueEntry& e)
{
    static const uint32_t colours[] = { Rgb(40, 120, 150), Rgb(120, 70, 150), Rgb(60, 60, 70), Rgb(30, 90, 130),
        Rgb(200, 90, 30), Rgb(200, 90, 30) };
    return colours[std::clamp(e.mParam, 0, 5)];
}

// The height of a logo's name: the game's own logos keep room for a row of
// vorns under it.
int LogoTextHeight(const CatalogueEntry& e, int celHeight)
{
    // Whole-number arithmetic: a cel 100 high leaves 60 for the name, and Logo centres its balls
    // at 78, below it.
    return e.mParam >= 4 ? celHeight * 6 / 10 : celHeight;
}

void Button(Cel& cel, const CatalogueEntry& e)
{
    Canvas& c = cel.mCanvas;
    const uint32_t colour = ButtonCelColour(e, cel.mIndex, cel.mCount);
    // Normal, hovered, pressed (a pixel lower).
    const bool pressed = cel.mCount == 3 && cel.mIndex == 2;
    Canvas face(cel.mWidth, cel.mHeight);
    // The pressed face shrinks at the top and sides but keeps its bottom edge. In a cel 30 high
    // the normal pill starts at 1 and is 26 tall, the pressed one starts at 3 and is 24 tall, and
    // both end at 27.
    const float inset = pressed ? 2.0f : 1.0f;
    const float w = cel.mWidth - 2 * inset, h = cel.mHeight - 2 * inset - 2;
    GlossyPill(face, inset, inset + (pressed ? 1.0f : 0.0f), w, h, std::min(h * 0.45f, 12.0f), colour, !pressed);
    c.Draw(face, cel.mX, cel.mY);
    for (const PictureText& text : PictureTexts(e, cel.mIndex, cel.mCount))
        PaintPictureText(c, cel.mX, cel.mY, text);
}

void Panel(Cel& cel, uint32_t fill, uint32_t band)
{
    Canvas& c = cel.mCanvas;
    // DropShadow takes a canvas and no box, so the panel gets a layer of its own; on the shared
    // image the shadow would not be confined to this cel.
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
    const uint32_t colour = LogoColour(e);
    Canvas plate(cel.mWidth, cel.mHeight);
    GlossyPill(plate, 2, 2, cel.mWidth - 4.0f, cel.mHeight - 6.0f, cel.mHeight * 0.3f, colour, true);
    c.Draw(plate, cel.mX, cel.mY);
    // A row of vorns under the name of the game's own logos.
    if (e.mParam >= 4) {
        const int balls = e.mParam == 4 ? 7 : 5;
        const float r = cel.mHeight * (e.mParam == 4 ? 0.09f : 0.12f);
        for (int k = 0; k < balls; ++k) {
            Sphere ball;
            // Dividing by one more than the count leaves the same gap at both ends: seven balls on
            // a logo 160 wide sit at 20, 40 and so on to 140.
            ball.mCx = cel.mX + cel.mWidth * (k + 1.0f) / (balls + 1);
            ball.mCy = cel.mY + cel.mHeight * 0.78f;
            ball.mRadius = r;
            const uint32_t piece = PieceColor(k + 1);
            CastSphere(c, ball, [piece](Vec3) { return piece; });
        }
    }
    for (const PictureText& text : PictureTexts(e, cel.mIndex, cel.mCount))
        PaintPictureText(c, cel.mX, cel.mY, text);
}

} // namespace

// PaintCel sends here what no other family claims, so the switch also passes the map and picture
// kinds on to PaintPicture. A kind without a case leaves its cel as it was.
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
        // Cel 1 is the ticked state. The strokes meet at (14, 23); these offsets are fixed and do
        // not scale with the cel as the box does.
        if (cel.mIndex == 1) {
            c.Line(cel.mX + 9.0f, cel.mY + 16.0f, cel.mX + 14.0f, cel.mY + 23.0f, 3.5f, Rgb(40, 150, 40));
            c.Line(cel.mX + 14.0f, cel.mY + 23.0f, cel.mX + 24.0f, cel.mY + 8.0f, 3.5f, Rgb(40, 150, 40));
        }
        return;
    case Art::SLIDER_TRACK: {
        // The cels are the left end, the middle and the right end of one track. In cels 20 wide
        // the bar runs from 1 to 26, from -6 to 26 and from -6 to 19. The overhang of 6 is more
        // than the corner radius of 5, so the rounding falls outside wherever two pieces join.
        const float x = cel.mIndex == 0 ? cel.mX + 1.0f : cel.mX - 6.0f;
        const float w = cel.mIndex == 1 ? cel.mWidth + 12.0f : cel.mWidth + 5.0f;
        // Only as large as the cel, which keeps the overhang off the neighbouring cels.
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
        // y grows downwards, so d = -1 puts the tip 8 above the centre and the base 6 below it:
        // parameter 0 points up, others down.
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
        // Pixels of the whole image, with no cel origin added, so the layout suits a single cel.
        // The wires end on the centre lines of these posts.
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
        for (const PictureText& text : PictureTexts(e, cel.mIndex, cel.mCount))
            PaintPictureText(c, cel.mX, cel.mY, text);
        return;
    case Art::MAP_FRAME:
    case Art::MAP_PIECE:
    case Art::MAP_MARKER:
    case Art::PICTURE:
    case Art::DECOR:
        PaintPicture(cel, e);
        return;
    default:
        return;
    }
}

std::vector<PictureText> PictureTexts(const CatalogueEntry& e, int cel, int cels)
{
    if (e.mText == nullptr || e.mText[0] == 0)
        return {};
    const int width = e.CelWidth(), height = e.CelHeight();
    // The box is relative to the cel; PaintPictureText adds the cel's origin. The pixel size is an
    // upper limit, since FittedPixelSize steps down from it until the letters fit or the smallest
    // size is reached.
    PictureText text;
    text.mText = e.mText;
    switch (e.mArt) {
    case Art::BUTTON: {
        // Lettered in white on the face, a pixel lower while pressed; a
        // start button has its mode in gold above the game's own label.
        const int lift = cels == 3 && cel == 2 ? 1 : 0;
        text.mOutlined = true;
        text.mOutlineColour = Shade(ButtonCelColour(e, cel, cels), 0.35f);
        text.mX = 3;
        text.mWidth = width - 6;
        if (e.mParam == 4) {
            text.mY = 3 + lift;
            text.mHeight = 24;
            text.mPixelSize = 16;
            text.mColour = Rgb(255, 235, 120);
        } else {
            text.mY = lift;
            text.mHeight = height;
            // A button 20 high gets letters of 12; from a height of 23 the size stays at 15.
            text.mPixelSize = std::min(15, height - 8);
            text.mColour = Rgb(255, 255, 255);
        }
        return { text };
    }
    case Art::LOGO:
        text.mOutlined = true;
        text.mOutlineColour = Shade(LogoColour(e), 0.35f);
        text.mX = 6;
        text.mWidth = width - 12;
        text.mHeight = LogoTextHeight(e, height);
        // A logo 100 high with balls has a text box of 60, which gives 33 pixels.
        text.mPixelSize = std::max(10, text.mHeight * 55 / 100);
        text.mColour = Rgb(255, 250, 225);
        return { text };
    case Art::LABEL:
        text.mWidth = width;
        text.mHeight = height;
        text.mPixelSize = 11;
        text.mBold = false;
        text.mColour = Rgb(255, 255, 255);
        return { text };
    default:
        return {};
    }
}

} // namespace Kolvi::Datagen
