/*
 * Tests what the 3D drawing interface hands to its device for blits, triangles, polygons, lines
 * and two-texture blits. Init3D sets up a fake device that records its calls; a test then draws
 * through D3D() and reads back the vertices, textures and state of the recorded draws. The
 * recording grows until it is cleared, so a test that draws twice either clears it or looks past
 * the earlier draws. The two-texture tests also let the device fill pixels and compare colours,
 * and the failure tests inject an error code before drawing.
 */
#include "D3DTestSupport.h"

#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/geometry/Primitives.h"
#include "framework/graphics/Graphics.h"
#include "platform/fake/FakePlatform.h"
#include "platform/gfx/D3DDeviceBase.h"
#include "platform/gfx/D3DResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Kolvi;
using namespace KolviTest;

// Adds nothing to D3DTest; it gives these tests a suite of their own.
class D3DDrawTest : public D3DTest { };

TEST_F(D3DDrawTest, IntegerBlitPutsVerticesHalfAPixelUpAndLeft)
{
    Init3D();
    auto image = MakeImage(16, 8, 0xFF00FF00);
    // In this generation of Direct3D pixel centres lie on whole coordinates, so a quad is moved by
    // -0.5 to line texels up with pixels: x runs from 10 - 0.5 = 9.5 to 9.5 + 16 = 25.5.
    D3D().Blt(image.get(), 10, 20, Rect(0, 0, 16, 8), Color::White, 0, false);
    const auto strips = Draws(PRIMITIVE_TRIANGLE_STRIP);
    ASSERT_EQ(strips.size(), 1u);
    const auto& v = strips[0].mVertices;
    ASSERT_EQ(v.size(), 4u);
    // The piece is 16 x 8: the image fills it.
    const float expected[4][4]
        = { { 9.5f, 19.5f, 0, 0 }, { 9.5f, 27.5f, 0, 1 }, { 25.5f, 19.5f, 1, 0 }, { 25.5f, 27.5f, 1, 1 } };
    // The strip goes upper left, lower left, upper right, lower right, so vertices 0 and 2 span
    // the width.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].mX, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].mY, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].mU, expected[i][2]);
        EXPECT_FLOAT_EQ(v[i].mV, expected[i][3]);
        EXPECT_EQ(v[i].mDiffuse, 0xFFFFFFFFu);
        // Depth 0 and a reciprocal w of 1 go with vertices already in screen coordinates: no
        // perspective is applied.
        EXPECT_EQ(v[i].mZ, 0.0f);
        EXPECT_EQ(v[i].mRhw, 1.0f);
    }
    EXPECT_NE(strips[0].mTexture, nullptr);
    EXPECT_EQ(strips[0].mStage1Texture, nullptr);
    EXPECT_TRUE(strips[0].mState.mBlendEnabled);
    EXPECT_EQ(strips[0].mState.mSrcBlend, BLEND_SRC_ALPHA);
    EXPECT_EQ(strips[0].mState.mDestBlend, BLEND_INV_SRC_ALPHA);
    EXPECT_EQ(strips[0].mState.mAlphaOp, TEXOP_MODULATE);
    EXPECT_FALSE(strips[0].mState.mLinear);
    EXPECT_TRUE(strips[0].mState.mClampU);
}

TEST_F(D3DDrawTest, SourceAcrossTwoPiecesGivesTwoQuadsWhoseWidthsAddUp)
{
    Init3D();
    auto image = MakeImage(300, 10, 0xFF0000FF);
    // The image is cut at x = 256, so the source columns 200 to 299 split into 56 from the first
    // piece and 44 from the second.
    D3D().Blt(image.get(), 0, 0, Rect(200, 0, 100, 10), Color::White, 0, false);
    const auto strips = Draws(PRIMITIVE_TRIANGLE_STRIP);
    ASSERT_EQ(strips.size(), 2u);
    const float first = strips[0].mVertices[2].mX - strips[0].mVertices[0].mX;
    const float second = strips[1].mVertices[2].mX - strips[1].mVertices[0].mX;
    EXPECT_FLOAT_EQ(first, 56);
    EXPECT_FLOAT_EQ(second, 44);
    // The second quad starts where the first ends, -0.5 + 56 = 55.5, leaving neither gap nor
    // overlap.
    EXPECT_FLOAT_EQ(strips[1].mVertices[0].mX, 55.5f);
    EXPECT_NE(strips[0].mTexture, strips[1].mTexture);
    // The second piece's texture is 64 wide: its part runs to 44/64.
    EXPECT_FLOAT_EQ(strips[1].mVertices[2].mU, 44.0f / 64.0f);
}

