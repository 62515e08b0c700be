/*
 * Checks the triangle fills pixel by pixel by calling entries of gRasterFillTable directly, with
 * none of the float conversion or clipping of RasterizeTriangles in between. The tests build 16.16
 * vertex records, draw them onto a Canvas, and compare the pixels with literal values, with the
 * helpers of RasterPixels.h or with the RefRaster reference. The fixture's helpers reduce one draw
 * to a small answer: the set of covered pixels, columns or rows, or the single pixel (0, 0). The
 * table is global and must be filled before an entry is called, which SetUp does.
 */
#include "RasterTestSupport.h"
#include "ReferenceRaster.h"

#include "framework/raster/RasterFillTable.h"
#include "framework/raster/RasterFixed.h"
#include "framework/raster/RasterPixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

using namespace Kolvi;
using RasterTest::Canvas;
using RasterTest::Coloured;
using RasterTest::Textured;
using RasterTest::TextureOf;

namespace {

// One pixel or one texel in 16.16 fixed point, so ONE / 2 is half a pixel and 0x34000 is 3.25.
constexpr int32_t ONE = 0x10000;

class RasterScan : public ::testing::Test {
protected:
    void SetUp() override { InitRasterFillTable(); }

    // Pixels an opaque white gouraud triangle covers, as (column, row).
    static std::set<std::pair<int, int>> Covered(
        RasterFixedVertex a, RasterFixedVertex b, RasterFixedVertex c)
    {
        // The canvas starts at 0 and the triangle is opaque, so a nonzero pixel is a covered one.
        // The fill gets no size or clip, so callers must keep their vertices within 16 x 16.
        Canvas<uint32_t> canvas(16, 16, 0);
        RasterFixedVertex records[3] = { a, b, c };
        // Null texture and colour will do here because this entry neither reads texels nor
        // modulates.
        gRasterFillTable[RASTER_VARIANT_VERTEX_COLORS](
            records, canvas.Bits(), canvas.Pitch(), nullptr, nullptr);
        std::set<std::pair<int, int>> covered;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (canvas.At(x, y) != 0)
                    covered.insert({ x, y });
        return covered;
    }

    // Columns covered on row 0. The row is sampled at y = 0, the height of the flat top, where the
    // two side edges have not yet moved from left and right.
    static std::set<int> Columns(int32_t left, int32_t right)
    {
        // Flat top: on row 0 the span runs exactly from left to right.
        std::set<int> columns;
        for (auto [x, y] :
            Covered(Coloured(left, 0, ~0u), Coloured(right, 0, ~0u), Coloured(left, 10 * ONE, ~0u)))
            if (y == 0)
                columns.insert(x);
        return columns;
    }

    // Rows covered between top and bottom. The left edge is vertical at column 0 and the right
    // edge stays to the right of it until bottom, so a row that is drawn has at least column 0.
    static std::set<int> Rows(int32_t top, int32_t bottom)
    {
        std::set<int> rows;
        for (auto [x, y] :
            Covered(Coloured(0, top, ~0u), Coloured(8 * ONE, top, ~0u), Coloured(0, bottom, ~0u)))
            rows.insert(y);
        return rows;
    }

    // Draws a small triangle covering pixel (0, 0) whose every texel read
    // is at (u, v), and returns pixel (0, 0).
    template <class Pixel>
    static Pixel DrawAt(RasterVariantIndex index, const std::vector<uint32_t>& texels, int width, int32_t u,
        int32_t v, Pixel before, RasterDrawColor colour = RasterDrawColor(),
        uint32_t vertexColour = 0xFFFFFFFF)
    {
        Canvas<Pixel> canvas(8, 8, before);
        RasterTexture texture = TextureOf(texels, width);
        // With the same (u, v) at the three corners the texture gradients are zero, so the
        // fraction of the first pixel's position cannot shift the texel read.
        RasterFixedVertex records[3]
            = { Textured(0, 0, u, v), Textured(4 * ONE, 0, u, v), Textured(0, 4 * ONE, u, v) };
        for (RasterFixedVertex& r : records) {
            // Coloured unpacks the ARGB value into 16.16 channels. Just those are copied over, so
            // that the record keeps its u and v.
            RasterFixedVertex c = Coloured(r.x, r.y, vertexColour);
            r.a = c.a, r.r = c.r, r.g = c.g, r.b = c.b;
        }
        gRasterFillTable[index](records, canvas.Bits(), canvas.Pitch(), &texture, &colour);
        return canvas.At(0, 0);
    }

