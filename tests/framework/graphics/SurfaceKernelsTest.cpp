/*
 * Runs the row and block loops of the surface kernels directly, without surfaces or clipping
 * around them, and compares the memory they leave. SurfaceKernelsAt hands out a table of functions
 * for a layout and level. The scalar table gives the expected pixels and the tables of the other
 * levels must match it byte for byte, except for the copy, which is checked against its source
 * words. Pointer comparisons settle when the scalar loops have to be chosen. The additive loops
 * also need saturation tables, which StandardTables builds and must keep alive during the calls.
 */
#include "SurfaceTestSupport.h"

#include "framework/graphics/SurfaceKernels.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Kolvi;
using namespace SurfaceLayouts;

namespace {

// Native words of every class for one layout: clear, opaque, translucent
// (with the edge alphas), and opaque or translucent black.
std::vector<uint32_t> NativeRow(DrawReference::Material& random, const Any<uint32_t>& l, int count)
{
    std::vector<uint32_t> words(static_cast<size_t>(count));
    for (uint32_t& w : words) {
        uint32_t pixel = random.Pixel();
        // One pixel in ten loses its colour but keeps its alpha, which makes black of many
        // opacities more common than chance would.
        if (random.Next(10) == 0)
            pixel &= 0xFF000000u;
        uint32_t a = pixel >> 24;
        w = a << 24;
        for (int ch = 0; ch < 3; ++ch) {
            uint32_t c = (pixel >> (16 - 8 * ch)) & 0xFF;
            // The channel is multiplied by its alpha, cut to the layout's bits and moved into
            // place. For red 255 at alpha 128 in 565: 255 x 129 / 256 = 128, 128 >> 3 = 16, placed
            // at bit 11. Alpha 255 leaves a channel as it is and alpha 0 makes it 0. The alpha
            // itself stays in the top byte, even for 16-bit layouts.
            w |= ((c * (a + 1) / 256) >> (8 - l.BITS[ch])) << l.SHIFT[ch];
        }
    }
    return words;
}

// Copies a layout's masks, shifts and bit counts into the one type that NativeRow takes, whatever
// the layout's own pixel type.
template <class L> Any<uint32_t> Wide(const L& l)
{
    return { { l.MASK[0], l.MASK[1], l.MASK[2] }, { l.SHIFT[0], l.SHIFT[1], l.SHIFT[2] },
        { l.BITS[0], l.BITS[1], l.BITS[2] } };
}

// The standard saturation tables of a layout, entry i = min(i, the
// channel's top); mRules points into them.
struct StandardTables {
    std::vector<int> mTables[3];
    SurfaceRules::Tables mRules;

