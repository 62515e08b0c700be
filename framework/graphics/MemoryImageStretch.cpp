/*
 * Clips a stretched blit and draws its unfiltered form, which takes one source pixel for each
 * destination pixel. BlitStretched first cuts the clip to this image, then has ClipStretch cut the
 * destination and work out the fractional source part that matches. It hands both to the fast or
 * the filtered stretch. The fast one fixes the source columns once, then picks and blends row by
 * row.
 */
#include "framework/graphics/BlitGeometry.h"
#include "framework/graphics/ColumnPicker.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/kernels/BlitKernels.h"
#include "framework/kernels/PixelBlend.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Kolvi {

namespace {

// (int) v held to 0..maxIndex; a NaN reads as 0.
int SampleIndex(double v, int maxIndex)
{
    // Written negated because a NaN fails every comparison and so lands here, not in the cast
    // below.
    if (!(v >= 0))
        return 0;
    // Tested before the cast, since converting a double beyond int's range is undefined.
    if (v >= maxIndex)
        return maxIndex;
    return static_cast<int>(v);
}

// Cuts destRect to clip and shrinks the source in proportion. Example: source width 10 at x 0,
// destination width 20 at x 0, clip from 4 to 14. Then sx is 0.5 and the part is 10 + 0.5 * (10 -
// 20) = 5 wide. It starts at 0.5 * 4 = 2, or mirrored at 0.5 * (20 - 4 - 10) = 3, because the
// right-hand cut then falls on the source's left.
bool ClipStretch(const Rect& sourceRect, const Rect& clip, const Rect& destRect, RectD& srcPart,
    Rect& destClip, bool mirrored)
{
    destClip = destRect.Intersection(clip);
    double sx = static_cast<double>(sourceRect.mWidth) / destRect.mWidth;
    double sy = static_cast<double>(sourceRect.mHeight) / destRect.mHeight;
    double cutLeft = mirrored
        ? static_cast<double>(destRect.mX) + destRect.mWidth - destClip.mX - destClip.mWidth
        : static_cast<double>(destClip.mX) - destRect.mX;
    srcPart.mX = sourceRect.mX + sx * cutLeft;
    srcPart.mY = sourceRect.mY + sy * (static_cast<double>(destClip.mY) - destRect.mY);
    srcPart.mWidth = sourceRect.mWidth + sx * (static_cast<double>(destClip.mWidth) - destRect.mWidth);
    srcPart.mHeight = sourceRect.mHeight + sy * (static_cast<double>(destClip.mHeight) - destRect.mHeight);
    // A NaN size, as from infinity times zero, fails this test too. Both outputs have been written
    // even when it returns false.
    return srcPart.mWidth > 0 && srcPart.mHeight > 0;
}

} // namespace

bool ClipStretchRects(
    const Rect& sourceRect, const Rect& clip, const Rect& destRect, RectD& srcPart, Rect& destClip)
{
    return ClipStretch(sourceRect, clip, destRect, srcPart, destClip, false);
}

bool ClipStretchRectsMirrored(
    const Rect& sourceRect, const Rect& clip, const Rect& destRect, RectD& srcPart, Rect& destClip)
{
    return ClipStretch(sourceRect, clip, destRect, srcPart, destClip, true);
}

void MemoryImage::BlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
    const Color& color, int drawMode, bool fastStretch)
{
    RectD srcPart;
    Rect destClip;
    Rect inside = ClipToImage(clip, mWidth, mHeight);
    if (!ClipStretchRects(sourceRect, inside, destRect, srcPart, destClip))
        return;
    MemoryImage* src = dynamic_cast<MemoryImage*>(source);
    // Applies only to a MemoryImage; for other sources src is null and neither stretch draws.
    if (src && !RectInsideImage(sourceRect, src->mWidth, src->mHeight))
        return;
    if (fastStretch)
        StretchBlitFast(source, destClip, srcPart, color, drawMode);
    else
        StretchBlitFiltered(source, destClip, srcPart, color, drawMode);
}

void MemoryImage::StretchBlitFast(
    Image* source, const Rect& destClip, const RectD& srcPart, const Color& color, int)
{
    // The draw mode plays no part: the fast stretch always blends normally.
    MemoryImage* src = dynamic_cast<MemoryImage*>(source);
    uint32_t* bits = GetBits();
    if (src && bits && destClip.mWidth > 0 && destClip.mHeight > 0) {
        // Declared outside the if so that the copy outlives the pixels read from it. Drawing an
        // image onto itself without one would sample pixels already blended.
        std::unique_ptr<MemoryImage> selfCopy;
        if (src == this) {
            selfCopy = std::make_unique<MemoryImage>(*this);
            src = selfCopy.get();
        }
        SourcePixels pixels = SourcePixels::BitsOf(*src);
        Color c = PixelBlend::Clamped(color);
        // Only the columns that land inside this image are drawn.
        int64_t firstJ = std::max<int64_t>(0, -static_cast<int64_t>(destClip.mX));
        // With destClip.mX -3, width 10 and an image 5 wide, columns 3 to 7 are drawn, at x 0 to
        // 4.
        int64_t endJ = std::min<int64_t>(destClip.mWidth, static_cast<int64_t>(mWidth) - destClip.mX);
        if (!pixels.IsEmpty() && pixels.mWidth > 0 && pixels.mHeight > 0 && endJ > firstJ) {
            double stepX = srcPart.mWidth / destClip.mWidth;
            double stepY = srcPart.mHeight / destClip.mHeight;
            // Every row samples the same columns.
            std::vector<int32_t> columns(static_cast<size_t>(destClip.mWidth));
            // Steps from the clip's first column, even one off the image, so visible columns keep
            // their samples. From 2 with step 0.5 the columns are 2, 2, 3, 3.
            double sx = srcPart.mX;
            for (int32_t& column : columns) {
                column = SampleIndex(sx, pixels.mWidth - 1);
                sx += stepX;
            }
            int count = static_cast<int>(endJ - firstJ);
            std::vector<uint32_t> line(static_cast<size_t>(count));
            ColumnPicker picker(columns.data() + firstJ, count, GetPixelKernelLevel());
            const uint32_t* words = nullptr;
            const BlitRowKernels& kernels = GetBlitRowKernels();
            bool white = c == Color::White;
            // No row index is negative, so the first visible row is always picked.
            int lineRow = -1;
            double sy = srcPart.mY;
            // sy advances in the loop header so that rows skipped by continue still count.
            for (int i = 0; i < destClip.mHeight; ++i, sy += stepY) {
                int64_t destY = static_cast<int64_t>(destClip.mY) + i;
                if (destY < 0 || destY >= mHeight)
                    continue;
                int row = SampleIndex(sy, pixels.mHeight - 1);
                // When enlarging, neighbouring rows often share a source row, and the picked words
                // are reused.
                if (row != lineRow) {
                    words = picker.Pick(pixels.Row(0, row, pixels.mWidth, nullptr), line.data());
                    lineRow = row;
                }
                uint32_t* dst = bits + destY * mWidth + destClip.mX + firstJ;
                if (white)
                    kernels.mDestAlpha(dst, words, count);
                else
                    kernels.mModulated(dst, words, count, c);
            }
        }
    }
    BitsChanged();
}

} // namespace Kolvi
