#include "D3DTestSupport.h"

#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/geometry/Primitives.h"
#include "framework/graphics/Graphics.h"
#include "platform/fake/FakePlatform.h"
#include "platform/gfx/D3DResult.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace Kolvi;
using namespace KolviTest;

class D3DDrawTest : public D3DTest { };

TEST_F(D3DDrawTest, IntegerBlitPutsVerticesHalfAPixelUpAndLeft)
{
    Init3D();
    auto image = MakeImage(16, 8, 0xFF00FF00);
    D3D().Blt(image.get(), 10, 20, Rect(0, 0, 16, 8), Color::White, 0, false);
    const auto strips = Draws(PRIMITIVE_TRIANGLE_STRIP);
    ASSERT_EQ(strips.size(), 1u);
    const auto& v = strips[0].mVertices;
    ASSERT_EQ(v.size(), 4u);
    // The piece is 16 x 8: the image fills it.
    const float expected[4][4]
        = { { 9.5f, 19.5f, 0, 0 }, { 9.5f, 27.5f, 0, 1 }, { 25.5f, 19.5f, 1, 0 }, { 25.5f, 27.5f, 1, 1 } };
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].mX, expected[i][0]);
        EXPECT_FLOAT_EQ(v[i].mY, expected[i][1]);
        EXPECT_FLOAT_EQ(v[i].mU, expected[i][2]);
        EXPECT_FLOAT_EQ(v[i].mV, expected[i][3]);
        EXPECT_EQ(v[i].mDiffuse, 0xFFFFFFFFu);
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
    D3D().Blt(image.get(), 0, 0, Rect(200, 0, 100, 10), Color::White, 0, false);
    const auto strips = Draws(PRIMITIVE_TRIANGLE_STRIP);
    ASSERT_EQ(strips.size(), 2u);
    const float first = strips[0].mVertices[2].mX - strips[0].mVertices[0].mX;
    const float second = strips[1].mVertices[2].mX - strips[1].mVertices[0].mX;
    EXPECT_FLOAT_EQ(first, 56);
    EXPECT_FLOAT_EQ(second, 44);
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
    const auto* triangles = reinterpret_cast<const TriVertex(*)[3]>(flat.data());
    D3D().DrawTrianglesTex(triangles, 250, Color(10, 20, 30, 40), 0, texture.get(), 1, 2, false);
    const auto lists = Draws(PRIMITIVE_TRIANGLE_LIST);
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].mVertices.size(), 300u);
    EXPECT_EQ(lists[1].mVertices.size(), 300u);
    EXPECT_EQ(lists[2].mVertices.size(), 150u);
    // A vertex colour of 0 stands for the draw colour; the offsets move it.
    EXPECT_EQ(lists[0].mVertices[0].mDiffuse, 0x280A141Eu);
    EXPECT_FLOAT_EQ(lists[0].mVertices[1].mX, 2.0f);
    EXPECT_FLOAT_EQ(lists[0].mVertices[1].mY, 3.0f);
}

TEST_F(D3DDrawTest, VertexColoursOtherThanZeroAreKept)
{
    Init3D();
    auto texture = MakeImage(16, 16, 0xFFFFFFFF);
    const TriVertex triangle[1][3]
        = { { { 0, 0, 0, 0, 0x00FFFFFF }, { 10, 0, 1, 0, 0 }, { 0, 10, 0, 1, 0x12345678 } } };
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
    D3D().DrawTrianglesTex(triangle, 1, Color::White, 0, texture.get(), 0, 0, false);
    const auto fans = Draws(PRIMITIVE_TRIANGLE_FAN);
    ASSERT_EQ(fans.size(), 2u);
    EXPECT_NE(fans[0].mTexture, fans[1].mTexture);
    for (const auto& fan : fans) {
        for (const D3DVertexTL& v : fan.mVertices) {
            EXPECT_GE(v.mU, 0.0f);
            EXPECT_LE(v.mU, 1.0f);
        }
    }
    // The cut between the pieces lies at x = 256.
    float maxX = 0;
    for (const D3DVertexTL& v : fans[0].mVertices)
        maxX = std::max(maxX, v.mX);
    EXPECT_NEAR(maxX, 256.0f, 1e-3);
}

