/*
 * Drawing helpers that a widget calls with the Graphics it is being drawn on: centred lines,
 * justified and wrapped text, and numbers cut from a strip of digit images. Centred lines are
 * measured here and return the box they cover, while justified and wrapped text is laid out by
 * Graphics with colour escapes switched on for that call. Centring uses mWidth alone and never mX,
 * so the Graphics must already be translated to the widget's origin.
 */
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/Widget.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Kolvi {

namespace {

struct LineMetrics {
    int mWidth = 0;
    int mAscent = 0;
    int mHeight = 0;
};

// Without a font nothing is drawn and everything measures 0.
LineMetrics MeasureLine(Graphics* g, const std::string& text)
{
    LineMetrics metrics;
    if (Font* font = g->GetFont()) {
        metrics.mWidth = font->StringWidth(text);
        metrics.mAscent = font->GetAscent();
        metrics.mHeight = font->GetHeight();
    }
    return metrics;
}

// Colour escapes in the text are honoured for one call, whatever the caller set.
class ColorEscapesOn {
public:
    explicit ColorEscapesOn(Graphics* g)
        : mGraphics(g)
        , mSaved(g->mColorEscapes)
    {
        g->mColorEscapes = true;
    }
    ~ColorEscapesOn() { mGraphics->mColorEscapes = mSaved; }
    // A copy would write the saved value back a second time when it ended.
    ColorEscapesOn(const ColorEscapesOn&) = delete;
    ColorEscapesOn& operator=(const ColorEscapesOn&) = delete;

private:
    Graphics* mGraphics;
    bool mSaved;
};

} // namespace

Rect Widget::DrawCenteredLine(Graphics* g, int y, const std::string& text)
{
    const LineMetrics metrics = MeasureLine(g, text);
    // A 200 wide widget and 50 wide text give x = 75. Text wider than the widget gives a negative
    // x and overhangs both sides.
    const int x = (mWidth - metrics.mWidth) / 2;
    g->DrawString(text, x, y);
    // y is the baseline, so with y = 30 and an ascent of 12 the box starts at 18.
    return Rect(x, y - metrics.mAscent, metrics.mWidth, metrics.mHeight);
}

Rect Widget::DrawCenteredLine(Graphics* g, int y, const std::string& text, Color textColor, Color shadowColor,
    const Point& shadowOffset)
{
    const LineMetrics metrics = MeasureLine(g, text);
    const int x = (mWidth - metrics.mWidth) / 2;
    // The shadow goes first so that the text covers it; g is left set to textColor.
    g->SetColor(shadowColor);
    g->DrawString(text, x + shadowOffset.mX, y + shadowOffset.mY);
    g->SetColor(textColor);
    g->DrawString(text, x, y);
    // The box covers text and shadow together. With x = 75, width 50 and a shadow offset of (-2,
    // 3) it starts at 73, is 52 wide and gains 3 in height downwards.
    return Rect(x + std::min(shadowOffset.mX, 0), y + std::min(shadowOffset.mY, 0) - metrics.mAscent,
        metrics.mWidth + std::abs(shadowOffset.mX), metrics.mHeight + std::abs(shadowOffset.mY));
}

int Widget::DrawString(Graphics* g, const std::string& text, int x, int y, int width, int justification,
    bool draw, int offset, int length)
{
    ColorEscapesOn escapes(g);
    return g->DrawJustifiedString(text, x, y, width, justification, draw, offset, length);
}

int Widget::DrawWordWrapped(
    Graphics* g, const Rect& rect, const std::string& text, int lineSpacing, int justification)
{
    ColorEscapesOn escapes(g);
    return g->DrawWrappedText(rect, text, lineSpacing, justification, nullptr);
}

int Widget::MeasureWordWrapped(Graphics* g, int width, const std::string& text, int lineSpacing)
{
    return g->GetWrappedTextHeight(width, text, lineSpacing, nullptr);
}

void Widget::DrawNumberFromStrip(Graphics* g, int number, int x, int y, Image* strip, int spacing)
{
    // Digits only: a negative number would index a cell left of the strip.
    if (strip == nullptr || number < 0)
        return;
    // The strip holds ten equal cells, 0 to 9 from left to right.
    const int cellWidth = strip->mWidth / 10;
    const std::string digits = std::to_string(number);
    int offset = 0;
    for (char c : digits) {
        const int digit = c - '0';
        // Each digit gets its own Graphics, so its clip rectangle does not restrict the next
        // digit.
        std::unique_ptr<Graphics> cell(g->Create());
        cell->ClipRect(x + offset, y, cellWidth, strip->mHeight);
        // The whole strip is shifted left until the wanted cell lies in the clip: digit 3 with 12
        // pixel cells draws the strip 36 pixels to the left.
        cell->DrawImage(strip, x + offset - digit * cellWidth, y);
        offset += cellWidth + spacing;
    }
}

} // namespace Kolvi
