/*
 * Tests the loops that turn rows of 565, 555 and X888 pixels into 32-bit words with the top byte
 * set, at each kernel level this processor can run. Runs convert neighbouring pixels one for one;
 * spreads pick a source pixel for each output column through a column map, which is how a row is
 * scaled. Random rows go through a loop and are compared word by word with the per-pixel
 * conversion, which the first test ties to DDPixelToArgb. The generators have fixed seeds, so a
 * failure repeats.
 */
#include "platform/gfx/PixelBits.h"
#include "platform/sdl/present/FrameRowKernels.h"
#include "platform/sdl/present/SdlSurfacePresenter.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

using namespace Kolvi;

// Every level of the frame-row loops against the plain per-pixel conversion
// (FramePixelToXrgb, itself held to DDPixelToArgb): runs and spreads over
// widths around the vector sizes, scales up and down, and parts of a row
// that start and end anywhere. Each source row ends where a page that cannot
// be read starts, so that a loop reading past the row's end crashes.

namespace {

// The same format in two forms: mFormat drives the expected value and mRow picks the loops, so the
// two must agree.
struct RowFormatCase {
    const char* mName;
    DDPixelFormat mFormat;
    FrameRowFormat mRow;
};

const RowFormatCase kRowFormats[] = {
    { "565", DDPixelFormat::R5G6B5(), FRAMEROW_565 },
    { "555", DDPixelFormat::X1R5G5B5(), FRAMEROW_555 },
    { "X888", DDPixelFormat::X8R8G8B8(), FRAMEROW_X888 },
};

std::vector<FrameKernelLevel> FrameLevels()
{
    std::vector<FrameKernelLevel> levels;
    // Counts upward from scalar, so it relies on the levels being consecutive values. A processor
    // with a lower best level tests fewer of them.
    for (int level = FRAMEKERNEL_SCALAR; level <= BestFrameKernelLevel(); ++level)
        levels.push_back(static_cast<FrameKernelLevel>(level));
    return levels;
}

// Bytes that end right before a page that cannot be read.
class GuardedBytes {
public:
    // Rounds the size up to whole pages and adds one for the barrier. With 4096-byte pages, 1600
    // bytes need one page plus the barrier, 8192 in all.
    explicit GuardedBytes(size_t size)
        : mPage(static_cast<size_t>(sysconf(_SC_PAGESIZE)))
        , mMapped(((size + mPage - 1) / mPage + 1) * mPage)
    {
        void* map = mmap(nullptr, mMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Both pointers stay null, which the tests check through data() before copying anything
        // in.
        if (map == MAP_FAILED)
            return;
        mBase = static_cast<uint8_t*>(map);
        mprotect(mBase + mMapped - mPage, mPage, PROT_NONE);
        // Counted back from the barrier, so the last byte touches it: 1600 bytes in 8192 start at
        // 2496 and end at 4096. The start therefore moves with the size and need not be aligned.
        mData = mBase + mMapped - mPage - size;
    }
    ~GuardedBytes()
    {
        if (mBase != nullptr)
            munmap(mBase, mMapped);
    }
    // A copy would unmap the same pages a second time.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    uint8_t* data() const { return mData; }

private:
    // Must stay declared before mMapped, whose initialiser reads it; members are initialised in
    // order of declaration.
    size_t mPage;
    size_t mMapped;
    uint8_t* mBase = nullptr;
    uint8_t* mData = nullptr;
};

// A row of random pixels, copied to the end of guarded bytes for the loops.
std::vector<uint8_t> RandomFrameRow(int width, int bytes, std::mt19937& random)
{
    std::vector<uint8_t> row(static_cast<size_t>(width) * bytes);
    // The unused byte of an X888 pixel is random too, so a loop that let it through to the output
    // would be caught.
    for (uint8_t& byte : row)
        byte = static_cast<uint8_t>(random());
    return row;
}

// The guarded bytes must have been made with exactly row.size(); with a larger size the row would
// end short of the barrier and an overrun could go unnoticed.
const uint8_t* Guarded(const std::vector<uint8_t>& row, GuardedBytes& guarded)
{
    std::memcpy(guarded.data(), row.data(), row.size());
    return guarded.data();
}

// Column counts source pixels, not output columns, so callers that scale look it up in the column
// map first.
uint32_t ExpectedWord(const std::vector<uint8_t>& row, int column, const DDPixelFormat& format)
{
    return FramePixelToXrgb(row.data() + static_cast<size_t>(column) * format.BytesPerPixel(), format);
}

TEST(FrameRowKernels, TheScalarReferenceIsThePerPixelConversion)
{
    std::mt19937 random(11);
    for (const RowFormatCase& f : kRowFormats) {
        const std::vector<uint8_t> row = RandomFrameRow(300, f.mFormat.BytesPerPixel(), random);
        std::vector<uint32_t> out(300);
        GetFrameRowLoops(f.mRow, FRAMEKERNEL_SCALAR).mRun(out.data(), row.data(), 300);
        for (int i = 0; i < 300; ++i) {
            // Cleared first because the 16-bit formats fill only two of its four bytes.
            uint32_t raw = 0;
            std::memcpy(&raw, row.data() + static_cast<size_t>(i) * f.mFormat.BytesPerPixel(),
                static_cast<size_t>(f.mFormat.BytesPerPixel()));
            ASSERT_EQ(out[static_cast<size_t>(i)], DDPixelToArgb(raw, f.mFormat)) << f.mName << " pixel " << i;
        }
    }
}

TEST(FrameRowKernels, EveryLevelWidensEveryChannelValueExactly)
{
    // All 65536 16-bit values in one run, and the extremes of 32 bits.
    std::vector<uint8_t> all(65536 * 2);
    for (int v = 0; v < 65536; ++v) {
        const uint16_t value = static_cast<uint16_t>(v);
        std::memcpy(all.data() + static_cast<size_t>(v) * 2, &value, 2);
    }
    for (const FrameKernelLevel level : FrameLevels()) {
        for (const RowFormatCase& f : kRowFormats) {
            // The table holds 16-bit values, so X888 is left to the corner cases below.
            if (f.mRow == FRAMEROW_X888)
                continue;
            std::vector<uint32_t> out(65536);
            GetFrameRowLoops(f.mRow, level).mRun(out.data(), all.data(), 65536);
            for (int v = 0; v < 65536; ++v)
                ASSERT_EQ(out[static_cast<size_t>(v)], ExpectedWord(all, v, f.mFormat)) << f.mName << " " << v;
        }
    }
    // The corners of each format, exactly.
    struct Corner {
        FrameRowFormat mRow;
        uint32_t mPixel;
        uint32_t mWord;
    };
    // These words are written out by hand, so they do not depend on the reference conversion. A
    // channel value of 1 widens to 8 from five bits and to 4 from six, so 0x0821 becomes
    // 0xFF080408 in 565. The 555 pixel 0x83E0 has its unused top bit set, which must not show, and
    // the 0x12 on top of the X888 pixel gives way to 0xFF.
    const Corner corners[] = { { FRAMEROW_565, 0xF800, 0xFFFF0000u }, { FRAMEROW_565, 0x07E0, 0xFF00FF00u },
        { FRAMEROW_565, 0x001F, 0xFF0000FFu }, { FRAMEROW_565, 0x0821, 0xFF080408u },
        { FRAMEROW_555, 0x7C00, 0xFFFF0000u }, { FRAMEROW_555, 0x83E0, 0xFF00FF00u },
        { FRAMEROW_555, 0x0421, 0xFF080808u }, { FRAMEROW_X888, 0x12345678u, 0xFF345678u },
        { FRAMEROW_X888, 0, 0xFF000000u } };
    for (const FrameKernelLevel level : FrameLevels()) {
        for (const Corner& c : corners) {
            // Sixteen times, so that the vector loops take it.
            std::vector<uint8_t> row(64);
            for (int i = 0; i < 16; ++i)
                std::memcpy(row.data() + i * (c.mRow == FRAMEROW_X888 ? 4 : 2), &c.mPixel,
                    c.mRow == FRAMEROW_X888 ? 4 : 2);
            std::vector<uint32_t> out(16);
            GetFrameRowLoops(c.mRow, level).mRun(out.data(), row.data(), 16);
            EXPECT_EQ(out, std::vector<uint32_t>(16, c.mWord)) << level << " " << std::hex << c.mPixel;
        }
    }
}

TEST(FrameRowKernels, RunsEqualTheReferenceAtEveryWidthAndStart)
{
    std::mt19937 random(5);
    // Mostly one below, at and one above 4, 8, 16 and 32, so that both the vector part and the
    // leftover pixels of a loop are reached.
    const int widths[] = { 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 31, 32, 33, 47, 100, 799, 800 };
    for (const FrameKernelLevel level : FrameLevels()) {
        for (const RowFormatCase& f : kRowFormats) {
            const FrameRowLoops& loops = GetFrameRowLoops(f.mRow, level);
            for (const int width : widths) {
                // Starting one or two pixels in shifts the source address. The second condition
                // keeps at least one pixel to convert, so width 1 is tried from start 0 only.
                for (int start = 0; start < 3 && start < width; ++start) {
                    const std::vector<uint8_t> row = RandomFrameRow(width, f.mFormat.BytesPerPixel(), random);
                    GuardedBytes guarded(row.size());
                    ASSERT_NE(guarded.data(), nullptr);
                    const uint8_t* source = Guarded(row, guarded);
                    // The run always reaches the row's last pixel, so it ends right at the barrier
                    // whatever the start.
                    const int count = width - start;
                    // One word past the end must stay as it was.
                    std::vector<uint32_t> out(static_cast<size_t>(count) + 1, 0xDEADBEEFu);
                    loops.mRun(out.data(), source + static_cast<size_t>(start) * f.mFormat.BytesPerPixel(), count);
                    for (int i = 0; i < count; ++i)
                        ASSERT_EQ(out[static_cast<size_t>(i)], ExpectedWord(row, start + i, f.mFormat))
                            << f.mName << " level " << level << " width " << width << " start " << start
                            << " pixel " << i;
                    ASSERT_EQ(out[static_cast<size_t>(count)], 0xDEADBEEFu);
                }
            }
        }
    }
}

TEST(FrameRowKernels, SpreadsEqualTheReferenceOverScalesAndParts)
{
    std::mt19937 random(9);
    struct Scale {
        int mFrameWidth;
        int mPlaceWidth;
    };
    // Full-screen sizes of an 800-pixel frame, 2x and 1.5x, shrunk (a little:
    // some eights of columns then span nine source pixels), and frames
    // narrower than a vector.
    const Scale scales[] = { { 800, 1024 }, { 800, 1440 }, { 800, 960 }, { 800, 1600 }, { 800, 801 },
        { 800, 700 }, { 800, 750 }, { 64, 57 }, { 800, 560 }, { 800, 333 }, { 37, 101 }, { 37, 37 }, { 9, 23 }, { 7, 16 }, { 5, 5 }, { 1, 17 },
        { 17, 8 } };
    for (const FrameKernelLevel level : FrameLevels()) {
        for (const RowFormatCase& f : kRowFormats) {
            const FrameRowLoops& loops = GetFrameRowLoops(f.mRow, level);
            for (const Scale& s : scales) {
                const FramePlacement place = FramePlacement::Make(s.mFrameWidth, 1, 0, 0, s.mPlaceWidth, 1);
                // The frame width goes in as well as the map, because whether eight source pixels
                // can be read at once depends on where the row ends.
                const FrameColumns columns(place.mColumns, s.mFrameWidth);
                const std::vector<uint8_t> row = RandomFrameRow(s.mFrameWidth, f.mFormat.BytesPerPixel(), random);
                GuardedBytes guarded(row.size());
                ASSERT_NE(guarded.data(), nullptr);
                const uint8_t* source = Guarded(row, guarded);
                // The whole row, parts at each end and parts that start and
                // end between vectors.
                const int w = s.mPlaceWidth;
                // Written for wide rows and clamped below for narrow ones. At width 5 the last
                // part, -12 to 5, becomes the whole row, while the part from 4 to 0 is empty and
                // skipped.
                const int parts[][2] = { { 0, w }, { 1, w }, { 0, w - 1 }, { w - 1, w }, { w / 3, w / 3 + 1 },
                    { w / 3, w / 3 + 7 }, { w / 5 + 3, w - 5 }, { 3, 20 }, { w - 17, w } };
                for (const auto& part : parts) {
                    const int left = std::max(part[0], 0);
                    const int right = std::min(part[1], w);
                    if (left >= right)
                        continue;
                    const int count = right - left;
                    std::vector<uint32_t> out(static_cast<size_t>(count) + 1, 0xDEADBEEFu);
                    // The output starts at column left, not at column 0, so out[i] belongs to
                    // column left + i of the map.
                    loops.mSpread(out.data(), source, columns, left, count);
                    for (int i = 0; i < count; ++i)
                        ASSERT_EQ(out[static_cast<size_t>(i)],
                            ExpectedWord(row, place.mColumns[static_cast<size_t>(left + i)], f.mFormat))
                            << f.mName << " level " << level << " " << s.mFrameWidth << " onto " << w << " part "
                            << left << "-" << right << " column " << left + i;
                    ASSERT_EQ(out[static_cast<size_t>(count)], 0xDEADBEEFu);
                }
            }
        }
    }
}

TEST(FrameRowKernels, AScaledRowShowsTheEdgePixelsAtTheEdges)
{
    // 800 onto 1024: the first two window columns show pixel 0 (as 1.28 x
    // 0.5 rounds), the last two pixel 799.
    std::vector<uint8_t> row(800 * 2, 0);
    const uint16_t red = 0xF800;
    const uint16_t blue = 0x001F;
    std::memcpy(row.data(), &red, 2);
    std::memcpy(row.data() + 799 * 2, &blue, 2);
    // Both sizes are 4:3, and 800 x 1.28 is 1024, so the picture fills the width and the map has
    // an entry for each of the 1024 columns.
    const FramePlacement place = FramePlacement::Fit(800, 600, 1024, 768);
    for (const FrameKernelLevel level : FrameLevels()) {
        std::vector<uint32_t> out(1024);
        GetFrameRowLoops(FRAMEROW_565, level).mSpread(out.data(), row.data(), FrameColumns(place.mColumns, 800), 0, 1024);
        EXPECT_EQ(out[0], 0xFFFF0000u) << level;
        // Follows the map instead of fixing the rounding: red if the column maps to pixel 0,
        // otherwise the black of its neighbours.
        EXPECT_EQ(out[1], place.mColumns[1] == 0 ? 0xFFFF0000u : 0xFF000000u) << level;
        EXPECT_EQ(out[1023], 0xFF0000FFu) << level;
        EXPECT_EQ(out[1022], place.mColumns[1022] == 799 ? 0xFF0000FFu : 0xFF000000u) << level;
        // A column in the middle stays black, so the edge colours have not spread inward.
        EXPECT_EQ(out[512], 0xFF000000u) << level;
    }
}

TEST(FrameRowKernels, EightsOfColumnsGoByVectorWhenTheirSourcePixelsLieWithinEightOfTheRow)
{
    // Eights: scaled up; one by one; spanning nine source pixels; past the
    // row's end (20 wide); and a last partial eight.
    const std::vector<int> at { 0, 0, 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 6, 7, 8, 9, 10, 11, 12, 14, 13, 14,
        15, 16, 17, 18, 19, 19, 19, 19 };
    const FrameColumns columns(at, 20);
    ASSERT_EQ(columns.Count(), 34);
    // One entry per eight columns: the first source pixel to load, or -1 for pixel by pixel. The
    // second eight uses 6 to 13 and fits. The third runs from 6 to 14, one pixel too many for a
    // load of eight. The last has only two columns.
    const int32_t firsts[] = { 0, 6, -1, -1, -1 };
    for (int block = 0; block < 5; ++block)
        EXPECT_EQ(columns.Firsts()[block], firsts[block]) << block;
    // Positions within the loaded eight, counted from its first pixel, so 6 to 13 become 0 to 7.
    // Only the first two eights are compared, as the others have no first pixel to count from.
    const int32_t offsets[] = { 0, 0, 1, 2, 3, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7 };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(columns.Offsets()[i], offsets[i]) << i;
    // 13 + 8 passes 20: the fourth eight goes pixel by pixel.
    const FrameColumns wider(at, 21);
    EXPECT_EQ(wider.Firsts()[3], 13);
}

TEST(FrameRowKernels, TheLevelIsHeldToWhatTheProcessorRuns)
{
    // Compares addresses: asking for AVX2 must give the very table of the best level the processor
    // has, so a request above that level is lowered to it.
    EXPECT_EQ(&GetFrameRowLoops(FRAMEROW_565, FRAMEKERNEL_AVX2),
        &GetFrameRowLoops(FRAMEROW_565, BestFrameKernelLevel()));
    FrameRowFormat format;
    EXPECT_TRUE(FrameRowFormatOf(DDPixelFormat::R5G6B5(), format));
    EXPECT_EQ(format, FRAMEROW_565);
    EXPECT_TRUE(FrameRowFormatOf(DDPixelFormat::X1R5G5B5(), format));
    EXPECT_EQ(format, FRAMEROW_555);
    EXPECT_TRUE(FrameRowFormatOf(DDPixelFormat::X8R8G8B8(), format));
    EXPECT_EQ(format, FRAMEROW_X888);
    // Packed 24-bit pixels have no row loops, and the refusal is what tells a caller so.
    EXPECT_FALSE(FrameRowFormatOf(DDPixelFormat::R8G8B8(), format));
}

} // namespace