    // Draws a flat-coloured triangle and returns pixel (0, 0). The channels are raw 16.16 values,
    // not bytes, so that a test can set an alpha just above a whole number, such as 0x80001.
    template <class Pixel>
    static Pixel GouraudAt(RasterVariantIndex index, int32_t A, int32_t R, int32_t G, int32_t B, Pixel before)
    {
        Canvas<Pixel> canvas(8, 8, before);
        RasterFixedVertex records[3]
            = { RasterTest::Fixed(0, 0), RasterTest::Fixed(4 * ONE, 0), RasterTest::Fixed(0, 4 * ONE) };
        for (RasterFixedVertex& r : records)
            r.a = A, r.r = R, r.g = G, r.b = B;
        RasterDrawColor colour;
        gRasterFillTable[index](records, canvas.Bits(), canvas.Pitch(), nullptr, &colour);
        return canvas.At(0, 0);
    }
};

} // namespace

// A row y is drawn when top rounded up <= y < bottom rounded up. From 0.5 to 2 that is 1 <= y < 2,
// which leaves row 1.
TEST_F(RasterScan, RowsCoverTopInclusiveBottomExclusive)
{
    EXPECT_EQ(Rows(0, 2 * ONE), (std::set<int> { 0, 1 }));
    EXPECT_EQ(Rows(ONE / 2, 2 * ONE), (std::set<int> { 1 }));
    // 2.1, 2.5 and 3.0 all round up to row 3: no row.
    EXPECT_TRUE(Covered(Coloured(0, 0x21999, ~0u), Coloured(8 * ONE, 0x28000, ~0u), Coloured(0, 3 * ONE, ~0u))
                    .empty());
}

TEST_F(RasterScan, SpansCoverLeftInclusiveRightExclusive)
{
    EXPECT_EQ(Columns(3 * ONE, 5 * ONE), (std::set<int> { 3, 4 }));
    EXPECT_EQ(Columns(0x34000, 5 * ONE), (std::set<int> { 4 }));
    EXPECT_EQ(Columns(3 * ONE, 0x3E666), (std::set<int> { 3 }));
    EXPECT_TRUE(Columns(0x34000, 0x3E666).empty());
}

// A middle vertex on the long edge leaves a triangle with no width and neither a left nor a right
// side. In the second case 9 * ONE + 3 is three times 0x30001, so at the middle vertex the long
// edge has gone a third of its way and its x is 9 * ONE / 3 = 3 * ONE.
TEST_F(RasterScan, MidVertexOnTheLongEdgeDrawsNothing)
{
    EXPECT_TRUE(Covered(Coloured(0, 0, ~0u), Coloured(ONE * 4, ONE * 4, ~0u), Coloured(ONE * 8, ONE * 8, ~0u))
                    .empty());
    // Not collinear as drawn by hand, but xAtMid equals mid.x at 16.16.
    EXPECT_TRUE(
        Covered(Coloured(0, 0, ~0u), Coloured(3 * ONE, 0x30001, ~0u), Coloured(9 * ONE, 9 * ONE + 3, ~0u))
            .empty());
}

TEST_F(RasterScan, FlatTopAndFlatBottomDrawTheirRows)
{
    EXPECT_EQ(Rows(0, 3 * ONE), (std::set<int> { 0, 1, 2 }));
    // The sides run from (4, 0) to 0 and 8 on row 3. On row 1 they are at 2.67 and 5.33, giving
    // columns 3 to 5; row 3 is the excluded bottom.
    auto flatBottom
        = Covered(Coloured(4 * ONE, 0, ~0u), Coloured(0, 3 * ONE, ~0u), Coloured(8 * ONE, 3 * ONE, ~0u));
    std::set<int> rows;
    for (auto [x, y] : flatBottom)
        rows.insert(y);
    EXPECT_EQ(rows, (std::set<int> { 1, 2 })); // row 0 meets only the apex
}

