/*
 * Paints the flat boxes, frames and buttons of the plain windows straight into a vector of 32-bit
 * pixels. Every shape ends up in FillPlainRect, which works out the row count from the vector's
 * size and clips there, while label text goes through PlainTarget to TextFont.
 */
#include "platform/text/PlainPaint.h"

#include <algorithm>

namespace Kolvi {

void FillPlainRect(std::vector<uint32_t>& pixels, int width, const TextClip& rect, uint32_t color)
{
    if (width <= 0)
        return;
    // A last row that is not full is not counted: 1000 pixels at width 300 give 3 rows.
    const int height = static_cast<int>(pixels.size() / static_cast<size_t>(width));
    const int left = std::max(0, rect.mX);
    const int right = std::min(width, rect.mX + rect.mWidth);
    for (int y = std::max(0, rect.mY); y < std::min(height, rect.mY + rect.mHeight); ++y) {
        for (int x = left; x < right; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = color;
    }
}

void FramePlainRect(
    std::vector<uint32_t>& pixels, int width, const TextClip& rect, uint32_t color, int thickness)
{
    // The four edges lie inside the rectangle: at y 10, height 8 and thickness 2 the bottom edge
    // fills rows 16 and 17.
    FillPlainRect(pixels, width, { rect.mX, rect.mY, rect.mWidth, thickness }, color);
    FillPlainRect(
        pixels, width, { rect.mX, rect.mY + rect.mHeight - thickness, rect.mWidth, thickness }, color);
    FillPlainRect(pixels, width, { rect.mX, rect.mY, thickness, rect.mHeight }, color);
    FillPlainRect(
        pixels, width, { rect.mX + rect.mWidth - thickness, rect.mY, thickness, rect.mHeight }, color);
}

TextPixels PlainTarget(std::vector<uint32_t>& pixels, int width)
{
    // The target points into the vector, so it must not outlive it or be used after a resize.
    TextPixels target;
    target.mBits = pixels.data();
    target.mPitch = width * 4;
    target.mWidth = width;
    target.mHeight = width > 0 ? static_cast<int>(pixels.size() / static_cast<size_t>(width)) : 0;
    return target;
}

void DrawPlainButton(std::vector<uint32_t>& pixels, int width, const TextFont& font, const TextClip& rect,
    const std::string& label, bool focused, bool pressed, bool disabled)
{
    const int shade = disabled ? 0x80 : 0;
    FillPlainRect(pixels, width, rect, pressed ? kPlainButtonPressed : kPlainButtonFace);
    FramePlainRect(pixels, width, rect, focused ? kPlainFocus : kPlainBorder, focused ? 2 : 1);
    // A label wider than the button starts left of it and is cut at both sides.
    font.DrawString(PlainTarget(pixels, width), rect, rect.mX + (rect.mWidth - font.MeasureString(label)) / 2,
        rect.mY + (rect.mHeight - font.GetHeight()) / 2, label, shade, shade, shade);
}

} // namespace Kolvi