    template <class L> explicit StandardTables(const L& layout)
    {
        for (int ch = 0; ch < 3; ++ch) {
            int top = (1 << layout.BITS[ch]) - 1;
            // The largest index is the sum of two full channels, 2 x top. Five bits need entries 0
            // to 62, six bits 0 to 126; a shorter table would be read past its end.
            for (int i = 0; i < 2 * top + 1; ++i)
                mTables[ch].push_back(std::min(i, top));
        }
        // The pointers are taken after the tables are filled, because push_back may move a
        // vector's storage.
        mRules = { { mTables[0].data(), mTables[1].data(), mTables[2].data() } };
    }
    // A copy would carry pointers into the tables of the object it came from, and they would
    // dangle once that object is gone.
    StandardTables(const StandardTables&) = delete;
    StandardTables& operator=(const StandardTables&) = delete;
};

// Feeds the same random row to the scalar and the vector version of each row loop. The lengths
// from 1 to 70 bring in rows shorter than a vector as well as leftovers after whole ones.
template <class L> void CompareLevels(uint32_t seed)
{
    using Pixel = typename L::Pixel;
    L layout;
    Any<Pixel> any = AnyOf(layout);
    StandardTables standard(layout);
    const SurfaceRules::Tables& t = standard.mRules;
    auto scalar = SurfaceKernelsAt(layout, PIXELKERNEL_SCALAR, true);
    DrawReference::Material random(seed);
    for (PixelKernelLevel level : DrawTest::KernelLevels()) {
        auto vector = SurfaceKernelsAt(layout, level, true);
        for (int round = 0; round < 300; ++round) {
            int count = random.Between(1, 70);
            std::vector<uint32_t> words = NativeRow(random, Wide(layout), count);
            std::vector<Pixel> start(static_cast<size_t>(count));
            // One pixel in eight has all its bits set, so that additive loops meet full channels
            // often and have to saturate.
            for (Pixel& p : start)
                p = static_cast<Pixel>(random.Next(8) == 0
                        ? 0xFFFFFFFFu
                        : (static_cast<uint32_t>(random.Next(1 << 16))
                            | (static_cast<uint32_t>(random.Next(1 << 16)) << 16)));
            Color c = random.Colour();
            if (random.Next(4) == 0)
                c.mAlpha = 255;
            SurfaceColorParams color { { 0, 0, 0 }, static_cast<uint32_t>(c.mAlpha) };
            // The factors combine alpha and channel: alpha 128 with red 200 gives 128 x 200 / 255
            // = 100. The kernels receive them ready made, so they are worked out here.
            color.mK[0] = color.mAlpha * static_cast<uint32_t>(c.mRed) / 255;
            color.mK[1] = color.mAlpha * static_cast<uint32_t>(c.mGreen) / 255;
            color.mK[2] = color.mAlpha * static_cast<uint32_t>(c.mBlue) / 255;
            SurfaceFillParams fill { static_cast<uint32_t>(random.Next(1 << 24)),
                static_cast<uint32_t>(random.Between(1, 256)) };
            for (int op = 0; op < 6; ++op) {
                // Both rows begin anew from the same pixels for each loop, so an error in one loop
                // cannot carry over into the next.
                std::vector<Pixel> want = start, got = start;
                auto run = [&](const SurfaceRowKernels<Pixel>& k, std::vector<Pixel>& dst) {
                    switch (op) {
                    case 0:
                        k.mFillRow(dst.data(), count, fill, any);
                        break;
                    case 1:
                        k.mOverRow(dst.data(), words.data(), count, any);
                        break;
                    case 2:
                        k.mCopyRow(dst.data(), words.data(), count);
                        break;
                    case 3:
                        k.mColoredRow(dst.data(), words.data(), count, color, any);
                        break;
                    case 4:
                        k.mAddRow(dst.data(), words.data(), count, t, any);
                        break;
                    default:
                        k.mAddColoredRow(dst.data(), words.data(), count, color, t, any);
                        break;
                    }
                };
                run(scalar, want);
                run(vector, got);
                // Comparing bytes also covers bits that belong to no channel, which a comparison
                // by colour would miss.
                ASSERT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(Pixel)), 0)
                    << DrawTest::LevelName(level) << " op " << op << " round " << round << " count " << count;
            }
        }
    }
}

} // namespace

TEST(SurfaceKernels, VectorLoopsMatchTheScalarOnes)
{
    CompareLevels<Layout565>(1);
    CompareLevels<Layout555>(2);
    CompareLevels<Layout888>(3);
}

TEST(SurfaceKernels, NonStandardTablesKeepTheAdditiveLoopsScalar)
{
    auto scalar = SurfaceKernelsAt(Layout565 {}, PIXELKERNEL_SCALAR, true);
    // The last argument says whether the saturation tables are the standard ones. With false, the
    // additive entries must be the very same functions as at the scalar level, even at the best
    // level available.
    auto chosen = SurfaceKernelsAt(Layout565 {}, BestPixelKernelLevel(), false);
    EXPECT_EQ(chosen.mAddRow, scalar.mAddRow);
    EXPECT_EQ(chosen.mAddColoredRow, scalar.mAddColoredRow);
    EXPECT_EQ(chosen.mAddBlock, scalar.mAddBlock);
    // Layouts that are no display format only have the scalar loops.
    Any<uint32_t> bgr { { 0xFF, 0xFF00, 0xFF0000 }, { 0, 8, 16 }, { 8, 8, 8 } };
    EXPECT_EQ(SurfaceKernelsAt(bgr, BestPixelKernelLevel(), true).mOverRow,
        SurfaceKernelsAt(bgr, PIXELKERNEL_SCALAR, true).mOverRow);
}

