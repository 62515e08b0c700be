// The 16-bit loops of the gathered filtered stretch (see
// FilteredStretchGatherShort.cpp), written once over the operations of
// Sse2Ops.h and Avx2Ops.h: built for each by including this file with
// KOLVI_GATHER_TARGET (the function attribute) and Ops defined, inside a
// namespace of the including file's own within
// Kolvi::FilteredStretch::Detail.
//
// A vector holds CELLS cells of four 16-bit sums (blue, green, red, alpha),
// in order within each 128-bit lane; two of them make a block of 2 x CELLS
// pixels. Each loop does whole blocks and answers how many cells or pixels
// it did; with 128-bit vectors it also does the few after them.

#ifndef KOLVI_GATHER_TARGET
#error "define KOLVI_GATHER_TARGET before including FilteredStretchGatherSimd.h"
#endif

using V = typename Ops::V;

constexpr int CELLS = Ops::LANES32 / 2;
// Whether the loops also do the last pixels, fewer than a block.
constexpr bool TAILS = Ops::LANES32 == 4;

// The four channel sums of LANES32 / 4 cells from four taps each, cells
// j.. of taps, as 32-bit lanes.
KOLVI_GATHER_TARGET inline V CellSums(const uint32_t* row, const CellTaps* taps)
{
    const V zero = Ops::Zero();
    V x = Ops::Load128s([&](int k) { return row + taps[k].mStart; });
    V weights = Ops::Load128s([&](int k) { return taps + k; });
    V next = Ops::template ShiftBytesRight<4>(x);
    // Channel bytes of pixels 0 and 1, then of 2 and 3, side by side.
    V low = Ops::UnpackLo8(Ops::UnpackLo8(x, next), zero);
    V high = Ops::UnpackLo8(Ops::UnpackHi8(x, next), zero);
    return Ops::Add32(Ops::MAdd16(low, Ops::template Shuffle32<0x55>(weights)),
        Ops::MAdd16(high, Ops::template Shuffle32<0xAA>(weights)));
}

// Cells j.. of taps weighing two pixels each (j even, twins from cell j on):
// their sums.
KOLVI_GATHER_TARGET inline V PairCells(const uint32_t* row, const CellTaps* taps, const TwinWeights* twins)
{
    const V zero = Ops::Zero();
    // Within each 128-bit lane the first pixels of its two cells, then their
    // second pixels.
    V x = Ops::template Shuffle32<0xD8>(Ops::Load64s([&](int k) { return row + taps[k].mStart; }));
    V first = Ops::Mul16(Ops::UnpackLo8(x, zero), Ops::Load128s([&](int k) { return twins[k].mFirst; }));
    V second = Ops::Mul16(Ops::UnpackHi8(x, zero), Ops::Load128s([&](int k) { return twins[k].mSecond; }));
    return Ops::Add16(first, second);
}

// Cell j alone (j even): its sums in the low 64-bit lane.
KOLVI_GATHER_TARGET inline V OnePairCell(const uint32_t* row, const CellTaps& tap, const TwinWeights& twin)
{
    V x = Ops::UnpackLo8(Ops::Load64(row + tap.mStart), Ops::Zero());
    V products = Ops::Mul16(x, Ops::UnpackLo64(Ops::Load64(twin.mFirst), Ops::Load64(twin.mSecond)));
    return Ops::Add16(products, Ops::template ShiftBytesRight<8>(products));
}

// (h[0] * w[0] + ... + h[N-1] * w[N-1]) >> 16 in each lane, for weights up to
// 256 that total at most 256 (so the result is 0..255).
template <int N> KOLVI_GATHER_TARGET inline V Weighed(const V* h, const V* w)
{
    const V zero = Ops::Zero();
    V high = Ops::MulHiU16(h[0], w[0]);
    V low = Ops::Mul16(h[0], w[0]);
    for (int k = 1; k < N; ++k) {
        V sum = Ops::Add16(low, Ops::Mul16(h[k], w[k]));
        high = Ops::Add16(high, Ops::MulHiU16(h[k], w[k]));
        // -1 where the low halves did not carry; each such lane gets the 1
        // added below back.
        high = Ops::Add16(high, Ops::CmpEq16(Ops::SubSatU16(low, sum), zero));
        low = sum;
    }
    return N > 1 ? Ops::Add16(high, Ops::Set16(N - 1)) : high;
}

