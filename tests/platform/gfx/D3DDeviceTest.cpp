/*
 * Tests the 3D device on a fake system: strips and fans turned into triangle lists, checks on
 * states and scenes, texture locks, and the pixels that software drawing writes. The fixture's
 * Make creates the target surface, then the driver, then the device, which needs both. Each
 * fixture test calls Make itself, so the tests that look at pixels can switch on mRasterize first.
 * Those tests draw between BeginScene and EndScene and read the result back from the target
 * surface.
 */
#include "GfxTestSupport.h"

#include "platform/fake/FakeDirect3D.h"
#include "platform/gfx/D3DDeviceBase.h"
#include "platform/gfx/D3DResult.h"

#include <cstring>

using namespace Kolvi;
using KolviTest::Held;

namespace {

// Sets the position alone and leaves the other fields as the type starts them, so a test that
// checks colour sets mDiffuse itself.
D3DVertexTL At(float x, float y)
{
    D3DVertexTL v;
    v.mX = x;
    v.mY = y;
    return v;
}

// The pair u, v belongs to the first texture and s, t to the second. White diffuse leaves a texel
// unchanged when multiplied, and an equal mRhw on all vertices keeps interpolation linear across
// the screen.
D3DVertexTL2 At2(float x, float y, float u, float v, float s, float t)
{
    D3DVertexTL2 vertex;
    vertex.mX = x;
    vertex.mY = y;
    vertex.mRhw = 1;
    vertex.mDiffuse = 0xFFFFFFFF;
    vertex.mU0 = u;
    vertex.mV0 = v;
    vertex.mU1 = s;
    vertex.mV1 = t;
    return vertex;
}

class D3DDeviceTest : public KolviTest::GfxTest {
protected:
    // Declared first and so destroyed last: the held members below go while the fake still exists.
    FakeD3DSystem mFake;
    Held<D3DDriver> mDriver;
    // Hides the mDevice of GfxTest. Here the name means the 3D device, while MakeDevice still
    // fills the drawing device of the base class.
    Held<D3DDevice> mDevice;
    Held<DDSurface> mTarget;

    void Make()
    {
        MakeDevice();
        const DDPixelFormat format = DDPixelFormat::X8R8G8B8();
        ASSERT_EQ(MakeSurface(mTarget, 16, 16, &format), GFX_OK);
        ASSERT_EQ(mFake.QueryDriver(nullptr, mDriver.Out()), GFX_OK);
        ASSERT_EQ(mDriver->CreateDevice(mTarget.Get(), mDevice.Out()), GFX_OK);
    }
};

} // namespace

TEST(D3DTriangles, StripsAndFansBecomeListsAndCullingDropsOneWinding)
{
    const D3DVertexTL quad[4] = { At(0, 0), At(0, 10), At(10, 0), At(10, 10) };
    std::vector<int> indices;
    D3DDeviceBase::ExpandTriangles(PRIMITIVE_TRIANGLE_STRIP, quad, 4, CULL_NONE, indices);
    // Every second triangle of a strip has its winding turned round, so its first two indices are
    // swapped: 2, 1, 3 in place of 1, 2, 3. The vector is reused throughout, and each call
    // replaces what it held.
    EXPECT_EQ(indices, (std::vector<int> { 0, 1, 2, 2, 1, 3 }));
    D3DDeviceBase::ExpandTriangles(PRIMITIVE_TRIANGLE_FAN, quad, 4, CULL_NONE, indices);
    EXPECT_EQ(indices, (std::vector<int> { 0, 1, 2, 0, 2, 3 }));
    D3DDeviceBase::ExpandTriangles(PRIMITIVE_TRIANGLE_LIST, quad, 4, CULL_NONE, indices);
    // Four vertices make one whole triangle, and the one left over is dropped.
    EXPECT_EQ(indices, (std::vector<int> { 0, 1, 2 }));
    // (0,0), (0,10), (10,0) runs counter-clockwise on the screen.
    D3DDeviceBase::ExpandTriangles(PRIMITIVE_TRIANGLE_LIST, quad, 3, CULL_COUNTER_CLOCKWISE, indices);
    // The cull mode names the winding that is dropped. With y growing downwards the path goes down
    // the left edge and then up to the right, which is counter-clockwise; with y growing upwards
    // the same numbers would be clockwise.
    EXPECT_TRUE(indices.empty());
    D3DDeviceBase::ExpandTriangles(PRIMITIVE_TRIANGLE_LIST, quad, 3, CULL_CLOCKWISE, indices);
    EXPECT_EQ(indices.size(), 3u);
    // Both triangles of a strip keep the first one's winding.
    D3DDeviceBase::ExpandTriangles(PRIMITIVE_TRIANGLE_STRIP, quad, 4, CULL_COUNTER_CLOCKWISE, indices);
    EXPECT_TRUE(indices.empty());
}

