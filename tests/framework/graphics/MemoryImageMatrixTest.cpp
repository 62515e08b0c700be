/*
 * Checks the matrix and triangle blits of a memory image by building the expected vertices by hand
 * and drawing them with the rasteriser directly. Both results start from the same picture and must
 * agree word for word, so the tests pin down how a blit places its corners, picks texture
 * coordinates and chooses the pixel format, not how the rasteriser fills. The remaining tests
 * cover sources without pixels of their own, empty input and extreme rectangles, where the change
 * count must still go up by one for each blit.
 */
#include "DrawTestSupport.h"

#include "framework/geometry/Matrix3.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/RasterBlits.h"
#include "framework/raster/RasterFillTable.h"
#include "framework/raster/Rasterizer.h"

#include <gtest/gtest.h>

#include <climits>

using Kolvi::Color;
using Kolvi::MemoryImage;
using Kolvi::Rect;
using Kolvi::TriVertex;
using namespace DrawReference;
using namespace DrawTest;

namespace {

// What the rasteriser draws with these vertices straight into the pixels.
Pixels Rasterize(const Pixels& start, const std::vector<TriVertex>& vertices, MemoryImage* texture,
    const Color& c, const Rect& clip, int format, bool filter, bool vertexColours)
{
    // The helper goes straight to the rasteriser, so it prepares the fill table itself and does
    // not rely on an earlier test having done so.
    Kolvi::InitRasterFillTable();
    Pixels out = start;
    Kolvi::RasterTextureView view;
    // The view refers to the texture's own pixels, so the image has to outlive the draw. Without a
    // texture a null view is passed and the triangles are drawn in plain colour.
    if (texture)
        view = Kolvi::RasterTextureOf(*texture);
    // The row pitch is in bytes, four for each pixel, while the words themselves are 32 bits wide.
    Kolvi::RasterizeTriangles(vertices.data(), static_cast<int>(vertices.size()), texture ? &view : nullptr,
        c, 0, clip, out.mWords.data(), out.mWidth * 4, format, filter, vertexColours);
    return out;
}

} // namespace

TEST(MemoryImageMatrix, IdentityCentresTheSourceHalfAPixelUpLeft)
{
    Material material(8);
    Pixels sprite = material.Picture(6, 4);
    Pixels start = Uniform(20, 20, 0xFF000000);
    MemoryImage source, dest;
    Load(source, sprite);
    Load(dest, start);
    int before = dest.mChangeCount;
    dest.BlitMatrix(
        &source, 10, 10, Kolvi::Matrix3(), Rect(0, 0, 20, 20), Color::White, 0, Rect(0, 0, 6, 4), true);
    EXPECT_EQ(dest.mChangeCount, before + 1);
    // (x - 0.5 +- 3, y - 0.5 +- 2), texture corners 0 and 1.
    std::vector<TriVertex> quad = { { 6.5f, 7.5f, 0, 0, 0xFFFFFFFF }, { 12.5f, 7.5f, 1, 0, 0xFFFFFFFF },
        { 6.5f, 11.5f, 0, 1, 0xFFFFFFFF }, { 12.5f, 11.5f, 1, 1, 0xFFFFFFFF } };
    Pixels want = Rasterize(start, quad, &source, Color::White, Rect(0, 0, 20, 20), 0x8888, true, false);
    EXPECT_EQ(FirstDifference(Read(dest), want), "");
    // Without this check the test would also pass if both sides drew nothing.
    EXPECT_NE(want.mWords, start.mWords);
}

