#pragma once

// Frame rows turned into the 0xFFRRGGBB words a window's surface takes, in a
// run or spread over the columns a placement shows (FramePlacement), at each
// instruction level this CPU runs. Every level gives the same words; the
// scalar level is the plain reading of the conversion and the reference of
// the others.

#include "platform/gfx/DDTypes.h"

#include <cstdint>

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

struct FrameRowLoops {
    // out[i] = pixel i of row, for i < count.
    void (*mRun)(uint32_t* out, const uint8_t* row, int count);
    // out[i] = pixel columns[i] of row, for i < count. The columns never
    // fall and lie in [0, rowWidth); no pixel at or past rowWidth is read.
    void (*mSpread)(uint32_t* out, const uint8_t* row, const int* columns, int count, int rowWidth);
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