TEST_F(D3DDeviceTest, StatesAreCheckedAndScenesPaired)
{
    Make();
    EXPECT_EQ(mDevice->SetRenderState(RENDER_SRC_BLEND, 99), GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE);
    EXPECT_EQ(mDevice->SetRenderState(static_cast<D3DRenderState>(42), 1), GFX_D3D_ERR_INVALID_RENDER_STATE);
    // The tests use stages 0 and 1; stage 2 is past the last one and is refused as an argument,
    // before its value matters.
    EXPECT_EQ(mDevice->SetTextureStageState(2, STAGE_COLOR_OP, TEXOP_MODULATE), GFX_E_INVALID_ARG);
    EXPECT_EQ(mDevice->SetTextureStageState(0, STAGE_MAG_FILTER, 7), GFX_D3D_ERR_UNSUPPORTED_TEXTURE_FILTER);
    const D3DVertexTL tri[3] = { At(0, 0), At(5, 0), At(0, 5) };
    EXPECT_EQ(mDevice->DrawPrimitive(PRIMITIVE_TRIANGLE_LIST, VERTEX_FORMAT_TL, tri, 3, 0),
        GFX_D3D_ERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
    EXPECT_EQ(mDevice->BeginScene(), GFX_D3D_ERR_SCENE_IN_SCENE);
    // The scene is still open after the refused second BeginScene, so this refusal comes from the
    // vertex format alone.
    EXPECT_EQ(mDevice->DrawPrimitive(PRIMITIVE_TRIANGLE_LIST, static_cast<D3DVertexFormat>(7), tri, 3, 0),
        GFX_D3D_ERR_INVALID_VERTEX_TYPE);
    EXPECT_EQ(mDevice->DrawPrimitive(PRIMITIVE_TRIANGLE_LIST, VERTEX_FORMAT_TL, tri, 3, 0), GFX_OK);
    EXPECT_EQ(mDevice->EndScene(), GFX_OK);
    EXPECT_EQ(mDevice->EndScene(), GFX_D3D_ERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(mDevice->SetRenderTarget(nullptr), GFX_E_INVALID_ARG);
    EXPECT_EQ(mDevice->SetRenderTarget(mTarget.Get()), GFX_OK);
}

TEST_F(D3DDeviceTest, TexturesLockTheirMemoryCopyAndCountWrites)
{
    Make();
    Held<D3DTexture> texture;
    EXPECT_EQ(mDevice->CreateTexture(0, 4, TextureFormatA8R8G8B8(), texture.Out()), GFX_ERR_INVALID_PARAMS);
    EXPECT_EQ(
        mDevice->CreateTexture(2048, 4, TextureFormatA8R8G8B8(), texture.Out()), GFX_ERR_INVALID_PARAMS);
    ASSERT_EQ(mDevice->CreateTexture(4, 2, TextureFormatA4R4G4B4(), texture.Out()), GFX_OK);
    // The generation shows whether the texels may have changed. A read-only lock leaves it alone
    // and a write lock changes it, so whoever keeps a converted copy can tell when it is stale.
    const uint32_t first = texture->GetGeneration();
    D3DLockedRect locked;
    ASSERT_EQ(texture->Lock(TEXTURE_LOCK_READ_ONLY, locked), GFX_OK);
    // Four texels of two bytes, with no padding.
    EXPECT_EQ(locked.mPitch, 8);
    // The refused second lock does not nest: the single Unlock below ends the first one.
    EXPECT_EQ(texture->Lock(0, locked), GFX_D3D_ERR_TEXTURE_LOCKED);
    texture->Unlock();
    EXPECT_EQ(texture->GetGeneration(), first);
    ASSERT_EQ(texture->Lock(TEXTURE_LOCK_WRITE_ONLY, locked), GFX_OK);
    const uint16_t texel = 0x8F40;
    std::memcpy(locked.mBits, &texel, 2);
    texture->Unlock();
    EXPECT_NE(texture->GetGeneration(), first);
    EXPECT_EQ(texture->Unlock(), GFX_D3D_ERR_TEXTURE_NOT_LOCKED);
    // Each 4-bit channel is repeated to fill 8 bits: 0x8F40 is alpha 8, red F, green 4 and blue 0,
    // which become 88, FF, 44 and 00.
    EXPECT_EQ(TexelToArgb(texture->GetPixels(), texture->GetFormat()), 0x88FF4400u);
}

TEST_F(D3DDeviceTest, SoftwareDrawingFillsPixelCentresInside)
{
    mFake.GetConfig().mRasterize = true;
    Make();
    mDevice->BeginScene();
    mDevice->Clear(0xFF000000, 1, 0);
    // This strip runs counter-clockwise, so culling is turned off to keep the result free of the
    // default mode.
    mDevice->SetRenderState(RENDER_CULL_MODE, CULL_NONE);
    // Pixel centres lie on whole coordinates. Corners at halves keep every centre clear of the
    // outer edges, so the count does not depend on how edge ties are settled.
    D3DVertexTL quad[4] = { At(1.5f, 1.5f), At(1.5f, 4.5f), At(5.5f, 1.5f), At(5.5f, 4.5f) };
    for (D3DVertexTL& v : quad)
        v.mDiffuse = 0xFFFF0000;
    ASSERT_EQ(mDevice->DrawPrimitive(PRIMITIVE_TRIANGLE_STRIP, VERTEX_FORMAT_TL, quad, 4, 0), GFX_OK);
    mDevice->EndScene();
    // Centres 2..5 across and 2..4 down are inside: 4 x 3 pixels.
    int red = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x <= 5 && y >= 2 && y <= 4;
            const uint32_t pixel = KolviTest::ReadPixel(mTarget.Get(), x, y) & 0xFFFFFF;
            EXPECT_EQ(pixel, inside ? 0xFF0000u : 0u) << x << "," << y;
            red += pixel == 0xFF0000u ? 1 : 0;
        }
    }
    EXPECT_EQ(red, 12);
}