TEST_F(D3DDrawTest, TrianglesOnOnePieceGoInBatchesOfAHundred)
{
    Init3D();
    auto texture = MakeImage(32, 32, 0xFFFFFFFF);
    std::vector<TriVertex> flat(250 * 3);
    for (size_t i = 0; i < flat.size(); ++i)
        flat[i] = { static_cast<float>(i % 7), static_cast<float>(i % 5), 0.5f, 0.5f, 0 };
    // Views the flat array as triples: three vertices in a row make one triangle.
    const auto* triangles = reinterpret_cast<const TriVertex(*)[3]>(flat.data());
    D3D().DrawTrianglesTex(triangles, 250, Color(10, 20, 30, 40), 0, texture.get(), 1, 2, false);
    const auto lists = Draws(PRIMITIVE_TRIANGLE_LIST);
    // 250 triangles go as 100, 100 and 50, which is 300, 300 and 150 vertices.
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].mVertices.size(), 300u);
    EXPECT_EQ(lists[1].mVertices.size(), 300u);
    EXPECT_EQ(lists[2].mVertices.size(), 150u);
    // A vertex colour of 0 stands for the draw colour; the offsets move it.
    EXPECT_EQ(lists[0].mVertices[0].mDiffuse, 0x280A141Eu);
    // Vertex 1 starts at (1, 1) and the offsets (1, 2) take it to (2, 3); unlike blits, triangles
    // get no half-pixel shift.
    EXPECT_FLOAT_EQ(lists[0].mVertices[1].mX, 2.0f);
    EXPECT_FLOAT_EQ(lists[0].mVertices[1].mY, 3.0f);
}

TEST_F(D3DDrawTest, VertexColoursOtherThanZeroAreKept)
{
    Init3D();
    auto texture = MakeImage(16, 16, 0xFFFFFFFF);
    // The first colour has no alpha but is not 0, so it must be kept; only the second vertex,
    // whose colour is exactly 0, takes the draw colour.
    const TriVertex triangle[1][3]
        = { { { 0, 0, 0, 0, 0x00FFFFFF }, { 10, 0, 1, 0, 0 }, { 0, 10, 0, 1, 0x12345678 } } };
    // The 1 after the colour selects additive drawing and the final true asks for linear
    // filtering.
    D3D().DrawTrianglesTex(triangle, 1, Color::White, 1, texture.get(), 0, 0, true);
    const auto lists = Draws(PRIMITIVE_TRIANGLE_LIST);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].mVertices[0].mDiffuse, 0x00FFFFFFu);
    EXPECT_EQ(lists[0].mVertices[1].mDiffuse, 0xFFFFFFFFu);
    EXPECT_EQ(lists[0].mVertices[2].mDiffuse, 0x12345678u);
    EXPECT_EQ(lists[0].mState.mDestBlend, BLEND_ONE); // additive
    EXPECT_TRUE(lists[0].mState.mLinear);
    // 16 of a 16-wide piece: u and v stay as they are.
    EXPECT_FLOAT_EQ(lists[0].mVertices[1].mU, 1.0f);
}

TEST_F(D3DDrawTest, TrianglesOverSeveralPiecesAreCutPerPiece)
{
    Init3D();
    auto texture = MakeImage(300, 10, 0xFFFFFFFF); // pieces 256 and 64 (of 44)
    const TriVertex triangle[1][3] = { { { 0, 0, 0, 0, 0 }, { 300, 0, 1, 0, 0 }, { 0, 10, 0, 1, 0 } } };
    // The long edge runs over 300 pixels for u 0 to 1, so the cut falls at u = 256 / 300. The
    // first piece keeps a four-cornered part and the second a small triangle, which is why fans
    // are drawn and not a triangle list.
    D3D().DrawTrianglesTex(triangle, 1, Color::White, 0, texture.get(), 0, 0, false);
    const auto fans = Draws(PRIMITIVE_TRIANGLE_FAN);
    ASSERT_EQ(fans.size(), 2u);
    EXPECT_NE(fans[0].mTexture, fans[1].mTexture);
    for (const auto& fan : fans) {
        // After the cut, u is rescaled to the texture of the piece, so it must stay within 0 and 1
        // again.
        for (const D3DVertexTL& v : fan.mVertices) {
            EXPECT_GE(v.mU, 0.0f);
            EXPECT_LE(v.mU, 1.0f);
        }
    }
    // The cut between the pieces lies at x = 256.
    float maxX = 0;
    for (const D3DVertexTL& v : fans[0].mVertices)
        maxX = std::max(maxX, v.mX);
    // The cut is found by interpolation, so a small rounding error is allowed.
    EXPECT_NEAR(maxX, 256.0f, 1e-3);
}

