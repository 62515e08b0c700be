#include "platform/sdl/d3d/SdlTexelBlit.h"

#include <algorithm>

// Texture rows measured, and blits of texels one to one cut into bands of
// copies and draws.

namespace Kolvi {

namespace {

// A copy narrower than this costs more than drawing its pixels.
constexpr int kMinCopyWidth = 4;

// Texel columns left..right of rows top..bottom of the blit, as a blit of
// their own.
SdlTexelBlit Part(const SdlTexelBlit& blit, int top, int bottom, int left, int right)
{
    SdlTexelBlit part;
    part.mTexelX = left;
    part.mTexelY = top;
    part.mPixels.mLeft = blit.mPixels.mLeft + (left - blit.mTexelX);
    part.mPixels.mTop = blit.mPixels.mTop + (top - blit.mTexelY);
    part.mPixels.mRight = part.mPixels.mLeft + (right - left);
    part.mPixels.mBottom = part.mPixels.mTop + (bottom - top);
    return part;
}

// The part of a copy inside the clip rectangle.
void AddCopy(const SdlTexelBlit& copy, const DDRect& clip, std::vector<SdlTexelBlit>& copies)
{
    const DDRect kept = IntersectRects(copy.mPixels, clip);
    if (kept.Width() <= 0 || kept.Height() <= 0)
        return;
    SdlTexelBlit cut;
    cut.mPixels = kept;
    cut.mTexelX = copy.mTexelX + (kept.mLeft - copy.mPixels.mLeft);
    cut.mTexelY = copy.mTexelY + (kept.mTop - copy.mPixels.mTop);
    copies.push_back(cut);
}

// One band's columns: drawn left..copyLeft, copied copyLeft..copyRight,
// drawn copyRight..right. A band like the one before grows it.
struct TexelBand {
    int mTop = 0;
    int mBottom = 0;
    int mLeft = 0;
    int mRight = 0;
    int mCopyLeft = 0;
    int mCopyRight = 0;
    bool Same(const TexelBand& other) const
    {
        return mLeft == other.mLeft && mRight == other.mRight && mCopyLeft == other.mCopyLeft
            && mCopyRight == other.mCopyRight;
    }
};

// The band of rows top..bottom of a blit over columns columnLow..columnHigh:
// the columns its texels (and the margin's) need, and of them the columns
// opaque in every row (none when too narrow to copy).
TexelBand PlanBand(const SdlTexelRow* rows, int width, int height, int top, int bottom, int margin,
    int columnLow, int columnHigh)
{
    int left = 0;
    int right = 0;
    TexelBandColumns(rows, width, height, top, bottom, margin, left, right);
    if (right > left) {
        left = std::max(left - margin, columnLow);
        right = std::min(right + margin, columnHigh);
    }
    int copyLeft = columnLow;
    int copyRight = columnHigh;
    for (int row = top; row < bottom; ++row) {
        copyLeft = std::max(copyLeft, static_cast<int>(rows[row].mOpaqueFirst));
        copyRight = std::min(copyRight, static_cast<int>(rows[row].mOpaqueEnd));
    }
    copyLeft = std::max(copyLeft, left);
    copyRight = std::min(copyRight, right);
    if (copyRight - copyLeft < kMinCopyWidth)
        copyLeft = copyRight = left;
    return { top, bottom, left, right, copyLeft, copyRight };
}

// A band's parts into the plan: drawn, copied (cut to the clip) and drawn.
void EmitBand(const SdlTexelBlit& blit, const TexelBand& band, const DDRect& clip, SdlTexelBlitPlan& plan)
{
    if (band.mCopyLeft > band.mLeft)
        plan.mDrawn.push_back(Part(blit, band.mTop, band.mBottom, band.mLeft, band.mCopyLeft));
    if (band.mCopyRight > band.mCopyLeft)
        AddCopy(Part(blit, band.mTop, band.mBottom, band.mCopyLeft, band.mCopyRight), clip, plan.mCopies);
    if (band.mRight > band.mCopyRight)
        plan.mDrawn.push_back(
            Part(blit, band.mTop, band.mBottom, std::max(band.mCopyRight, band.mLeft), band.mRight));
}

} // namespace

DDRect IntersectRects(const DDRect& a, const DDRect& b)
{
    return { std::max(a.mLeft, b.mLeft), std::max(a.mTop, b.mTop), std::min(a.mRight, b.mRight),
        std::min(a.mBottom, b.mBottom) };
}

SdlTexelRow MeasureTexelRow(const uint32_t* texels, int width)
{
    int first = width;
    int last = -1;
    int bestFirst = 0;
    int bestEnd = 0;
    int runFirst = -1;
    for (int x = 0; x <= width; ++x) {
        const uint32_t alpha = x < width ? texels[x] >> 24 : 0;
        if (alpha != 0) {
            first = std::min(first, x);
            last = x;
        }
        if (alpha == 255) {
            if (runFirst < 0)
                runFirst = x;
        } else if (runFirst >= 0) {
            if (x - runFirst > bestEnd - bestFirst) {
                bestFirst = runFirst;
                bestEnd = x;
            }
            runFirst = -1;
        }
    }
    SdlTexelRow row;
    if (last >= 0) {
        row.mFirst = static_cast<int16_t>(first);
        row.mEnd = static_cast<int16_t>(last + 1);
    }
    row.mOpaqueFirst = static_cast<int16_t>(bestFirst);
    row.mOpaqueEnd = static_cast<int16_t>(bestEnd);
    return row;
}

void TexelBandColumns(
    const SdlTexelRow* rows, int width, int height, int top, int bottom, int margin, int& left, int& right)
{
    left = width;
    right = 0;
    for (int row = std::max(0, top - margin); row < std::min(height, bottom + margin); ++row) {
        if (rows[row].mFirst < rows[row].mEnd) {
            left = std::min(left, static_cast<int>(rows[row].mFirst));
            right = std::max(right, static_cast<int>(rows[row].mEnd));
        }
    }
}

bool PlanTexelBlit(const SdlTexelBlit& blit, int width, int height, const SdlTexelRow* rows, bool opaque,
    int margin, const DDRect& clip, SdlTexelBlitPlan& plan)
{
    plan.mCopies.clear();
    plan.mDrawn.clear();
    const int columns = blit.mPixels.mRight - blit.mPixels.mLeft;
    const int lines = blit.mPixels.mBottom - blit.mPixels.mTop;
    if (columns <= 0 || lines <= 0 || blit.mTexelX < 0 || blit.mTexelY < 0 || blit.mTexelX > width - columns
        || blit.mTexelY > height - lines || (!opaque && rows == nullptr))
        return false;
    const int columnLow = blit.mTexelX;
    const int columnHigh = blit.mTexelX + columns;
    const int rowLow = blit.mTexelY;
    const int rowHigh = blit.mTexelY + lines;
    if (opaque) {
        AddCopy(blit, clip, plan.mCopies);
        return true;
    }
    bool open = false;
    TexelBand current;
    for (int top = rowLow; top < rowHigh; top += kTexelBandRows) {
        const int bottom = std::min(top + kTexelBandRows, rowHigh);
        const TexelBand band = PlanBand(rows, width, height, top, bottom, margin, columnLow, columnHigh);
        const bool kept = band.mRight > band.mLeft;
        if (open && (!kept || !band.Same(current))) {
            EmitBand(blit, current, clip, plan);
            open = false;
        }
        if (kept) {
            if (!open)
                current = band;
            current.mBottom = bottom;
            open = true;
        }
    }
    if (open)
        EmitBand(blit, current, clip, plan);
    return true;
}

} // namespace Kolvi