namespace {

// One row of a source picture for the additive block loop, by shape: the
// usual mix of short runs, a ball's row (black, drawn, black), all black,
// all drawn, and drawn runs split by short black gaps.
void AdditiveRowShape(DrawReference::Material& random, uint32_t* row, int width, int shape)
{
    auto drawn = [&] {
        // Every channel at least half lit, so the word keeps colour bits in
        // every format.
        uint32_t alpha = static_cast<uint32_t>(random.Between(128, 255));
        return (alpha << 24) | 0x808080u | static_cast<uint32_t>(random.Next(1 << 24));
    };
    // Either length may come out as zero, so the ball shape includes rows with no black on one
    // side, rows without any drawn pixel and fully drawn ones.
    int lead = random.Between(0, width), body = random.Between(0, width - lead);
    for (int x = 0; x < width; ++x) {
        switch (shape) {
        case 0:
            break; // left as the picture made it
        case 1:
            row[x] = x >= lead && x < lead + body ? drawn() : 0;
            break;
        case 2:
            row[x] = 0;
            break;
        case 3:
            row[x] = drawn();
            break;
        default:
            // Nine drawn pixels and two black ones repeat every 11, so the gaps shift against
            // vectors of 4, 8 or 16 pixels from one repeat to the next.
            row[x] = x % 11 < 9 ? drawn() : 0;
            break;
        }
    }
}

// Compares the additive loop over a whole block of rows at each level with its scalar version,
// using sources whose runs come from a real SourceImage.
template <class L> void CompareAddBlocks(const SurfaceReference::Format& format, uint32_t seed)
{
    using Pixel = typename L::Pixel;
    L layout;
    Any<Pixel> any = AnyOf(layout);
    StandardTables standard(layout);
    const SurfaceRules::Tables& t = standard.mRules;
    auto scalar = SurfaceKernelsAt(layout, PIXELKERNEL_SCALAR, true);
    DrawReference::Material random(seed);
    // Widths around the vector sizes, and past the longest run a run byte holds.
    for (int width : { 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 24, 31, 33, 64, 70, 300 }) {
        for (int round = 0; round < 6; ++round) {
            int height = 10;
            DrawReference::Pixels picture = random.Picture(width, height);
            // Ten rows and five shapes put each shape in the block twice. Adding the round changes
            // which shape comes first and so which one the cut at the top removes.
            for (int y = 0; y < height; ++y)
                AdditiveRowShape(random, &picture.At(0, y), width, (y + round) % 5);
            SurfaceTest::SourceImage image(picture, format);
            Kolvi::NativeSource source = image.Additive();
            // Source rows cut on every side, onto rows with room on both sides.
            int left = random.Between(0, width / 3), right = random.Between(0, width / 3);
            // Each side loses at most a third of the width: 300 pixels keep at least 100. Cutting
            // can start or end inside a run, so the loop may not trust a run to stop at the edge
            // of the block.
            int cut = std::max(1, width - left - right);
            int top = random.Between(0, 2), rows = height - top - random.Between(0, 2);
            // The stride counts pixels. Rows start at pixel 5 and are at most width long, so at
            // least six pixels follow each one before the next stride begins.
            ptrdiff_t stride = width + 11;
            std::vector<Pixel> start(static_cast<size_t>(stride * (rows + 1)));
            for (Pixel& p : start)
                p = static_cast<Pixel>(random.Next(1 << 16) | (random.Next(1 << 16) << 16));
            // Words and runs have one entry per source pixel and share this index. With width 9,
            // top 1 and left 2 it is 1 x 9 + 2 = 11.
            size_t from = static_cast<size_t>(top) * static_cast<size_t>(width) + static_cast<size_t>(left);
            auto run = [&](const SurfaceRowKernels<Pixel>& k, std::vector<Pixel>& dst) {
                k.mAddBlock(dst.data() + 5, stride, source.mWords + from, source.mRuns + from, width, cut,
                    rows, t, any);
            };
            std::vector<Pixel> want = start;
            run(scalar, want);
            for (PixelKernelLevel level : DrawTest::KernelLevels()) {
                std::vector<Pixel> got = start;
                run(SurfaceKernelsAt(layout, level, true), got);
                // The whole buffer is compared, so pixels written beside the rows or below the
                // last one fail the test too.
                ASSERT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(Pixel)), 0)
                    << format.mName << " " << DrawTest::LevelName(level) << " width " << width << " cut "
                    << cut << " round " << round;
            }
        }
    }
}

} // namespace

