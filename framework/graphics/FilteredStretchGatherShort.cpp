// The SSE2 loops of the gathering form with cells kept as 16-bit sums: a
// horizontal sum is at most 255 * 257, so it fits, and a row of cells takes
// half the memory of float sums. The vertical sums (up to 2^24) are never
// held whole: each weighted row is split into the high and low halves of
// its 16-bit products, and the carries out of the low halves are counted.
#include "framework/graphics/FilteredStretch.h"
#include "framework/graphics/FilteredStretchGather.h"
#include "framework/kernels/BlitKernels.h"

#include <emmintrin.h>

namespace Kolvi::FilteredStretch::Detail {

namespace {

inline __m128i Load(const void* p)
{
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

inline __m128i LoadHalf(const void* p)
{
    return _mm_loadl_epi64(static_cast<const __m128i*>(p));
}

// Cells j and j + 1 of taps weighing two pixels each (j even): their sums
// side by side.
inline __m128i TwoPairCells(const uint32_t* row, const CellTaps* taps, const TwinWeights& weights)
{
    const __m128i zero = _mm_setzero_si128();
    // First pixels of both cells, then their second pixels.
    __m128i x = _mm_unpacklo_epi32(LoadHalf(row + taps[0].mStart), LoadHalf(row + taps[1].mStart));
    __m128i first = _mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), Load(weights.mFirst));
    __m128i second = _mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), Load(weights.mSecond));
    return _mm_add_epi16(first, second);
}

// Cell j of taps weighing two pixels (j even): its sums in the low half.
inline __m128i OnePairCell(const uint32_t* row, const CellTaps& tap, const TwinWeights& weights)
{
    __m128i x = _mm_unpacklo_epi8(LoadHalf(row + tap.mStart), _mm_setzero_si128());
    __m128i products = _mm_mullo_epi16(x, _mm_unpacklo_epi64(Load(weights.mFirst), Load(weights.mSecond)));
    return _mm_add_epi16(products, _mm_srli_si128(products, 8));
}

// (h[0] * w[0] + ... + h[N-1] * w[N-1]) >> 16 in each lane, for weights up to
// 256 that total at most 256 (so the result is 0..255).
template <int N> inline __m128i Weighed(const __m128i* h, const __m128i* w)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i high = _mm_mulhi_epu16(h[0], w[0]);
    __m128i low = _mm_mullo_epi16(h[0], w[0]);
    for (int k = 1; k < N; ++k) {
        __m128i sum = _mm_add_epi16(low, _mm_mullo_epi16(h[k], w[k]));
        high = _mm_add_epi16(high, _mm_mulhi_epu16(h[k], w[k]));
        // -1 where the low halves did not carry; each such lane gets the 1
        // added below back.
        high = _mm_add_epi16(high, _mm_cmpeq_epi16(_mm_subs_epu16(low, sum), zero));
        low = sum;
    }
    return N > 1 ? _mm_add_epi16(high, _mm_set1_epi16(N - 1)) : high;
}

// Filtered pixels (channels 0..255 in 16-bit lanes) as OntoClearRow gives
// them: each colour channel c - 1 (0 stays 0) times alpha + 1, >> 8, and
// alpha kept (times 256). A clear pixel comes out 0 with no select: its
// channels times 1 are below 256.
inline __m128i OntoClear(__m128i x)
{
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF);
    const __m128i colours = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    __m128i times = _mm_add_epi16(_mm_and_si128(alpha, colours), _mm_set_epi16(256, 1, 1, 1, 256, 1, 1, 1));
    __m128i less = _mm_subs_epu16(x, _mm_set_epi16(0, 1, 1, 1, 0, 1, 1, 1));
    return _mm_srli_epi16(_mm_mullo_epi16(less, times), 8);
}

// Filtered pixels (16-bit lanes) drawn white and normal onto opaque
// destination pixels d (16-bit lanes): each channel d * (256 - sa) / 256 +
// s * sa / 256, as BlendPixel; the alpha lanes are the caller's to set.
inline __m128i OntoOpaque(__m128i x, __m128i d)
{
    __m128i w = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF);
    __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), w);
    return _mm_add_epi16(
        _mm_srli_epi16(_mm_mullo_epi16(d, inv), 8), _mm_srli_epi16(_mm_mullo_epi16(x, w), 8));
}

