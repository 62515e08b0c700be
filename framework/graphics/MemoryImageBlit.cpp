#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/kernels/BlitKernels.h"
#include "framework/kernels/PixelBlend.h"

#include <algorithm>
#include <vector>

namespace Kolvi {

using namespace PixelBlend;

void MemoryImage::Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int drawMode)
{
    if (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE)
        return;
    MemoryImage* src = dynamic_cast<MemoryImage*>(source);
    if (!src || !RectInsideImage(sourceRect, src->mWidth, src->mHeight))
        return;
    uint32_t* bits = GetBits();
    if (!bits)
        return;

    // Drawing an image onto itself reads a copy, so that overlapping rows
    // see the pixels as they were before the blit.
    std::unique_ptr<MemoryImage> selfCopy;
    if (src == this) {
        selfCopy = std::make_unique<MemoryImage>(*this);
        src = selfCopy.get();
    }

    Color c = Clamped(color);
    bool white = c == Color::White;
    // An opaque destination (as last analysed) takes opaque source pixels as
    // they are, skips clear ones and blends translucent ones with the
    // opaque-destination rule. The row loop sorts eight pixels at a time
    // into those classes, which is what the source's run lengths would say.
    bool opaqueDest = drawMode == DRAWMODE_NORMAL && white && !mHasAlpha && !mHasTrans;
    if (opaqueDest)
        src->AnalyzeAlpha();
    SourcePixels pixels = SourcePixels::Of(*src);
    if (pixels.IsEmpty())
        return;

    // Only the part that lands inside this image is drawn.
    int64_t left = std::max<int64_t>(x, 0);
    int64_t top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + sourceRect.mWidth, mWidth);
    int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + sourceRect.mHeight, mHeight);
    int count = static_cast<int>(right - left);
    int sourceX = static_cast<int>(sourceRect.mX + (left - x));
    int sourceY = static_cast<int>(sourceRect.mY + (top - y));

    const uint8_t* sat = mApp->GetSaturationTable();
    const BlitRowKernels& kernels = GetBlitRowKernels(sat);
    ColorFactors k = FactorsOf(c);
    bool translucent = src->mHasAlpha;
    // A white additive draw of translucent pixels adds each pixel scaled by
    // its alpha, which the image keeps ready: the row is a saturating add.
    const uint32_t* added = drawMode == DRAWMODE_ADDITIVE && white && translucent && pixels.mBits
        ? src->GetAdditiveWords()
        : nullptr;
    int rows = static_cast<int>(bottom - top);
    if (count <= 0 || rows <= 0)
        return BitsChanged();
    uint32_t* firstRow = bits + top * mWidth + left;
    size_t sourceStart = static_cast<size_t>(sourceY) * src->mWidth + sourceX;
    // The common sprite draws go to one call for the whole rectangle.
    if (added) {
        kernels.mAddPlainRect(firstRow, mWidth, added + sourceStart, src->mWidth, count, rows, sat);
        return BitsChanged();
    }
    if (drawMode == DRAWMODE_NORMAL && pixels.mBits && (opaqueDest || !white)) {
        const uint32_t* from = pixels.mBits + sourceStart;
        if (opaqueDest)
            kernels.mOpaqueDestRect(firstRow, mWidth, from, src->mWidth, count, rows);
        else
            kernels.mModulatedRect(firstRow, mWidth, from, src->mWidth, count, rows, c);
        return BitsChanged();
    }
    std::vector<uint32_t> scratch(pixels.mBits ? 0 : count);

    for (int64_t destY = top; destY < bottom; ++destY) {
        int rowY = sourceY + static_cast<int>(destY - top);
        uint32_t* dst = bits + destY * mWidth + left;
        const uint32_t* row = pixels.Row(sourceX, rowY, count, scratch.data());
        if (drawMode == DRAWMODE_NORMAL) {
            if (opaqueDest)
                kernels.mOpaqueDest(dst, row, count);
            else if (white)
                kernels.mDestAlpha(dst, row, count);
            else
                kernels.mModulated(dst, row, count, c);
        } else if (white) {
            (translucent ? kernels.mAddTranslucent : kernels.mAddPlain)(dst, row, count, sat);
        } else {
            (translucent ? kernels.mAddColoredTranslucent : kernels.mAddColored)(dst, row, count, k, sat);
        }
    }
    BitsChanged();
}

} // namespace Kolvi
