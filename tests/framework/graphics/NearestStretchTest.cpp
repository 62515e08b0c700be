#include "SurfaceTestSupport.h"

#include "framework/graphics/BlitGeometry.h"
#include "framework/graphics/ColumnPicker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using DrawReference::Pixels;
using Kolvi::Color;
using Kolvi::ColumnPicker;
using Kolvi::Rect;
using Kolvi::RectD;

namespace {

// Sampled columns by pattern: every column, every second or third one,
// backwards by one and by two, each column twice (from the first or the
// second of a pair, and backwards), and a walk of steps 0 to 3.
struct ColumnPattern {
    const char* mName;
    std::function<int32_t(int)> mColumn;
};

const ColumnPattern COLUMN_PATTERNS[] = {
    { "step 1", [](int j) { return 3 + j; } },
    { "step 2", [](int j) { return 1 + 2 * j; } },
    { "step 2 from 0", [](int j) { return 2 * j; } },
    { "step 3", [](int j) { return 3 * j; } },
    { "step -1", [](int j) { return 60 - j; } },
    { "step -2", [](int j) { return 100 - 2 * j; } },
    { "doubled", [](int j) { return 5 + j / 2; } },
    { "doubled from a second", [](int j) { return 5 + (j + 1) / 2; } },
    { "doubled backwards", [](int j) { return 40 - j / 2; } },
    { "uneven", [](int j) { return j * 3 / 2 + (j % 5 == 0 ? 1 : 0); } },
};

} // namespace

// Every pattern at every row length from one to past four vectors, from a
// row that ends at the last column sampled (so a read past it shows under
// the address sanitizer): the plain rule at every kernel level.
TEST(ColumnPicker, EveryPatternAndLengthGivesThePlainSamples)
{
    DrawReference::Material random(77);
    for (const ColumnPattern& pattern : COLUMN_PATTERNS) {
        for (int count = 1; count <= 37; ++count) {
            std::vector<int32_t> columns(static_cast<size_t>(count));
            int32_t last = 0;
            for (int j = 0; j < count; ++j) {
                columns[static_cast<size_t>(j)] = pattern.mColumn(j);
                last = std::max(last, columns[static_cast<size_t>(j)]);
            }
            std::vector<uint32_t> row(static_cast<size_t>(last) + 1);
            for (uint32_t& w : row)
                w = random.Pixel();
            for (Kolvi::PixelKernelLevel level : DrawTest::KernelLevels()) {
                ColumnPicker picker(columns.data(), count, level);
                std::vector<uint32_t> line(static_cast<size_t>(count), 0xDEADBEEF);
                const uint32_t* got = picker.Pick(row.data(), line.data());
                for (int j = 0; j < count; ++j) {
                    ASSERT_EQ(got[j], row[static_cast<size_t>(columns[static_cast<size_t>(j)])])
                        << pattern.mName << " count " << count << " column " << j << " "
                        << DrawTest::LevelName(level);
                }
            }
        }
    }
}

TEST(ColumnPicker, ColumnsOneByOneAreReadInPlace)
{
    std::vector<uint32_t> row = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12 };
    std::vector<int32_t> columns = { 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    ColumnPicker picker(columns.data(), static_cast<int>(columns.size()), Kolvi::PIXELKERNEL_SSE2);
    std::vector<uint32_t> line(columns.size());
    EXPECT_EQ(picker.Pick(row.data(), line.data()), row.data() + 2);
    // The scalar level keeps to the plain loop.
    ColumnPicker plain(columns.data(), static_cast<int>(columns.size()), Kolvi::PIXELKERNEL_SCALAR);
    EXPECT_EQ(plain.Pick(row.data(), line.data()), line.data());
    EXPECT_EQ(line[0], 3u);
    EXPECT_EQ(line[8], 11u);
}

