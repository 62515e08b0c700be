#pragma once

// Frame rows turned into the 0xFFRRGGBB words a window's surface takes, in a
// run or spread over the columns a placement shows (FramePlacement), at each
// instruction level this CPU runs. Every level gives the same words; the
// scalar level is the plain reading of the conversion and the reference of
// the others.

#include "platform/gfx/DDTypes.h"

#include <cstdint>
#include <vector>

namespace Kolvi {

enum FrameKernelLevel {
    FRAMEKERNEL_SCALAR = 0,
    FRAMEKERNEL_SSE2 = 1,
    FRAMEKERNEL_AVX2 = 2,
};

// The frame formats with loops of their own.
enum FrameRowFormat {
    FRAMEROW_565 = 0,
    FRAMEROW_555 = 1,
    FRAMEROW_X888 = 2,
    FRAMEROW_FORMAT_COUNT = 3,
};

// The source column each window column shows (FramePlacement's mColumns),
// with what the vector loops work out from them once for every row: for
// each eight columns from column 0, the first source column they show and
// each one's distance from it, when the eight show source pixels among the
// eight from the first, all inside the row (a frame shown at its size or
// larger, but for its last columns).
class FrameColumns {
public:
    FrameColumns() = default;
    // The columns never fall and lie in [0, rowWidth).
    FrameColumns(const std::vector<int>& columns, int rowWidth);

    const int* Columns() const { return mColumns.data(); }
    int Count() const { return static_cast<int>(mColumns.size()); }
    // Per eight columns (the eight from column 8 b at b): their first source
    // column, -1 when they do not go by vector.
    const int32_t* Firsts() const { return mFirsts.data(); }
    // Of each column: its source column less its eight's first.
    const int32_t* Offsets() const { return mOffsets.data(); }
    // Of each column: the bytes of its 16-bit pixel among the sixteen bytes
    // from its eight's first (twice its offset, and one more).
    const uint8_t* Shuffle() const { return mShuffle.data(); }

private:
    std::vector<int> mColumns;
    std::vector<int32_t> mFirsts;
    std::vector<int32_t> mOffsets;
    std::vector<uint8_t> mShuffle;
};

struct FrameRowLoops {
    // out[i] = pixel i of row, for i < count.
    void (*mRun)(uint32_t* out, const uint8_t* row, int count);
    // out[i] = pixel (column left + i's source column) of row, for i < count
    // (left + count at most the count of columns).
    void (*mSpread)(uint32_t* out, const uint8_t* row, const FrameColumns& columns, int left, int count);
};

// The best level this CPU runs.
FrameKernelLevel BestFrameKernelLevel();
// The format's loops, false when it has none of its own.
bool FrameRowFormatOf(const DDPixelFormat& format, FrameRowFormat& out);
// The loops of one format at one level (held to what the CPU runs).
const FrameRowLoops& GetFrameRowLoops(FrameRowFormat format, FrameKernelLevel level);

namespace FrameRowDetail {
// Per format, indexed by FrameRowFormat.
const FrameRowLoops* ScalarLoops();
const FrameRowLoops* Sse2Loops();
const FrameRowLoops* Avx2Loops();
} // namespace FrameRowDetail

} // namespace Kolvi