// Four filtered pixels (16-bit lanes, two a register) as OntoClear makes
// them, drawn over the four 32-bit surface pixels d: OverWord, in registers.
inline __m128i OverFour(__m128i low, __m128i high, __m128i d)
{
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i colours = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i plus = _mm_set_epi16(256, 1, 1, 1, 256, 1, 1, 1);
    const __m128i one = _mm_set_epi16(0, 1, 1, 1, 0, 1, 1, 1);
    __m128i dTop = _mm_and_si128(d, top);
    // d's colours; its alpha lane keeps nothing.
    __m128i dColours = _mm_xor_si128(d, dTop);
    auto two = [&](__m128i x, __m128i dc) {
        __m128i alpha = _mm_and_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF), colours);
        __m128i word = _mm_srli_epi16(_mm_mullo_epi16(_mm_subs_epu16(x, one), _mm_add_epi16(alpha, plus)), 8);
        __m128i kept = _mm_srli_epi16(_mm_mullo_epi16(dc, _mm_sub_epi16(_mm_set1_epi16(256), alpha)), 8);
        return _mm_add_epi16(word, kept);
    };
    __m128i v = _mm_packus_epi16(
        two(low, _mm_unpacklo_epi8(dColours, zero)), two(high, _mm_unpackhi_epi8(dColours, zero)));
    // A clear word keeps all of d's colours (times 256 >> 8) and adds none;
    // d's top byte goes back.
    __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(v, top), zero);
    return _mm_or_si128(v, _mm_and_si128(dTop, clear));
}

// Writes count pixels whose 16-bit channel results two(j) gives for pixels
// j and j + 1 (j even), and one(j) for a last pixel j in the low half, as
// finish asks.
template <Finish F, class Two, class One> inline void StorePixels(int count, uint32_t* out, Two two, One one)
{
    // Over takes the words, and draws the tails one at a time.
    auto finish = [](__m128i x) { return F == Finish::ONTO_CLEAR || F == Finish::OVER ? OntoClear(x) : x; };
    // The pixels packed, or drawn onto out one at a time.
    auto put = [&](__m128i packed, int j, int n) {
        alignas(16) uint32_t p[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(p), packed);
        for (int k = 0; k < n; ++k) {
            if (F == Finish::BLEND)
                BlendPixel(out[j + k], p[k], Target {});
            else if (F == Finish::OVER)
                out[j + k] = OverWord(out[j + k], p[k]);
            else
                out[j + k] = p[k];
        }
    };
    const __m128i zero = _mm_setzero_si128(), alphaBits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        if (F == Finish::OVER) {
            __m128i* to = reinterpret_cast<__m128i*>(out + j);
            __m128i low = two(j), high = two(j + 2);
            // As the surface's row loops do: four clear words leave d, four
            // opaque ones replace it.
            __m128i alpha = _mm_and_si128(_mm_packus_epi16(low, high), alphaBits);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF)
                continue;
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaBits)) == 0xFFFF)
                _mm_storeu_si128(to, _mm_packus_epi16(OntoClear(low), OntoClear(high)));
            else
                _mm_storeu_si128(to, OverFour(low, high, _mm_loadu_si128(to)));
            continue;
        }
        __m128i low = finish(two(j)), high = finish(two(j + 2));
        __m128i* to = reinterpret_cast<__m128i*>(out + j);
        if (F != Finish::BLEND) {
            _mm_storeu_si128(to, _mm_packus_epi16(low, high));
            continue;
        }
        __m128i d = _mm_loadu_si128(to);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alphaBits), alphaBits)) != 0xFFFF) {
            put(_mm_packus_epi16(low, high), j, 4);
            continue;
        }
        __m128i drawn = _mm_packus_epi16(
            OntoOpaque(low, _mm_unpacklo_epi8(d, zero)), OntoOpaque(high, _mm_unpackhi_epi8(d, zero)));
        _mm_storeu_si128(to, _mm_or_si128(drawn, alphaBits));
    }
    if (j + 2 <= count) {
        __m128i p = finish(two(j));
        put(_mm_packus_epi16(p, p), j, 2);
        j += 2;
    }
    if (j < count) {
        __m128i p = finish(one(j));
        put(_mm_packus_epi16(p, p), j, 1);
    }
}

template <class Two, class One>
inline void StorePixels(Finish finish, int count, uint32_t* out, Two two, One one)
{
    switch (finish) {
    case Finish::PIXELS:
        StorePixels<Finish::PIXELS>(count, out, two, one);
        break;
    case Finish::ONTO_CLEAR:
        StorePixels<Finish::ONTO_CLEAR>(count, out, two, one);
        break;
    case Finish::BLEND:
        StorePixels<Finish::BLEND>(count, out, two, one);
        break;
    case Finish::OVER:
        StorePixels<Finish::OVER>(count, out, two, one);
        break;
    }
}