// The alpha lane of each cell in all four of its lanes.
KOLVI_GATHER_TARGET inline V AlphaOfCells(V x)
{
    return Ops::template Shuffle16x4<0xFF>(x);
}

// Filtered pixels (channels 0..255 in 16-bit lanes) as OntoClearRow gives
// them: each colour channel c - 1 (0 stays 0) times alpha + 1, >> 8, and
// alpha kept (times 256). A clear pixel comes out 0 with no select: its
// channels times 1 are below 256.
KOLVI_GATHER_TARGET inline V OntoClear(V x)
{
    const V colours = Ops::Set64(0x0000FFFFFFFFFFFFull);
    V times = Ops::Add16(Ops::And(AlphaOfCells(x), colours), Ops::Set64(0x0100000100010001ull));
    V less = Ops::SubSatU16(x, Ops::Set64(0x0000000100010001ull));
    return Ops::template Srl16<8>(Ops::Mul16(less, times));
}

// Filtered pixels (16-bit lanes) drawn white and normal onto opaque
// destination pixels (16-bit lanes, each channel times 256: the high half
// of its product is the product / 256): each channel d * (256 - sa) / 256 +
// s * sa / 256, as BlendPixel; the alpha lanes are the caller's to set.
KOLVI_GATHER_TARGET inline V OntoOpaque(V x, V d256)
{
    V w = AlphaOfCells(x);
    V inv = Ops::Sub16(Ops::Set16(256), w);
    return Ops::Add16(Ops::MulHiU16(d256, inv), Ops::template Srl16<8>(Ops::Mul16(x, w)));
}

// Two vectors of cells as one vector of pixels, in order.
KOLVI_GATHER_TARGET inline V PackCells(V low, V high)
{
    return Ops::PackOrder64(Ops::PackUs16(low, high));
}

// A block of filtered pixels (16-bit lanes, low then high) as OntoClear
// makes them, drawn over the 32-bit surface pixels d: OverWord, in
// registers.
KOLVI_GATHER_TARGET inline V OverBlock(V low, V high, V d)
{
    const V zero = Ops::Zero(), top = Ops::Set32(0xFF000000u);
    const V colours = Ops::Set64(0x0000FFFFFFFFFFFFull);
    const V plus = Ops::Set64(0x0100000100010001ull);
    const V one = Ops::Set64(0x0000000100010001ull);
    // d in the order of the packed cells.
    d = Ops::PackOrder64(d);
    V dTop = Ops::And(d, top);
    // d's colours; its alpha lane keeps nothing.
    V dColours = Ops::Xor(d, dTop);
    // dc: d's colours times 256 in 16-bit lanes.
    auto cells = [&](V x, V dc) KOLVI_GATHER_TARGET {
        V alpha = Ops::And(AlphaOfCells(x), colours);
        V word = Ops::template Srl16<8>(Ops::Mul16(Ops::SubSatU16(x, one), Ops::Add16(alpha, plus)));
        V kept = Ops::MulHiU16(dc, Ops::Sub16(Ops::Set16(256), alpha));
        return Ops::Add16(word, kept);
    };
    V v = Ops::PackUs16(
        cells(low, Ops::UnpackLo8(zero, dColours)), cells(high, Ops::UnpackHi8(zero, dColours)));
    // A clear word keeps all of d's colours (times 256 >> 8) and adds none;
    // d's top byte goes back.
    V clear = Ops::CmpEq32(Ops::And(v, top), zero);
    return Ops::PackOrder64(Ops::Or(v, Ops::And(dTop, clear)));
}

