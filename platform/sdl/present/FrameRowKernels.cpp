// The scalar frame-row loops, the reference of the vector ones, and the
// choice of a level.

#include "platform/sdl/present/FrameRowKernels.h"

#include "platform/sdl/present/FramePixels.h"

namespace Kolvi {

namespace {

using namespace FramePixels;

// For example 0x8410 holds red 16, green 32 and blue 16, which widen to 0x84, 0x82 and 0x84,
// giving 0xFF848284.
void Run565(uint32_t* out, const uint8_t* row, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = From565(Read16(row, i));
}

// The top bit is masked away: 0xFC00 and 0x7C00 both give 0xFFFF0000.
void Run555(uint32_t* out, const uint8_t* row, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = From555(Read16(row, i));
}

void RunX888(uint32_t* out, const uint8_t* row, int count)
{
    for (int i = 0; i < count; ++i)
        out[i] = FromX888(Read32(row, i));
}

// out[0] belongs to window column left, not column 0. Source columns may repeat: 3, 3, 4 writes
// pixel 3 twice.
void Spread565(uint32_t* out, const uint8_t* row, const FrameColumns& columns, int left, int count)
{
    const int* at = columns.Columns() + left;
    for (int i = 0; i < count; ++i)
        out[i] = From565(Read16(row, at[i]));
}

void Spread555(uint32_t* out, const uint8_t* row, const FrameColumns& columns, int left, int count)
{
    const int* at = columns.Columns() + left;
    for (int i = 0; i < count; ++i)
        out[i] = From555(Read16(row, at[i]));
}

void SpreadX888(uint32_t* out, const uint8_t* row, const FrameColumns& columns, int left, int count)
{
    const int* at = columns.Columns() + left;
    for (int i = 0; i < count; ++i)
        out[i] = FromX888(Read32(row, at[i]));
}

// Rows stand in the order of FrameRowFormat, whose value indexes this table.
const FrameRowLoops gScalarLoops[FRAMEROW_FORMAT_COUNT] = {
    { Run565, Spread565 },
    { Run555, Spread555 },
    { RunX888, SpreadX888 },
};

FrameKernelLevel DetectFrameKernelLevel()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        return FRAMEKERNEL_AVX2;
    if (__builtin_cpu_supports("sse2"))
        return FRAMEKERNEL_SSE2;
#endif
    return FRAMEKERNEL_SCALAR;
}

} // namespace

// Sizes round up to whole eights: 10 columns make 2 firsts, 16 offsets and 32 shuffle bytes. A
// first stays -1 until its eight qualifies.
FrameColumns::FrameColumns(const std::vector<int>& columns, int rowWidth)
    : mColumns(columns)
    , mFirsts((columns.size() + 7) / 8, -1)
    , mOffsets((columns.size() + 7) / 8 * 8, 0)
    , mShuffle((columns.size() + 7) / 8 * 16, 0)
{
    const int count = static_cast<int>(columns.size());
    // Whole eights only; a shorter rest at the end keeps its -1.
    for (int block = 0; block * 8 + 8 <= count; ++block) {
        const int* eight = columns.data() + block * 8;
        // As columns never fall, the last less the first is the full spread. The second test keeps
        // a load of eight pixels inside the row: in a row of 640, a first of 632 passes and 633
        // does not, even if all its columns are valid.
        if (eight[7] - eight[0] >= 8 || eight[0] + 8 > rowWidth)
            continue;
        mFirsts[static_cast<size_t>(block)] = eight[0];
        for (int i = 0; i < 8; ++i) {
            const int offset = eight[i] - eight[0];
            const size_t column = static_cast<size_t>(block * 8 + i);
            mOffsets[column] = offset;
            // An offset of 3 takes bytes 6 and 7.
            mShuffle[column * 2] = static_cast<uint8_t>(offset * 2);
            mShuffle[column * 2 + 1] = static_cast<uint8_t>(offset * 2 + 1);
        }
    }
}

namespace FrameRowDetail {
const FrameRowLoops* ScalarLoops()
{
    return gScalarLoops;
}
} // namespace FrameRowDetail

FrameKernelLevel BestFrameKernelLevel()
{
    // The CPU is asked once, on the first call.
    static const FrameKernelLevel best = DetectFrameKernelLevel();
    return best;
}

bool FrameRowFormatOf(const DDPixelFormat& format, FrameRowFormat& out)
{
    // The 32-bit case below compares only the bit count and colour masks. On false, out is left as
    // it was.
    if (format == DDPixelFormat::R5G6B5()) {
        out = FRAMEROW_565;
    } else if (format == DDPixelFormat::X1R5G5B5()) {
        out = FRAMEROW_555;
    } else if (format.mBitCount == 32 && format.mRedMask == 0xFF0000 && format.mGreenMask == 0xFF00
        && format.mBlueMask == 0xFF) {
        out = FRAMEROW_X888;
    } else {
        return false;
    }
    return true;
}

const FrameRowLoops& GetFrameRowLoops(FrameRowFormat format, FrameKernelLevel level)
{
    // Relies on levels being numbered in rising order. Without this cap a CPU could be given
    // instructions it lacks.
    if (level > BestFrameKernelLevel())
        level = BestFrameKernelLevel();
    const FrameRowLoops* loops = FrameRowDetail::ScalarLoops();
    if (level == FRAMEKERNEL_AVX2)
        loops = FrameRowDetail::Avx2Loops();
    else if (level == FRAMEKERNEL_SSE2)
        loops = FrameRowDetail::Sse2Loops();
    return loops[format];
}

} // namespace Kolvi