TEST_F(D3DDrawTest, PolygonOfTwoPointsDrawsNothing)
{
    Init3D();
    const Point points[2] = { { 0, 0 }, { 10, 10 } };
    D3D().FillPolygon(points, 2, nullptr, Color::White, 0, 0, 0);
    EXPECT_TRUE(mFake.GetCalls().empty());
}

TEST_F(D3DDrawTest, PolygonIsOneFanOrClipped)
{
    Init3D();
    const Point points[4] = { { 0, 0 }, { 20, 0 }, { 20, 20 }, { 0, 20 } };
    D3D().FillPolygon(points, 4, nullptr, Color(255, 0, 0, 128), 0, 5, 6);
    auto fans = Draws(PRIMITIVE_TRIANGLE_FAN);
    ASSERT_EQ(fans.size(), 1u);
    EXPECT_EQ(fans[0].mVertices.size(), 4u);
    EXPECT_FLOAT_EQ(fans[0].mVertices[2].mX, 25.0f); // no half-pixel shift
    EXPECT_EQ(fans[0].mVertices[0].mDiffuse, 0x80FF0000u);
    EXPECT_EQ(fans[0].mTexture, nullptr);

    const Rect clip(10, 10, 100, 100);
    D3D().FillPolygon(points, 4, &clip, Color::White, 0, 0, 0);
    fans = Draws(PRIMITIVE_TRIANGLE_FAN);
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
    D3D().BltRotated(
        image.get(), 100, 100, clip, Color::White, 0, std::numbers::pi / 6, 10, 10, Rect(0, 0, 20, 20));
    EXPECT_EQ(Draws(PRIMITIVE_TRIANGLE_STRIP).size(), 1u);
    EXPECT_TRUE(Draws(PRIMITIVE_TRIANGLE_FAN).empty());
    EXPECT_TRUE(mFake.GetDraws()[0].mState.mLinear);

    mFake.ClearRecording();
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
    D3D().BltMirror(image.get(), 30, 40, Rect(0, 0, 10, 4), Color::White, 0, false);
    auto strips = Draws(PRIMITIVE_TRIANGLE_STRIP);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_FLOAT_EQ(strips[0].mVertices[0].mX, 39.5f); // u 0 on the right
    EXPECT_FLOAT_EQ(strips[0].mVertices[2].mX, 29.5f);
    EXPECT_FALSE(strips[0].mState.mLinear);

    mFake.ClearRecording();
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
    EXPECT_FLOAT_EQ(strips[0].mVertices[0].mX, 0.5f);
    EXPECT_FLOAT_EQ(strips[0].mVertices[3].mY, 5.5f);
    EXPECT_EQ(strips[0].mVertices[0].mDiffuse, 0x04010203u);
    EXPECT_EQ(strips[0].mState.mDestBlend, BLEND_ONE);
    const auto lines = Draws(PRIMITIVE_LINE_STRIP);
    ASSERT_EQ(lines.size(), 1u);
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
    EXPECT_EQ(CountCalls("BeginScene"), 1);
    EXPECT_EQ(CountCalls("SetTextureStageState 0 MIN_FILTER LINEAR"), 1);
    EXPECT_EQ(CountCalls("SetTextureStageState 0 MIP_FILTER POINT"), 1);
    EXPECT_EQ(CountCalls("SetTextureStageState 0 MIN_FILTER POINT"), 2); // the scene's default, then back
    D3D().Flush();
    EXPECT_EQ(CountCalls("EndScene"), 1);
    EXPECT_FALSE(D3D().mSceneBegun);
    D3D().Flush();
    EXPECT_EQ(CountCalls("EndScene"), 1);
    D3D().FillRect(Rect(0, 0, 1, 1), Color::White, 0);
    EXPECT_EQ(CountCalls("BeginScene"), 2);
}

TEST_F(D3DDrawTest, MinimisedWindowBeginsNoScene)
{
    Init3D();
    auto image = MakeImage(8, 8, 0xFFFFFFFF);
    mApp->mMinimized = true;
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 8, 8), Color::White, 0, false);
    D3D().FillRect(Rect(0, 0, 4, 4), Color::White, 0);
    EXPECT_EQ(CountCalls("BeginScene"), 0);
    EXPECT_TRUE(mFake.GetDraws().empty());
    mApp->mMinimized = false;
}