namespace {

// Fast stretches by whole factors (every column, every second one) and near
// them, onto odd widths that leave every kind of tail, clipped on the left
// by an odd number of pixels, from the last columns of the source.
struct NearestCase {
    Rect mDest;
    Rect mSource;
    Rect mClip;
};

const NearestCase NEAREST_CASES[] = {
    { Rect(0, 0, 37, 9), Rect(0, 0, 74, 18), Rect(0, 0, 40, 12) }, // x0.5
    { Rect(2, 1, 33, 7), Rect(18, 1, 66, 14), Rect(0, 0, 40, 12) }, // x0.5, up to the last column
    { Rect(-3, 0, 41, 8), Rect(1, 0, 82, 16), Rect(0, 0, 40, 12) }, // x0.5 past both edges
    { Rect(0, 0, 9, 5), Rect(3, 2, 18, 10), Rect(0, 0, 40, 12) }, // x0.5 one vector and a pixel
    { Rect(1, 0, 1, 3), Rect(0, 0, 2, 6), Rect(0, 0, 40, 12) }, // x0.5, one column
    { Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Rect(0, 0, 40, 12) }, // x0.5, exactly one vector of SSE2
    { Rect(0, 0, 35, 10), Rect(37, 0, 35, 10), Rect(5, 1, 29, 9) }, // x1, clipped
    { Rect(0, 0, 17, 6), Rect(0, 0, 51, 18), Rect(0, 0, 40, 12) }, // x1/3
    { Rect(0, 0, 38, 11), Rect(0, 0, 75, 20), Rect(0, 0, 40, 12) }, // just under x0.5
};

Pixels NearestSource(DrawReference::Material& random)
{
    return random.Picture(84, 20);
}

} // namespace

TEST(NearestStretch, SurfaceWholeFactorsMatchTheReference)
{
    using namespace SurfaceReference;
    using namespace SurfaceTest;
    DrawReference::Material random(4711);
    Pixels picture = NearestSource(random);
    int changed = 0;
    for (const Format& f : { Format888(), Format565() }) {
        SourceImage image(picture, f);
        for (const NearestCase& c : NEAREST_CASES) {
            for (bool mirrored : { false, true }) {
                RectD srcPart;
                Rect destClip;
                bool any = mirrored
                    ? Kolvi::ClipStretchRectsMirrored(c.mSource, c.mClip, c.mDest, srcPart, destClip)
                    : Kolvi::ClipStretchRects(c.mSource, c.mClip, c.mDest, srcPart, destClip);
                ASSERT_TRUE(any);
                Surface start(f, 40, 12);
                start.Randomise(random);
                Surface want = start;
                SurfaceReference::Stretch(want, picture, destClip, srcPart, Color::White, false, mirrored);
                changed += FirstDifference(start, want) != "" ? 1 : 0;
                for (Kolvi::PixelKernelLevel level : DrawTest::KernelLevels()) {
                    DrawTest::KernelLevelScope scope(level);
                    Surface got = start;
                    Kolvi::SurfaceStretch(
                        got.Target(), image.Words(), destClip, srcPart, Color::White, false, mirrored);
                    ASSERT_EQ(FirstDifference(got, want), "")
                        << f.mName << " case " << (&c - NEAREST_CASES) << " mirrored " << mirrored << " "
                        << DrawTest::LevelName(level);
                }
            }
        }
    }
    EXPECT_GE(changed, 32);
}

TEST(NearestStretch, MemoryImageWholeFactorsMatchTheReference)
{
    DrawReference::Material random(815);
    Pixels picture = NearestSource(random);
    Kolvi::MemoryImage source;
    DrawTest::Load(source, picture);
    int changed = 0;
    for (const NearestCase& c : NEAREST_CASES) {
        for (bool coloured : { false, true }) {
            Color colour = coloured ? Color(200, 120, 40, 170) : Color::White;
            Pixels start = random.Picture(40, 12);
            Pixels want = start;
            RectD srcPart;
            Rect destClip;
            ASSERT_TRUE(Kolvi::ClipStretchRects(c.mSource, c.mClip, c.mDest, srcPart, destClip));
            DrawReference::StretchFast(want, picture, destClip, srcPart, colour);
            changed += want.mWords != start.mWords ? 1 : 0;
            for (Kolvi::PixelKernelLevel level : DrawTest::KernelLevels()) {
                DrawTest::KernelLevelScope scope(level);
                Kolvi::MemoryImage dest;
                DrawTest::Load(dest, start);
                dest.BlitStretched(&source, c.mDest, c.mSource, c.mClip, colour, 0, true);
                ASSERT_EQ(DrawTest::FirstDifference(DrawTest::Read(dest), want), "")
                    << "case " << (&c - NEAREST_CASES) << " coloured " << coloured << " "
                    << DrawTest::LevelName(level);
            }
        }
    }
    EXPECT_GE(changed, 16);
}
