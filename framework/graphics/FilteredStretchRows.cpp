// The row form of the filtered stretch: a window row becomes a row of cells
// only when a destination row needs it, two of them (enlarging) or the open
// destination rows (shrinking) are kept, and each finished row is blended at
// once, so the working set stays a few rows of cells. The sums are kept in
// floats, exact for the integers met here (below 2^24, see RowsApply).
#include "framework/graphics/FilteredStretch.h"
#include "framework/graphics/FilteredStretchSimd.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/kernels/BlitKernels.h"

#include <algorithm>
#include <emmintrin.h>
#include <vector>

namespace Kolvi::FilteredStretch {

namespace {

// Cells of one row: blue, green, red and alpha sums, four floats each.
using CellRow = std::vector<float>;

// A pixel's blue, green, red and alpha as floats.
inline __m128 Channels(uint32_t pixel)
{
    __m128i zero = _mm_setzero_si128();
    return _mm_cvtepi32_ps(
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), zero), zero));
}

// Window row r through the horizontal weights into out (plan.mCells cells).
void HorizontalRow(const Plan& plan, const SourcePixels& pixels, int r, float* out, uint32_t* scratch)
{
    if (plan.mH.mShrink) {
        std::fill(out, out + static_cast<size_t>(plan.mCells) * 4, 0.0f);
        const uint32_t* row = pixels.Row(plan.mGx, plan.mGy + r, plan.mNx, scratch);
        // The first cells of the window's pixels go up one at a time (see
        // RowsApply): the open cell and the next one build up in registers
        // and are stored once, when the open cell is left behind.
        auto store = [&](int cell, __m128 sums) {
            if (cell >= 0 && cell < plan.mCells)
                _mm_storeu_ps(out + static_cast<size_t>(cell) * 4, sums);
        };
        int cell = plan.mH.mSpreads[0].mFirst;
        __m128 open = _mm_setzero_ps(), next = _mm_setzero_ps();
        for (int t = 0; t < plan.mNx; ++t) {
            const Spread& s = plan.mH.mSpreads[t];
            if (s.mFirst != cell) {
                store(cell, open);
                open = next;
                next = _mm_setzero_ps();
                cell = s.mFirst;
            }
            __m128 p = Channels(row[t]);
            open = _mm_add_ps(open, _mm_mul_ps(p, _mm_set1_ps(float(s.mFirstWeight))));
            next = _mm_add_ps(next, _mm_mul_ps(p, _mm_set1_ps(float(s.mSecondWeight))));
        }
        store(cell, open);
        store(cell + 1, next);
        return;
    }
    const uint32_t* row = pixels.Row(0, plan.mGy + r, pixels.mWidth, scratch);
    const __m128i zero = _mm_setzero_si128();
    for (int c = 1; c <= plan.mDestW; ++c) {
        const Taps& tap = plan.mH.mTaps[c];
        // Left and right channels side by side in 16-bit lanes, times their
        // weights, summed in pairs.
        __m128i pair = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(row[tap.mLeft])),
            _mm_cvtsi32_si128(static_cast<int>(row[tap.mRight])));
        __m128i weights = _mm_set1_epi32(static_cast<int>(
            static_cast<uint32_t>(tap.mRightWeight) << 16 | static_cast<uint32_t>(tap.mLeftWeight)));
        __m128i sums = _mm_madd_epi16(_mm_unpacklo_epi8(pair, zero), weights);
        _mm_storeu_ps(out + static_cast<size_t>(c) * 4, _mm_cvtepi32_ps(sums));
    }
}

// Sums (exact integers) >> 16, held to 0..255, as a pixel.
inline __m128i SumsToInt(__m128 sums)
{
    return _mm_srai_epi32(_mm_cvttps_epi32(sums), 16);
}

inline __m128i PackFour(__m128i a, __m128i b, __m128i c, __m128i d)
{
    return _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
}

// Filtered pixels of cells first..first+count-1 from two rows of sums
// weighted, top * upper + bottom * lower (a single row: itself times 1 and 0).
void FilteredPixels(const float* top, const float* bottom, float upper, float lower, int first, int count,
    uint32_t* out)
{
    const __m128 u = _mm_set1_ps(upper), l = _mm_set1_ps(lower);
    auto sum = [&](int c) {
        return _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(top + c * 4), u), _mm_mul_ps(_mm_loadu_ps(bottom + c * 4), l));
    };
    int j = 0;
    if (GetPixelKernelLevel() == PIXELKERNEL_AVX2)
        j = Detail::WeightedPixelsAvx2(top, bottom, upper, lower, first, count, out);
    for (; j + 4 <= count; j += 4) {
        __m128i p = PackFour(SumsToInt(sum(first + j)), SumsToInt(sum(first + j + 1)),
            SumsToInt(sum(first + j + 2)), SumsToInt(sum(first + j + 3)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j), p);
    }
    for (; j < count; ++j) {
        __m128i v = SumsToInt(sum(first + j));
        out[j] = static_cast<uint32_t>(_mm_cvtsi128_si32(PackFour(v, v, v, v)));
    }
}