TEST(MemoryImageMatrix, TransformsTheCornersOfThePart)
{
    Material material(18);
    Pixels sprite = material.Picture(16, 12);
    Pixels start = material.Picture(40, 30);
    Kolvi::Matrix3 m;
    m.Scale(1.5f, 0.75f);
    m.Rotate(0.6f);
    MemoryImage source, dest;
    Load(source, sprite);
    Load(dest, start);
    Color c(200, 120, 255, 180);
    dest.BlitMatrix(&source, 17.25f, 13, m, Rect(2, 3, 30, 25), c, 0, Rect(4, 2, 8, 10), false);

    std::vector<TriVertex> quad;
    // The 8 x 10 part is centred on the origin, so its corners lie at +-4 and +-5. Texture
    // coordinates are fractions of the whole 16 x 12 source: columns 4 to 12 give 0.25 to 0.75,
    // rows 2 to 12 give 1/6 to 1.
    const float corners[4][4] = { { -4, -5, 4 / 16.f, 2 / 12.f }, { 4, -5, 12 / 16.f, 2 / 12.f },
        { -4, 5, 4 / 16.f, 12 / 12.f }, { 4, 5, 12 / 16.f, 12 / 12.f } };
    for (const auto& k : corners) {
        Kolvi::Vector3 p = m.TransformVector(Kolvi::Vector3(k[0], k[1], 1));
        // The matrix acts around the part's centre first; the position and the half pixel shift
        // are added afterwards, so they are neither scaled nor turned.
        quad.push_back({ p.x + 17.25f - 0.5f, p.y + 13 - 0.5f, k[2], k[3], 0xFFFFFFFF });
    }
    Pixels want = Rasterize(start, quad, &source, c, Rect(2, 3, 30, 25), 0x8888, false, false);
    EXPECT_EQ(FirstDifference(Read(dest), want), "");
}

TEST(MemoryImageMatrix, OpaqueFormatOnlyForForcedOpaqueImages)
{
    // A half transparent sprite on a clear image is a case where the two formats leave different
    // words.
    Pixels sprite = Uniform(4, 4, 0x80FF8040);
    Pixels start = Uniform(12, 12, 0x00000000);
    std::vector<TriVertex> quad = { { 3.5f, 3.5f, 0, 0, 0xFFFFFFFF }, { 7.5f, 3.5f, 1, 0, 0xFFFFFFFF },
        { 3.5f, 7.5f, 0, 1, 0xFFFFFFFF }, { 7.5f, 7.5f, 1, 1, 0xFFFFFFFF } };
    MemoryImage source;
    Load(source, sprite);
    Pixels argb = Rasterize(start, quad, &source, Color::White, Rect(0, 0, 12, 12), 0x8888, false, false);
    Pixels rgb = Rasterize(start, quad, &source, Color::White, Rect(0, 0, 12, 12), 0x888, false, false);
    // If both formats gave the same pixels, the comparisons in the loop could not tell which one
    // was used.
    ASSERT_NE(argb.mWords, rgb.mWords);

    // Round 0 leaves the flags alone, round 1 forces the image opaque and round 2 forces it to
    // have alpha. Only round 1 may switch to 0x888.
    for (int forced = 0; forced < 3; ++forced) {
        MemoryImage dest;
        Load(dest, start);
        if (forced == 1)
            dest.ForceAlphaFlags(false, false);
        if (forced == 2)
            dest.ForceAlphaFlags(true, false);
        EXPECT_EQ(dest.GetRasterFormat(), forced == 1 ? 0x888 : 0x8888);
        dest.BlitMatrix(
            &source, 6, 6, Kolvi::Matrix3(), Rect(0, 0, 12, 12), Color::White, 0, Rect(0, 0, 4, 4), false);
        EXPECT_EQ(Read(dest).mWords, forced == 1 ? rgb.mWords : argb.mWords) << "forced " << forced;
    }
}

