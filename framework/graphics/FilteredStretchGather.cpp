// The filtered stretch gathered: the weights of both passes are turned
// around, from "each input spreads over its outputs" to "each output reads
// up to four neighbouring inputs". The sums are the same integers (every
// weight and sum in range, see RowsApply), so the pixels are the same.
#include "framework/graphics/FilteredStretchGather.h"
#include "framework/graphics/FilteredStretch.h"
#include "framework/graphics/SourcePixels.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace Kolvi::FilteredStretch {

using Detail::CellTaps;
using Detail::GATHER_TAPS;
using Detail::TwinWeights;

namespace {

// An output's inputs: mStart.. with mWeight[k] for input mStart + k.
struct Reach {
    int mStart = 0;
    int mWeight[GATHER_TAPS] = {};
};

// Adds weight for input `input` to reach; false when it lies beyond the
// four inputs from the first one given.
bool AddInput(Reach& reach, bool& empty, int input, int weight)
{
    if (weight == 0)
        return true;
    if (empty) {
        reach.mStart = input;
        empty = false;
    }
    int k = input - reach.mStart;
    if (k < 0 || k >= GATHER_TAPS)
        return false;
    reach.mWeight[k] += weight;
    return true;
}

// The reaches of outputs first..first+count-1 of an axis (output o is cell or
// row o + 1 of the axis's weights); inputs are numbered from origin (the
// shrinking spreads count from the window's first pixel).
bool ReachesOf(const Axis& axis, int origin, int first, int count, std::vector<Reach>& reaches)
{
    reaches.assign(static_cast<size_t>(std::max(count, 0)), Reach {});
    std::vector<char> empty(reaches.size(), 1);
    auto add = [&](int output, int input, int weight) {
        if (output < first || output >= first + count)
            return true;
        bool e = empty[output - first] != 0;
        bool fits = AddInput(reaches[output - first], e, input, weight);
        empty[output - first] = e;
        return fits;
    };
    if (axis.mShrink) {
        for (size_t t = 0; t < axis.mSpreads.size(); ++t) {
            const Spread& s = axis.mSpreads[t];
            int input = origin + static_cast<int>(t);
            if (!add(s.mFirst - 1, input, s.mFirstWeight) || !add(s.mFirst, input, s.mSecondWeight))
                return false;
        }
        return true;
    }
    for (int o = first; o < first + count; ++o) {
        const Taps& tap = axis.mTaps[static_cast<size_t>(o) + 1];
        if (!add(o, tap.mLeft, tap.mLeftWeight) || !add(o, tap.mRight, tap.mRightWeight))
            return false;
    }
    return true;
}

// The rows a destination row needs, kept four at a time: window row r in
// slot r % 4 (its reach spans at most four neighbouring rows).
class CellRows {
public:
    CellRows(const Plan& plan, const SourcePixels& pixels, const Window& window,
        const std::vector<CellTaps>& taps, const std::vector<TwinWeights>& twins, bool halving,
        int firstColumn, int columnEnd)
        : mPlan(plan)
        , mPixels(pixels)
        , mTaps(taps)
        , mTwins(twins)
        , mHalving(halving)
        , mFirstColumn(firstColumn)
        , mColumns(columnEnd - firstColumn)
        , mCount(window.mColumns)
    {
        mRow.assign(static_cast<size_t>(mColumns) + GATHER_TAPS, 0);
        mOtherRow = mRow;
        for (const CellTaps& tap : mTaps)
            mReads = std::max(mReads, tap.mStart + GATHER_TAPS);
    }

    // The pixels of a destination row reading only window rows a and b,
    // weighted upper and lower, when the cells weigh two pixels each: the
    // cells made and weighted at once, none kept; finished as finish asks,
    // into out.
    void FilteredPair(int a, int b, int upper, int lower, uint32_t* out, Detail::Finish finish)
    {
        const uint32_t* top = Pixels(a, mRow);
        const uint32_t* bottom = Pixels(b, mOtherRow);
        if (mHalving && upper == 128 && lower == 128) {
            int start = mTaps[0].mStart;
            Detail::HalveRows(top + start, bottom + start, mCount, out, finish);
        } else {
            Detail::WeighPairRowsShort(
                top, bottom, mTaps.data(), mTwins.data(), upper, lower, mCount, out, finish);
        }
    }

