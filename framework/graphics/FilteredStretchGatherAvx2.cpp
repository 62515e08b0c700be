// The AVX2 forms of the gathering filtered stretch's 16-bit loops: four
// cells a vector, blocks of eight pixels (see FilteredStretchGatherSimd.h).
#include "framework/graphics/FilteredStretch.h"
#include "framework/graphics/FilteredStretchGather.h"

#include "framework/kernels/Avx2Ops.h"

namespace Kolvi::FilteredStretch::Detail {

namespace Avx2Gather {

// The shared header has no include guard, so the macro and Ops must be set before each inclusion.
#define KOLVI_GATHER_TARGET KOLVI_AVX2
using Ops = Avx2Ops;
#include "framework/graphics/FilteredStretchGatherSimd.h"
#undef KOLVI_GATHER_TARGET

} // namespace Avx2Gather

// Call only at the AVX2 kernel level. Four pixels are loaded from mStart even where weights are 0,
// so the row must be readable that far.
KOLVI_AVX2 int GatherCellsShortAvx2(const uint32_t* row, const CellTaps* taps, int count, uint16_t* out)
{
    return Avx2Gather::GatherCells(row, taps, count, out);
}

// Count 7 answers 4; the caller resumes at weights + 2, which needs an even answer.
KOLVI_AVX2 int GatherPairsShortAvx2(
    const uint32_t* row, const CellTaps* taps, const TwinWeights* weights, int count, uint16_t* out)
{
    return Avx2Gather::GatherPairs(row, taps, weights, count, out);
}

// upper and lower may total at most 256, or a channel could pass 255.
KOLVI_AVX2 int WeighPairRowsShortAvx2(const uint32_t* top, const uint32_t* bottom, const CellTaps* taps,
    const TwinWeights* weights, int upper, int lower, int count, uint32_t* out, Finish finish)
{
    return Avx2Gather::WeighPairRows(top, bottom, taps, weights, upper, lower, count, out, finish);
}

// Count 21 answers 16, with 32 pixels read from each row.
KOLVI_AVX2 int HalveRowsAvx2(
    const uint32_t* top, const uint32_t* bottom, int count, uint32_t* out, Finish finish)
{
    return Avx2Gather::HalveRows(top, bottom, count, out, finish);
}

// An n outside 1..3 runs as 4, reading four rows and weights.
KOLVI_AVX2 int WeightRowsShortAvx2(
    const uint16_t* const* rows, const int* weights, int n, int count, uint32_t* out, Finish finish)
{
    return Avx2Gather::WeightRows(rows, weights, n, count, out, finish);
}

} // namespace Kolvi::FilteredStretch::Detail