TEST_F(D3DDrawTest, PolygonOfTwoPointsDrawsNothing)
{
    Init3D();
    const Point points[2] = { { 0, 0 }, { 10, 10 } };
    D3D().FillPolygon(points, 2, nullptr, Color::White, 0, 0, 0);
    // No call at all reaches the device, not even one to begin a scene.
    EXPECT_TRUE(mFake.GetCalls().empty());
}

TEST_F(D3DDrawTest, PolygonIsOneFanOrClipped)
{
    Init3D();
    const Point points[4] = { { 0, 0 }, { 20, 0 }, { 20, 20 }, { 0, 20 } };
    // The last two arguments are offsets: corner (20, 20) arrives at x 20 + 5 = 25.
    D3D().FillPolygon(points, 4, nullptr, Color(255, 0, 0, 128), 0, 5, 6);
    auto fans = Draws(PRIMITIVE_TRIANGLE_FAN);
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(fans[0].mVertices.size(), 4u);
    EXPECT_FLOAT_EQ(fans[0].mVertices[2].mX, 25.0f); // no half-pixel shift
    // The colour is packed with alpha in the top byte: 128 gives 0x80, then red 0xFF.
    EXPECT_EQ(fans[0].mVertices[0].mDiffuse, 0x80FF0000u);
    EXPECT_EQ(fans[0].mTexture, nullptr);

    const Rect clip(10, 10, 100, 100);
    D3D().FillPolygon(points, 4, &clip, Color::White, 0, 0, 0);
    fans = Draws(PRIMITIVE_TRIANGLE_FAN);
    // The recording was not cleared, so the clipped polygon is the second fan.
    ASSERT_EQ(fans.size(), 2u);
    for (const D3DVertexTL& v : fans[1].mVertices) {
        EXPECT_GE(v.mX, 10.0f);
        EXPECT_GE(v.mY, 10.0f);
    }
}

TEST_F(D3DDrawTest, RotatedQuadInsideTheClipIsAStripAndOneCornerOutsideAClippedFan)
{
    Init3D();
    auto image = MakeImage(20, 20, 0xFFFFFFFF);
    const Rect clip(0, 0, 800, 600);
    // Turned by 30 degrees about (110, 110), the square reaches 10 * (cos 30 + sin 30) = 13.7
    // pixels to each side and stays inside the clip.
    D3D().BltRotated(
        image.get(), 100, 100, clip, Color::White, 0, std::numbers::pi / 6, 10, 10, Rect(0, 0, 20, 20));
    EXPECT_EQ(Draws(PRIMITIVE_TRIANGLE_STRIP).size(), 1u);
    EXPECT_TRUE(Draws(PRIMITIVE_TRIANGLE_FAN).empty());
    // The rotated blit takes no smoothing argument here, yet it filters linearly.
    EXPECT_TRUE(mFake.GetDraws()[0].mState.mLinear);

    mFake.ClearRecording();
    // The centre is now at x = 5, so the leftmost corner lies near -8.7 while the other three stay
    // right of 0. Cutting off one corner of four leaves five vertices, hence more than four below.
    D3D().BltRotated(
        image.get(), -5, 100, clip, Color::White, 0, std::numbers::pi / 6, 10, 10, Rect(0, 0, 20, 20));
    EXPECT_TRUE(Draws(PRIMITIVE_TRIANGLE_STRIP).empty());
    const auto fans = Draws(PRIMITIVE_TRIANGLE_FAN);
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_GT(fans[0].mVertices.size(), 4u);
    for (const D3DVertexTL& v : fans[0].mVertices)
        EXPECT_GE(v.mX, 0.0f);
}

TEST_F(D3DDrawTest, RotationTurnsAboutTheCentre)
{
    Init3D();
    auto image = MakeImage(20, 10, 0xFFFFFFFF);
    // The turning point (10, 5) is relative to the image's own corner, so a half turn takes (0, 0)
    // to (20, 10) before the position and the half-pixel shift are added.
    D3D().BltRotated(image.get(), 50, 60, Rect(0, 0, 800, 600), Color::White, 0, std::numbers::pi, 10, 5,
        Rect(0, 0, 20, 10));
    const auto strips = Draws(PRIMITIVE_TRIANGLE_STRIP);
    ASSERT_EQ(strips.size(), 1u);
    // Turned half round the centre, the first corner lands on the far one.
    EXPECT_NEAR(strips[0].mVertices[0].mX, 50 + 20 - 0.5f, 1e-4);
    EXPECT_NEAR(strips[0].mVertices[0].mY, 60 + 10 - 0.5f, 1e-4);
}