// The orders tried include c, b, a, which turns the winding round. The odd low bits in the
// coordinates give a difference in edge rounding the chance to show.
TEST_F(RasterScan, RecordOrderDoesNotMatter)
{
    RasterFixedVertex a = Coloured(0x12345, 0x4567, ~0u), b = Coloured(0xB1234, 0x61234, ~0u),
                      c = Coloured(0x31234, 0xD9876, ~0u);
    auto expected = Covered(a, b, c);
    // Without this, fills that drew nothing would pass the comparisons below.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Covered(b, c, a), expected);
    EXPECT_EQ(Covered(c, a, b), expected);
    EXPECT_EQ(Covered(c, b, a), expected);
}

TEST_F(RasterScan, RecordsAreLeftUnchangedByEveryFill)
{
    std::vector<uint32_t> texels(16, 0x80FF8040u);
    RasterTexture texture = TextureOf(texels, 4);
    RasterDrawColor colour { 128, 200, 100, 50 };
    // Runs through the whole table, including the 16-bit formats, on one 32-bit canvas. The pitch
    // is in bytes and those fills write two bytes a pixel, so they stay within the same rows.
    for (unsigned index = 0; index < RASTER_VARIANT_COUNT; ++index) {
        RasterFixedVertex records[3] = { Coloured(0, 0, 0x80FF7F01u), Coloured(6 * ONE, ONE, 0xFF102030u),
            Coloured(2 * ONE, 6 * ONE, 0x40FFFFFFu) };
        records[1].u = 3 * ONE, records[2].v = 3 * ONE;
        RasterFixedVertex before[3];
        // Taken after u and v are set, and as raw bytes, so that padding, if there is some,
        // compares equal too.
        std::memcpy(before, records, sizeof(records));
        Canvas<uint32_t> canvas(8, 8, 0x11223344u);
        gRasterFillTable[index](records, canvas.Bits(), canvas.Pitch(), &texture, &colour);
        EXPECT_EQ(std::memcmp(before, records, sizeof(records)), 0) << "entry " << index;
    }
}

// A texel alpha of 8 or less leaves the pixel alone, 240 or more writes the texel outright, and
// the values between are blended. The four alphas tested sit on either side of the two limits.
TEST_F(RasterScan, BlendedTexelAlphaThresholds)
{
    const uint32_t D = 0xFF204060u;
    for (uint32_t t : { 8u, 9u, 239u, 240u }) {
        const uint32_t T = (t << 24) | 0x123456u;
        // The index is a set of bits: 0x10 textured, 0x08 blended, 0x04 vertex colours, 0x02
        // modulated, 0x01 filtered. The format is 0x00 for ARGB8888, 0x20 for 0x888, 0x40 for
        // 0x565 and 0x60 for 0x555.
        uint32_t argb = DrawAt<uint32_t>(0x18, { T }, 1, 0, 0, D);
        uint32_t rgb = DrawAt<uint32_t>(0x38, { T }, 1, 0, 0, D);
        uint16_t p565 = DrawAt<uint16_t>(0x58, { T }, 1, 0, 0, 0x8410);
        uint16_t p555 = DrawAt<uint16_t>(0x78, { T }, 1, 0, 0, 0x4210);
        if (t == 8) {
            EXPECT_EQ(argb, D);
            EXPECT_EQ(rgb, D);
            EXPECT_EQ(p565, 0x8410);
            EXPECT_EQ(p555, 0x4210);
        } else if (t == 240) {
            // ARGB8888 forces the alpha byte to 0xFF, while 0x888 stores the texel as it is, with
            // 0xF0 still in its top byte.
            EXPECT_EQ(argb, 0xFF123456u);
            EXPECT_EQ(rgb, T);
            EXPECT_EQ(p565, Pack565(T));
            EXPECT_EQ(p555, Pack555(T));
        } else {
            // The expected values come from the pixel helpers themselves, so these lines check
            // which branch is taken and with what alpha, not the blend arithmetic.
            EXPECT_EQ(argb, BlendPixelArgb(D, T, t));
            EXPECT_EQ(rgb, Blend888(D, T, t));
            EXPECT_EQ(p565, Blend565(0x8410, T, t));
            EXPECT_EQ(p555, Blend555(0x4210, T, t));
        }
    }
}