    const uint16_t* Row(int r)
    {
        int slot = r % GATHER_TAPS;
        if (mTags[slot] != r) {
            // Made on first use and written whole before it is read.
            if (!mSlots[slot])
                mSlots[slot].reset(new uint16_t[static_cast<size_t>(mCount) * 4]);
            const uint32_t* from = Pixels(r, mRow);
            if (mTwins.empty())
                Detail::GatherCellsShort(from, mTaps.data(), mCount, mSlots[slot].get());
            else
                Detail::GatherPairsShort(from, mTaps.data(), mTwins.data(), mCount, mSlots[slot].get());
            mTags[slot] = r;
        }
        return mSlots[slot].get();
    }

private:
    // Window row r from the first column the cells read, straight from the
    // image or through copy.
    const uint32_t* Pixels(int r, std::vector<uint32_t>& copy)
    {
        // The columns the cells read, then four clear ones for the taps
        // past them, which all weigh 0.
        const uint32_t* from = mPixels.Row(mFirstColumn, mPlan.mGy + r, mColumns, copy.data());
        // Straight from the image where every read stays inside its pixels
        // (the reads past the row weigh 0); the last rows go through the copy.
        size_t reach = static_cast<size_t>(mPlan.mGy + r) * static_cast<size_t>(mPixels.mWidth)
            + static_cast<size_t>(mFirstColumn) + static_cast<size_t>(mReads);
        bool inside = from != copy.data()
            && reach <= static_cast<size_t>(mPixels.mWidth) * static_cast<size_t>(mPixels.mHeight);
        if (from != copy.data() && !inside) {
            std::memcpy(copy.data(), from, static_cast<size_t>(mColumns) * sizeof(uint32_t));
            from = copy.data();
        }
        return from;
    }

    const Plan& mPlan;
    const SourcePixels& mPixels;
    const std::vector<CellTaps>& mTaps;
    const std::vector<TwinWeights>& mTwins; // empty: some cell weighs more than two pixels
    bool mHalving; // each cell starts two pixels after the one before and weighs both 128
    int mFirstColumn;
    int mColumns;
    int mCount;
    int mReads = 0; // pixels read from the first column on
    std::vector<uint32_t> mRow;
    std::vector<uint32_t> mOtherRow; // FilteredPair's second row
    std::unique_ptr<uint16_t[]> mSlots[GATHER_TAPS];
    int mTags[GATHER_TAPS] = { -1, -1, -1, -1 };
};

} // namespace

namespace {

// What the gathering form needs of one plan and window: the reaches of the
// window's rows and the taps of its cells, which read source columns
// mFirst..mEnd-1 (false mUsable: some output reads more than the form can).
struct Gathering {
    bool mUsable = false;
    std::vector<Reach> mRows;
    std::vector<CellTaps> mTaps;
    // The cells' weights for GatherPairsShort, one per two cells, when each
    // weighs at most its first two pixels; else empty.
    std::vector<TwinWeights> mTwins;
    // No window row is read by two destination rows.
    bool mRowsApart = true;
    // Each cell starts two pixels after the one before and weighs both 128.
    bool mHalving = false;
    int mFirst = 0;
    int mEnd = 0;
};

Gathering MakeGathering(const Plan& plan, int sourceWidth, const Window& window, int firstRow, int endRow)
{
    Gathering g;
    std::vector<Reach> columns;
    // Inputs of the horizontal weights are source columns, of the vertical
    // ones window rows.
    if (!ReachesOf(plan.mH, plan.mGx, window.mFirstColumn, window.mColumns, columns)
        || !ReachesOf(plan.mV, 0, firstRow, endRow - firstRow, g.mRows))
        return g;

    // The source columns the cells read; taps count from the first of them.
    int first = sourceWidth, end = 0;
    for (const Reach& reach : columns) {
        for (int k = 0; k < GATHER_TAPS; ++k) {
            if (reach.mWeight[k] != 0) {
                first = std::min(first, reach.mStart + k);
                end = std::max(end, reach.mStart + k + 1);
            }
        }
    }
    int lastRead = -1; // the last window row the rows so far read
    for (const Reach& reach : g.mRows) {
        int firstRead = -1, reachEnd = -1;
        for (int k = 0; k < GATHER_TAPS; ++k) {
            if (reach.mWeight[k] == 0)
                continue;
            if (reach.mStart + k < 0 || reach.mStart + k >= plan.mNy)
                return g;
            firstRead = firstRead < 0 ? reach.mStart + k : firstRead;
            reachEnd = reach.mStart + k;
        }
        if (firstRead >= 0 && firstRead <= lastRead)
            g.mRowsApart = false;
        lastRead = std::max(lastRead, reachEnd);
    }
    if (end <= first) {
        first = 0;
        end = 0;
    } else if (first < 0 || end > sourceWidth) {
        return g;
    }
    g.mTaps.resize(columns.size());
    bool pairs = true;
    for (size_t j = 0; j < columns.size(); ++j) {
        const Reach& reach = columns[j];
        bool any = reach.mWeight[0] | reach.mWeight[1] | reach.mWeight[2] | reach.mWeight[3];
        auto pair = [](int low, int high) {
            return (static_cast<uint32_t>(low) & 0xFFFF) | static_cast<uint32_t>(high) << 16;
        };
        g.mTaps[j] = { any ? reach.mStart - first : 0, pair(reach.mWeight[0], reach.mWeight[1]),
            pair(reach.mWeight[2], reach.mWeight[3]), 0 };
        pairs = pairs && g.mTaps[j].mWeights23 == 0;
    }
    if (pairs) {
        g.mHalving = true;
        for (size_t j = 1; j < g.mTaps.size(); ++j)
            g.mHalving = g.mHalving && g.mTaps[j].mStart == g.mTaps[j - 1].mStart + 2;
        g.mTwins.resize((g.mTaps.size() + 1) / 2, TwinWeights {});
        for (size_t j = 0; j < g.mTaps.size(); ++j) {
            uint32_t w = g.mTaps[j].mWeights01;
            TwinWeights& twin = g.mTwins[j / 2];
            for (size_t k = (j % 2) * 4; k < (j % 2) * 4 + 4; ++k) {
                twin.mFirst[k] = static_cast<int16_t>(w & 0xFFFF);
                twin.mSecond[k] = static_cast<int16_t>(w >> 16);
            }
            g.mHalving = g.mHalving && w == (128u | 128u << 16);
        }
    }
    g.mFirst = first;
    g.mEnd = end;
    g.mUsable = true;
    return g;
}

// The last gathering made on this thread and what it was made for: a
// picture stretched the same way again (every frame, say) reuses it.
struct GatheringKey {
    uint64_t mPlan = 0;
    int mSourceWidth = 0;
    int mFirstRow = 0;
    int mRows = 0;
    int mFirstColumn = 0;
    int mColumns = 0;
    bool operator==(const GatheringKey&) const = default;
};

thread_local GatheringKey gLastGatheringKey;
thread_local std::shared_ptr<const Gathering> gLastGathering;

std::shared_ptr<const Gathering> GatheringFor(
    const Plan& plan, int sourceWidth, const Window& window, int firstRow, int endRow)
{
    GatheringKey key { plan.mId, sourceWidth, window.mFirstRow, window.mRows, window.mFirstColumn,
        window.mColumns };
    if (plan.mId != 0 && gLastGathering && key == gLastGatheringKey)
        return gLastGathering;
    auto made = std::make_shared<const Gathering>(MakeGathering(plan, sourceWidth, window, firstRow, endRow));
    if (plan.mId != 0) {
        gLastGatheringKey = key;
        gLastGathering = made;
    }
    return made;
}

} // namespace