TEST_F(D3DDrawTest, MirrorAndStretchMatrices)
{
    Init3D();
    auto image = MakeImage(10, 4, 0xFFFFFFFF);
    // Mirroring swaps the positions and not the texture coordinates: vertex 0 keeps u 0 but lands
    // at 30 + 10 - 0.5 = 39.5.
    D3D().BltMirror(image.get(), 30, 40, Rect(0, 0, 10, 4), Color::White, 0, false);
    auto strips = Draws(PRIMITIVE_TRIANGLE_STRIP);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_FLOAT_EQ(strips[0].mVertices[0].mX, 39.5f); // u 0 on the right
    EXPECT_FLOAT_EQ(strips[0].mVertices[2].mX, 29.5f);
    EXPECT_FALSE(strips[0].mState.mLinear);

    mFake.ClearRecording();
    // The image is 10 x 4 but the target 30 x 8, so the last corner is at 10 + 30 - 0.5 and 10 + 8
    // - 0.5.
    D3D().BltStretched(image.get(), Rect(10, 10, 30, 8), Rect(0, 0, 10, 4), Rect(0, 0, 800, 600),
        Color::White, 0, true, false);
    strips = Draws(PRIMITIVE_TRIANGLE_STRIP);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_FLOAT_EQ(strips[0].mVertices[3].mX, 39.5f);
    EXPECT_FLOAT_EQ(strips[0].mVertices[3].mY, 17.5f);
    EXPECT_FALSE(strips[0].mState.mLinear); // fast stretch: point
}

TEST_F(D3DDrawTest, FillRectAndLineAreUntextured)
{
    Init3D();
    D3D().FillRect(Rect(1, 2, 3, 4), Color(1, 2, 3, 4), 1);
    D3D().DrawLine(1, 2, 11, 2, Color::White, 0);
    const auto strips = Draws(PRIMITIVE_TRIANGLE_STRIP);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].mTexture, nullptr);
    // Rectangles get the half-pixel shift: left 1 - 0.5 and bottom 2 + 4 - 0.5 = 5.5.
    EXPECT_FLOAT_EQ(strips[0].mVertices[0].mX, 0.5f);
    EXPECT_FLOAT_EQ(strips[0].mVertices[3].mY, 5.5f);
    EXPECT_EQ(strips[0].mVertices[0].mDiffuse, 0x04010203u);
    EXPECT_EQ(strips[0].mState.mDestBlend, BLEND_ONE);
    const auto lines = Draws(PRIMITIVE_LINE_STRIP);
    ASSERT_EQ(lines.size(), 1u);
    // Direct3D leaves out the last pixel of a line. The third vertex, half a pixel beyond the end
    // (11, 2), carries the strip past it; the first vertex is not shifted.
    ASSERT_EQ(lines[0].mVertices.size(), 3u);
    EXPECT_FLOAT_EQ(lines[0].mVertices[0].mX, 1.0f);
    EXPECT_FLOAT_EQ(lines[0].mVertices[2].mX, 11.5f);
    EXPECT_FLOAT_EQ(lines[0].mVertices[2].mY, 2.5f);
    EXPECT_EQ(lines[0].mState.mDestBlend, BLEND_INV_SRC_ALPHA);
}

TEST_F(D3DDrawTest, OneSceneUntilFlushAndFilterSetOnlyOnChange)
{
    Init3D();
    auto image = MakeImage(8, 8, 0xFFFFFFFF);
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 8, 8), Color::White, 0, true);
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 8, 8), Color::White, 0, true);
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 8, 8), Color::White, 0, false);
    // The first draw begins the scene and the later ones share it.
    EXPECT_EQ(CountCalls("BeginScene"), 1);
    // The second smooth blit finds the filter already linear and sends nothing.
    EXPECT_EQ(CountCalls("SetTextureStageState 0 MIN_FILTER LINEAR"), 1);
    EXPECT_EQ(CountCalls("SetTextureStageState 0 MIP_FILTER POINT"), 1);
    EXPECT_EQ(CountCalls("SetTextureStageState 0 MIN_FILTER POINT"), 2); // the scene's default, then back
    D3D().Flush();
    EXPECT_EQ(CountCalls("EndScene"), 1);
    EXPECT_FALSE(D3D().mSceneBegun);
    // With no scene open, a second flush must not end one again.
    D3D().Flush();
    EXPECT_EQ(CountCalls("EndScene"), 1);
    D3D().FillRect(Rect(0, 0, 1, 1), Color::White, 0);
    // A draw after the flush opens a new scene by itself.
    EXPECT_EQ(CountCalls("BeginScene"), 2);
}