// Four filtered pixels s onto four opaque destination pixels d, white and
// normal: each channel d * (256 - sa) / 256 + s * sa / 256, alpha 255.
// Alpha 0 leaves d by the same sums (d * 256 / 256), with no select.
inline __m128i OntoOpaque(__m128i s, __m128i d)
{
    const __m128i lowBytes = _mm_set1_epi32(0x00FF00FF);
    __m128i sa = _mm_srli_epi32(s, 24);
    __m128i w = _mm_or_si128(sa, _mm_slli_epi32(sa, 16));
    __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), w);
    auto mix = [&](__m128i sc, __m128i dc) {
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(dc, inv), 8), _mm_srli_epi16(_mm_mullo_epi16(sc, w), 8));
    };
    __m128i br = mix(_mm_and_si128(s, lowBytes), _mm_and_si128(d, lowBytes));
    __m128i ga = mix(_mm_srli_epi16(s, 8), _mm_srli_epi16(d, 8));
    return _mm_or_si128(_mm_or_si128(br, _mm_and_si128(_mm_slli_epi16(ga, 8), _mm_set1_epi32(0xFF00))),
        _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

// The window's row i (cells from top * upper + bottom * lower) to the sink.
void FinishRow(const Window& window, int i, const float* top, const float* bottom, float upper, float lower,
    std::vector<uint32_t>& filtered, const RowSink& sink)
{
    if (i < window.mFirstRow || i >= window.mFirstRow + window.mRows || window.mColumns <= 0)
        return;
    FilteredPixels(top, bottom, upper, lower, 1 + window.mFirstColumn, window.mColumns, filtered.data());
    Deliver(window, i, filtered.data(), sink);
}

void DrawEnlargingRows(const Plan& plan, const SourcePixels& pixels, const Window& window, const RowSink& sink)
{
    const size_t rowFloats = static_cast<size_t>(plan.mCells) * 4;
    // Two rows of H, each tagged with its window row (-1: none yet).
    CellRow rows[2] = { CellRow(rowFloats), CellRow(rowFloats) };
    int tags[2] = { -1, -1 };
    std::vector<uint32_t> scratch(pixels.mBits ? 0 : static_cast<size_t>(pixels.mWidth));
    std::vector<uint32_t> filtered(static_cast<size_t>(std::max(window.mColumns, 0)));
    auto rowOf = [&](int r, int keep) -> const float* {
        for (int k = 0; k < 2; ++k)
            if (tags[k] == r)
                return rows[k].data();
        // Reuse the slot not holding the other row needed now.
        int slot = tags[0] == keep ? 1 : 0;
        HorizontalRow(plan, pixels, r, rows[slot].data(), scratch.data());
        tags[slot] = r;
        return rows[slot].data();
    };
    int end = std::min(plan.mDestH, window.mFirstRow + window.mRows);
    for (int i = std::max(window.mFirstRow, 0); i < end; ++i) {
        const Taps& tap = plan.mV.mTaps[i + 1];
        const float* top = rowOf(tap.mLeft, tap.mRight);
        const float* bottom = rowOf(tap.mRight, tap.mLeft);
        FinishRow(window, i, top, bottom, float(tap.mLeftWeight), float(tap.mRightWeight), filtered, sink);
    }
}

void DrawShrinkingRows(const Plan& plan, const SourcePixels& pixels, const Window& window, const RowSink& sink)
{
    const size_t rowFloats = static_cast<size_t>(plan.mCells) * 4;
    CellRow h(rowFloats);
    // The open rows of V, each tagged with its row (-1: free).
    constexpr int OPEN = 3;
    CellRow open[OPEN] = { CellRow(rowFloats), CellRow(rowFloats), CellRow(rowFloats) };
    int tags[OPEN] = { -1, -1, -1 };
    std::vector<uint32_t> scratch(pixels.mBits ? 0 : static_cast<size_t>(pixels.mWidth));
    std::vector<uint32_t> filtered(static_cast<size_t>(std::max(window.mColumns, 0)));
    // Rows of V below `below` get nothing more: draw them (rows 1..destH are
    // destination rows 0..destH-1) in order and free their slots.
    auto finishBelow = [&](int64_t below) {
        for (;;) {
            int slot = -1;
            for (int k = 0; k < OPEN; ++k)
                if (tags[k] >= 0 && tags[k] < below && (slot < 0 || tags[k] < tags[slot]))
                    slot = k;
            if (slot < 0)
                return;
            int row = tags[slot];
            if (row >= 1 && row <= plan.mDestH) {
                const float* sums = open[slot].data();
                FinishRow(window, row - 1, sums, sums, 1.0f, 0.0f, filtered, sink);
            }
            tags[slot] = -1;
        }
    };
    auto openRow = [&](int row) -> float* {
        for (int k = 0; k < OPEN; ++k)
            if (tags[k] == row)
                return open[k].data();
        for (int k = 0; k < OPEN; ++k) {
            if (tags[k] < 0) {
                tags[k] = row;
                std::fill(open[k].begin(), open[k].end(), 0.0f);
                return open[k].data();
            }
        }
        return nullptr; // not reached: RowsApply holds the spreads to two open rows
    };
    for (int r = 0; r < plan.mNy; ++r) {
        const Spread& s = plan.mV.mSpreads[r];
        finishBelow(s.mFirst);
        // Rows of V are destination rows + 1; only the window's are kept.
        auto wanted = [&](int row) { return row > window.mFirstRow && row <= window.mFirstRow + window.mRows && row >= 1 && row <= plan.mDestH; };
        bool first = wanted(s.mFirst);
        bool second = s.mSecondWeight != 0 && wanted(s.mFirst + 1);
        if (!first && !second)
            continue;
        HorizontalRow(plan, pixels, r, h.data(), scratch.data());
        for (int k = 0; k < 2; ++k) {
            if (!(k == 0 ? first : second))
                continue;
            float* to = openRow(s.mFirst + k);
            __m128 weight = _mm_set1_ps(float(k == 0 ? s.mFirstWeight : s.mSecondWeight));
            // Only the cells of destination pixels are ever read back.
            for (int c = 1; c <= plan.mDestW; ++c)
                _mm_storeu_ps(to + c * 4, _mm_add_ps(_mm_loadu_ps(to + c * 4), _mm_mul_ps(_mm_loadu_ps(h.data() + c * 4), weight)));
        }
    }
    finishBelow(int64_t(plan.mDestH) + 1);
}

// Per-cell totals of an axis's weights, and whether every weight lies in
// 0..full and no cell (of cells) gets more than full.
bool WeightsInRange(const Axis& axis, int cells, int full)
{
    if (!axis.mShrink) {
        for (size_t t = 1; t < axis.mTaps.size(); ++t) {
            const Taps& tap = axis.mTaps[t];
            if (tap.mLeftWeight < 0 || tap.mRightWeight < 0 || tap.mLeftWeight + tap.mRightWeight > full)
                return false;
        }
        return true;
    }
    std::vector<int> totals(static_cast<size_t>(cells) + 1, 0);
    int previous = -1;
    for (const Spread& s : axis.mSpreads) {
        if (s.mFirstWeight < 0 || s.mFirstWeight > full || s.mSecondWeight < 0 || s.mSecondWeight > full)
            return false;
        // The rows of a shrinking pass move on by at most one each step.
        if (s.mFirst < previous || (previous >= 0 && s.mFirst > previous + 1))
            return false;
        previous = s.mFirst;
        for (int k = 0; k < 2; ++k) {
            int cell = s.mFirst + k;
            if (cell >= 0 && cell < cells && (totals[cell] += k == 0 ? s.mFirstWeight : s.mSecondWeight) > full)
                return false;
        }
    }
    return true;
}

} // namespace