template <int N>
void WeightRowsOf(const uint16_t* const* rows, const int* weights, int count, uint32_t* out, Finish finish)
{
    __m128i w[N];
    for (int k = 0; k < N; ++k)
        w[k] = _mm_set1_epi16(static_cast<short>(weights[k]));
    auto two = [&](int j) {
        __m128i h[N];
        for (int k = 0; k < N; ++k)
            h[k] = Load(rows[k] + static_cast<size_t>(j) * 4);
        return Weighed<N>(h, w);
    };
    auto one = [&](int j) {
        __m128i h[N];
        for (int k = 0; k < N; ++k)
            h[k] = LoadHalf(rows[k] + static_cast<size_t>(j) * 4);
        return Weighed<N>(h, w);
    };
    StorePixels(finish, count, out, two, one);
}

} // namespace

void GatherPairsShort(
    const uint32_t* row, const CellTaps* taps, const TwinWeights* weights, int count, uint16_t* out)
{
    int j = 0;
    for (; j + 2 <= count; j += 2) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + static_cast<size_t>(j) * 4),
            TwoPairCells(row, taps + j, weights[j / 2]));
    }
    if (j < count) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + static_cast<size_t>(j) * 4),
            OnePairCell(row, taps[j], weights[j / 2]));
    }
}

void WeighPairRowsShort(const uint32_t* top, const uint32_t* bottom, const CellTaps* taps,
    const TwinWeights* weights, int upper, int lower, int count, uint32_t* out, Finish finish)
{
    const __m128i w[2]
        = { _mm_set1_epi16(static_cast<short>(upper)), _mm_set1_epi16(static_cast<short>(lower)) };
    auto two = [&](int j) {
        const __m128i h[2]
            = { TwoPairCells(top, taps + j, weights[j / 2]), TwoPairCells(bottom, taps + j, weights[j / 2]) };
        return Weighed<2>(h, w);
    };
    auto one = [&](int j) {
        const __m128i h[2]
            = { OnePairCell(top, taps[j], weights[j / 2]), OnePairCell(bottom, taps[j], weights[j / 2]) };
        return Weighed<2>(h, w);
    };
    StorePixels(finish, count, out, two, one);
}

void HalveRows(const uint32_t* top, const uint32_t* bottom, int count, uint32_t* out, Finish finish)
{
    const __m128i zero = _mm_setzero_si128();
    // Cells j and j + 1: pixels 2j..2j+3 of both rows, channels summed over
    // the rows, then each cell's two columns summed.
    auto two = [&](int j) {
        __m128i t = Load(top + 2 * j), b = Load(bottom + 2 * j);
        __m128i low = _mm_add_epi16(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(b, zero));
        __m128i high = _mm_add_epi16(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(b, zero));
        return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(low, high), _mm_unpackhi_epi64(low, high)), 2);
    };
    auto one = [&](int j) {
        __m128i s = _mm_add_epi16(_mm_unpacklo_epi8(LoadHalf(top + 2 * j), zero),
            _mm_unpacklo_epi8(LoadHalf(bottom + 2 * j), zero));
        return _mm_srli_epi16(_mm_add_epi16(s, _mm_srli_si128(s, 8)), 2);
    };
    StorePixels(finish, count, out, two, one);
}

void WeightRowsShort(
    const uint16_t* const* rows, const int* weights, int n, int count, uint32_t* out, Finish finish)
{
    switch (n) {
    case 1:
        WeightRowsOf<1>(rows, weights, count, out, finish);
        break;
    case 2:
        WeightRowsOf<2>(rows, weights, count, out, finish);
        break;
    case 3:
        WeightRowsOf<3>(rows, weights, count, out, finish);
        break;
    default:
        WeightRowsOf<4>(rows, weights, count, out, finish);
        break;
    }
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
            __m128i p = Detail::Load(filtered + j);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j),
                _mm_packus_epi16(Detail::OntoClear(_mm_unpacklo_epi8(p, zero)),
                    Detail::OntoClear(_mm_unpackhi_epi8(p, zero))));
        }
    }
    for (; j < count; ++j)
        out[j] = OntoClearPixel(filtered[j]);
}

} // namespace Kolvi::FilteredStretch
