/*
 * Checks how RasterizeTriangles turns float vertices, a clip rectangle and drawing options into
 * calls of the fill table, and what reaches the pixels in the end. The RasterizerSpy tests replace
 * the table with recording functions and look at the chosen index and the 16.16 records; no pixels
 * are written there. The Rasterizer tests first call InitRasterFillTable and then look at a
 * Canvas. Both kinds share the one global table, so a test that puts other entries in it has to
 * restore or refill it.
 */
#include "RasterTestSupport.h"

#include "framework/raster/RasterFillTable.h"
#include "framework/raster/Rasterizer.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

using namespace Kolvi;
using RasterTest::Canvas;
using RasterTest::SpyCall;
using RasterTest::SpyCalls;
using RasterTest::TextureImage;

namespace {

// Builds a strip vertex. Position is in pixels, while u and v are fractions of the texture's size:
// u = 0.5 in an image 300 wide is texel 150.
TriVertex V(float x, float y, float u = 0, float v = 0, uint32_t color = 0xFFFFFFFF)
{
    TriVertex t;
    t.x = x;
    t.y = y;
    t.u = u;
    t.v = v;
    t.color = color;
    return t;
}

class RasterizerSpy : public ::testing::Test {
protected:
    void SetUp() override { RasterTest::InstallSpyTable(); }

    // Draws into mCanvas with defaults that set no option bits, so that a test names just the
    // option it is about. A draw without a texture passes vertexColours as true, which puts 0x04
    // in the index.
    void Draw(const std::vector<TriVertex>& strip, const RasterTextureView* texture = nullptr,
        const Color& colour = Color::White, int format = RASTER_FORMAT_ARGB8888, bool filter = false,
        bool vertexColours = false, const Rect& clip = Rect(0, 0, 64, 64))
    {
        RasterizeTriangles(strip.data(), int(strip.size()), texture, colour, 0, clip, mCanvas.Bits(),
            mCanvas.Pitch(), format, filter, vertexColours);
    }

    // EXPECT_EQ does not end the test, so with no call recorded this returns ~0u, which matches no
    // table index, instead of reading an empty list.
    unsigned OnlyIndex()
    {
        EXPECT_EQ(SpyCalls().size(), 1u);
        return SpyCalls().empty() ? ~0u : SpyCalls()[0].mIndex;
    }

    // Saves the table when the fixture is constructed, before SetUp installs the spies, and puts
    // it back when the fixture is destroyed.
    RasterTest::TableSwap mSwap;
    Canvas<uint32_t> mCanvas { 64, 64, 0 };
    // Lies wholly inside the default clip, so nothing is cut and one draw gives one call.
    std::vector<TriVertex> mTriangle { V(1, 1, 0, 0), V(9, 2, 1, 0), V(3, 8, 0, 1) };
};

TextureImage OpaqueImage(int width, int height)
{
    return TextureImage(width, height, 0xFF336699u);
}

} // namespace

// vShift is 16 less the number of times the width can be halved before it reaches 1. 256 takes
// eight halvings and gives 8; 300 goes 150, 75, 37, 18, 9, 4, 2, 1 and gives 8 too. Widths 0 and 1
// take none and give 16.
TEST(RasterTexture, VShiftCountsHalvings)
{
    std::vector<uint32_t> pixels(300 * 2);
    struct Case {
        int width, shift;
    } cases[] = { { 0, 16 }, { 1, 16 }, { 2, 15 }, { 3, 15 }, { 256, 8 }, { 300, 8 } };
    for (const Case& c : cases)
        EXPECT_EQ(MakeRasterTexture(pixels.data(), c.width, 2).vShift, c.shift) << c.width;
    RasterTexture t = MakeRasterTexture(pixels.data(), 300, 2);
    // The limits are the last column and the last row in 16.16, not the width and height.
    EXPECT_EQ(t.uLimit, 299 << 16);
    EXPECT_EQ(t.vLimit, 1 << 16);
    EXPECT_EQ(t.texelCount, 600u);
    EXPECT_EQ(t.height, 2);
}