bool RowsApply(const Plan& plan)
{
    // Horizontal sums stay within 255 * 257 and vertical ones within that
    // times 256, below 2^24: exact in floats.
    return WeightsInRange(plan.mH, plan.mCells, 257) && WeightsInRange(plan.mV, plan.mDestH + 4, 256);
}

void DrawRows(const Plan& plan, const SourcePixels& pixels, const Window& window, const RowSink& sink)
{
    if (DrawGathered(plan, pixels, window, sink))
        return;
    if (plan.mV.mShrink)
        DrawShrinkingRows(plan, pixels, window, sink);
    else
        DrawEnlargingRows(plan, pixels, window, sink);
}

void Deliver(const Window& window, int row, uint32_t* filtered, const RowSink& sink)
{
    if (window.mOntoClear)
        OntoClearRow(filtered, filtered, window.mColumns);
    if (window.mOnto)
        BlendRow(window.mOnto->Row(row), filtered, window.mColumns, Target {});
    else
        sink(row, filtered, window.mColumns);
}

// A row of filtered pixels onto the destination row.
void BlendRow(uint32_t* dst, const uint32_t* filtered, int count, const Target& target)
{
    int j = 0;
    if (target.mDrawMode == DRAWMODE_NORMAL && target.mWhite) {
        if (GetPixelKernelLevel() == PIXELKERNEL_AVX2) {
            for (;;) {
                j += Detail::OntoOpaqueAvx2(dst + j, filtered + j, count - j);
                if (j + 8 > count)
                    break;
                // A block with a destination pixel that is not opaque.
                for (int k = j; k < j + 8; ++k)
                    BlendPixel(dst[k], filtered[k], target);
                j += 8;
            }
        }
        const __m128i alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (; j + 4 <= count; j += 4) {
            __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + j));
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alphaBits), alphaBits)) != 0xFFFF) {
                for (int k = j; k < j + 4; ++k)
                    BlendPixel(dst[k], filtered[k], target);
                continue;
            }
            __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(filtered + j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + j), OntoOpaque(s, d));
        }
    }
    for (; j < count; ++j)
        BlendPixel(dst[j], filtered[j], target);
}


} // namespace Kolvi::FilteredStretch