// Interpolated alpha is compared with its fraction, unlike a texel's: 8.0 is skipped and 0x80001
// is blended as 8. At the top, 240.0 still blends and the next value up, 0xF00001, is opaque,
// whereas a texel alpha of 240 is already opaque.
TEST_F(RasterScan, GouraudAlphaThresholds)
{
    const uint32_t D = 0xFF0000FFu;
    const int32_t R = 0xFF0000, G = 0x7F0000, B = 0x100000;
    EXPECT_EQ(GouraudAt<uint32_t>(0x04, 0x80000, R, G, B, D), D);
    EXPECT_EQ(GouraudAt<uint32_t>(0x04, 0x80001, R, G, B, D), BlendGouraudArgb(D, R, G, B, 8));
    EXPECT_EQ(GouraudAt<uint32_t>(0x04, 0xF00000, R, G, B, D), BlendGouraudArgb(D, R, G, B, 240));
    EXPECT_EQ(GouraudAt<uint32_t>(0x04, 0xF00001, R, G, B, D), GouraudOpaqueArgb(R, G, B));
    // Channels are cut to whole levels, not rounded: 0x7F8000 is 127.5 and is stored as 0x7F.
    EXPECT_EQ(GouraudAt<uint32_t>(0x04, 0xF00001, 0x123456, 0xABCDEF, 0x7F8000, D), 0xFF12AB7Fu);
    // Half of red 255 over half of blue 255: both come to 127.5 and are cut to 0x7F.
    EXPECT_EQ(GouraudAt<uint32_t>(0x04, 0x800000, 0xFF0000, 0, 0, D), 0xFF7F007Fu);
    // The blended and filter bits make no difference without a texture.
    EXPECT_EQ(GouraudAt<uint32_t>(0x0D, 0x80001, R, G, B, D), BlendGouraudArgb(D, R, G, B, 8));

    // In 0x888 the top byte depends on the branch: 0xFF for an opaque write, 0 for a blended one,
    // and the old byte when the pixel is skipped.
    EXPECT_EQ(GouraudAt<uint32_t>(0x24, 0xF00001, 0x7F8000, 0x10000, 0xFF0000, D), 0xFF7F01FFu);
    EXPECT_EQ(GouraudAt<uint32_t>(0x24, 0xF00000, 0x7F8000, 0x10000, 0xFF0000, D) >> 24, 0u);
    EXPECT_EQ(GouraudAt<uint32_t>(0x24, 0x80000, 0x7F8000, 0x10000, 0xFF0000, D), D);

    // a' = 240 in 565 and 555: k = 1, the destination keeps 1/32.
    EXPECT_EQ(GouraudAt<uint16_t>(0x44, 0xF00000, 0, 0, 0, 0xFFFF), 0x0020);
    EXPECT_EQ(GouraudAt<uint16_t>(0x44, 0xF00001, R, 0, B, 0x0000), Pack565(0xFF0010));
    // A black source adds nothing to the pixel, so the blend comes down to fading the destination.
    EXPECT_EQ(GouraudAt<uint16_t>(0x64, 0x80001, 0, 0, 0, 0x7FFF), Fade555(0x7FFF, 8));
    EXPECT_EQ(GouraudAt<uint16_t>(0x64, 0x80000, 0, 0, 0, 0x7FFF), 0x7FFF);
}

// Without the blended bit, the texel alpha times the draw alpha picks the branch, and there is no
// low cut-off. For white texels, alpha 241 gives 255 * 241 >> 8 = 240, which is opaque; 240 gives
// 239, which blends. The colours scale the same way: 255 becomes 0xFE and 128 becomes 0x7F.
TEST_F(RasterScan, ModulatedWithoutBlendThresholds)
{
    const uint32_t D = 0xFF204060u, T = 0xFFFFFFFFu;
    RasterDrawColor colour { 241, 255, 128, 0 };
    EXPECT_EQ(DrawAt<uint32_t>(0x12, { T }, 1, 0, 0, D, colour), 0xFFFE7F00u);
    colour.a = 240;
    EXPECT_EQ(DrawAt<uint32_t>(0x12, { T }, 1, 0, 0, D, colour), BlendPixelArgb(D, 0xFE7F00u, 239));
    colour.a = 255;
    EXPECT_EQ(DrawAt<uint32_t>(0x32, { T }, 1, 0, 0, D, colour), 0x00FE7F00u);
    colour.a = 0;
    // At alpha 0 the blend still runs, and its rounding takes one level off each channel: 255
    // becomes 254 here, and 31 becomes 30 in the 0x555 case below.
    EXPECT_EQ(DrawAt<uint32_t>(0x32, { T }, 1, 0, 0, 0xFFFFFFFFu, colour), 0xFFFEFEFEu);
    EXPECT_EQ(DrawAt<uint16_t>(0x72, { T }, 1, 0, 0, 0x7FFF, colour), 0x7BDE);
    // a' = 0 over alpha 0: the pixel is left as it was.
    EXPECT_EQ(DrawAt<uint32_t>(0x12, { T }, 1, 0, 0, 0x00ABCDEFu, colour), 0x00ABCDEFu);
}