TEST_F(D3DDrawTest, MinimisedWindowBeginsNoScene)
{
    Init3D();
    auto image = MakeImage(8, 8, 0xFFFFFFFF);
    // Set after Init3D, so the device exists and only the drawing is held back.
    mApp->mMinimized = true;
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 8, 8), Color::White, 0, false);
    D3D().FillRect(Rect(0, 0, 4, 4), Color::White, 0);
    EXPECT_EQ(CountCalls("BeginScene"), 0);
    EXPECT_TRUE(mFake.GetDraws().empty());
    // Put back before the fixture tears the display down.
    mApp->mMinimized = false;
}

TEST_F(D3DDrawTest, RefusedRenderTargetDrawsNothingAndIsReported)
{
    Init3D();
    // Refuses one call only, so the second FillRect below goes through.
    mFake.Inject(FAKE_D3D_SET_RENDER_TARGET, GFX_ERR_SURFACE_LOST, 0, 1);
    D3D().FillRect(Rect(0, 0, 4, 4), Color::White, 0);
    EXPECT_TRUE(gD3DSetRenderTargetFailed);
    EXPECT_TRUE(mFake.GetDraws().empty());
    D3D().FillRect(Rect(0, 0, 4, 4), Color::White, 0);
    // The flag tells of the latest attempt, so a success clears the earlier failure.
    EXPECT_FALSE(gD3DSetRenderTargetFailed);
    EXPECT_EQ(mFake.GetDraws().size(), 1u);
}

// Two-texture blits drawn by the software device: the first image
// (128, 96, 64) at (2, 3) with a second image of a red and a blue column
// spread over it, sampled bilinearly with wrap.
class D3DTwoTextureTest : public D3DTest {
protected:
    std::unique_ptr<MemoryImage> mFirst;
    std::unique_ptr<MemoryImage> mSecond;

    void SetUp() override
    {
        // Makes the fake device fill pixels, which Row reads; the test that compares vertices
        // turns it off again.
        mFake.GetConfig().mRasterize = true;
        Init3D();
        mFirst = MakeImage(4, 4, 0xFF806040);
        mSecond = MakeImage(2, 2, 0xFFFF0000);
        // Indexes 1 and 3 are the right column of the 2 x 2 image, which turns blue while the left
        // stays red.
        mSecond->mBits[1] = mSecond->mBits[3] = 0xFF0000FF;
        // The pixels were written directly, so the image has to be told that they changed.
        mSecond->BitsChanged();
        // Kept at 8 bits a channel.
        mFirst->mD3DFlags = mSecond->mD3DFlags = TEXFLAG_A8R8G8B8;
    }

    void Blit(int blend, const Color& color = Color::White)
    {
        // Starts from black, so nothing of an earlier blit blends into this one.
        PaintSurface(mDisplay->mDrawSurface, [](int, int) { return 0u; });
        // The four numbers after the second image are its texture coordinates at the upper left
        // and lower right, so 0, 0, 1, 1 spreads it once over the 4 x 4 image.
        D3D().BltTwoTextures(
            mFirst.get(), 2, 3, Rect(0, 0, 4, 4), color, 0, false, mSecond.get(), 0, 0, 1, 1, blend);
    }

    // The row of four pixels the blit drew, and that it drew every row alike
    // and nothing beside it.
    std::vector<uint32_t> Row()
    {
        std::vector<uint32_t> row;
        for (int x = 2; x < 6; ++x)
            row.push_back(ReadPixel(mDisplay->mDrawSurface, x, 3) & 0xFFFFFF);
        for (int y = 4; y < 7; ++y) {
            // EXPECT is needed here: the ASSERT macros return without a value and cannot stand in
            // a function that returns one.
            for (int x = 2; x < 6; ++x)
                EXPECT_EQ(ReadPixel(mDisplay->mDrawSurface, x, y) & 0xFFFFFF, row[x - 2]) << x << "," << y;
        }
        // One pixel to the left, one to the right and one below the square must still be black.
        EXPECT_EQ(ReadPixel(mDisplay->mDrawSurface, 1, 3) & 0xFFFFFF, 0u);
        EXPECT_EQ(ReadPixel(mDisplay->mDrawSurface, 6, 3) & 0xFFFFFF, 0u);
        EXPECT_EQ(ReadPixel(mDisplay->mDrawSurface, 2, 7) & 0xFFFFFF, 0u);
        return row;
    }
};

