#include "GfxTestSupport.h"

#include "platform/Platform.h"
#include "platform/gfx/D3DDevice.h"
#include "platform/gfx/D3DResult.h"
#include "platform/sdl/present/SdlDDScreen.h"
#include "platform/sdl/d3d/SdlDirect3D.h"
#include "platform/system/SystemPlatform.h"

#include <SDL.h>

#include <cstring>

using namespace Kolvi;
using KolviTest::Held;
using KolviTest::PaintSurface;
using KolviTest::ReadPixel;

// The 3D device over SDL's renderer, here the software renderer of the dummy
// video driver.

namespace {

D3DVertexTL V(float x, float y, uint32_t color, float u, float v)
{
    D3DVertexTL vertex;
    vertex.mX = x;
    vertex.mY = y;
    vertex.mRhw = 1;
    vertex.mDiffuse = color;
    vertex.mU = u;
    vertex.mV = v;
    return vertex;
}

class SdlD3DTest : public ::testing::Test {
protected:
    std::unique_ptr<Platform> mPlatform = CreateSystemPlatform();
    std::unique_ptr<Window> mWindow;
    Held<DDDevice> mDD;
    Held<DDSurface> mTarget;
    SdlD3DSystem mD3D;
    Held<D3DDriver> mDriver;
    Held<D3DDevice> mDevice;

    void SetUp() override
    {
        WindowSystem& windows = mPlatform->GetWindows();
        ASSERT_TRUE(windows.StartVideo());
        WindowDesc desc;
        desc.mWidth = 64;
        desc.mHeight = 64;
        mWindow = windows.CreateWindow(desc);
        ASSERT_TRUE(mWindow);
        ASSERT_EQ(mPlatform->GetGraphics().CreateEx(mDD.Out()), GFX_OK);
        ASSERT_EQ(mDD->SetCooperativeLevel(mWindow.get(), COOPERATIVE_NORMAL), GFX_OK);
        DDSurfaceDesc desc2;
        desc2.mFlags
            = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT | SURFACE_DESC_PIXEL_FORMAT;
        desc2.mWidth = 64;
        desc2.mHeight = 64;
        desc2.mPixelFormat = DDPixelFormat::X8R8G8B8();
        desc2.mCaps = SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_3D_DEVICE;
        ASSERT_EQ(mDD->CreateSurface(desc2, mTarget.Out()), GFX_OK);
        ASSERT_EQ(mD3D.QueryDriver(mDD.Get(), mDriver.Out()), GFX_OK);
        ASSERT_EQ(mDriver->CreateDevice(mTarget.Get(), mDevice.Out()), GFX_OK);
        mDevice->SetRenderState(RENDER_CULL_MODE, CULL_NONE);
        mDevice->SetRenderState(RENDER_ALPHA_BLEND_ENABLE, 1);
        mDevice->SetRenderState(RENDER_SRC_BLEND, BLEND_SRC_ALPHA);
        mDevice->SetRenderState(RENDER_DEST_BLEND, BLEND_INV_SRC_ALPHA);
        mDevice->SetTextureStageState(0, STAGE_ALPHA_OP, TEXOP_MODULATE);
    }

    D3DTexture* MakeTexture(int width, int height, uint32_t (*pixel)(int, int))
    {
        D3DTexture* texture = nullptr;
        EXPECT_EQ(mDevice->CreateTexture(width, height, TextureFormatA8R8G8B8(), &texture), GFX_OK);
        D3DLockedRect locked;
        EXPECT_EQ(texture->Lock(TEXTURE_LOCK_WRITE_ONLY, locked), GFX_OK);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t p = pixel(x, y);
                std::memcpy(static_cast<uint8_t*>(locked.mBits) + y * locked.mPitch + x * 4, &p, 4);
            }
        }
        texture->Unlock();
        return texture;
    }

    // A quad of the texture's own size at integer (x, y), as the drawing code
    // sends it.
    GfxResult Quad(float x, float y, float w, float h, uint32_t color)
    {
        const D3DVertexTL strip[4]
            = { V(x - 0.5f, y - 0.5f, color, 0, 0), V(x - 0.5f, y + h - 0.5f, color, 0, 1),
                  V(x + w - 0.5f, y - 0.5f, color, 1, 0), V(x + w - 0.5f, y + h - 0.5f, color, 1, 1) };
        return mDevice->DrawPrimitive(PRIMITIVE_TRIANGLE_STRIP, VERTEX_FORMAT_TL, strip, 4, 0);
    }
};

