#pragma once

// The gathering form of the filtered stretch: every cell and every
// destination row reads at most four neighbouring inputs, so a row of cells
// is one pass of multiply-adds over a source row and a destination row one
// pass over at most four rows of cells. Cells are kept as 16-bit sums (each
// at most 255 * 257); the loops below live in FilteredStretchGatherShort.cpp
// and take the AVX2 forms (FilteredStretchGatherAvx2.cpp) for their blocks
// of eight at that kernel level.

#include <cstdint>

namespace Kolvi::FilteredStretch::Detail {

// The most inputs one output reads in the gathering form.
constexpr int GATHER_TAPS = 4;

// One cell's taps: source pixels mStart..mStart+3 of the (padded) row
// weighted by the low and high halves of mWeights01 and mWeights23. Sixteen
// bytes, so that two of them load as one AVX2 register.
struct alignas(16) CellTaps {
    int32_t mStart;
    uint32_t mWeights01;
    uint32_t mWeights23;
    int32_t mUnused;
};

// A cell pair's weights for the 16-bit loops: the weight of each cell's
// first pixel four times over (cell 2k, then 2k + 1), then of its second.
struct alignas(16) TwinWeights {
    int16_t mFirst[8];
    int16_t mSecond[8];
};

// How the 16-bit loops below leave their pixels in out: as they are, as
// OntoClearRow gives them, drawn white and normal (BlendPixel) onto the
// destination pixels out holds, or as OntoClearRow gives them drawn over the
// 32-bit surface pixels out holds (see Window::mOver).
enum class Finish { PIXELS, ONTO_CLEAR, BLEND, OVER };

// A native word of an eight-bit display over a 32-bit surface pixel d by
// the surface's normal rule (see Window::mOver).
uint32_t OverWord(uint32_t d, uint32_t word);

// count cells (four 16-bit sums each) from row through taps; the same for
// taps that weigh only their first two pixels (mWeights23 0), their weights
// also in weights (one per two cells).
void GatherCellsShort(const uint32_t* row, const CellTaps* taps, int count, uint16_t* out);
void GatherPairsShort(
    const uint32_t* row, const CellTaps* taps, const TwinWeights* weights, int count, uint16_t* out);
// count filtered pixels from two rows of cells made from the pixel rows top
// and bottom by GatherPairsShort, weighted upper and lower (WeightRowsShort),
// with no rows of cells kept between them.
void WeighPairRowsShort(const uint32_t* top, const uint32_t* bottom, const CellTaps* taps,
    const TwinWeights* weights, int upper, int lower, int count, uint32_t* out,
    Finish finish = Finish::PIXELS);
// WeighPairRowsShort when every weight is 128 and each cell starts two
// pixels after the one before (top and bottom at the first cell's first
// pixel): each channel is the sum of the four pixels >> 2.
void HalveRows(
    const uint32_t* top, const uint32_t* bottom, int count, uint32_t* out, Finish finish = Finish::PIXELS);
// count filtered pixels from n (1..4) rows of cells weighted: the sum over k
// of rows[k] * weights[k], >> 16 and held to 0..255.
void WeightRowsShort(const uint16_t* const* rows, const int* weights, int n, int count, uint32_t* out,
    Finish finish = Finish::PIXELS);

// The AVX2 forms of the loops above: their whole blocks of eight cells or
// pixels (GatherCellsShortAvx2 and GatherPairsShortAvx2: of four cells),
// answering how many they did.
int GatherCellsShortAvx2(const uint32_t* row, const CellTaps* taps, int count, uint16_t* out);
int GatherPairsShortAvx2(
    const uint32_t* row, const CellTaps* taps, const TwinWeights* weights, int count, uint16_t* out);
int WeighPairRowsShortAvx2(const uint32_t* top, const uint32_t* bottom, const CellTaps* taps,
    const TwinWeights* weights, int upper, int lower, int count, uint32_t* out, Finish finish);
int HalveRowsAvx2(const uint32_t* top, const uint32_t* bottom, int count, uint32_t* out, Finish finish);
int WeightRowsShortAvx2(
    const uint16_t* const* rows, const int* weights, int n, int count, uint32_t* out, Finish finish);

} // namespace Kolvi::FilteredStretch::Detail