TEST_F(D3DTwoTextureTest, BlendValuesSelectModulateOrAddTheSecondTexture)
{
    // Worked for the first pixel: the first image gives 80 60 40 and the second BF 00 40, all in
    // hex. Multiplied, 128 * 191 / 255 is 0x60 and 64 * 64 / 255 is 0x10, so 0x600010. Added, 0x80
    // + 0xBF stops at 0xFF and 0x40 + 0x40 is 0x80, so 0xFF6080.
    struct Case {
        int mBlend;
        std::vector<uint32_t> mRow;
    };
    // Across the four pixels the second image reads 3/4 red, 3/4 red (wrapped
    // round from the blue column), 3/4 blue, 3/4 blue.
    const Case cases[] = {
        { 0, { 0xBF0040, 0xBF0040, 0x4000BF, 0x4000BF } }, // the second image's colour
        { 2, { 0x600010, 0x600010, 0x200030, 0x200030 } }, // the two multiplied
        { 1, { 0xFF6080, 0xFF6080, 0xC060FF, 0xC060FF } }, // the two added
        { 7, { 0xFF6080, 0xFF6080, 0xC060FF, 0xC060FF } },
    };
    for (const Case& c : cases) {
        Blit(c.mBlend);
        EXPECT_EQ(Row(), c.mRow) << "blend " << c.mBlend;
        // Ends the frame, so the next blend value starts from reset stage states and not from
        // those of this one.
        D3D().Flush();
    }
}

TEST_F(D3DTwoTextureTest, BlendZeroTakesTheSecondColourWithBothAlphasMultiplied)
{
    // The first image half transparent: the second image's colour at half
    // strength over black.
    mFirst = MakeImage(4, 4, 0x80806040);
    mFirst->mD3DFlags = TEXFLAG_A8R8G8B8;
    // The alphas 0x80 and 0xFF multiply to about a half, so 0xBF becomes 0x60 and 0x40 becomes
    // 0x20.
    Blit(0);
    EXPECT_EQ(Row(), (std::vector<uint32_t> { 0x600020, 0x600020, 0x200060, 0x200060 }));
}

TEST_F(D3DTwoTextureTest, StageOneCoordinatesRunOverTheSourceSizeFromTheImageOrigin)
{
    // Only vertices are compared here, so no pixels are needed.
    mFake.GetConfig().mRasterize = false;
    // The source starts at (2, 1) inside the 4 x 4 image, so stage 0 begins at u 2/4 and v 1/4.
    // Stage 1 begins at 0.5 + 2/2 = 1.5 and 1 + 1 = 2; values above 1 rely on that stage wrapping.
    D3D().BltTwoTextures(mFirst.get(), 10, 20, Rect(2, 1, 2, 3), Color(1, 2, 3, 4), 0, false, mSecond.get(),
        0.5f, 1, 1.5f, 4, 1);
    const auto strips = Draws(PRIMITIVE_TRIANGLE_STRIP);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].mFormat, VERTEX_FORMAT_TL_TWO_TEXTURES);
    const auto& v = strips[0].mTwoTextureVertices;
    ASSERT_EQ(v.size(), 4u);
    // x, y, stage 0 u, v, stage 1 u, v: stage 1 at 0.5 + sx / 2 and
    // 1 + sy for source pixel positions sx 2..4 and sy 1..4.
    const float expected[4][6] = { { 9.5f, 19.5f, 0.5f, 0.25f, 1.5f, 2 }, { 9.5f, 22.5f, 0.5f, 1, 1.5f, 5 },
        { 11.5f, 19.5f, 1, 0.25f, 2.5f, 2 }, { 11.5f, 22.5f, 1, 1, 2.5f, 5 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].mX, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].mY, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].mU0, expected[i][2]);
        EXPECT_FLOAT_EQ(v[i].mV0, expected[i][3]);
        EXPECT_FLOAT_EQ(v[i].mU1, expected[i][4]);
        EXPECT_FLOAT_EQ(v[i].mV1, expected[i][5]);
        EXPECT_EQ(v[i].mDiffuse, 0x04010203u);
        EXPECT_EQ(v[i].mZ, 0.0f);
        EXPECT_EQ(v[i].mRhw, 1.0f);
    }
    // Both images fit in one piece, so each stage has the first tile of its image bound.
    EXPECT_EQ(strips[0].mStage1Texture, mSecond->mD3DData->mTiles[0].mTexture);
    EXPECT_EQ(strips[0].mTexture, mFirst->mD3DData->mTiles[0].mTexture);
}