// What a texel becomes in each format. A read outside the texture gives 0, which the plain entries
// write as black and the blended ones skip, since its alpha is 0.
TEST_F(RasterScan, TexelWritesByFormat)
{
    EXPECT_EQ(DrawAt<uint32_t>(0x10, { 0x00123456u }, 1, 0, 0, 0), 0xFF123456u);
    EXPECT_EQ(DrawAt<uint32_t>(0x10, { 0x00123456u }, 1, 5 * ONE, 0, 0), 0xFF000000u); // out of range
    EXPECT_EQ(DrawAt<uint32_t>(0x18, { 0xF0123456u }, 1, 0, 0, 0), 0xFF123456u);
    // v = 7 is past the single row, so the texel is 0 and the old pixel stays.
    EXPECT_EQ(DrawAt<uint32_t>(0x18, { 0xF0123456u }, 1, 0, 7 * ONE, 0x01020304u), 0x01020304u);
    EXPECT_EQ(DrawAt<uint32_t>(0x30, { 0x80FF8040u }, 1, 0, 0, 0), 0x80FF8040u);
    EXPECT_EQ(DrawAt<uint32_t>(0x30, { 0x80FF8040u }, 1, 0, ONE, 0xFFFFFFFFu), 0u);
    // Red gives 0x7F and blue 0x7E, one less than the vertex colour blend leaves of the same
    // destination at alpha 0x80.
    EXPECT_EQ(DrawAt<uint32_t>(0x38, { 0x80FF0000u }, 1, 0, 0, 0xFF0000FFu), 0xFF7F007Eu);
    // Low bits are dropped: 0xFF, 0x80 and 0x40 become 31, 32 and 8, which pack to 0xFC08. In
    // 0x555 green has five bits, so 0x80 becomes 16 and the pixel is 0x7E08.
    EXPECT_EQ(DrawAt<uint16_t>(0x50, { 0x80FF8040u }, 1, 0, 0, 0), 0xFC08);
    EXPECT_EQ(DrawAt<uint16_t>(0x50, { 0xFFFFFFFFu }, 1, 0, 0, 0), 0xFFFF);
    EXPECT_EQ(DrawAt<uint16_t>(0x50, { 0xFFFFFFFFu }, 1, ONE, 0, 0x1234), 0x0000);
    EXPECT_EQ(DrawAt<uint16_t>(0x70, { 0x80FF8040u }, 1, 0, 0, 0), 0x7E08);
    EXPECT_EQ(DrawAt<uint16_t>(0x70, { 0xFFFFFFFFu }, 1, 0, 0, 0), 0x7FFF);
}

// The range check is on the texel's place in the whole array, not on u alone. With width 2, u = 2
// and v = 0 give place 2, the first texel of the next row; u = 2 and v = 1 give place 4, past the
// end, which reads as 0 and is written as opaque black.
TEST_F(RasterScan, UCrossingTheRowEndReadsTheNextRow)
{
    std::vector<uint32_t> texels = { 0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u };
    EXPECT_EQ(DrawAt<uint32_t>(0x10, texels, 2, 2 * ONE, 0, 0), 0xFF000003u);
    EXPECT_EQ(DrawAt<uint32_t>(0x10, texels, 2, 2 * ONE, ONE, 0), 0xFF000000u);
}