TEST(MemoryImageMatrix, NonMemorySourceStillCountsAChange)
{
    MemoryImage dest;
    Load(dest, Uniform(4, 4, 0));
    // A plain Image is no memory image, so BlitMatrix has no pixels to sample and leaves the
    // destination as it was.
    Kolvi::Image notMemory;
    int before = dest.mChangeCount;
    dest.BlitMatrix(
        &notMemory, 2, 2, Kolvi::Matrix3(), Rect(0, 0, 4, 4), Color::White, 0, Rect(0, 0, 2, 2), false);
    EXPECT_EQ(dest.mChangeCount, before + 1);
    EXPECT_EQ(Read(dest).mWords, Uniform(4, 4, 0).mWords);
}

TEST(MemoryImageTriangles, NoTrianglesStillCountAChange)
{
    MemoryImage dest;
    Load(dest, Uniform(4, 4, 0));
    int before = dest.mChangeCount;
    // With a count of 0 the null triangle array must not be read.
    dest.BlitTriangles(nullptr, nullptr, 0, Rect(0, 0, 4, 4), Color::White, 0, 0, 0, false);
    EXPECT_EQ(dest.mChangeCount, before + 1);
}

TEST(MemoryImageTriangles, EachTriangleMovedByTheOffset)
{
    Material material(28);
    Pixels sprite = material.Picture(8, 8);
    Pixels start = material.Picture(30, 30);
    // The last value of a vertex is its colour, and 0 means it has none. One coloured vertex out
    // of three, as in the second triangle, is enough to turn vertex colours on for that triangle.
    TriVertex triangles[2][3] = { { { 1, 1, 0, 0, 0 }, { 12, 2, 1, 0, 0 }, { 3, 14, 0, 1, 0 } },
        { { 10, 10, 0.5f, 0.5f, 0xFF00FF00 }, { 20, 12, 1, 0.5f, 0 }, { 14, 22, 0.5f, 1, 0 } } };
    MemoryImage source, dest;
    Load(source, sprite);
    Load(dest, start);
    Color c(255, 200, 100, 220);
    dest.BlitTriangles(&source, triangles, 2, Rect(0, 0, 28, 30), c, 1, 2.5f, -0.25f, true);

    Pixels want = start;
    for (int t = 0; t < 2; ++t) {
        // The offset goes into a copy because the original vertices are used again below. There is
        // no half pixel shift here, unlike in BlitMatrix: the vertex (1, 1) moves to (3.5, 0.75).
        std::vector<TriVertex> moved(triangles[t], triangles[t] + 3);
        for (TriVertex& v : moved) {
            v.x += 2.5f;
            v.y -= 0.25f;
        }
        // Vertex colours only for the triangle that has one.
        want = Rasterize(want, moved, &source, c, Rect(0, 0, 28, 30), 0x8888, true, t == 1);
    }
    EXPECT_EQ(FirstDifference(Read(dest), want), "");

    // A texture that is not a memory image draws the triangles untextured.
    Kolvi::Image notMemory;
    // The destination is loaded afresh so that the earlier triangles do not show through in this
    // comparison.
    Load(dest, start);
    dest.BlitTriangles(&notMemory, triangles, 1, Rect(0, 0, 30, 30), c, 0, 0, 0, false);
    std::vector<TriVertex> first(triangles[0], triangles[0] + 3);
    EXPECT_EQ(Read(dest).mWords,
        Rasterize(start, first, nullptr, c, Rect(0, 0, 30, 30), 0x8888, false, false).mWords);
}

TEST(MemoryImageTriangles, TheTextureViewCarriesThePixelsAndWhetherAnyIsNotOpaque)
{
    // Alpha 0x80 counts as not opaque just as alpha 0 does; only 0xFF gives false.
    struct Case {
        uint32_t pixel;
        bool hasAlpha;
    } cases[] = { { 0xFF102030, false }, { 0x00102030, true }, { 0x80FFFFFF, true } };
    for (const Case& c : cases) {
        MemoryImage image;
        Load(image, Uniform(4, 3, c.pixel));
        const Kolvi::RasterTextureView view = Kolvi::RasterTextureOf(image);
        EXPECT_EQ(view.mHasAlpha, c.hasAlpha) << std::hex << c.pixel;
        // The pointers are equal, so the view shares the image's pixels and holds no copy.
        EXPECT_EQ(view.mBits, image.GetBits());
        EXPECT_EQ(view.mWidth, 4);
        EXPECT_EQ(view.mHeight, 3);
    }
}

