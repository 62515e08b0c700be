/*
 * Supplies the base behaviour of a drawing surface: most operations do nothing, while outlines and
 * scan lines are broken up into FillRect calls. A subclass that overrides FillRect therefore gets
 * DrawRect and FillScanLines working without further code.
 */
#include "framework/graphics/Image.h"

namespace Kolvi {

// The animation is cloned, so the two images never share one.
Image::Image(const Image& other)
    : mWidth(other.mWidth)
    , mHeight(other.mHeight)
    , mRows(other.mRows)
    , mCols(other.mCols)
    , mAnimation(other.mAnimation ? std::make_unique<CelAnimation>(*other.mAnimation) : nullptr)
{
}

Image::~Image() = default;

void Image::CopyAttributes(const Image& other)
{
    // The size stays as it is. A source without an animation removes the one held here.
    mRows = other.mRows;
    mCols = other.mCols;
    mAnimation = other.mAnimation ? std::make_unique<CelAnimation>(*other.mAnimation) : nullptr;
}

// False tells the caller that nothing was drawn.
bool Image::FillPolygon(const Point*, int, const Rect&, const Color&, int, int, int) { return false; }

void Image::FillRect(const Rect&, const Color&, int) { }

void Image::DrawRect(const Rect& rect, const Color& color, int drawMode)
{
    // The outline covers (width + 1) x (height + 1) pixels.
    FillRect(Rect(rect.mX, rect.mY, rect.mWidth + 1, 1), color, drawMode);
    FillRect(Rect(rect.mX, rect.mY + rect.mHeight, rect.mWidth + 1, 1), color, drawMode);
    // The sides leave out the corner pixels, which the top and bottom rows already cover; drawing
    // them twice would show in additive or translucent colours. A 4 x 3 rectangle takes 5 + 5 + 2
    // + 2 = 14 pixels.
    FillRect(Rect(rect.mX, rect.mY + 1, 1, rect.mHeight - 1), color, drawMode);
    FillRect(Rect(rect.mX + rect.mWidth, rect.mY + 1, 1, rect.mHeight - 1), color, drawMode);
}

void Image::ClearRect(const Rect&) { }

void Image::DrawLine(double, double, double, double, const Color&, int) { }

void Image::FillScanLines(const Span* spans, int count, const Color& color, int drawMode)
{
    // A span is one pixel high, so it becomes a rectangle of height 1.
    for (int i = 0; i < count; ++i)
        FillRect(Rect(spans[i].mX, spans[i].mY, spans[i].mWidth, 1), color, drawMode);
}

void Image::Blit(Image*, int, int, const Rect&, const Color&, int) { }

void Image::BlitSubpixel(Image*, float, float, const Rect&, const Rect&, const Color&, int) { }

void Image::BlitRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double, float, float)
{
}

void Image::BlitStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) { }

void Image::BlitMatrix(Image*, float, float, const Matrix3&, const Rect&, const Color&, int, const Rect&, bool)
{
}

void Image::BlitTriangles(
    Image*, const TriVertex (*)[3], int, const Rect&, const Color&, int, float, float, bool)
{
}

void Image::BlitMirrored(Image*, int, int, const Rect&, const Color&, int) { }

void Image::BlitStretchedMirrored(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) { }

void Image::BlitTwoTextures(
    Image*, int, int, const Rect&, const Color&, int, Image*, float, float, float, float, int)
{
}

} // namespace Kolvi
