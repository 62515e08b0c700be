#include "tools/datagen/PictureTexts.h"

#include "tools/datagen/PaintKit.h"
#include "tools/datagen/Typeface.h"

#include <map>
#include <memory>
#include <mutex>

namespace Kolvi::Datagen {

namespace {

// Room round the box while lettering: more than the outline and the shadow
// reach, so that what leaves the box can be seen.
constexpr int kLetteringMargin = 8;

// The faces by boldness and size, shared by every painter; a face renders
// glyphs on first use, so it is used under the lock only.
std::mutex gFacesLock;

Typeface& Face(bool bold, int pixelSize)
{
    static std::map<std::pair<bool, int>, std::unique_ptr<Typeface>> faces;
    std::unique_ptr<Typeface>& face = faces[{ bold, pixelSize }];
    if (face == nullptr)
        face = std::make_unique<Typeface>(bold, pixelSize);
    return *face;
}

} // namespace

Canvas LetterText(const PictureText& text, int pixelSize, int margin)
{
    Canvas layer(text.mWidth + 2 * margin, text.mHeight + 2 * margin);
    {
        std::lock_guard<std::mutex> guard(gFacesLock);
        Face(text.mBold, pixelSize).DrawCentred(layer, margin, margin, text.mWidth, text.mHeight, text.mText,
            text.mColour);
    }
    if (text.mOutlined) {
        Outline(layer, pixelSize >= 24 ? 2.0f : 1.2f, text.mOutlineColour);
        DropShadow(layer, 1, 2, 1, Argb(110, 0, 0, 0));
    }
    return layer;
}

int InkOutsideBox(const Canvas& lettered, int margin)
{
    int outside = 0;
    for (int y = 0; y < lettered.mHeight; ++y)
        for (int x = 0; x < lettered.mWidth; ++x) {
            const bool inBox
                = x >= margin && y >= margin && x < lettered.mWidth - margin && y < lettered.mHeight - margin;
            if (!inBox && Alpha(lettered.At(x, y)) != 0)
                ++outside;
        }
    return outside;
}

int FittedPixelSize(const PictureText& text)
{
    for (int size = text.mPixelSize; size > kSmallestLetters; --size) {
        int width = 0;
        {
            std::lock_guard<std::mutex> guard(gFacesLock);
            width = Face(text.mBold, size).Measure(text.mText);
        }
        // Too wide already by its advances: no need to letter it.
        if (width > text.mWidth)
            continue;
        if (InkOutsideBox(LetterText(text, size, kLetteringMargin), kLetteringMargin) == 0)
            return size;
    }
    return kSmallestLetters;
}

void PaintPictureText(Canvas& canvas, int celX, int celY, const PictureText& text)
{
    const Canvas layer = LetterText(text, FittedPixelSize(text), kLetteringMargin);
    for (int y = 0; y < text.mHeight; ++y)
        for (int x = 0; x < text.mWidth; ++x) {
            const uint32_t c = layer.At(kLetteringMargin + x, kLetteringMargin + y);
            if (Alpha(c) != 0)
                canvas.Blend(celX + text.mX + x, celY + text.mY + y, c);
        }
}

} // namespace Kolvi::Datagen