TEST_F(RasterizerSpy, FixedPointOfVertices)
{
    std::vector<TriVertex> strip = { V(10.75f, 1, 0.5f, 0.25f, 0x80FF0000u), V(20, 2), V(12, 9) };
    TextureImage image = OpaqueImage(300, 8);
    Draw(strip, image.View(), Color::White, RASTER_FORMAT_ARGB8888, false, true);
    ASSERT_EQ(SpyCalls().size(), 1u);
    const RasterFixedVertex& v = SpyCalls()[0].mVertices[0];
    // 10.75 * 65536 = 0xAC000. Colour bytes move up by 16 bits, so alpha 0x80 becomes 0x800000.
    EXPECT_EQ(v.x, 0xAC000);
    EXPECT_EQ(v.y, 0x10000);
    EXPECT_EQ(v.a, 0x800000);
    EXPECT_EQ(v.r, 0xFF0000);
    EXPECT_EQ(v.g, 0);
    EXPECT_EQ(v.b, 0);
    // 0.5 of 300 columns is 150, and 0.25 of 8 rows is 2.
    EXPECT_EQ(v.u, 150 << 16);
    EXPECT_EQ(v.v, 2 << 16);
    EXPECT_EQ(SpyCalls()[0].mTexture.vShift, 8);
    // The texture refers to the image's own pixels, so they must stay alive while the triangle is
    // drawn.
    EXPECT_EQ(SpyCalls()[0].mTexture.bits, image.Bits());
}

