#include "framework/graphics/FilteredStretch.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/kernels/BlitKernels.h"
#include "framework/kernels/PixelBlend.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <emmintrin.h>
#include <memory>
#include <vector>

namespace Kolvi {

using namespace PixelBlend;
using FilteredStretch::Axis;
using FilteredStretch::Plan;
using FilteredStretch::Spread;
using FilteredStretch::Target;

namespace {

// Blue, green, red and alpha sums of one cell of the scratch grids. A source
// part narrower than a pixel makes the enlarging weights reach outside it
// (one of the two weights goes negative), so the sums are signed.
struct Cell {
    int32_t mSum[4];
};

// (int) v for the weights, which stay small.
int ClampToInt(double v)
{
    return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9));
}

void AddWeighted(Cell& to, const Cell& from, int weight)
{
    for (int c = 0; c < 4; ++c)
        to.mSum[c] += from.mSum[c] * weight;
}

// Adds the pixel's blue, green, red and alpha times weight (|weight| < 32768)
// to the cell's sums: one multiply-add of 16-bit lanes.
void AddPixel(Cell& to, uint32_t pixel, int weight)
{
    __m128i zero = _mm_setzero_si128();
    __m128i channels
        = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), zero), zero);
    __m128i product = _mm_madd_epi16(channels, _mm_set1_epi32(weight & 0xFFFF));
    __m128i* sums = reinterpret_cast<__m128i*>(to.mSum);
    _mm_storeu_si128(sums, _mm_add_epi32(_mm_loadu_si128(sums), product));
}

// A filtered value >> 16, held to 0..255.
uint32_t Filtered(int32_t sum)
{
    return static_cast<uint32_t>(std::clamp(sum >> 16, 0, 255));
}

// The shrinking weights of source positions 0..count-1 for scale m, first
// position offset o0 = m * (origin - start) + 1. 257 or 256 is a full weight.
std::vector<Spread> ShrinkSpreads(double m, double start, int origin, int count, int full, bool horizontal)
{
    std::vector<Spread> spreads(static_cast<size_t>(count));
    for (int t = 0; t < count; ++t) {
        double o = m * (origin - start) + 1 + m * t;
        double second = horizontal ? std::trunc(m + o) : std::floor(o + m);
        double firstCell = horizontal ? std::trunc(o) : std::floor(o);
        Spread& s = spreads[t];
        s.mFirst = ClampToInt(firstCell);
        if (firstCell == second) {
            s.mFirstWeight = ClampToInt(m * full);
            s.mSecondWeight = 0;
        } else {
            s.mFirstWeight = ClampToInt((second - o) * full);
            s.mSecondWeight = ClampToInt((m + o - second) * full);
        }
    }
    return spreads;
}

void AddSpread(Cell* line, int cells, const Spread& s, uint32_t pixel)
{
    if (s.mFirst >= 0 && s.mFirst < cells)
        AddPixel(line[s.mFirst], pixel, s.mFirstWeight);
    if (s.mSecondWeight != 0 && s.mFirst + 1 >= 0 && s.mFirst + 1 < cells)
        AddPixel(line[s.mFirst + 1], pixel, s.mSecondWeight);
}

