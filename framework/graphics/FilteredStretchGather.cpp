// The filtered stretch gathered: the weights of both passes are turned
// around, from "each input spreads over its outputs" to "each output reads
// up to four neighbouring inputs". The sums are the same integers (every
// weight and sum in range, see RowsApply), so the pixels are the same.
#include "framework/graphics/FilteredStretch.h"
#include "framework/graphics/FilteredStretchGather.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/kernels/BlitKernels.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#include <memory>
#include <vector>

namespace Kolvi::FilteredStretch {

using Detail::CellTaps;
using Detail::PairWeights;
using Detail::TwinWeights;
using Detail::GATHER_TAPS;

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

// A pixel's two channels pairs (blue, green | red, alpha) of four pixels
// x0..x3 weighted and summed: the four channel sums of one cell.
inline __m128i CellSums(__m128i x, __m128i weights)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i next = _mm_srli_si128(x, 4);
    // Channel bytes of pixels 0 and 1, then of 2 and 3, side by side.
    __m128i low = _mm_unpacklo_epi8(_mm_unpacklo_epi8(x, next), zero);
    __m128i high = _mm_unpacklo_epi8(_mm_unpackhi_epi8(x, next), zero);
    return _mm_add_epi32(_mm_madd_epi16(low, _mm_shuffle_epi32(weights, 0x55)),
        _mm_madd_epi16(high, _mm_shuffle_epi32(weights, 0xAA)));
}

// The rows a destination row needs, kept four at a time: window row r in
// slot r % 4 (its reach spans at most four neighbouring rows).
class CellRows {
public:
    CellRows(const Plan& plan, const SourcePixels& pixels, const Window& window, const std::vector<CellTaps>& taps,
        const std::vector<PairWeights>& pairWeights, const std::vector<TwinWeights>& twins, bool adjacent,
        bool halving, int firstColumn, int columnEnd)
        : mPlan(plan)
        , mPixels(pixels)
        , mTaps(taps)
        , mPairWeights(pairWeights)
        , mTwins(twins)
        , mAdjacent(adjacent)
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

    // The filtered pixels of a destination row reading only window rows a
    // and b, weighted upper and lower, when the cells weigh two pixels each:
    // the cells made and weighted at once, none kept.
    // Answers whether it finished them as finish asks, into finished (the
    // 16-bit loops), rather than as filtered pixels into out.
    bool FilteredPair(
        int a, int b, int upper, int lower, uint32_t* out, Detail::Finish finish, uint32_t* finished)
    {
        const uint32_t* top = Pixels(a, mRow);
        const uint32_t* bottom = Pixels(b, mOtherRow);
        if (mShort) {
            if (mHalving && upper == 128 && lower == 128) {
                int start = mTaps[0].mStart;
                Detail::HalveRows(top + start, bottom + start, mCount, finished, finish);
            } else {
                Detail::WeighPairRowsShort(
                    top, bottom, mTaps.data(), mTwins.data(), upper, lower, mCount, finished, finish);
            }
            return true;
        }
        const float u = static_cast<float>(upper), l = static_cast<float>(lower);
        int j = 0;
        if (GetPixelKernelLevel() == PIXELKERNEL_AVX2) {
            j = mAdjacent
                ? Detail::WeighAdjacentPairRowsAvx2(top, bottom, mTaps.data(), mPairWeights.data(), u, l, mCount, out)
                : Detail::WeighPairRowsAvx2(top, bottom, mTaps.data(), mPairWeights.data(), u, l, mCount, out);
        }
        Detail::WeighPairRows(top, bottom, mTaps.data() + j, mPairWeights.data() + j, u, l, mCount - j, out + j);
        return false;
    }

    // Whether rows of cells are 16-bit sums (RowShort) rather than floats (Row).
    bool IsShort() const { return mShort; }

    const uint16_t* RowShort(int r)
    {
        int slot = r % GATHER_TAPS;
        if (mTags[slot] != r) {
            // Made on first use and written whole before it is read.
            if (!mShortSlots[slot])
                mShortSlots[slot].reset(new uint16_t[static_cast<size_t>(mCount) * 4]);
            const uint32_t* from = Pixels(r, mRow);
            if (mTwins.empty())
                Detail::GatherCellsShort(from, mTaps.data(), mCount, mShortSlots[slot].get());
            else
                Detail::GatherPairsShort(from, mTaps.data(), mTwins.data(), mCount, mShortSlots[slot].get());
            mTags[slot] = r;
        }
        return mShortSlots[slot].get();
    }

