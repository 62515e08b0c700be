#include "framework/graphics/BlitKernels.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PixelBlend.h"
#include "framework/graphics/SourcePixels.h"

#include <algorithm>
#include <vector>

namespace Kolvi {

using namespace PixelBlend;

namespace {

// One row of a blit: count pixels from source column x of source row y onto dst.
struct BlitRow {
    uint32_t* mDst;
    const uint32_t* mSrc;
    int mCount;
    int mSourceX;
    int mSourceY;
};

// Walks the row in runs of one alpha class: opaque runs are copied, clear runs
// skipped, translucent runs blended onto the (opaque) destination.
void RunLengthRow(const BlitRow& row, const uint8_t* runs, const BlitRowKernels& kernels)
{
    int i = 0;
    while (i < row.mCount) {
        int run = std::clamp<int>(runs[i], 1, row.mCount - i);
        uint32_t alpha = AlphaOf(row.mSrc[i]);
        if (alpha == 255)
            std::copy_n(row.mSrc + i, run, row.mDst + i);
        else if (alpha != 0)
            kernels.mOpaqueDest(row.mDst + i, row.mSrc + i, run);
        i += run;
    }
}

} // namespace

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

    const uint8_t* runs = nullptr;
    Color c = Clamped(color);
    bool white = c == Color::White;
    bool runLength = drawMode == DRAWMODE_NORMAL && white && !mHasAlpha && !mHasTrans;
    if (runLength)
        runs = src->GetRLAlphaData();
    SourcePixels pixels = SourcePixels::Of(*src);
    if (pixels.IsEmpty() || (runLength && !runs))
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
    std::vector<uint32_t> scratch(pixels.mBits || count <= 0 ? 0 : count);

    for (int64_t destY = top; destY < bottom && count > 0; ++destY) {
        int rowY = sourceY + static_cast<int>(destY - top);
        BlitRow row { bits + destY * mWidth + left, pixels.Row(sourceX, rowY, count, scratch.data()), count,
            sourceX, rowY };
        if (drawMode == DRAWMODE_NORMAL) {
            if (runLength)
                RunLengthRow(row, runs + static_cast<size_t>(rowY) * src->mWidth + sourceX, kernels);
            else if (white)
                kernels.mDestAlpha(row.mDst, row.mSrc, count);
            else
                kernels.mModulated(row.mDst, row.mSrc, count, c);
        } else if (white) {
            (translucent ? kernels.mAddTranslucent : kernels.mAddPlain)(row.mDst, row.mSrc, count, sat);
        } else {
            (translucent ? kernels.mAddColoredTranslucent : kernels.mAddColored)(
                row.mDst, row.mSrc, count, k, sat);
        }
    }
    BitsChanged();
}

} // namespace Kolvi