// White texel, white vertices and a draw colour of 128 leave 0x7F in each channel. That is 15 in
// five bits and 31 in six, hence 0x7BEF in 0x565 and 0x3DEF in 0x555.
TEST_F(RasterScan, ModulatedVertexColours)
{
    RasterDrawColor colour { 255, 128, 128, 128 };
    EXPECT_EQ(DrawAt<uint16_t>(0x56, { 0xFFFFFFFFu }, 1, 0, 0, 0, colour), 0x7BEF);
    EXPECT_EQ(DrawAt<uint16_t>(0x76, { 0xFFFFFFFFu }, 1, 0, 0, 0, colour), 0x3DEF);
}

TEST_F(RasterScan, FilterExamples)
{
    // Centre of four opaque white texels: F = 0xFCFBFBFB, stored as it is.
    std::vector<uint32_t> white(4, 0xFFFFFFFFu);
    EXPECT_EQ(DrawAt<uint32_t>(0x39, white, 2, ONE, ONE, 0), 0xFCFBFBFBu);
    // su on a texel boundary: column 3 gets all but 1/65536 of the weight.
    std::vector<uint32_t> row = { 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFFC86432u, 0xFFFFFFFFu };
    // Even a texel with nearly all the weight loses a little: alpha 0xFF comes out as 0xFE, and
    // the colours shrink with it, 0xC8 * 0xFE >> 8 = 0xC6.
    EXPECT_EQ(DrawAt<uint32_t>(0x39, row, 5, 0x38000, 0x8000, 0), 0xFEC66331u);
    // Within half a texel of the left side the left neighbour is the last
    // texel of the row above.
    std::vector<uint32_t> grid = { 0, 0, 0, 0xFF0000FFu, 0xFFFF0000u, 0, 0, 0 };
    // Half a texel is taken off u and v before filtering, so this samples at (-0.5, 1), midway
    // between the blue and the red texel. The reference call below takes the position with that
    // half already removed.
    EXPECT_EQ(DrawAt<uint32_t>(0x39, grid, 4, 0, 0x18000, 0), 0xFE7E007Eu);
    EXPECT_EQ(RefRaster::Filter(TextureOf(grid, 4), -0x8000, 0x10000), 0xFE7E007Eu);
    // On the first row there is none: the pull is toward transparent black.
    EXPECT_EQ(RefRaster::Filter(TextureOf(grid, 4), -0x8000, 0) >> 24, 0u);
    // A uniform opaque colour filtered through 0x19 is written opaquely.
    std::vector<uint32_t> grey(9, 0xFF808080u);
    uint32_t fa = 0xFE; // fu = fv = 1: all the weight on one texel
    // 0x80 * 0xFE >> 8 = 0x7F, so the expected pixel is 0xFF7F7F7F.
    uint32_t c = (0x80 * fa) >> 8;
    EXPECT_EQ(
        DrawAt<uint32_t>(0x19, grey, 3, ONE + ONE / 2, ONE + ONE / 2, 0), 0xFF000000u | c << 16 | c << 8 | c);
}

// Rounds down towards minus infinity, not towards zero: -0.25 gives -1. Sample positions left of
// the texture depend on this to find their left neighbour.
TEST(RasterFixedPoint, TexelFloor)
{
    EXPECT_EQ(FixedTexelFloor(0x34000), 0x30000);
    EXPECT_EQ(FixedTexelFloor(0), 0);
    EXPECT_EQ(FixedTexelFloor(-0x4000), -0x10000);
    EXPECT_EQ(FixedTexelFloor(-0x10000), -0x10000);
}