TEST_F(D3DDrawTest, RefusedRenderTargetDrawsNothingAndIsReported)
{
    Init3D();
    mFake.Inject(FAKE_D3D_SET_RENDER_TARGET, GFX_ERR_SURFACE_LOST, 0, 1);
    D3D().FillRect(Rect(0, 0, 4, 4), Color::White, 0);
    EXPECT_TRUE(gD3DSetRenderTargetFailed);
    EXPECT_TRUE(mFake.GetDraws().empty());
    D3D().FillRect(Rect(0, 0, 4, 4), Color::White, 0);
    EXPECT_FALSE(gD3DSetRenderTargetFailed);
    EXPECT_EQ(mFake.GetDraws().size(), 1u);
}

TEST_F(D3DDrawTest, TwoTextureBlitDrawsTheFirstImageAlone)
{
    Init3D();
    auto image = MakeImage(8, 8, 0xFFFFFFFF);
    auto second = MakeImage(8, 8, 0xFF000000);
    D3D().BltTwoTextures(
        image.get(), 0, 0, Rect(0, 0, 8, 8), Color::White, 0, false, second.get(), 0, 0, 1, 1, 0);
    const auto strips = Draws(PRIMITIVE_TRIANGLE_STRIP);
    ASSERT_EQ(strips.size(), 1u);
    EXPECT_EQ(strips[0].mStage1Texture, nullptr);
    EXPECT_EQ(second->mD3DData, nullptr);
}

TEST_F(D3DDrawTest, FailureIsRecordedInTheTextAndTheSettingsAndFlushClearsTheText)
{
    mApp->mRegistryKey = "Vorns";
    Init3D();
    auto image = MakeImage(8, 8, 0xFFFFFFFF);
    mFake.Inject(FAKE_D3D_DRAW_PRIMITIVE, GFX_D3D_ERR_WRONG_TEXTURE_FORMAT, 0, 1);
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 8, 8), Color::White, 0, false);
    EXPECT_EQ(gD3DErrorText, "DrawPrimitive (Tri) 1: D3DERR_WRONGTEXTUREFORMAT");
    SettingValue value;
    ASSERT_TRUE(mPlatform->GetFakeSettings().ReadValue("Vorns", "Test3D\\RuntimeError", value));
    EXPECT_EQ(std::string(value.mData.begin(), value.mData.end()).substr(0, 49),
        "DrawPrimitive (Tri) 1: D3DERR_WRONGTEXTUREFORMAT");
    EXPECT_FALSE(D3DInterface::CheckDXError(GFX_OK, "step"));
    D3D().Flush();
    EXPECT_TRUE(gD3DErrorText.empty());
}

TEST_F(D3DDrawTest, FailureDuringTheFrameTurnsThreeDOffAtThePresentation)
{
    Init3D();
    mFake.Inject(FAKE_D3D_DRAW_PRIMITIVE, GFX_E_FAIL, 0, 1);
    D3D().FillRect(Rect(0, 0, 4, 4), Color::White, 0);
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
    EXPECT_EQ(Draws(PRIMITIVE_TRIANGLE_STRIP).size(), 3u);
    EXPECT_FLOAT_EQ(Draws(PRIMITIVE_TRIANGLE_STRIP)[0].mVertices[0].mX, 2.5f);

    // An opaque display image with a surface, drawn plainly, is a blit
    // between surfaces; with a colour it is drawn in 3D.
    DDImage opaque(mDisplay.get(), &mHost);
    std::vector<uint32_t> bits(8 * 8, 0xFF00FF00);
    opaque.SetBits(bits.data(), 8, 8);
    ASSERT_TRUE(opaque.CreateSurface());
    mFake.ClearRecording();
    g.DrawImage(&opaque, 10, 10);
    EXPECT_TRUE(mFake.GetDraws().empty());
    g.SetColorizeImages(true);
    g.SetColor(Color(255, 255, 255, 128));
    g.DrawImage(&opaque, 10, 10);
    EXPECT_EQ(mFake.GetDraws().size(), 1u);
}
