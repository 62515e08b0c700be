/*
 * Checks rectangle fills and line drawing on a memory image against pixel words worked out by hand
 * and against the plain reference Fill. Tests load a known picture, draw on it, then read the
 * words back. Horizontal and vertical lines are held to the result of a fill, while sloped lines
 * have their own stepping and rounding. Some tests also watch the change count, or the guard word
 * kept right after the last pixel, which a write running past the end would alter.
 */
#include "DrawTestSupport.h"
#include "FakeImageHost.h"

#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

using Kolvi::Color;
using Kolvi::MemoryImage;
using Kolvi::Rect;
using namespace DrawReference;
using namespace DrawTest;

namespace {

uint32_t FillOne(uint32_t before, const Color& c, int drawMode = 0)
{
    MemoryImage image;
    Load(image, Uniform(1, 1, before));
    image.FillRect(Rect(0, 0, 1, 1), c, drawMode);
    return image.GetBits()[0];
}

// The pixels a line changes on a transparent 8 x 8 image.
std::set<std::pair<int, int>> Plotted(double x1, double y1, double x2, double y2)
{
    MemoryImage image;
    Load(image, Uniform(8, 8, 0));
    image.DrawLine(x1, y1, x2, y2, Color::White, 0);
    std::set<std::pair<int, int>> plotted;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The image starts as all zero words, so a nonzero word marks a drawn pixel. This
            // works only while the line's colour never yields 0.
            if (image.GetBits()[y * 8 + x] != 0)
                plotted.insert({ x, y });
        }
    }
    return plotted;
}

} // namespace

TEST(MemoryImageFill, Values)
{
    // An opaque colour replaces the whole word, alpha included: 0x12 becomes 0xFF.
    EXPECT_EQ(FillOne(0x12345678, Color(255, 0, 0, 255)), 0xFFFF0000u);
    // w = 255 on a transparent pixel: floor(255 * 255 / 256) = 254.
    EXPECT_EQ(FillOne(0x00000000, Color(255, 255, 255, 128)), 0x80FEFEFEu);
    // On opaque black the alpha stays 0xFF and each channel becomes floor(255 * 128 / 256) = 127 =
    // 0x7F.
    EXPECT_EQ(FillOne(0xFF000000, Color(255, 255, 255, 128)), 0xFF7F7F7Fu);
    // A clear colour leaves the pixel as it is.
    EXPECT_EQ(FillOne(0x80123456, Color(255, 255, 255, 0)), 0x80123456u);
}

TEST(MemoryImageFill, IgnoresTheDrawMode)
{
    for (uint32_t before : { 0x00000000u, 0xFF204060u, 0x80808080u })
        EXPECT_EQ(FillOne(before, Color(200, 100, 50, 77), 1), FillOne(before, Color(200, 100, 50, 77), 0));
}

TEST(MemoryImageFill, CountsAChangeAndStaysInside)
{
    MemoryImage image;
    Load(image, Uniform(4, 3, 0));
    int before = image.mChangeCount;
    // Columns -2 to 7 and rows 1 to 5 are asked for; a 4 x 3 image keeps columns 0 to 3 and rows 1
    // to 2, which is the rectangle given to Fill below.
    image.FillRect(Rect(-2, 1, 10, 5), Color(1, 2, 3), 0);
    EXPECT_EQ(image.mChangeCount, before + 1);
    Pixels want = Uniform(4, 3, 0);
    Fill(want, Rect(0, 1, 4, 2), Color(1, 2, 3));
    EXPECT_EQ(Read(image).mWords, want.mWords);
    // Twelve pixels fill words 0 to 11, so word 12 is the first one past them.
    EXPECT_EQ(image.GetBits()[12], MemoryImage::BITS_GUARD_WORD);
    // Rectangles reaching past the int range are cut, not wrapped.
    image.FillRect(Rect(2147483647 - 1, 0, 10, 3), Color(9, 9, 9), 0);
    // The right edge is -2147483647 + 2147483647 = 0, so the rectangle ends just before column 0
    // and touches no pixel.
    image.FillRect(Rect(-2147483647, -5, 2147483647, 10), Color(9, 9, 9), 0);
    EXPECT_EQ(Read(image).mWords, want.mWords);
}

TEST(MemoryImageFill, MatchesThePlainRuleAtEveryLevel)
{
    Material material(77);
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        KernelLevelScope scope(level);
        for (int round = 0; round < 40; ++round) {
            Pixels start = material.Picture(material.Between(1, 40), material.Between(1, 12));
            // The corner is chosen first because the sizes below are limited by the room left
            // beside and under it. That keeps the rectangle inside the picture, so this test is
            // about blending, not clipping.
            Rect rect(material.Next(start.mWidth), material.Next(start.mHeight), 0, 0);
            rect.mWidth = material.Between(0, start.mWidth - rect.mX);
            rect.mHeight = material.Between(0, start.mHeight - rect.mY);
            Color c = material.Colour();
            MemoryImage image;
            Load(image, start);
            // The mode varies here but Fill takes none, so a mode that changed the result would
            // show up as a difference.
            image.FillRect(rect, c, material.Next(2));
            Pixels want = start;
            Fill(want, rect, c);
            ASSERT_EQ(FirstDifference(Read(image), want), "") << LevelName(level) << " round " << round;
        }
    }
}