TEST_F(RasterScan, NearHorizontalEdgeStaysInsideTheTriangle)
{
    // 400 pixels across and less than 0.012 pixel tall across the row
    // boundary y = 10: the edge's step product overflows 64 bits, and its x
    // on row 10 would land well outside the triangle.
    const int32_t left = 100 * ONE, right = 500 * ONE;
    for (int32_t height : { 300, 411, 559, 633, 700, 781 }) {
        // Row 10 falls between the two heights, so the steep-stepping edge is really sampled
        // there.
        const int32_t above = 10 * ONE - height / 2, below = above + height;
        // The cases below mean nothing unless the step overflows, so stop if it does not.
        ASSERT_TRUE(RasterFixed::StepOverflows(right - left, RasterFixed::Reciprocal(below - above)));
        struct Case {
            RasterFixedVertex a, b, c;
            // Last row the triangle may touch. A third vertex at y = 40 excludes row 40 and gives
            // 39; one within 5/65536 of y = 10 leaves row 10 alone.
            int lastRow;
        } cases[] = {
            // The short upper edge overflows.
            { Coloured(left, above, ~0u), Coloured(right, below, ~0u), Coloured(300 * ONE, 40 * ONE, ~0u),
                39 },
            { Coloured(right, above, ~0u), Coloured(left, below, ~0u), Coloured(300 * ONE, 40 * ONE, ~0u),
                39 },
            // The long edge overflows too.
            { Coloured(left, above, ~0u), Coloured(right, below, ~0u), Coloured(300 * ONE, 10 * ONE + 5, ~0u),
                10 },
            { Coloured(right, above, ~0u), Coloured(left, below, ~0u), Coloured(300 * ONE, 10 * ONE - 5, ~0u),
                10 },
        };
        // Plain vertex colours, then textured and blended with vertex colours, then the same with
        // filtering in 0x565.
        for (RasterVariantIndex index : { 0x04u, 0x1Cu, 0x5Du }) {
            for (const Case& c : cases) {
                std::vector<uint32_t> texels(64, 0x80FFFFFFu);
                RasterTexture texture = TextureOf(texels, 8);
                RasterDrawColor colour;
                RasterFixedVertex records[3] = { c.a, c.b, c.c };
                if (index & RASTER_VARIANT_TEXTURED) {
                    records[1].u = 8 * ONE;
                    records[2].v = 8 * ONE;
                }
                // A wide canary border catches what an unguarded edge writes.
                if (index < 0x40) {
                    Canvas<uint32_t> canvas(640, 48, 0, 256), before = canvas, reference = canvas;
                    gRasterFillTable[index](records, canvas.Bits(), canvas.Pitch(), &texture, &colour);
                    // The reference draws on its own copy, and the comparison of All() below takes
                    // in the border as well as the drawable pixels.
                    RefRaster::Fill(index, records, reference.Bits(), reference.Pitch(), &texture, &colour);
                    // Column 500 is the excluded right end, so 499 is the last one allowed.
                    EXPECT_TRUE(canvas.UnchangedOutside(before, 100, 10, 499, c.lastRow))
                        << index << " " << height;
                    EXPECT_EQ(canvas.All(), reference.All()) << index;
                } else {
                    Canvas<uint16_t> canvas(640, 48, 0, 256), before = canvas, reference = canvas;
                    gRasterFillTable[index](records, canvas.Bits(), canvas.Pitch(), &texture, &colour);
                    RefRaster::Fill(index, records, reference.Bits(), reference.Pitch(), &texture, &colour);
                    EXPECT_TRUE(canvas.UnchangedOutside(before, 100, 10, 499, c.lastRow))
                        << index << " " << height;
                    EXPECT_EQ(canvas.All(), reference.All()) << index;
                }
            }
        }
    }
}

TEST_F(RasterScan, OddAndNegativePitch)
{
    // A pitch that is not a whole number of pixels is rounded down to one;
    // a negative pitch walks the rows upward.
    Canvas<uint32_t> canvas(8, 8, 0, 8, 1);
    RasterFixedVertex records[3]
        = { Coloured(0, 0, ~0u), Coloured(4 * ONE, 0, ~0u), Coloured(0, 4 * ONE, ~0u) };
    // One pad pixel makes the stride 25 pixels, or 100 bytes. The 103 passed here must act as 100,
    // or row 3 would start 9 bytes too far along.
    gRasterFillTable[0x04](records, canvas.Bits(), canvas.Pitch() + 3, nullptr, nullptr);
    EXPECT_EQ(canvas.At(0, 3), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(3, 0), 0xFFFFFFFFu);

    Canvas<uint16_t> flipped(8, 8, 0);
    // Starting at canvas row 7 and stepping back, triangle row y lands on canvas row 7 - y. So (0,
    // 4) belongs to row 3, which is one pixel wide, and (3, 7) to row 0.
    gRasterFillTable[0x44](records, &flipped.At(0, 7), -flipped.Pitch(), nullptr, nullptr);
    EXPECT_EQ(flipped.At(0, 4), 0xFFFF);
    EXPECT_EQ(flipped.At(3, 7), 0xFFFF);
    EXPECT_EQ(flipped.At(3, 4), 0x0000);
}