TEST(SurfaceKernels, AdditiveBlocksMatchTheScalarRows)
{
    CompareAddBlocks<Layout565>(SurfaceReference::Format565(), 11);
    CompareAddBlocks<Layout555>(SurfaceReference::Format555(), 12);
    CompareAddBlocks<Layout888>(SurfaceReference::Format888(), 13);
}

namespace {

// The copy at every placement of the destination and the source against the
// cache lines, rows from one word to a screen's width: exactly the words
// (their low halves on 16-bit surfaces), nothing around the row touched.
template <class L> void CompareCopies(uint32_t seed)
{
    using Pixel = typename L::Pixel;
    // Pixels per cache line of 64 bytes: 32 for 16-bit pixels and 16 for 32-bit ones. The loop
    // over the placements therefore tries each pixel position within a line once.
    constexpr int LINE = 64 / static_cast<int>(sizeof(Pixel));
    DrawReference::Material random(seed);
    for (PixelKernelLevel level : DrawTest::KernelLevels()) {
        auto kernels = SurfaceKernelsAt(L {}, level, true);
        for (int count : { 1, 3, 8, 15, 16, 17, 31, 32, 33, 39, 40, 41, 64, 65, 127, 800 }) {
            for (int at = 0; at < LINE; ++at) {
                int from = random.Between(0, 15);
                // Buffers laid on cache lines, the row and its words placed in them.
                std::vector<Pixel> bytes(static_cast<size_t>(count + 2 * LINE) + LINE);
                // Moves forward to a cache line boundary. A 16-bit buffer that begins 16 bytes
                // past one is 8 pixels in, so it skips 32 - 8 = 24 pixels, or 48 bytes. A buffer
                // already on a boundary skips a full line, which is what the extra LINE in the
                // size pays for.
                Pixel* line = bytes.data()
                    + (LINE - reinterpret_cast<uintptr_t>(bytes.data()) / sizeof(Pixel) % LINE);
                std::vector<uint32_t> words(static_cast<size_t>(count + from + 16));
                for (uint32_t& w : words)
                    w = random.Pixel();
                // The fill pattern marks pixels that the copy must leave alone. It has to be
                // written before the copy, over the full span that is checked afterwards.
                for (Pixel* p = line; p < line + count + 2 * LINE; ++p)
                    *p = static_cast<Pixel>(0xA5A5A5A5u);
                kernels.mCopyRow(line + at, words.data() + from, count);
                // The check runs from the start of the aligned buffer to a full cache line past
                // the row, so a store that is too wide on either side is found.
                for (int i = -at; i < count + LINE; ++i) {
                    Pixel want = i >= 0 && i < count
                        ? static_cast<Pixel>(words[static_cast<size_t>(from + i)])
                        : static_cast<Pixel>(0xA5A5A5A5u);
                    ASSERT_EQ(line[at + i], want) << DrawTest::LevelName(level) << " count " << count
                                                  << " at " << at << " from " << from << " pixel " << i;
                }
            }
        }
    }
}

} // namespace

TEST(SurfaceKernels, CopiesAreTheirWordsAtEveryAlignment)
{
    // The copy loop is given no layout, so one 16-bit and one 32-bit layout cover both pixel
    // sizes.
    CompareCopies<Layout565>(21);
    CompareCopies<Layout888>(23);
}