bool DrawGathered(const Plan& plan, const SourcePixels& pixels, const Window& window, const RowSink& sink)
{
    int firstRow = std::max(window.mFirstRow, 0);
    int endRow = std::min(plan.mDestH, window.mFirstRow + window.mRows);
    if (window.mColumns <= 0 || endRow <= firstRow)
        return true;
    std::shared_ptr<const Gathering> gathering = GatheringFor(plan, pixels.mWidth, window, firstRow, endRow);
    if (!gathering->mUsable)
        return false;
    const std::vector<Reach>& rows = gathering->mRows;

    CellRows cells(plan, pixels, window, gathering->mTaps, gathering->mTwins, gathering->mHalving,
        gathering->mFirst, gathering->mEnd);
    const bool pairsApart = gathering->mRowsApart && !gathering->mTwins.empty();
    std::vector<uint32_t> filtered(static_cast<size_t>(window.mColumns));
    for (int i = firstRow; i < endRow; ++i) {
        const Reach& reach = rows[static_cast<size_t>(i - firstRow)];
        int inputs[GATHER_TAPS];
        int weights[GATHER_TAPS];
        int n = 0;
        for (int k = 0; k < GATHER_TAPS; ++k) {
            if (reach.mWeight[k] != 0) {
                inputs[n] = reach.mStart + k;
                weights[n++] = reach.mWeight[k];
            }
        }
        // The 16-bit loops finish the row as the window asks, where it asks
        // for one thing; else it goes through Deliver.
        Detail::Finish finish = Detail::Finish::PIXELS;
        uint32_t* finishedRow = filtered.data();
        if (window.mOnto && !window.mOntoClear) {
            finish = Detail::Finish::BLEND;
            finishedRow = window.mOnto->Row(i);
        } else if (!window.mOnto && window.mOntoClear) {
            finish = window.mOver ? Detail::Finish::OVER : Detail::Finish::ONTO_CLEAR;
            finishedRow = window.mOver ? window.mOver->Row(i) : filtered.data();
        }
        if (n == 0) {
            std::fill(filtered.begin(), filtered.end(), 0u);
            Deliver(window, i, filtered.data(), sink);
            continue;
        }
        if (n == 2 && pairsApart) {
            // Rows of cells read by this destination row alone: not kept.
            cells.FilteredPair(inputs[0], inputs[1], weights[0], weights[1], finishedRow, finish);
        } else {
            const uint16_t* from[GATHER_TAPS];
            for (int k = 0; k < n; ++k)
                from[k] = cells.Row(inputs[k]);
            Detail::WeightRowsShort(from, weights, n, window.mColumns, finishedRow, finish);
        }
        if (finish == Detail::Finish::PIXELS)
            Deliver(window, i, filtered.data(), sink);
        else if (finish == Detail::Finish::ONTO_CLEAR)
            sink(i, filtered.data(), window.mColumns);
    }
    return true;
}

} // namespace Kolvi::FilteredStretch