    const float* Row(int r)
    {
        int slot = r % GATHER_TAPS;
        if (mTags[slot] != r) {
            // Made on first use and written whole before it is read.
            if (!mSlots[slot])
                mSlots[slot].reset(new float[static_cast<size_t>(mCount) * 4]);
            Make(r, mSlots[slot].get());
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

    void Make(int r, float* out)
    {
        const uint32_t* from = Pixels(r, mRow);
        int j = 0;
        const bool avx2 = GetPixelKernelLevel() == PIXELKERNEL_AVX2;
        if (!mPairWeights.empty()) {
            if (avx2)
                j = Detail::GatherPairsAvx2(from, mTaps.data(), mPairWeights.data(), mCount, out);
            Detail::GatherPairs(
                from, mTaps.data() + j, mPairWeights.data() + j, mCount - j, out + static_cast<size_t>(j) * 4);
            return;
        }
        if (avx2)
            j = Detail::GatherCellsAvx2(from, mTaps.data(), mCount, out);
        Detail::GatherCells(from, mTaps.data() + j, mCount - j, out + static_cast<size_t>(j) * 4);
    }

    const Plan& mPlan;
    const SourcePixels& mPixels;
    const std::vector<CellTaps>& mTaps;
    const std::vector<PairWeights>& mPairWeights; // empty: some cell weighs more than two pixels
    const std::vector<TwinWeights>& mTwins; // the same for the 16-bit loops
    bool mAdjacent; // each cell starts two pixels after the one before
    bool mHalving; // and every cell weighs its two pixels 128 each
    // The SSE2 level keeps 16-bit sums, the AVX2 level floats.
    bool mShort = GetPixelKernelLevel() != PIXELKERNEL_AVX2;
    int mFirstColumn;
    int mColumns;
    int mCount;
    int mReads = 0; // pixels read from the first column on
    std::vector<uint32_t> mRow;
    std::vector<uint32_t> mOtherRow; // FilteredPair's second row
    std::unique_ptr<float[]> mSlots[GATHER_TAPS];
    std::unique_ptr<uint16_t[]> mShortSlots[GATHER_TAPS];
    int mTags[GATHER_TAPS] = { -1, -1, -1, -1 };
};

} // namespace

void Detail::GatherCells(const uint32_t* row, const CellTaps* taps, int count, float* out)
{
    for (int j = 0; j < count; ++j) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + taps[j].mStart));
        __m128i weights = _mm_load_si128(reinterpret_cast<const __m128i*>(taps + j));
        _mm_storeu_ps(out + static_cast<size_t>(j) * 4, _mm_cvtepi32_ps(CellSums(x, weights)));
    }
}

void Detail::GatherCellsShort(const uint32_t* row, const CellTaps* taps, int count, uint16_t* out)
{
    // The sums (up to 65535) go through the signed pack moved down by 32768,
    // and back up after.
    const __m128i down = _mm_set1_epi32(-32768), back = _mm_set1_epi16(-32768);
    auto cell = [&](int j) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + taps[j].mStart));
        __m128i weights = _mm_load_si128(reinterpret_cast<const __m128i*>(taps + j));
        return _mm_add_epi32(CellSums(x, weights), down);
    };
    int j = 0;
    for (; j + 2 <= count; j += 2) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(j) * 4),
            _mm_xor_si128(_mm_packs_epi32(cell(j), cell(j + 1)), back));
    }
    if (j < count) {
        __m128i c = cell(j);
        _mm_storel_epi64(
            reinterpret_cast<__m128i*>(out + static_cast<size_t>(j) * 4), _mm_xor_si128(_mm_packs_epi32(c, c), back));
    }
}

namespace {

// One cell of a tap weighing two pixels: its four channel sums.
inline __m128 PairCell(const uint32_t* row, const CellTaps& tap, const PairWeights& weights)
{
    __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + tap.mStart));
    // Blue, green, red and alpha of both pixels side by side.
    __m128i pair = _mm_unpacklo_epi8(_mm_unpacklo_epi8(x, _mm_srli_si128(x, 4)), _mm_setzero_si128());
    __m128i w = _mm_load_si128(reinterpret_cast<const __m128i*>(&weights));
    return _mm_cvtepi32_ps(_mm_madd_epi16(pair, w));
}

} // namespace

void Detail::GatherPairs(
    const uint32_t* row, const CellTaps* taps, const PairWeights* pairWeights, int count, float* out)
{
    for (int j = 0; j < count; ++j)
        _mm_storeu_ps(out + static_cast<size_t>(j) * 4, PairCell(row, taps[j], pairWeights[j]));
}

namespace {

// Writes the pixels whose channel sums (16.16, one pixel a vector) sums(j)
// gives, saturated to bytes, four pixels a store.
template <class Sums> inline void StoreSums(int count, uint32_t* out, Sums sums)
{
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        __m128i p = _mm_packus_epi16(
            _mm_packs_epi32(sums(j), sums(j + 1)), _mm_packs_epi32(sums(j + 2), sums(j + 3)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), p);
    }
    for (; j < count; ++j) {
        __m128i v = _mm_packs_epi32(sums(j), sums(j));
        out[j] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(v, v)));
    }
}

} // namespace