TEST_F(D3DTwoTextureTest, StageOneStaysSetAfterwardsAndLaterBlitsOnlyUnbindItsTexture)
{
    Blit(1);
    // The state getters belong to the base class of the device, so the interface pointer has to be
    // cast down to reach them.
    auto* device = dynamic_cast<D3DDeviceBase*>(D3D().mD3DDevice);
    ASSERT_NE(device, nullptr);
    // The frame began with the two-texture blit: stage 1 was reset for it.
    EXPECT_EQ(device->GetStageState(1, STAGE_COLOR_OP), static_cast<uint32_t>(TEXOP_ADD));
    // Blend 1 leaves the alpha operation off, in contrast to blend 0 at the end of this test.
    EXPECT_EQ(device->GetStageState(1, STAGE_ALPHA_OP), static_cast<uint32_t>(TEXOP_DISABLE));
    EXPECT_EQ(device->GetStageState(1, STAGE_COLOR_ARG1), static_cast<uint32_t>(TEXARG_TEXTURE));
    EXPECT_EQ(device->GetStageState(1, STAGE_COLOR_ARG2), static_cast<uint32_t>(TEXARG_CURRENT));
    EXPECT_EQ(device->GetStageState(1, STAGE_ADDRESS_U), static_cast<uint32_t>(ADDRESS_WRAP));
    EXPECT_EQ(device->GetStageState(1, STAGE_ADDRESS_V), static_cast<uint32_t>(ADDRESS_WRAP));
    EXPECT_EQ(device->GetStageState(1, STAGE_MIN_FILTER), static_cast<uint32_t>(FILTER_LINEAR));
    EXPECT_EQ(device->GetStageState(1, STAGE_MAG_FILTER), static_cast<uint32_t>(FILTER_LINEAR));
    EXPECT_EQ(device->GetStageState(1, STAGE_MIP_FILTER), static_cast<uint32_t>(MIP_NONE));
    EXPECT_EQ(device->GetStageState(1, STAGE_TEXCOORD_INDEX), 1u);
    EXPECT_EQ(device->GetStageState(0, STAGE_TEXCOORD_INDEX), 0u);
    EXPECT_EQ(device->GetStageState(0, STAGE_ADDRESS_U), static_cast<uint32_t>(ADDRESS_CLAMP));

    // A plain blit in the same frame draws the first image alone and leaves
    // stage 1's operation as the two-texture blit set it.
    D3D().Blt(mFirst.get(), 10, 3, Rect(0, 0, 4, 4), Color::White, 0, false);
    EXPECT_EQ(ReadPixel(mDisplay->mDrawSurface, 10, 3) & 0xFFFFFF, 0x806040u);
    // Stage 1 keeps adding, but without a texture it has nothing to add, so the first image's own
    // colour comes out.
    EXPECT_EQ(device->GetBoundTexture(1), nullptr);
    EXPECT_EQ(device->GetStageState(1, STAGE_COLOR_OP), static_cast<uint32_t>(TEXOP_ADD));

    // Blend 0 in the same frame leaves the alpha operation set for the next
    // two-texture blit, whose blend value does not touch it.
    Blit(0);
    Blit(2);
    // Blend 2 sets only the colour operation; the alpha operation still comes from blend 0.
    EXPECT_EQ(device->GetStageState(1, STAGE_ALPHA_OP), static_cast<uint32_t>(TEXOP_MODULATE));
    EXPECT_EQ(device->GetStageState(1, STAGE_COLOR_OP), static_cast<uint32_t>(TEXOP_MODULATE));
}