TEST(MemoryImageLine, ShallowLineSteps)
{
    // At x = 1 and x = 3 the exact line lies at y = 0.5 and 1.5, and both ties go to the lower row
    // number. Rounding relative to the starting end would break the reversed case below.
    std::set<std::pair<int, int>> want = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 }, { 4, 2 } };
    EXPECT_EQ(Plotted(0, 0, 4, 2), want);
    // Drawn from the other end it runs the same way.
    EXPECT_EQ(Plotted(4, 2, 0, 0), want);
}

TEST(MemoryImageLine, SteepLineRunsAlongY)
{
    std::set<std::pair<int, int>> want = { { 0, 0 }, { 0, 1 }, { 1, 2 }, { 1, 3 }, { 2, 4 } };
    EXPECT_EQ(Plotted(0, 0, 2, 4), want);
}

TEST(MemoryImageLine, AStepOutOfTheEndpointsBoxEndsTheLine)
{
    // e runs -2, -1, 0, 1, then the step to row 1 leaves the box (y <= 0.9).
    std::set<std::pair<int, int>> want = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 } };
    // Column 4 stays empty although the line's end lies in it, because the walk stops before
    // plotting there.
    EXPECT_EQ(Plotted(0, 0, 4, 0.9), want);
}

TEST(MemoryImageLine, PixelValues)
{
    MemoryImage image;
    Load(image, Uniform(8, 8, 0));
    image.DrawLine(0, 0, 4, 2, Color::White, 0);
    // A sloped line in opaque white gives 0xFE per channel, while the horizontal line below gives
    // the full 0xFF of a fill.
    EXPECT_EQ(image.GetBits()[0], 0xFFFEFEFEu);
    image.DrawLine(0, 5, 6, 5, Color::White, 0);
    EXPECT_EQ(image.GetBits()[5 * 8 + 3], 0xFFFFFFFFu);

    // Translucent diagonal: c1 = floor((200 * 100 + 128) / 256) = 78,
    // c' = floor((78 * 255 + 127) / 256) = 78; d part floor((40 * 156 + 127) / 256) = 24.
    Load(image, Uniform(8, 8, 0x00282828));
    image.DrawLine(0, 0, 3, 1, Color(200, 200, 200, 100), 0);
    // The two parts add up to 78 + 24 = 102 = 0x66, and the clear pixel becomes opaque.
    EXPECT_EQ(image.GetBits()[0], 0xFF666666u);

    // Additive diagonal: k = floor(100 * 200 / 255) = 78; 200 + 78 saturates.
    Load(image, Uniform(8, 8, 0x10C80A00));
    image.DrawLine(0, 0, 3, 1, Color(200, 200, 200, 100), 1);
    // The other channels do not saturate: 10 + 78 = 88 = 0x58 and 0 + 78 = 0x4E. Alpha goes from
    // 0x10 to 0xFF.
    EXPECT_EQ(image.GetBits()[0], 0xFFFF584Eu);
}

TEST(MemoryImageLine, AxisLinesAreFillsInEveryMode)
{
    Color c(90, 180, 30, 140);
    for (int mode : { 0, 1, 2 }) {
        MemoryImage line, fill;
        Load(line, Uniform(8, 4, 0x80406080));
        Load(fill, Uniform(8, 4, 0x80406080));
        // The ends are swapped and cut to whole pixels, 1 and 6, both included, hence a fill six
        // pixels wide.
        line.DrawLine(6.7, 2, 1.2, 2, c, mode);
        fill.FillRect(Rect(1, 2, 6, 1), c, 0);
        EXPECT_EQ(Read(line).mWords, Read(fill).mWords) << "mode " << mode;
        // This column crosses the row drawn above at (3, 2), so that pixel is blended twice in
        // both images.
        line.DrawLine(3, 0.5, 3, 3.9, c, mode);
        fill.FillRect(Rect(3, 0, 1, 4), c, 0);
        EXPECT_EQ(Read(line).mWords, Read(fill).mWords) << "mode " << mode;
    }
}

TEST(MemoryImageLine, OtherModesDrawNothingButCountAChange)
{
    MemoryImage image;
    Load(image, Uniform(8, 8, 0));
    int before = image.mChangeCount;
    // Mode 2 leaves a sloped line undrawn, unlike the axis lines above, which ignore the mode.
    image.DrawLine(0, 0, 5, 3, Color::White, 2);
    EXPECT_EQ(image.mChangeCount, before + 1);
    EXPECT_EQ(Read(image).mWords, Uniform(8, 8, 0).mWords);
}

TEST(MemoryImageLine, PixelsOutsideTheImageAreSkipped)
{
    MemoryImage image;
    Load(image, Uniform(4, 4, 0));
    image.DrawLine(-3, -1, 9, 5, Color::White, 0);
    image.DrawLine(1e300, 0, -1e300, 3, Color::White, 1);
    image.DrawLine(std::nan(""), 0, 2, 3, Color::White, 0);
    EXPECT_EQ(image.GetBits()[16], MemoryImage::BITS_GUARD_WORD);
    // The first line rises one row for every two columns from (-3, -1), so it passes exactly
    // through (1, 1).
    EXPECT_NE(image.GetBits()[1 * 4 + 1], 0u);
}