// Stage 1 on two-texture vertices: the texel of stage 0 (modulated by the
// diffuse colour) plus the second texture sampled bilinearly with wrap.
TEST_F(D3DDeviceTest, SecondStageIsComposedIntoEachPixel)
{
    mFake.GetConfig().mRasterize = true;
    Make();
    D3DTexture* first = nullptr;
    D3DTexture* second = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, TextureFormatA8R8G8B8(), &first), GFX_OK);
    ASSERT_EQ(mDevice->CreateTexture(2, 2, TextureFormatA8R8G8B8(), &second), GFX_OK);
    // CreateTexture filled plain pointers, and the holders now take over their release. The plain
    // ones stay in use for SetTexture and for comparing with the logged draw.
    Held<D3DTexture> firstHeld;
    Held<D3DTexture> secondHeld;
    firstHeld.mObject = first;
    secondHeld.mObject = second;
    D3DLockedRect locked;
    ASSERT_EQ(first->Lock(TEXTURE_LOCK_WRITE_ONLY, locked), GFX_OK);
    for (int i = 0; i < 16; ++i) {
        const uint32_t p = 0xFF806040;
        // Texel 6 is row 1, column 2. Rows advance by the pitch the lock reported, not by the
        // width in bytes.
        std::memcpy(static_cast<uint8_t*>(locked.mBits) + (i / 4) * locked.mPitch + (i % 4) * 4, &p, 4);
    }
    first->Unlock();
    ASSERT_EQ(second->Lock(TEXTURE_LOCK_WRITE_ONLY, locked), GFX_OK);
    for (int i = 0; i < 4; ++i) {
        // A red column and a blue one.
        const uint32_t p = i % 2 == 0 ? 0xFFFF0000 : 0xFF0000FF;
        std::memcpy(static_cast<uint8_t*>(locked.mBits) + (i / 2) * locked.mPitch + (i % 2) * 4, &p, 4);
    }
    second->Unlock();

    mDevice->BeginScene();
    mDevice->Clear(0xFF000000, 1, 0);
    mDevice->SetRenderState(RENDER_CULL_MODE, CULL_NONE);
    mDevice->SetTexture(0, first);
    mDevice->SetTexture(1, second);
    // The second texel is added to the result of stage 0, with each channel stopping at FF.
    mDevice->SetTextureStageState(1, STAGE_COLOR_OP, TEXOP_ADD);
    mDevice->SetTextureStageState(1, STAGE_MIN_FILTER, FILTER_LINEAR);
    mDevice->SetTextureStageState(1, STAGE_MAG_FILTER, FILTER_LINEAR);
    mDevice->SetTextureStageState(1, STAGE_TEXCOORD_INDEX, 1);
    const D3DVertexTL2 strip[4] = { At2(1.5f, 1.5f, 0, 0, 0, 0), At2(1.5f, 5.5f, 0, 1, 0, 1),
        At2(5.5f, 1.5f, 1, 0, 1, 0), At2(5.5f, 5.5f, 1, 1, 1, 1) };
    // Composing the two stages must not leave an extra texture alive, so the count is taken again
    // after the draw.
    const int textures = mFake.GetLiveTextures();
    ASSERT_EQ(
        mDevice->DrawPrimitive(PRIMITIVE_TRIANGLE_STRIP, VERTEX_FORMAT_TL_TWO_TEXTURES, strip, 4, 0), GFX_OK);
    EXPECT_EQ(mFake.GetLiveTextures(), textures);
    // Across the four pixels the second texture reads 3/4 red, 3/4 red (the
    // first wrapped round from the blue column), 3/4 blue, 3/4 blue.
    const uint32_t added[4] = { 0xFF6080, 0xFF6080, 0xC060FF, 0xC060FF };
    for (int y = 2; y <= 5; ++y) {
        for (int x = 2; x <= 5; ++x)
            EXPECT_EQ(KolviTest::ReadPixel(mTarget.Get(), x, y) & 0xFFFFFF, added[x - 2]) << x << "," << y;
    }
    EXPECT_EQ(KolviTest::ReadPixel(mTarget.Get(), 6, 2) & 0xFFFFFF, 0u);

    // Stage 1 off, or without a texture: stage 0 alone.
    mDevice->SetTextureStageState(1, STAGE_COLOR_OP, TEXOP_DISABLE);
    // The same square 6 pixels to the right, clear of the first draw, so an old pixel cannot pass
    // for a new one.
    const D3DVertexTL2 moved[4] = { At2(7.5f, 1.5f, 0, 0, 0, 0), At2(7.5f, 5.5f, 0, 1, 0, 1),
        At2(11.5f, 1.5f, 1, 0, 1, 0), At2(11.5f, 5.5f, 1, 1, 1, 1) };
    ASSERT_EQ(
        mDevice->DrawPrimitive(PRIMITIVE_TRIANGLE_STRIP, VERTEX_FORMAT_TL_TWO_TEXTURES, moved, 4, 0), GFX_OK);
    EXPECT_EQ(KolviTest::ReadPixel(mTarget.Get(), 8, 2) & 0xFFFFFF, 0x806040u);
    EXPECT_EQ(KolviTest::ReadPixel(mTarget.Get(), 11, 5) & 0xFFFFFF, 0x806040u);
    mDevice->EndScene();
    // Draws are logged as well as rasterised. A two-texture draw keeps its full vertices beside
    // the plain form, so the strip's last corner can be checked in both.
    const auto& draws = mFake.GetDraws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].mFormat, VERTEX_FORMAT_TL_TWO_TEXTURES);
    EXPECT_EQ(draws[0].mTexture, first);
    EXPECT_FLOAT_EQ(draws[0].mTwoTextureVertices[3].mU1, 1.0f);
    EXPECT_FLOAT_EQ(draws[0].mVertices[3].mX, 5.5f);
}