// Writes the pixels whose 16-bit channel results two(j) gives for CELLS
// pixels from j (j even), and one(j) for a last pixel j in the low 64-bit
// lane, as finish asks; answers how many it wrote.
template <Finish F, class Two, class One>
KOLVI_GATHER_TARGET inline int StorePixels(int count, uint32_t* out, Two two, One one)
{
    // Over takes the words, and draws the tails one at a time.
    auto finish = [&](V x) KOLVI_GATHER_TARGET {
        return F == Finish::ONTO_CLEAR || F == Finish::OVER ? OntoClear(x) : x;
    };
    // The first n pixels of packed, each put into out by its own rule.
    auto put = [&](V packed, int j, int n) KOLVI_GATHER_TARGET {
        alignas(32) uint32_t p[Ops::LANES32];
        Ops::Store(p, packed);
        for (int k = 0; k < n; ++k) {
            if (F == Finish::BLEND)
                BlendPixel(out[j + k], p[k], Target {});
            else if (F == Finish::OVER)
                out[j + k] = OverWord(out[j + k], p[k]);
            else
                out[j + k] = p[k];
        }
    };
    const V zero = Ops::Zero(), alphaBits = Ops::Set32(0xFF000000u);
    int j = 0;
    for (; j + 2 * CELLS <= count; j += 2 * CELLS) {
        uint32_t* to = out + j;
        V low = two(j), high = two(j + CELLS);
        if (F == Finish::OVER) {
            // As the surface's row loops do: a block of clear words leaves
            // d, one of opaque words replaces it.
            V packed = Ops::PackUs16(low, high);
            if (Ops::NoBitsSet(packed, alphaBits))
                continue;
            if (Ops::AllBitsSet(packed, alphaBits))
                Ops::Store(to, PackCells(OntoClear(low), OntoClear(high)));
            else
                Ops::Store(to, OverBlock(low, high, Ops::Load(to)));
            continue;
        }
        low = finish(low);
        high = finish(high);
        if (F != Finish::BLEND) {
            Ops::Store(to, PackCells(low, high));
            continue;
        }
        V d = Ops::Load(to);
        if (!Ops::AllBitsSet(d, alphaBits)) {
            put(PackCells(low, high), j, 2 * CELLS);
            continue;
        }
        d = Ops::PackOrder64(d);
        V drawn = Ops::PackUs16(
            OntoOpaque(low, Ops::UnpackLo8(zero, d)), OntoOpaque(high, Ops::UnpackHi8(zero, d)));
        Ops::Store(to, Ops::Or(Ops::PackOrder64(drawn), alphaBits));
    }
    if constexpr (TAILS) {
        if (j + CELLS <= count) {
            V p = finish(two(j));
            put(PackCells(p, p), j, CELLS);
            j += CELLS;
        }
        if (j < count) {
            V p = finish(one(j));
            put(Ops::PackUs16(p, p), j, 1);
            ++j;
        }
    }
    return j;
}

template <class Two, class One>
KOLVI_GATHER_TARGET inline int StorePixels(Finish finish, int count, uint32_t* out, Two two, One one)
{
    switch (finish) {
    case Finish::ONTO_CLEAR:
        return StorePixels<Finish::ONTO_CLEAR>(count, out, two, one);
    case Finish::BLEND:
        return StorePixels<Finish::BLEND>(count, out, two, one);
    case Finish::OVER:
        return StorePixels<Finish::OVER>(count, out, two, one);
    default:
        return StorePixels<Finish::PIXELS>(count, out, two, one);
    }
}

template <int N>
KOLVI_GATHER_TARGET inline int WeightRowsOf(
    const uint16_t* const* rows, const int* weights, int count, uint32_t* out, Finish finish)
{
    V w[N];
    for (int k = 0; k < N; ++k)
        w[k] = Ops::Set16(weights[k]);
    auto two = [&](int j) KOLVI_GATHER_TARGET {
        V h[N];
        for (int k = 0; k < N; ++k)
            h[k] = Ops::Load(rows[k] + static_cast<size_t>(j) * 4);
        return Weighed<N>(h, w);
    };
    auto one = [&](int j) KOLVI_GATHER_TARGET {
        V h[N];
        for (int k = 0; k < N; ++k)
            h[k] = Ops::Load64(rows[k] + static_cast<size_t>(j) * 4);
        return Weighed<N>(h, w);
    };
    return StorePixels(finish, count, out, two, one);
}

// The loops of FilteredStretchGather.h, each answering how many cells or
// pixels it did.