// A strip of n vertices gives n - 2 triangles. Every second one has its last two vertices swapped,
// so that it winds the same way as its neighbours: vertices 2, 3, 4 are passed on as 2, 4, 3. Each
// x is the vertex's position in the strip, so x alone tells them apart.
TEST_F(RasterizerSpy, StripOrder)
{
    std::vector<TriVertex> strip = { V(1, 1), V(2, 9), V(3, 1), V(4, 9), V(5, 1) };
    auto xs = [](const SpyCall& call) {
        return std::vector<int> { call.mVertices[0].x >> 16, call.mVertices[1].x >> 16,
            call.mVertices[2].x >> 16 };
    };
    // Four vertices first, then five, so that the strip ends once on a swapped triangle and once
    // on an unswapped one.
    strip.resize(4);
    Draw(strip, nullptr, Color::White, RASTER_FORMAT_ARGB8888, false, true);
    ASSERT_EQ(SpyCalls().size(), 2u);
    EXPECT_EQ(xs(SpyCalls()[0]), (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(xs(SpyCalls()[1]), (std::vector<int> { 2, 4, 3 }));
    SpyCalls().clear();
    strip.push_back(V(5, 1));
    Draw(strip, nullptr, Color::White, RASTER_FORMAT_ARGB8888, false, true);
    ASSERT_EQ(SpyCalls().size(), 3u);
    EXPECT_EQ(xs(SpyCalls()[2]), (std::vector<int> { 3, 4, 5 }));
}

TEST_F(RasterizerSpy, FewerThanThreeVerticesDrawNothing)
{
    TextureImage image(4, 4, 0);
    // Counts 0 to 2 are passed explicitly, although the array holds three vertices.
    for (int count = 0; count < 3; ++count) {
        RasterizeTriangles(mTriangle.data(), count, image.View(), Color::White, 0, Rect(0, 0, 64, 64),
            mCanvas.Bits(), mCanvas.Pitch(), RASTER_FORMAT_ARGB8888, false, false);
    }
    EXPECT_TRUE(SpyCalls().empty());
}

// Opaque white leaves the modulate bit out; an alpha of 254 is enough to set it, which turns 0x04
// into 0x06.
TEST_F(RasterizerSpy, ModulateBitFollowsTheDrawColour)
{
    Draw(mTriangle, nullptr, Color(255, 255, 255, 255), RASTER_FORMAT_ARGB8888, false, true);
    EXPECT_EQ(OnlyIndex(), 0x04u);
    SpyCalls().clear();
    Draw(mTriangle, nullptr, Color(255, 255, 255, 254), RASTER_FORMAT_ARGB8888, false, true);
    EXPECT_EQ(OnlyIndex(), 0x06u);
    EXPECT_EQ(SpyCalls()[0].mColour.a, 254);
}

// The blended bit is set by a texture with alpha or by filtering. Filtering an opaque image gives
// 0x19, not 0x11, since a filtered texel can come out with an alpha below 255.
TEST_F(RasterizerSpy, BlendedByAlphaFlagsOrFilter)
{
    TextureImage opaque = OpaqueImage(4, 4);
    Draw(mTriangle, opaque.View());
    EXPECT_EQ(OnlyIndex(), 0x10u);
    SpyCalls().clear();
    Draw(mTriangle, opaque.View(), Color::White, RASTER_FORMAT_ARGB8888, true);
    EXPECT_EQ(OnlyIndex(), 0x19u);

    TextureImage translucent = OpaqueImage(4, 4);
    // One translucent pixel out of sixteen is enough. View works out the alpha flag on each call,
    // so it sees this change.
    translucent.Bits()[5] = 0x80FFFFFFu;
    SpyCalls().clear();
    Draw(mTriangle, translucent.View());
    EXPECT_EQ(OnlyIndex(), 0x18u);
}

// Codes that match no format, here 0x1234 and 0, are drawn as ARGB8888. The spies write nothing,
// so the 32-bit canvas does for the 16-bit codes as well.
TEST_F(RasterizerSpy, FormatCodes)
{
    struct Case {
        int code;
        unsigned bits;
    } cases[] = { { 0x8888, 0x00 }, { 0x888, 0x20 }, { 0x565, 0x40 }, { 0x555, 0x60 }, { 0x1234, 0x00 },
        { 0, 0x00 } };
    for (const Case& c : cases) {
        SpyCalls().clear();
        Draw(mTriangle, nullptr, Color::White, c.code, false, true);
        EXPECT_EQ(OnlyIndex(), 0x04u | c.bits) << std::hex << c.code;
    }
}

TEST_F(RasterizerSpy, ClipCutsAtTheLastColumnAndRow)
{
    // The slanted side is the line x + y = 40, and the clip's far corner (11, 22) is well inside
    // it, so what is left is the whole clip box. It may arrive as several triangles, hence the
    // extremes over the calls.
    Draw({ V(0, 0), V(40, 0), V(0, 40) }, nullptr, Color::White, RASTER_FORMAT_ARGB8888, false, true,
        Rect(2, 3, 10, 20));
    ASSERT_FALSE(SpyCalls().empty());
    int32_t maxX = INT32_MIN, maxY = INT32_MIN, minX = INT32_MAX, minY = INT32_MAX;
    for (const SpyCall& call : SpyCalls()) {
        for (const RasterFixedVertex& v : call.mVertices) {
            maxX = std::max(maxX, v.x), maxY = std::max(maxY, v.y);
            minX = std::min(minX, v.x), minY = std::min(minY, v.y);
        }
    }
    // The far sides are at 2 + 10 - 1 = 11 and 3 + 20 - 1 = 22. They may be off by 2/65536 of a
    // pixel; the near sides must be exact.
    EXPECT_NEAR(maxX, 11 << 16, 2);
    EXPECT_NEAR(maxY, 22 << 16, 2);
    EXPECT_EQ(minX, 2 << 16);
    EXPECT_EQ(minY, 3 << 16);
}

TEST(Rasterizer, DrawsInsideTheClipUpToItsLastLine)
{
    InitRasterFillTable();
    Canvas<uint32_t> canvas(16, 16, 0), before = canvas;
    // Reaches far past the clip on each side, so the edges of the drawn area come from the clip
    // alone.
    std::vector<TriVertex> strip = { V(-20, -20), V(60, -20), V(-20, 60) };
    RasterizeTriangles(strip.data(), 3, nullptr, Color::White, 0, Rect(2, 3, 5, 4), canvas.Bits(),
        canvas.Pitch(), RASTER_FORMAT_ARGB8888, false, true);
    // The box is 2..6 x 3..6; spans and rows end before its far lines.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(canvas.At(x, y), (x >= 2 && x <= 5 && y >= 3 && y <= 5) ? 0xFFFFFFFFu : 0u)
                << x << "," << y;
    // The loop above looks at the 16 x 16 drawable pixels; this takes in the canary border too.
    EXPECT_TRUE(canvas.UnchangedOutside(before, 2, 3, 5, 5));
}

TEST(Rasterizer, NonFiniteVerticesDrawNothing)
{
    InitRasterFillTable();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Canvas<uint32_t> canvas(16, 16, 0), before = canvas;
    // One coordinate that is not finite is enough to drop the triangle, whether it is x or y, NaN
    // or infinity.
    for (const std::vector<TriVertex>& strip : { std::vector<TriVertex> { V(nan, 1), V(9, 2), V(3, 8) },
             std::vector<TriVertex> { V(1, 1), V(9, inf), V(3, 8) },
             std::vector<TriVertex> { V(nan, nan), V(nan, 2), V(3, nan) } }) {
        RasterizeTriangles(strip.data(), 3, nullptr, Color::White, 0, Rect(0, 0, 16, 16), canvas.Bits(),
            canvas.Pitch(), RASTER_FORMAT_ARGB8888, false, true);
    }
    EXPECT_EQ(canvas.All(), before.All());
    // Texture coordinates that are not numbers read nothing outside the texture.
    TextureImage image = OpaqueImage(4, 4);
    // The positions are finite here, so the triangle can be drawn. The coordinates are NaN,
    // infinite or far too large for 16.16, and they must not lead to a read outside the texture.
    std::vector<TriVertex> strip = { V(1, 1, nan, inf), V(9, 2, 1e30f, -1e30f), V(3, 8, 0.5f, nan) };
    RasterizeTriangles(strip.data(), 3, image.View(), Color::White, 0, Rect(0, 0, 16, 16), canvas.Bits(),
        canvas.Pitch(), RASTER_FORMAT_ARGB8888, true, false);
    // Asks just that the writes stay on the drawable area; the pixel values are left open.
    EXPECT_TRUE(canvas.UnchangedOutside(before, 0, 0, 15, 15));
}

TEST(Rasterizer, NearHorizontalEdgeStaysInsideTheTriangleAndTheClip)
{
    InitRasterFillTable();
    TextureImage image = OpaqueImage(64, 64);
    for (int step = 0; step < 16; ++step) {
        const float half = 0.002f + 0.00025f * float(step); // 0.004 to 0.0115 pixel tall
        for (int format : { 0x8888, 0x888 }) {
            // The wide top edge of a slightly rotated image.
            Canvas<uint32_t> canvas(640, 48, 0, 256), before = canvas;
            // The clip runs from column 50 to 599, wider than the image, so the limits of 100 and
            // 499 below come from the triangles themselves. The bottom right corner is just below
            // y = 40, which makes 40 the last row.
            std::vector<TriVertex> strip = { V(100, 10 - half, 0, 0), V(500, 10 + half, 1, 0),
                V(100, 40, 0, 1), V(500, 40 + 2 * half, 1, 1) };
            RasterizeTriangles(strip.data(), 4, image.View(), Color::White, 0, Rect(50, 0, 550, 48),
                canvas.Bits(), canvas.Pitch(), format, true, false);
            EXPECT_TRUE(canvas.UnchangedOutside(before, 100, 10, 499, 40)) << step;
            // A pixel well inside must be drawn, or a fill that gave up on such edges would pass.
            EXPECT_NE(canvas.At(300, 20), 0u);
        }
        // A whole triangle less than a pixel tall, cut by the clip rectangle.
        Canvas<uint16_t> canvas(640, 48, 0, 256), before = canvas;
        std::vector<TriVertex> strip
            = { V(20, 10 - half, 0, 0), V(620, 10 + half, 1, 0), V(300, 10.0001f, 1, 1) };
        // Here the clip does cut: its far line is at 30 + 580 - 1 = 609, so 608 is the last
        // column. The three heights lie around y = 10, which leaves row 10 alone.
        RasterizeTriangles(strip.data(), 3, image.View(), Color::White, 0, Rect(30, 0, 580, 48),
            canvas.Bits(), canvas.Pitch(), 0x565, false, false);
        EXPECT_TRUE(canvas.UnchangedOutside(before, 30, 10, 608, 10)) << step;
    }
}

// The argument after the colour is the mode, and 1 must give the same pixels as 0. Translucent
// texels, mixed vertex alphas, a draw colour and filtering are used together, so that a difference
// in blending would show.
TEST(Rasterizer, AdditiveModeDrawsAsNormal)
{
    InitRasterFillTable();
    TextureImage image = OpaqueImage(8, 8);
    image.Bits()[3] = 0x40FF0000u;
    std::vector<TriVertex> strip = { V(1, 1, 0, 0, 0x80FF8040u), V(30, 2, 1, 0, 0xFF00FF00u),
        V(3, 28, 0, 1, 0x40FFFFFFu), V(29, 30, 1, 1, 0xFFFFFFFFu) };
    Canvas<uint32_t> normal(32, 32, 0x80402010u), additive = normal;
    RasterizeTriangles(strip.data(), 4, image.View(), Color(200, 100, 50, 128), 0, Rect(0, 0, 32, 32),
        normal.Bits(), normal.Pitch(), 0x8888, true, true);
    RasterizeTriangles(strip.data(), 4, image.View(), Color(200, 100, 50, 128), 1, Rect(0, 0, 32, 32),
        additive.Bits(), additive.Pitch(), 0x8888, true, true);
    EXPECT_EQ(normal.All(), additive.All());
    // Makes sure something was drawn, as two untouched canvases would be equal too.
    EXPECT_NE(normal.At(15, 15), 0x80402010u);
}

// The draw colour is no fill colour: without a texture or vertex colours the index leads to
// RasterFillNone, so even opaque red leaves the canvas as it was.
TEST(Rasterizer, UntexturedWithoutVertexColoursWritesNothing)
{
    InitRasterFillTable();
    Canvas<uint32_t> canvas(16, 16, 0x12345678u), before = canvas;
    std::vector<TriVertex> strip = { V(1, 1), V(14, 2), V(3, 13) };
    for (const Color& colour : { Color::White, Color(255, 0, 0, 255), Color(0, 0, 0, 0) })
        RasterizeTriangles(strip.data(), 3, nullptr, colour, 0, Rect(0, 0, 16, 16), canvas.Bits(),
            canvas.Pitch(), 0x8888, true, false);
    EXPECT_EQ(canvas.All(), before.All());
}

TEST(Rasterizer, PointerFormForCallersThatPassAddresses)
{
    InitRasterFillTable();
    Canvas<uint32_t> a(16, 16, 0), b = a;
    std::vector<TriVertex> strip
        = { V(1, 1, 0, 0, 0xFF102030u), V(14, 2, 0, 0, 0xFF405060u), V(3, 13, 0, 0, 0xFF708090u) };
    Rect clip(0, 0, 16, 16);
    Color colour(10, 20, 30, 200);
    RasterizeTriangles(strip.data(), 3, nullptr, colour, 0, clip, a.Bits(), a.Pitch(), 0x8888, false, true);
    EXPECT_EQ(RasterizeTriangles(
                  strip.data(), 3, nullptr, &colour, 0, &clip, b.Bits(), b.Pitch(), 0x8888, false, true),
        0);
    EXPECT_EQ(a.All(), b.All());
    // With a null clip b must stay as it is. The draw alpha of 200 makes the fill blend, so a
    // second drawing over the same pixels would show.
    RasterizeTriangles(
        strip.data(), 3, nullptr, &colour, 0, nullptr, b.Bits(), b.Pitch(), 0x8888, false, true);
    EXPECT_EQ(a.All(), b.All());
}

TEST(RasterFillTable, HoldsSeventyThreeDistinctFills)
{
    // Cleared first, so that an entry InitRasterFillTable failed to set would be found as null.
    std::fill(std::begin(gRasterFillTable), std::end(gRasterFillTable), nullptr);
    InitRasterFillTable();
    std::set<RasterFillFunction> distinct(std::begin(gRasterFillTable), std::end(gRasterFillTable));
    // One fill that draws nothing, 4 formats x 2 for modulation = 8 untextured ones, and one for
    // each of the 64 textured indices: 1 + 8 + 64 = 73.
    EXPECT_EQ(distinct.size(), 73u);
    EXPECT_EQ(distinct.count(nullptr), 0u);
    int none = 0;
    for (unsigned i = 0; i < RASTER_VARIANT_COUNT; ++i) {
        bool drawsNothing = !(i & RASTER_VARIANT_TEXTURED) && !(i & RASTER_VARIANT_VERTEX_COLORS);
        EXPECT_EQ(gRasterFillTable[i] == &RasterFillNone, drawsNothing) << i;
        none += drawsNothing;
        if (!(i & RASTER_VARIANT_TEXTURED) && (i & RASTER_VARIANT_VERTEX_COLORS)) {
            // Without a texture the filter and blended bits have no effect, so such entries share
            // the fill that has just the format, vertex colour and modulate bits. Index 0x2D, for
            // example, shares with 0x24.
            unsigned canonical = (i & 0x60) | 0x04 | (i & 0x02);
            EXPECT_EQ(gRasterFillTable[i], gRasterFillTable[canonical]) << i;
        }
    }
    // 4 formats x 8 settings of the filter, modulate and blended bits.
    EXPECT_EQ(none, 32);
    RasterFillFunction first[RASTER_VARIANT_COUNT];
    std::copy(std::begin(gRasterFillTable), std::end(gRasterFillTable), first);
    // A second call must give the same table, as the tests call it again before drawing.
    InitRasterFillTable();
    EXPECT_TRUE(std::equal(std::begin(first), std::end(first), std::begin(gRasterFillTable)));
}

TEST(RasterFillTable, EmptyEntryDrawsNothing)
{
    // Has to come before the table is cleared, since it saves the entries as they are now and
    // restores them at the end of the test.
    RasterTest::TableSwap swap;
    std::fill(std::begin(gRasterFillTable), std::end(gRasterFillTable), nullptr);
    Canvas<uint32_t> canvas(16, 16, 0), before = canvas;
    RasterFixedVertex records[3] = { RasterTest::Coloured(0, 0, ~0u), RasterTest::Coloured(8 << 16, 0, ~0u),
        RasterTest::Coloured(0, 8 << 16, ~0u) };
    RasterDrawColor colour;
    // The entry looked up is null, so it must be checked before the call; drawing nothing is the
    // expected result.
    DrawRasterTriangle(
        false, false, true, false, records, canvas.Bits(), canvas.Pitch(), nullptr, &colour, 0x8888, false);
    EXPECT_EQ(canvas.All(), before.All());
}