uint32_t Pattern(int x, int y)
{
    return 0xFF000000u | static_cast<uint32_t>(x * 13 % 256) << 16 | static_cast<uint32_t>(y * 29 % 256) << 8
        | static_cast<uint32_t>((x ^ y) * 7 % 256);
}

} // namespace

TEST_F(SdlD3DTest, PointFilteredOneToOneBlitReproducesTheSourceExactly)
{
    Held<D3DTexture> texture;
    texture.mObject = MakeTexture(32, 16, Pattern);
    ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
    ASSERT_EQ(mDevice->Clear(0xFF000000, 1, 0), GFX_OK);
    ASSERT_EQ(mDevice->SetTexture(0, texture.Get()), GFX_OK);
    // SDL's software renderer maps a triangle's texture one texel off when
    // its long edge runs from bottom left to top right, so the quad is cut
    // along the other diagonal here; the strips of the drawing code are
    // checked on a GL renderer (the Xvfb scene test).
    const float x = 4.5f;
    const float y = 6.5f;
    const D3DVertexTL list[6] = { V(x, y, 0xFFFFFFFF, 0, 0), V(x, y + 16, 0xFFFFFFFF, 0, 1),
        V(x + 32, y + 16, 0xFFFFFFFF, 1, 1), V(x, y, 0xFFFFFFFF, 0, 0), V(x + 32, y + 16, 0xFFFFFFFF, 1, 1),
        V(x + 32, y, 0xFFFFFFFF, 1, 0) };
    ASSERT_EQ(mDevice->DrawPrimitive(PRIMITIVE_TRIANGLE_LIST, VERTEX_FORMAT_TL, list, 6, 0), GFX_OK);
    ASSERT_EQ(mDevice->EndScene(), GFX_OK);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(ReadPixel(mTarget.Get(), 5 + x, 7 + y) & 0xFFFFFF, Pattern(x, y) & 0xFFFFFF)
                << x << "," << y;
    }
    EXPECT_EQ(ReadPixel(mTarget.Get(), 4, 7) & 0xFFFFFF, 0u);
    EXPECT_EQ(ReadPixel(mTarget.Get(), 37, 7) & 0xFFFFFF, 0u);
    EXPECT_EQ(ReadPixel(mTarget.Get(), 5, 23) & 0xFFFFFF, 0u);
}