KOLVI_GATHER_TARGET inline int GatherCells(
    const uint32_t* row, const CellTaps* taps, int count, uint16_t* out)
{
    // The sums (up to 65535) go through the signed pack moved down by 32768,
    // and back up after.
    constexpr int SUMS = Ops::LANES32 / 4;
    const V down = Ops::Set32(static_cast<uint32_t>(-32768)), back = Ops::Set16(-32768);
    auto sums = [&](int j) KOLVI_GATHER_TARGET { return Ops::Add32(CellSums(row, taps + j), down); };
    int j = 0;
    for (; j + CELLS <= count; j += CELLS) {
        Ops::Store(out + static_cast<size_t>(j) * 4,
            Ops::Xor(Ops::PackOrder64(Ops::PackS32(sums(j), sums(j + SUMS))), back));
    }
    if constexpr (TAILS) {
        if (j < count) {
            V c = sums(j);
            Ops::Store64(out + static_cast<size_t>(j) * 4, Ops::Xor(Ops::PackS32(c, c), back));
            ++j;
        }
    }
    return j;
}

KOLVI_GATHER_TARGET inline int GatherPairs(
    const uint32_t* row, const CellTaps* taps, const TwinWeights* twins, int count, uint16_t* out)
{
    int j = 0;
    for (; j + CELLS <= count; j += CELLS)
        Ops::Store(out + static_cast<size_t>(j) * 4, PairCells(row, taps + j, twins + j / 2));
    if constexpr (TAILS) {
        if (j < count) {
            Ops::Store64(out + static_cast<size_t>(j) * 4, OnePairCell(row, taps[j], twins[j / 2]));
            ++j;
        }
    }
    return j;
}

KOLVI_GATHER_TARGET inline int WeighPairRows(const uint32_t* top, const uint32_t* bottom,
    const CellTaps* taps, const TwinWeights* twins, int upper, int lower, int count, uint32_t* out,
    Finish finish)
{
    const V w[2] = { Ops::Set16(upper), Ops::Set16(lower) };
    auto two = [&](int j) KOLVI_GATHER_TARGET {
        const V h[2]
            = { PairCells(top, taps + j, twins + j / 2), PairCells(bottom, taps + j, twins + j / 2) };
        return Weighed<2>(h, w);
    };
    auto one = [&](int j) KOLVI_GATHER_TARGET {
        const V h[2]
            = { OnePairCell(top, taps[j], twins[j / 2]), OnePairCell(bottom, taps[j], twins[j / 2]) };
        return Weighed<2>(h, w);
    };
    return StorePixels(finish, count, out, two, one);
}

KOLVI_GATHER_TARGET inline int HalveRows(
    const uint32_t* top, const uint32_t* bottom, int count, uint32_t* out, Finish finish)
{
    const V zero = Ops::Zero();
    // Cells j..: their pixels of both rows, channels summed over the rows,
    // then each cell's two columns summed.
    auto two = [&](int j) KOLVI_GATHER_TARGET {
        V t = Ops::Load(top + 2 * j), b = Ops::Load(bottom + 2 * j);
        V low = Ops::Add16(Ops::UnpackLo8(t, zero), Ops::UnpackLo8(b, zero));
        V high = Ops::Add16(Ops::UnpackHi8(t, zero), Ops::UnpackHi8(b, zero));
        return Ops::template Srl16<2>(Ops::Add16(Ops::UnpackLo64(low, high), Ops::UnpackHi64(low, high)));
    };
    auto one = [&](int j) KOLVI_GATHER_TARGET {
        V s = Ops::Add16(Ops::UnpackLo8(Ops::Load64(top + 2 * j), zero),
            Ops::UnpackLo8(Ops::Load64(bottom + 2 * j), zero));
        return Ops::template Srl16<2>(Ops::Add16(s, Ops::template ShiftBytesRight<8>(s)));
    };
    return StorePixels(finish, count, out, two, one);
}

KOLVI_GATHER_TARGET inline int WeightRows(
    const uint16_t* const* rows, const int* weights, int n, int count, uint32_t* out, Finish finish)
{
    switch (n) {
    case 1:
        return WeightRowsOf<1>(rows, weights, count, out, finish);
    case 2:
        return WeightRowsOf<2>(rows, weights, count, out, finish);
    case 3:
        return WeightRowsOf<3>(rows, weights, count, out, finish);
    default:
        return WeightRowsOf<4>(rows, weights, count, out, finish);
    }
}