// The weights of both passes.
Plan MakePlan(const RectD& srcPart, int gx, int gy, int nx, int ny, int destW, int destH, int sourceWidth)
{
    Plan plan;
    plan.mGx = gx;
    plan.mGy = gy;
    plan.mNx = nx;
    plan.mNy = ny;
    plan.mDestW = destW;
    plan.mDestH = destH;
    plan.mCells = destW + 4;
    plan.mH.mShrink = destW <= srcPart.mWidth;
    plan.mV.mShrink = destH <= srcPart.mHeight;
    if (plan.mH.mShrink) {
        plan.mH.mSpreads = ShrinkSpreads(destW / srcPart.mWidth, srcPart.mX, gx, nx, 257, true);
    } else {
        double ratio = destW == 1 ? 0.0 : (srcPart.mWidth - 1) / (destW - 1);
        int lastColumn = sourceWidth - 1;
        plan.mH.mTaps.resize(static_cast<size_t>(destW + 3));
        for (int t = 1; t <= destW + 2; ++t) {
            double p = ratio * (t - 1) + srcPart.mX;
            int q = ClampToInt(p);
            int left = ClampToInt((1 - (p - q)) * 257);
            // Both taps stay in the row: past its end the last column repeats.
            plan.mH.mTaps[t] = { std::clamp(q, 0, lastColumn), std::clamp(q + 1, 0, lastColumn), left, 257 - left };
        }
    }
    if (plan.mV.mShrink) {
        plan.mV.mSpreads = ShrinkSpreads(destH / srcPart.mHeight, srcPart.mY, gy, ny, 256, false);
    } else {
        double ratio = destH == 1 ? 0.0 : (srcPart.mHeight - 1) / (destH - 1);
        double offset = srcPart.mY - static_cast<int>(srcPart.mY);
        plan.mV.mTaps.resize(static_cast<size_t>(destH + 1));
        for (int t = 1; t <= destH; ++t) {
            double p = offset + ratio * (t - 1);
            int q = ClampToInt(p);
            int upper = ClampToInt((1 - (p - q)) * 256);
            int q1 = std::clamp(q + 1 == ny ? q : q + 1, 0, ny - 1);
            plan.mV.mTaps[t] = { std::clamp(q, 0, ny - 1), q1, upper, 256 - upper };
        }
    }
    return plan;
}

// Both passes over whole grids, then the window's rows.
void DrawPlain(const Plan& plan, const SourcePixels& pixels, const FilteredStretch::Window& window,
    const FilteredStretch::RowSink& sink)
{
    const int destW = plan.mDestW;
    const int destH = plan.mDestH;
    const int cells = plan.mCells;
    const int ny = plan.mNy;
    // A pass that sums into its grid needs it cleared; one that assigns every
    // cell later read does not.
    size_t hCount = static_cast<size_t>(ny) * cells;
    size_t vCount = static_cast<size_t>(destH + 4) * cells;
    std::unique_ptr<Cell[]> hGrid(plan.mH.mShrink ? new Cell[hCount]() : new Cell[hCount]);
    std::unique_ptr<Cell[]> vGrid(plan.mV.mShrink ? new Cell[vCount]() : new Cell[vCount]);
    std::vector<uint32_t> scratch(pixels.mBits ? 0 : static_cast<size_t>(pixels.mWidth));

    // Horizontal pass: each window row into a row of H.
    for (int r = 0; r < ny; ++r) {
        Cell* line = hGrid.get() + static_cast<size_t>(r) * cells;
        if (plan.mH.mShrink) {
            const uint32_t* row = pixels.Row(plan.mGx, plan.mGy + r, plan.mNx, scratch.data());
            for (int t = 0; t < plan.mNx; ++t)
                AddSpread(line, cells, plan.mH.mSpreads[t], row[t]);
        } else {
            const uint32_t* row = pixels.Row(0, plan.mGy + r, pixels.mWidth, scratch.data());
            for (int t = 1; t <= destW + 2; ++t) {
                const FilteredStretch::Taps& tap = plan.mH.mTaps[t];
                Cell& cell = line[t];
                cell = Cell {};
                AddPixel(cell, row[tap.mLeft], tap.mLeftWeight);
                AddPixel(cell, row[tap.mRight], tap.mRightWeight);
            }
        }
    }

    // Vertical pass: rows of H into rows of V.
    if (plan.mV.mShrink) {
        for (int r = 0; r < ny; ++r) {
            const Spread& s = plan.mV.mSpreads[r];
            const Cell* from = hGrid.get() + static_cast<size_t>(r) * cells;
            for (int k = 0; k < 2; ++k) {
                int to = s.mFirst + k;
                int weight = k == 0 ? s.mFirstWeight : s.mSecondWeight;
                if ((k == 1 && weight == 0) || to < 0 || to >= destH + 4)
                    continue;
                // Only the cells of destination pixels are ever read back.
                Cell* line = vGrid.get() + static_cast<size_t>(to) * cells;
                for (int c = 1; c <= destW; ++c)
                    AddWeighted(line[c], from[c], weight);
            }
        }
    } else {
        for (int t = 1; t <= destH; ++t) {
            const FilteredStretch::Taps& tap = plan.mV.mTaps[t];
            const Cell* top = hGrid.get() + static_cast<size_t>(tap.mLeft) * cells;
            const Cell* bottom = hGrid.get() + static_cast<size_t>(tap.mRight) * cells;
            Cell* line = vGrid.get() + static_cast<size_t>(t) * cells;
            for (int c = 1; c <= destW; ++c) {
                line[c] = Cell {};
                AddWeighted(line[c], top[c], tap.mLeftWeight);
                AddWeighted(line[c], bottom[c], tap.mRightWeight);
            }
        }
    }

    std::vector<uint32_t> filtered(static_cast<size_t>(std::max(window.mColumns, 0)));
    int end = std::min(destH, window.mFirstRow + window.mRows);
    for (int i = std::max(window.mFirstRow, 0); i < end && window.mColumns > 0; ++i) {
        const Cell* line = vGrid.get() + static_cast<size_t>(i + 1) * cells + 1 + window.mFirstColumn;
        for (int j = 0; j < window.mColumns; ++j) {
            const Cell& cell = line[j];
            filtered[j] = Pack(Filtered(cell.mSum[3]), Filtered(cell.mSum[2]), Filtered(cell.mSum[1]),
                Filtered(cell.mSum[0]));
        }
        FilteredStretch::Deliver(window, i, filtered.data(), sink);
    }
}