TEST_F(SdlD3DTest, BlendAndAddAreDrawnAndOneOneIsRefusedOnTheSoftwareRenderer)
{
    Held<D3DTexture> white;
    white.mObject = MakeTexture(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
    ASSERT_EQ(mDevice->Clear(0xFF0000FF, 1, 0), GFX_OK);
    ASSERT_EQ(mDevice->SetTexture(0, white.Get()), GFX_OK);
    ASSERT_EQ(Quad(0, 0, 8, 8, 0x80FF0000), GFX_OK); // half red over blue
    mDevice->SetRenderState(RENDER_DEST_BLEND, BLEND_ONE);
    ASSERT_EQ(Quad(8, 0, 8, 8, 0x8000FF00), GFX_OK); // half green added to blue
    mDevice->SetRenderState(RENDER_SRC_BLEND, BLEND_ONE);
    const GfxResult oneOne = Quad(16, 0, 8, 8, 0xFF404040);
    mDevice->EndScene();
    const uint32_t blended = ReadPixel(mTarget.Get(), 2, 2);
    EXPECT_NEAR(static_cast<int>((blended >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(blended & 0xFF), 127, 2);
    const uint32_t added = ReadPixel(mTarget.Get(), 10, 2);
    EXPECT_NEAR(static_cast<int>((added >> 8) & 0xFF), 128, 2);
    EXPECT_EQ(added & 0xFF, 0xFFu);
    D3DDeviceCaps caps;
    mDevice->GetCaps(caps);
    if (!caps.mOneOneBlend) {
        EXPECT_EQ(oneOne, GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE);
        EXPECT_EQ(ReadPixel(mTarget.Get(), 18, 2) & 0xFFFFFF, 0x0000FFu); // nothing drawn
    }
}

// Texels that are all clear blend nothing in: a blit of a texture with a
// clear border is drawn over the pixels that can change only, a texture
// with nothing but clear texels not at all, and the picture is the same.
TEST_F(SdlD3DTest, ClearTexelsAroundAPictureChangeNothing)
{
    auto block = [](int x, int y) { return x >= 6 && x < 10 && y >= 5 && y < 9 ? 0xFFFF0000u : 0x0000FF00u; };
    // Two pictures far apart in rows and columns: bands of rows are cut
    // each to their own columns.
    auto sparse = [](int x, int y) {
        const bool a = x >= 2 && x < 6 && y >= 1 && y < 3;
        const bool b = x >= 20 && x < 30 && y >= 20 && y < 28;
        return a || b ? 0xFFFF0000u : 0x00FFFF00u;
    };
    Held<D3DTexture> framed;
    framed.mObject = MakeTexture(16, 16, block);
    Held<D3DTexture> clear;
    clear.mObject = MakeTexture(16, 16, [](int, int) { return 0x00FFFFFFu; });
    Held<D3DTexture> spread;
    spread.mObject = MakeTexture(32, 32, sparse);
    ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
    ASSERT_EQ(mDevice->Clear(0xFF0000FF, 1, 0), GFX_OK);
    ASSERT_EQ(mDevice->SetTexture(0, framed.Get()), GFX_OK);
    // Quads as lists split from top left to bottom right (see above), plain,
    // mirrored and added.
    auto quad = [&](float x, float y, float u0, float u1, float side) {
        const uint32_t c = 0xFFFFFFFF;
        const float e = side - 0.5f;
        const D3DVertexTL list[6]
            = { V(x - 0.5f, y - 0.5f, c, u0, 0), V(x - 0.5f, y + e, c, u0, 1), V(x + e, y + e, c, u1, 1),
                  V(x - 0.5f, y - 0.5f, c, u0, 0), V(x + e, y + e, c, u1, 1), V(x + e, y - 0.5f, c, u1, 0) };
        return mDevice->DrawPrimitive(PRIMITIVE_TRIANGLE_LIST, VERTEX_FORMAT_TL, list, 6, 0);
    };
    ASSERT_EQ(quad(10, 10, 0, 1, 16), GFX_OK);
    ASSERT_EQ(quad(40, 10, 1, 0, 16), GFX_OK);
    mDevice->SetRenderState(RENDER_DEST_BLEND, BLEND_ONE);
    ASSERT_EQ(quad(10, 40, 0, 1, 16), GFX_OK);
    ASSERT_EQ(mDevice->SetTexture(0, clear.Get()), GFX_OK);
    ASSERT_EQ(quad(0, 0, 0, 1, 16), GFX_OK);
    mDevice->SetRenderState(RENDER_DEST_BLEND, BLEND_INV_SRC_ALPHA);
    ASSERT_EQ(mDevice->SetTexture(0, spread.Get()), GFX_OK);
    ASSERT_EQ(quad(30, 26, 0, 1, 32), GFX_OK);
    ASSERT_EQ(mDevice->EndScene(), GFX_OK);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            uint32_t expected = 0x0000FF;
            if (x >= 16 && x < 20 && y >= 15 && y < 19)
                expected = 0xFF0000;
            if (x >= 46 && x < 50 && y >= 15 && y < 19)
                expected = 0xFF0000;
            if (x >= 16 && x < 20 && y >= 45 && y < 49)
                expected = 0xFF00FF;
            if (x >= 30 && y >= 26 && x < 62 && y < 58 && (sparse(x - 30, y - 26) >> 24) != 0)
                expected = 0xFF0000;
            ASSERT_EQ(ReadPixel(mTarget.Get(), x, y) & 0xFFFFFF, expected) << x << "," << y;
        }
    }
}

TEST_F(SdlD3DTest, MemoryWritesAndPrimitivesLandInTheirOrder)
{
    ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
    ASSERT_EQ(mDevice->Clear(0xFF000000, 1, 0), GFX_OK);
    mDevice->SetTexture(0, nullptr);
    const D3DVertexTL red[4] = { V(-0.5f, -0.5f, 0xFFFF0000, 0, 0), V(-0.5f, 15.5f, 0xFFFF0000, 0, 0),
        V(15.5f, -0.5f, 0xFFFF0000, 0, 0), V(15.5f, 15.5f, 0xFFFF0000, 0, 0) };
    ASSERT_EQ(mDevice->DrawPrimitive(PRIMITIVE_TRIANGLE_STRIP, VERTEX_FORMAT_TL, red, 4, 0), GFX_OK);
    // A blit into the target's memory after the red square and before the
    // next primitive: the memory sees the square, the next one sees the blit.
    DDBltFx fx;
    fx.mFillColor = 0x00FF00;
    const DDRect box { 8, 8, 24, 24 };
    ASSERT_EQ(mTarget->Blt(&box, nullptr, nullptr, BLIT_COLOR_FILL | BLIT_WAIT, &fx), GFX_OK);
    const D3DVertexTL blue[4] = { V(19.5f, 19.5f, 0xFF0000FF, 0, 0), V(19.5f, 31.5f, 0xFF0000FF, 0, 0),
        V(31.5f, 19.5f, 0xFF0000FF, 0, 0), V(31.5f, 31.5f, 0xFF0000FF, 0, 0) };
    ASSERT_EQ(mDevice->DrawPrimitive(PRIMITIVE_TRIANGLE_STRIP, VERTEX_FORMAT_TL, blue, 4, 0), GFX_OK);
    mDevice->EndScene();
    EXPECT_EQ(ReadPixel(mTarget.Get(), 2, 2) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(ReadPixel(mTarget.Get(), 10, 10) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(ReadPixel(mTarget.Get(), 22, 22) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(ReadPixel(mTarget.Get(), 18, 18) & 0xFFFFFF, 0x00FF00u);
}

// The counts belong to the library the device was made through; another
// library's stay as they were.
TEST_F(SdlD3DTest, CountsBelongToTheLibraryThatMadeTheDevice)
{
    SdlD3DSystem other;
    const SdlD3DCounts before = mD3D.GetCounts();
    ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
    ASSERT_EQ(mDevice->Clear(0xFF102030, 1, 0), GFX_OK);
    ASSERT_EQ(mDevice->EndScene(), GFX_OK);
    EXPECT_EQ(ReadPixel(mTarget.Get(), 3, 4) & 0xFFFFFF, 0x102030u);
    // The first draw takes the memory up; the lock reads the picture back.
    const SdlD3DCounts after = mD3D.GetCounts();
    EXPECT_EQ(after.mWholeUploads, before.mWholeUploads + 1);
    EXPECT_EQ(after.mReadBacks, before.mReadBacks + 1);
    EXPECT_EQ(other.GetCounts().mWholeUploads, 0);
    EXPECT_EQ(other.GetCounts().mReadBacks, 0);
}

TEST_F(SdlD3DTest, SixteenBitTexturesAndTargetsConvert)
{
    Held<D3DTexture> texture;
    ASSERT_EQ(mDevice->CreateTexture(4, 4, TextureFormatR5G6B5(), texture.Out()), GFX_OK);
    D3DLockedRect locked;
    ASSERT_EQ(texture->Lock(TEXTURE_LOCK_WRITE_ONLY, locked), GFX_OK);
    for (int i = 0; i < 16; ++i) {
        const uint16_t v = 0xF800; // full red
        std::memcpy(static_cast<uint8_t*>(locked.mBits) + (i / 4) * locked.mPitch + (i % 4) * 2, &v, 2);
    }
    texture->Unlock();
    mDevice->BeginScene();
    mDevice->SetTexture(0, texture.Get());
    ASSERT_EQ(Quad(0, 0, 4, 4, 0xFFFFFFFF), GFX_OK);
    mDevice->EndScene();
    EXPECT_EQ(ReadPixel(mTarget.Get(), 1, 1) & 0xFFFFFF, 0xFF0000u);
    DDPixelFormat palette = DDPixelFormat::Palette8();
    Held<D3DTexture> refused;
    EXPECT_EQ(mDevice->CreateTexture(4, 4, palette, refused.Out()), GFX_D3D_ERR_WRONG_TEXTURE_FORMAT);
}

// A line strip SDL cannot blend is refused and leaves the renderer drawing
// into the window, as a draw that landed leaves it once the scene ends; the
// scene's next draws still land.
TEST_F(SdlD3DTest, ARefusedLineStripLeavesTheRendererToTheWindow)
{
    D3DDeviceCaps caps;
    mDevice->GetCaps(caps);
    if (caps.mOneOneBlend)
        GTEST_SKIP() << "the renderer blends one to one";
    auto* screen = dynamic_cast<SdlDDScreen*>(mDD->GetScreen());
    ASSERT_NE(screen, nullptr);
    SDL_Renderer* renderer = screen->GetRenderer();
    ASSERT_NE(renderer, nullptr);
    mDevice->SetTexture(0, nullptr);
    const D3DVertexTL line[2] = { V(2, 3, 0xFFFFFFFF, 0, 0), V(40, 3, 0xFFFFFFFF, 0, 0) };
    ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
    mDevice->SetRenderState(RENDER_SRC_BLEND, BLEND_ONE);
    mDevice->SetRenderState(RENDER_DEST_BLEND, BLEND_ONE);
    EXPECT_EQ(mDevice->DrawPrimitive(PRIMITIVE_LINE_STRIP, VERTEX_FORMAT_TL, line, 2, 0),
        GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE);
    EXPECT_EQ(SDL_GetRenderTarget(renderer), nullptr);
    mDevice->SetRenderState(RENDER_SRC_BLEND, BLEND_SRC_ALPHA);
    mDevice->SetRenderState(RENDER_DEST_BLEND, BLEND_INV_SRC_ALPHA);
    ASSERT_EQ(mDevice->Clear(0xFF000080, 1, 0), GFX_OK);
    EXPECT_EQ(mDevice->DrawPrimitive(PRIMITIVE_LINE_STRIP, VERTEX_FORMAT_TL, line, 2, 0), GFX_OK);
    ASSERT_EQ(mDevice->EndScene(), GFX_OK);
    EXPECT_EQ(SDL_GetRenderTarget(renderer), nullptr);
    EXPECT_EQ(ReadPixel(mTarget.Get(), 20, 3) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(ReadPixel(mTarget.Get(), 20, 4) & 0xFFFFFF, 0x000080u);
}

// A second driver's device on the same screen (as a display makes that
// starts Direct3D again while the first one's textures live) shares the
// renderer's one core with the first: a texture of the first device changed
// between two draws of the second shows in the second draw only.
TEST_F(SdlD3DTest, DevicesOnOneScreenKeepTheOrderOfTheirDraws)
{
    Held<D3DTexture> texture;
    texture.mObject = MakeTexture(4, 4, [](int, int) { return 0xFFFF0000u; });
    DDSurfaceDesc desc;
    desc.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT | SURFACE_DESC_PIXEL_FORMAT;
    desc.mWidth = 16;
    desc.mHeight = 8;
    desc.mPixelFormat = DDPixelFormat::X8R8G8B8();
    desc.mCaps = SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_3D_DEVICE;
    Held<DDSurface> target;
    ASSERT_EQ(mDD->CreateSurface(desc, target.Out()), GFX_OK);
    Held<D3DDriver> driver;
    ASSERT_EQ(mD3D.QueryDriver(mDD.Get(), driver.Out()), GFX_OK);
    Held<D3DDevice> second;
    ASSERT_EQ(driver->CreateDevice(target.Get(), second.Out()), GFX_OK);
    second->SetRenderState(RENDER_CULL_MODE, CULL_NONE);
    const auto quad = [&](float x) {
        const D3DVertexTL strip[4] = { V(x - 0.5f, -0.5f, 0xFFFFFFFF, 0, 0), V(x - 0.5f, 3.5f, 0xFFFFFFFF, 0, 1),
            V(x + 3.5f, -0.5f, 0xFFFFFFFF, 1, 0), V(x + 3.5f, 3.5f, 0xFFFFFFFF, 1, 1) };
        return second->DrawPrimitive(PRIMITIVE_TRIANGLE_STRIP, VERTEX_FORMAT_TL, strip, 4, 0);
    };
    ASSERT_EQ(second->BeginScene(), GFX_OK);
    ASSERT_EQ(second->Clear(0xFF000000, 1, 0), GFX_OK);
    ASSERT_EQ(second->SetTexture(0, texture.Get()), GFX_OK);
    ASSERT_EQ(quad(0), GFX_OK);
    D3DLockedRect locked;
    ASSERT_EQ(texture->Lock(TEXTURE_LOCK_WRITE_ONLY, locked), GFX_OK);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint32_t blue = 0xFF0000FFu;
            std::memcpy(static_cast<uint8_t*>(locked.mBits) + y * locked.mPitch + x * 4, &blue, 4);
        }
    }
    texture->Unlock();
    ASSERT_EQ(quad(8), GFX_OK);
    ASSERT_EQ(second->EndScene(), GFX_OK);
    EXPECT_EQ(ReadPixel(target.Get(), 1, 1) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(ReadPixel(target.Get(), 9, 1) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(SdlD3DTest, TheDeviceIsLostWithTheRenderer)
{
    Held<D3DTexture> texture;
    texture.mObject = MakeTexture(4, 4, Pattern);
    mDevice->BeginScene();
    mDevice->SetTexture(0, texture.Get());
    ASSERT_EQ(Quad(0, 0, 4, 4, 0xFFFFFFFF), GFX_OK);
    mWindow.reset(); // the renderer and its textures go
    EXPECT_EQ(Quad(0, 0, 4, 4, 0xFFFFFFFF), GFX_ERR_SURFACE_LOST);
    EXPECT_EQ(mDevice->SetRenderTarget(mTarget.Get()), GFX_ERR_SURFACE_LOST);
    mDevice->EndScene();
}

TEST_F(SdlD3DTest, NoRendererNoDevice)
{
    Held<DDDevice> plain;
    ASSERT_EQ(mPlatform->GetGraphics().CreateEx(plain.Out()), GFX_OK); // no cooperative level: no screen
    Held<D3DDriver> driver;
    ASSERT_EQ(mD3D.QueryDriver(plain.Get(), driver.Out()), GFX_OK);
    Held<D3DDevice> device;
    EXPECT_EQ(driver->CreateDevice(mTarget.Get(), device.Out()), GFX_ERR_NO_3D);
}

// SDL's renderer has one texture stage: the device composes stage 1 into a
// texture of its own and draws that.
TEST_F(SdlD3DTest, SecondStageIsComposedBeforeTheDraw)
{
    Held<D3DTexture> first;
    Held<D3DTexture> second;
    first.mObject = MakeTexture(4, 4, [](int, int) { return 0xFF806040u; });
    // A red column and a blue one.
    second.mObject = MakeTexture(2, 2, [](int x, int) { return x == 0 ? 0xFFFF0000u : 0xFF0000FFu; });
    ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
    ASSERT_EQ(mDevice->Clear(0xFF000000, 1, 0), GFX_OK);
    mDevice->SetTexture(0, first.Get());
    mDevice->SetTexture(1, second.Get());
    mDevice->SetTextureStageState(1, STAGE_COLOR_OP, TEXOP_MODULATE);
    mDevice->SetTextureStageState(1, STAGE_MIN_FILTER, FILTER_LINEAR);
    mDevice->SetTextureStageState(1, STAGE_MAG_FILTER, FILTER_LINEAR);
    mDevice->SetTextureStageState(1, STAGE_TEXCOORD_INDEX, 1);
    auto v = [](float x, float y, float u, float w) {
        D3DVertexTL2 vertex;
        vertex.mX = x;
        vertex.mY = y;
        vertex.mRhw = 1;
        vertex.mDiffuse = 0xFFFFFFFF;
        vertex.mU0 = vertex.mU1 = u;
        vertex.mV0 = vertex.mV1 = w;
        return vertex;
    };
    // Cut along the diagonal SDL's software renderer maps exactly (see the
    // one-to-one blit above).
    const D3DVertexTL2 list[6] = { v(1.5f, 1.5f, 0, 0), v(1.5f, 5.5f, 0, 1), v(5.5f, 5.5f, 1, 1),
        v(1.5f, 1.5f, 0, 0), v(5.5f, 5.5f, 1, 1), v(5.5f, 1.5f, 1, 0) };
    ASSERT_EQ(
        mDevice->DrawPrimitive(PRIMITIVE_TRIANGLE_LIST, VERTEX_FORMAT_TL_TWO_TEXTURES, list, 6, 0), GFX_OK);
    ASSERT_EQ(mDevice->EndScene(), GFX_OK);
    // (128, 96, 64) times 3/4 red or 3/4 blue, sampled with wrap.
    const uint32_t modulated[4] = { 0x600010, 0x600010, 0x200030, 0x200030 };
    for (int y = 2; y <= 5; ++y) {
        for (int x = 2; x <= 5; ++x)
            EXPECT_EQ(ReadPixel(mTarget.Get(), x, y) & 0xFFFFFF, modulated[x - 2]) << x << "," << y;
    }
    EXPECT_EQ(ReadPixel(mTarget.Get(), 6, 2) & 0xFFFFFF, 0u);
}
