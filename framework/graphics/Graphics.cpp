/*
 * Keeps the drawing state and turns calls for rectangles, outlines, lines and text into operations
 * on the destination image or the font. Rectangles and lines get the translation added and are cut
 * to the clip rectangle, which is already in destination pixels, so a later Translate does not
 * move it. PushState and PopState save and bring back the whole state, destination image and font
 * pointers included.
 */
#include "framework/graphics/Graphics.h"

#include "framework/graphics/Font.h"

#include <utility>

namespace Kolvi {

Image gDummyImage;

Graphics::Graphics(Image* destination)
{
    mDestImage = destination != nullptr ? destination : &gDummyImage;
    mClipRect = Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight);
}

Graphics::Graphics(const Graphics& other)
    : GraphicsState(other)
{
}

Graphics::~Graphics() = default;

Graphics* Graphics::Create() const
{
    return new Graphics(*this);
}

void Graphics::PushState()
{
    // Only the GraphicsState part is stored, so a saved state holds no stack of its own.
    mStateStack.push_back(static_cast<const GraphicsState&>(*this));
}

void Graphics::PopState()
{
    if (mStateStack.empty())
        return;
    static_cast<GraphicsState&>(*this) = mStateStack.back();
    mStateStack.pop_back();
}

void Graphics::Translate(int dx, int dy)
{
    mTransX += static_cast<float>(dx);
    mTransY += static_cast<float>(dy);
}

void Graphics::ClipRect(int x, int y, int width, int height)
{
    // Intersecting can only shrink the area; a caller that needs the wider clip back has to push
    // the state first and pop it afterwards.
    mClipRect = mClipRect.Intersection(Rect(ConvertX(x), ConvertY(y), width, height));
}

const Color& Graphics::ModulationColor() const
{
    return mColorizeImages ? mColor : Color::White;
}

void Graphics::FillRect(int x, int y, int width, int height)
{
    if (mColor.mAlpha == 0)
        return;
    Rect rect = Rect(ConvertX(x), ConvertY(y), width, height).Intersection(mClipRect);
    mDestImage->FillRect(rect, mColor, mDrawMode);
}

void Graphics::DrawRect(int x, int y, int width, int height)
{
    if (mColor.mAlpha == 0)
        return;
    const Rect outline(ConvertX(x), ConvertY(y), width + 1, height + 1);
    if (outline.Intersection(mClipRect) == outline) {
        mDestImage->DrawRect(Rect(outline.mX, outline.mY, width, height), mColor, mDrawMode);
        return;
    }
    // The outline is partly or wholly clipped, so each side is cut on its own. The vertical sides
    // leave out the corner pixels the horizontal ones cover: width 4 and height 3 give 5 + 5 + 2 +
    // 2 = 14 pixels.
    FillRect(x, y, width + 1, 1);
    FillRect(x, y + height, width + 1, 1);
    FillRect(x, y + 1, 1, height - 1);
    FillRect(x + width, y + 1, 1, height - 1);
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    // An empty clip rectangle lets nothing through; cutting against it would
    // place the end points just outside it.
    if (mClipRect.mWidth <= 0 || mClipRect.mHeight <= 0)
        return;
    double ax = static_cast<double>(mTransX) + x1;
    double ay = static_cast<double>(mTransY) + y1;
    double bx = static_cast<double>(mTransX) + x2;
    double by = static_cast<double>(mTransY) + y2;

    // Cut against the left and right edges, then against the top and bottom.
    if (ax > bx) {
        // With a on the left, only a can need cutting at the left edge and only b at the right
        // one.
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const double left = mClipRect.mX;
    const double right = static_cast<double>(mClipRect.mX) + mClipRect.mWidth;
    if (bx < left || ax >= right)
        return;
    if (ax < left) {
        // Here ax < left <= bx, so the divisor is above zero. With left 0, a line from (-5, 0) to
        // (5, 10) now starts at (0, 5).
        ay += (by - ay) * (left - ax) / (bx - ax);
        ax = left;
    }
    if (bx >= right) {
        by = ay + (by - ay) * (right - 1 - ax) / (bx - ax);
        bx = right - 1;
    }

    if (ay > by) {
        // Reordering by y is possible only now, as the cuts above rely on the order by x.
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const double top = mClipRect.mY;
    const double bottom = static_cast<double>(mClipRect.mY) + mClipRect.mHeight;
    if (by < top || ay >= bottom)
        return;
    if (ay < top) {
        ax += (bx - ax) * (top - ay) / (by - ay);
        ay = top;
    }
    if (by >= bottom) {
        bx = ax + (bx - ax) * (bottom - 1 - ay) / (by - ay);
        by = bottom - 1;
    }

    mDestImage->DrawLine(ax, ay, bx, by, mColor, mDrawMode);
}

void Graphics::DrawString(const std::string& text, int x, int y)
{
    if (mFont != nullptr)
        mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

} // namespace Kolvi