// The weights made last on this thread and what they were made for: a
// picture stretched the same way again (every frame, say) reuses them.
struct PlanKey {
    uint64_t mPart[4] = {};
    int mDestW = 0;
    int mDestH = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool operator==(const PlanKey&) const = default;
};

struct MadePlan {
    Plan mPlan;
    bool mRowsApply = false;
};

thread_local PlanKey gLastPlanKey;
thread_local std::shared_ptr<const MadePlan> gLastPlan;
thread_local uint64_t gPlansMade = 0;

// The source's pixels and the weights of both passes for srcPart stretched
// to destW x destH; false when nothing is to be drawn.
bool Prepare(MemoryImage& src, const RectD& srcPart, int destW, int destH, SourcePixels& pixels,
    std::shared_ptr<const MadePlan>& plan)
{
    if (destW <= 0 || destH <= 0)
        return false;
    if (!std::isfinite(srcPart.mX) || !std::isfinite(srcPart.mY) || !std::isfinite(srcPart.mWidth)
        || !std::isfinite(srcPart.mHeight) || srcPart.mWidth <= 0 || srcPart.mHeight <= 0)
        return false;
    pixels = SourcePixels::Of(src);
    if (pixels.IsEmpty())
        return false;

    // The source window: whole pixels covering srcPart, inside the image.
    double gxFloor = std::floor(srcPart.mX);
    double gyFloor = std::floor(srcPart.mY);
    int nx = ClampToInt(std::ceil(srcPart.mX - gxFloor + srcPart.mWidth));
    int ny = ClampToInt(std::ceil(srcPart.mY - gyFloor + srcPart.mHeight));
    int gx = std::max(ClampToInt(gxFloor), 0);
    int gy = std::max(ClampToInt(gyFloor), 0);
    nx = std::min(nx, pixels.mWidth - gx);
    ny = std::min(ny, pixels.mHeight - gy);
    if (nx < 1 || ny < 1)
        return false;
    PlanKey key { { std::bit_cast<uint64_t>(srcPart.mX), std::bit_cast<uint64_t>(srcPart.mY),
                      std::bit_cast<uint64_t>(srcPart.mWidth), std::bit_cast<uint64_t>(srcPart.mHeight) },
        destW, destH, pixels.mWidth, pixels.mHeight };
    if (gLastPlan && key == gLastPlanKey) {
        plan = gLastPlan;
        return true;
    }
    auto made = std::make_shared<MadePlan>();
    made->mPlan = MakePlan(srcPart, gx, gy, nx, ny, destW, destH, pixels.mWidth);
    // What is kept with an id is kept per thread too, so ids count per thread.
    made->mPlan.mId = ++gPlansMade;
    made->mRowsApply = FilteredStretch::RowsApply(made->mPlan);
    gLastPlanKey = key;
    gLastPlan = made;
    plan = made;
    return true;
}

