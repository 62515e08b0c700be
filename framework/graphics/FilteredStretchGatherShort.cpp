// The loops of the gathering form, with cells kept as 16-bit sums: a
// horizontal sum is at most 255 * 257, so it fits, and a row of cells takes
// half the memory of float sums. The vertical sums (up to 2^24) are never
// held whole: each weighted row is split into the high and low halves of
// its 16-bit products, and the carries out of the low halves are counted.
// Written once in FilteredStretchGatherSimd.h; the SSE2 forms are built
// here, the AVX2 ones in FilteredStretchGatherAvx2.cpp.
#include "framework/graphics/FilteredStretch.h"
#include "framework/graphics/FilteredStretchGather.h"
#include "framework/kernels/BlitKernels.h"
#include "framework/kernels/Sse2Ops.h"

#include <emmintrin.h>

namespace Kolvi::FilteredStretch::Detail {

namespace Sse2Gather {

#define KOLVI_GATHER_TARGET KOLVI_SSE2
using Ops = Sse2Ops;
#include "framework/graphics/FilteredStretchGatherSimd.h"
#undef KOLVI_GATHER_TARGET

} // namespace Sse2Gather

namespace {

// Whether the AVX2 forms take the whole blocks.
bool Avx2()
{
    return GetPixelKernelLevel() == PIXELKERNEL_AVX2;
}

} // namespace

// Each loop: the AVX2 form's whole blocks, then the SSE2 form for the rest.

void GatherCellsShort(const uint32_t* row, const CellTaps* taps, int count, uint16_t* out)
{
    int j = Avx2() ? GatherCellsShortAvx2(row, taps, count, out) : 0;
    Sse2Gather::GatherCells(row, taps + j, count - j, out + static_cast<size_t>(j) * 4);
}

void GatherPairsShort(
    const uint32_t* row, const CellTaps* taps, const TwinWeights* weights, int count, uint16_t* out)
{
    int j = Avx2() ? GatherPairsShortAvx2(row, taps, weights, count, out) : 0;
    Sse2Gather::GatherPairs(row, taps + j, weights + j / 2, count - j, out + static_cast<size_t>(j) * 4);
}

void WeighPairRowsShort(const uint32_t* top, const uint32_t* bottom, const CellTaps* taps,
    const TwinWeights* weights, int upper, int lower, int count, uint32_t* out, Finish finish)
{
    int j = Avx2() ? WeighPairRowsShortAvx2(top, bottom, taps, weights, upper, lower, count, out, finish) : 0;
    Sse2Gather::WeighPairRows(
        top, bottom, taps + j, weights + j / 2, upper, lower, count - j, out + j, finish);
}

void HalveRows(const uint32_t* top, const uint32_t* bottom, int count, uint32_t* out, Finish finish)
{
    int j = Avx2() ? HalveRowsAvx2(top, bottom, count, out, finish) : 0;
    Sse2Gather::HalveRows(top + 2 * j, bottom + 2 * j, count - j, out + j, finish);
}

void WeightRowsShort(
    const uint16_t* const* rows, const int* weights, int n, int count, uint32_t* out, Finish finish)
{
    int j = Avx2() ? WeightRowsShortAvx2(rows, weights, n, count, out, finish) : 0;
    const uint16_t* rest[GATHER_TAPS];
    for (int k = 0; k < n; ++k)
        rest[k] = rows[k] + static_cast<size_t>(j) * 4;
    Sse2Gather::WeightRows(rest, weights, n, count - j, out + j, finish);
}

} // namespace Kolvi::FilteredStretch::Detail

namespace Kolvi::FilteredStretch {

uint32_t Detail::OverWord(uint32_t d, uint32_t word)
{
    uint32_t alpha = word >> 24;
    if (alpha == 0)
        return d;
    uint32_t v = word;
    for (uint32_t mask : { 0xFF0000u, 0xFF00u, 0xFFu })
        v += (((d & mask) * (256 - alpha)) >> 8) & mask;
    return v;
}

uint32_t OntoClearPixel(uint32_t filtered)
{
    Target ontoClear;
    uint32_t pixel = 0;
    BlendPixel(pixel, filtered, ontoClear);
    uint32_t alpha = pixel >> 24;
    uint32_t word = alpha << 24;
    for (int shift = 0; shift < 24; shift += 8)
        word |= ((pixel >> shift & 0xFF) * (alpha + 1) / 256) << shift;
    return word;
}

void OntoClearRow(const uint32_t* filtered, uint32_t* out, int count)
{
    int j = 0;
    if (GetPixelKernelLevel() != PIXELKERNEL_SCALAR) {
        const __m128i zero = _mm_setzero_si128();
        for (; j + 4 <= count; j += 4) {
            __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(filtered + j));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                _mm_packus_epi16(Detail::Sse2Gather::OntoClear(_mm_unpacklo_epi8(p, zero)),
                    Detail::Sse2Gather::OntoClear(_mm_unpackhi_epi8(p, zero))));
        }
    }
    for (; j < count; ++j)
        out[j] = OntoClearPixel(filtered[j]);
}

} // namespace Kolvi::FilteredStretch