TEST(MemoryImageMatrix, APartReachingPastTheSourceIsDrawnAsTheCornersSay)
{
    Pixels sprite = Uniform(4, 4, 0xFFC08040);
    // Word 5 is the pixel (1, 1) of the 4 x 4 sprite, which gives an otherwise opaque source one
    // translucent pixel.
    sprite.mWords[5] = 0x80FFFFFF;
    Pixels start = Uniform(16, 16, 0xFF102030);
    struct Case {
        Rect mPart;
        float mU[2];
        float mV[2];
    };
    // Coordinates are the part's edges divided by the source size of 4 and are not held to 0 to 1:
    // columns 2 to 6 give 0.5 to 1.5, and columns -2 to 2 give -0.5 to 0.5.
    const Case cases[] = {
        { Rect(2, 2, 4, 4), { 0.5f, 1.5f }, { 0.5f, 1.5f } },
        { Rect(-2, 1, 4, 2), { -0.5f, 0.5f }, { 0.25f, 0.75f } },
        { Rect(0, 0, 8, 8), { 0, 2 }, { 0, 2 } },
    };
    for (const Case& c : cases) {
        MemoryImage source, dest;
        Load(source, sprite);
        Load(dest, start);
        dest.BlitMatrix(&source, 8, 8, Kolvi::Matrix3(), Rect(0, 0, 16, 16), Color::White, 0, c.mPart, false);
        // The quad keeps the full size of the part, even where it reaches past the source. For the
        // 8 x 8 part it runs from 7.5 - 4 = 3.5 to 11.5.
        const float hw = c.mPart.mWidth * 0.5f;
        const float hh = c.mPart.mHeight * 0.5f;
        std::vector<TriVertex> quad = { { 7.5f - hw, 7.5f - hh, c.mU[0], c.mV[0], 0xFFFFFFFF },
            { 7.5f + hw, 7.5f - hh, c.mU[1], c.mV[0], 0xFFFFFFFF },
            { 7.5f - hw, 7.5f + hh, c.mU[0], c.mV[1], 0xFFFFFFFF },
            { 7.5f + hw, 7.5f + hh, c.mU[1], c.mV[1], 0xFFFFFFFF } };
        Pixels want = Rasterize(start, quad, &source, Color::White, Rect(0, 0, 16, 16), 0x8888, false, false);
        EXPECT_NE(want.mWords, start.mWords) << c.mPart.mX;
        EXPECT_EQ(FirstDifference(Read(dest), want), "") << c.mPart.mX;
    }
}

TEST(MemoryImageMatrix, APartAtTheEndsOfTheIntRangeIsSafe)
{
    MemoryImage source, dest;
    Load(source, Uniform(4, 4, 0xFFFFFFFF));
    Load(dest, Uniform(8, 8, 0xFF000000));
    // The first part would overflow when its size is added to its corner, the second ends at
    // column -1, left of the source, the third has negative sizes and the last is vastly larger
    // than the source.
    for (const Rect& part : { Rect(INT_MAX - 1, INT_MAX - 1, 8, 8), Rect(INT_MIN, 0, INT_MAX, 4),
             Rect(0, 0, -4, -4), Rect(0, 0, INT_MAX, INT_MAX) }) {
        const int before = dest.mChangeCount;
        dest.BlitMatrix(&source, 4, 4, Kolvi::Matrix3(), Rect(0, 0, 8, 8), Color::White, 0, part, true);
        // Only the count is compared here, not the pixels: each of these parts must return
        // normally and still count as one change.
        EXPECT_EQ(dest.mChangeCount, before + 1);
    }
}