void Detail::WeighPairRows(const uint32_t* top, const uint32_t* bottom, const CellTaps* taps,
    const PairWeights* weights, float upper, float lower, int count, uint32_t* out)
{
    const __m128 u = _mm_set1_ps(upper), l = _mm_set1_ps(lower);
    auto sums = [&](int c) {
        __m128 s = _mm_add_ps(
            _mm_mul_ps(PairCell(top, taps[c], weights[c]), u), _mm_mul_ps(PairCell(bottom, taps[c], weights[c]), l));
        return _mm_srai_epi32(_mm_cvttps_epi32(s), 16);
    };
    StoreSums(count, out, sums);
}

namespace {

template <int N> void WeightRowsOf(const float* const* rows, const float* weights, int count, uint32_t* out)
{
    __m128 w[N];
    for (int k = 0; k < N; ++k)
        w[k] = _mm_set1_ps(weights[k]);
    auto sums = [&](int c) {
        __m128 s = _mm_mul_ps(_mm_loadu_ps(rows[0] + c * 4), w[0]);
        for (int k = 1; k < N; ++k)
            s = _mm_add_ps(s, _mm_mul_ps(_mm_loadu_ps(rows[k] + c * 4), w[k]));
        return _mm_srai_epi32(_mm_cvttps_epi32(s), 16);
    };
    StoreSums(count, out, sums);
}

} // namespace

void Detail::WeightRows(const float* const* rows, const float* weights, int n, int count, uint32_t* out)
{
    switch (n) {
    case 1:
        WeightRowsOf<1>(rows, weights, count, out);
        break;
    case 2:
        WeightRowsOf<2>(rows, weights, count, out);
        break;
    case 3:
        WeightRowsOf<3>(rows, weights, count, out);
        break;
    default:
        WeightRowsOf<4>(rows, weights, count, out);
        break;
    }
}

namespace {

// What the gathering form needs of one plan and window: the reaches of the
// window's rows and the taps of its cells, which read source columns
// mFirst..mEnd-1 (false mUsable: some output reads more than the form can).
struct Gathering {
    bool mUsable = false;
    std::vector<Reach> mRows;
    std::vector<CellTaps> mTaps;
    // Every cell's weights for GatherPairs when each weighs at most its first
    // two pixels; else empty.
    std::vector<PairWeights> mPairWeights;
    // The same weights for the 16-bit loops, one per two cells.
    std::vector<TwinWeights> mTwins;
    // No window row is read by two destination rows.
    bool mRowsApart = true;
    // Each cell starts two pixels after the one before.
    bool mAdjacent = false;
    // And every cell weighs both its pixels 128.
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
        g.mAdjacent = true;
        for (size_t j = 1; j < g.mTaps.size(); ++j)
            g.mAdjacent = g.mAdjacent && g.mTaps[j].mStart == g.mTaps[j - 1].mStart + 2;
        g.mPairWeights.resize(g.mTaps.size());
        g.mTwins.resize((g.mTaps.size() + 1) / 2, TwinWeights {});
        g.mHalving = g.mAdjacent;
        for (size_t j = 0; j < g.mTaps.size(); ++j) {
            uint32_t w = g.mTaps[j].mWeights01;
            g.mPairWeights[j] = { { w, w, w, w } };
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

    CellRows cells(plan, pixels, window, gathering->mTaps, gathering->mPairWeights, gathering->mTwins,
        gathering->mAdjacent, gathering->mHalving, gathering->mFirst, gathering->mEnd);
    const bool pairsApart = gathering->mRowsApart && !gathering->mPairWeights.empty();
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
        bool finished = false;
        if (n == 0) {
            std::fill(filtered.begin(), filtered.end(), 0u);
        } else if (n == 2 && pairsApart) {
            // Rows of cells read by this destination row alone: not kept.
            finished = cells.FilteredPair(
                inputs[0], inputs[1], weights[0], weights[1], filtered.data(), finish, finishedRow);
        } else if (cells.IsShort()) {
            const uint16_t* from[GATHER_TAPS];
            for (int k = 0; k < n; ++k)
                from[k] = cells.RowShort(inputs[k]);
            Detail::WeightRowsShort(from, weights, n, window.mColumns, finishedRow, finish);
            finished = true;
        } else {
            const float* from[GATHER_TAPS];
            float floatWeights[GATHER_TAPS];
            for (int k = 0; k < n; ++k) {
                from[k] = cells.Row(inputs[k]);
                floatWeights[k] = static_cast<float>(weights[k]);
            }
            int j = 0;
            if (GetPixelKernelLevel() == PIXELKERNEL_AVX2)
                j = Detail::WeightRowsAvx2(from, floatWeights, n, window.mColumns, filtered.data());
            const float* rest[GATHER_TAPS];
            for (int k = 0; k < n; ++k)
                rest[k] = from[k] + static_cast<size_t>(j) * 4;
            Detail::WeightRows(rest, floatWeights, n, window.mColumns - j, filtered.data() + j);
        }
        if (!finished || finish == Detail::Finish::PIXELS)
            Deliver(window, i, filtered.data(), sink);
        else if (finish == Detail::Finish::ONTO_CLEAR)
            sink(i, filtered.data(), window.mColumns);
    }
    return true;
}

} // namespace Kolvi::FilteredStretch