TEST_F(D3DTwoTextureTest, WithoutTheSecondImageNothingIsDrawn)
{
    // The first image is fine, but it is not drawn alone in place of the pair.
    D3D().BltTwoTextures(
        mFirst.get(), 2, 3, Rect(0, 0, 4, 4), Color::White, 0, false, nullptr, 0, 0, 1, 1, 0);
    EXPECT_TRUE(mFake.GetDraws().empty());
    // A second image whose textures cannot be made draws nothing either.
    auto empty = std::make_unique<MemoryImage>(&mHost);
    D3D().BltTwoTextures(
        mFirst.get(), 2, 3, Rect(0, 0, 4, 4), Color::White, 0, false, empty.get(), 0, 0, 1, 1, 0);
    EXPECT_TRUE(mFake.GetDraws().empty());
}

TEST_F(D3DDrawTest, FailureIsRecordedInTheTextAndTheSettingsAndFlushClearsTheText)
{
    // Set before Init3D, as the error is looked up under this key below.
    mApp->mRegistryKey = "Vorns";
    Init3D();
    auto image = MakeImage(8, 8, 0xFFFFFFFF);
    mFake.Inject(FAKE_D3D_DRAW_PRIMITIVE, GFX_D3D_ERR_WRONG_TEXTURE_FORMAT, 0, 1);
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 8, 8), Color::White, 0, false);
    EXPECT_EQ(gD3DErrorText, "DrawPrimitive (Tri) 1: D3DERR_WRONGTEXTUREFORMAT");
    SettingValue value;
    ASSERT_TRUE(mPlatform->GetFakeSettings().ReadValue("Vorns", "Test3D\\RuntimeError", value));
    // The message has 48 characters and 49 are taken, so a stored value with anything after it,
    // even a closing zero, would fail.
    EXPECT_EQ(std::string(value.mData.begin(), value.mData.end()).substr(0, 49),
        "DrawPrimitive (Tri) 1: D3DERR_WRONGTEXTUREFORMAT");
    // False means no error: a good result passes through without being reported.
    EXPECT_FALSE(D3D().CheckDXError(GFX_OK, "step"));
    D3D().Flush();
    EXPECT_TRUE(gD3DErrorText.empty());
}

TEST_F(D3DDrawTest, FailureDuringTheFrameTurnsThreeDOffAtThePresentation)
{
    Init3D();
    mFake.Inject(FAKE_D3D_DRAW_PRIMITIVE, GFX_E_FAIL, 0, 1);
    D3D().FillRect(Rect(0, 0, 4, 4), Color::White, 0);
    // The failed draw itself returns nothing to its caller; the error takes effect here, when the
    // frame is to be presented.
    EXPECT_FALSE(mDisplay->Redraw(nullptr));
    EXPECT_FALSE(mDisplay->mIs3D);
}

// The screen image hands its drawing to the 3D interface.
TEST_F(D3DDrawTest, TheAcceleratedScreenImageDrawsThroughDirect3D)
{
    Init3D();
    DDImage* screen = mDisplay->GetScreenImage();
    ASSERT_TRUE(screen->Check3D());
    auto image = MakeImage(16, 16, 0x80FF0000);
    Graphics g(screen);
    g.DrawImage(image.get(), 3, 4);
    g.SetColor(Color(0, 0, 255, 255));
    g.FillRect(0, 0, 5, 5);
    g.DrawImageRotated(image.get(), 50.0f, 50.0f, 0.5);
    // The image, the rectangle and the rotated image are one strip each; the rotated one lies well
    // inside the screen, so it is not clipped into a fan.
    EXPECT_EQ(Draws(PRIMITIVE_TRIANGLE_STRIP).size(), 3u);
    EXPECT_FLOAT_EQ(Draws(PRIMITIVE_TRIANGLE_STRIP)[0].mVertices[0].mX, 2.5f);

    // An opaque display image with a surface, drawn plainly, is a blit
    // between surfaces; with a colour it is drawn in 3D.
    DDImage opaque(mDisplay.get(), &mHost);
    std::vector<uint32_t> bits(8 * 8, 0xFF00FF00);
    opaque.SetBits(bits.data(), 8, 8);
    // Without a surface of its own the image could not take the path between surfaces that the
    // next draw expects.
    ASSERT_TRUE(opaque.CreateSurface());
    mFake.ClearRecording();
    // The blue set earlier does not count as a colour here, because colouring of images is still
    // off.
    g.DrawImage(&opaque, 10, 10);
    EXPECT_TRUE(mFake.GetDraws().empty());
    g.SetColorizeImages(true);
    // Half transparent white now applies to the image, which a plain copy between surfaces cannot
    // do.
    g.SetColor(Color(255, 255, 255, 128));
    g.DrawImage(&opaque, 10, 10);
    EXPECT_EQ(mFake.GetDraws().size(), 1u);
}