void Run(const MadePlan& plan, const SourcePixels& pixels, const FilteredStretch::Window& window,
    const FilteredStretch::RowSink& sink)
{
    // The scalar level keeps the plain passes, which the row form matches.
    if (GetPixelKernelLevel() != PIXELKERNEL_SCALAR && plan.mRowsApply)
        FilteredStretch::DrawRows(plan.mPlan, pixels, window, sink);
    else
        DrawPlain(plan.mPlan, pixels, window, sink);
}

} // namespace

void FilteredStretch::BlendPixel(uint32_t& d, uint32_t filtered, const Target& target)
{
    uint32_t sa = AlphaOf(filtered);
    if (sa == 0)
        return;
    if (target.mDrawMode != DRAWMODE_NORMAL) {
        d = target.mWhite ? AddTranslucent(filtered, d, target.mSat)
                          : AddColoredTranslucent(filtered, d, target.mFactors, target.mSat);
    } else if (!target.mWhite) {
        d = BlendModulated(filtered, d, target.mColor);
    } else {
        uint32_t da = AlphaOf(d);
        // Onto an opaque pixel outA is 255 and w is sa.
        uint32_t outA = da == 255 ? 255 : da + (255 - da) * sa / 255;
        uint32_t w = da == 255 ? sa : sa * 255 / outA;
        d = Pack(outA, RedOf(d) * (256 - w) / 256 + RedOf(filtered) * w / 256,
            GreenOf(d) * (256 - w) / 256 + GreenOf(filtered) * w / 256,
            BlueOf(d) * (256 - w) / 256 + BlueOf(filtered) * w / 256);
    }
}

bool FilteredStretch::StretchRows(
    MemoryImage& source, const RectD& srcPart, int destW, int destH, const RowSink& sink)
{
    return StretchWindow(source, srcPart, destW, destH, Window { 0, destH, 0, destW }, sink);
}

bool FilteredStretch::StretchWindow(
    MemoryImage& source, const RectD& srcPart, int destW, int destH, const Window& window, const RowSink& sink)
{
    SourcePixels pixels;
    std::shared_ptr<const MadePlan> plan;
    if (!Prepare(source, srcPart, destW, destH, pixels, plan))
        return false;
    Run(*plan, pixels, window, sink);
    return true;
}

void MemoryImage::StretchBlitFiltered(
    Image* source, const Rect& destClip, const RectD& srcPart, const Color& color, int drawMode)
{
    MemoryImage* src = dynamic_cast<MemoryImage*>(source);
    if (!src || destClip.mWidth <= 0 || destClip.mHeight <= 0)
        return;
    Rect visible = ClipToImage(destClip, mWidth, mHeight);
    if (visible.mWidth <= 0 || visible.mHeight <= 0)
        return;
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    std::unique_ptr<MemoryImage> selfCopy;
    if (src == this) {
        selfCopy = std::make_unique<MemoryImage>(*this);
        src = selfCopy.get();
    }
    SourcePixels pixels;
    std::shared_ptr<const MadePlan> plan;
    if (!Prepare(*src, srcPart, destClip.mWidth, destClip.mHeight, pixels, plan))
        return;

    Target target;
    target.mColor = Clamped(color);
    target.mWhite = target.mColor == Color::White;
    target.mFactors = FactorsOf(target.mColor);
    target.mDrawMode = drawMode;
    target.mSat = mApp->GetSaturationTable();
    // Only the part inside this image is drawn.
    FilteredStretch::Window window { visible.mY - destClip.mY, visible.mHeight, visible.mX - destClip.mX,
        visible.mWidth };
    // White and normal, the rows are drawn where they are made.
    const FilteredStretch::BlendOnto onto { bits, mWidth, visible.mX, destClip.mY };
    if (target.mWhite && drawMode == DRAWMODE_NORMAL)
        window.mOnto = &onto;
    Run(*plan, pixels, window, [&](int row, const uint32_t* filtered, int count) {
        uint32_t* dst = bits + static_cast<size_t>(destClip.mY + row) * mWidth + visible.mX;
        FilteredStretch::BlendRow(dst, filtered, count, target);
    });
    BitsChanged();
}

} // namespace Kolvi
