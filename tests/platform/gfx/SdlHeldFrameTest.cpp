#include "GfxTestSupport.h"

#include "platform/Platform.h"
#include "platform/gfx/D3DDevice.h"
#include "platform/sdl/present/SdlDDScreen.h"
#include "platform/sdl/d3d/SdlDirect3D.h"
#include "platform/system/SystemPlatform.h"

#include <algorithm>

using namespace Kolvi;
using KolviTest::Held;
using KolviTest::PaintSurface;
using KolviTest::ReadPixel;

// A frame the 3D device drew goes to the screen texture to texture: the
// target is read back only when its memory, or the screen surface's, is used.
// SDL's dummy video driver with its software renderer.

namespace {

constexpr int kSide = 64;

D3DVertexTL V(float x, float y, uint32_t color)
{
    D3DVertexTL vertex;
    vertex.mX = x;
    vertex.mY = y;
    vertex.mRhw = 1;
    vertex.mDiffuse = color;
    return vertex;
}

// How the frame reaches the screen: a blit of the draw surface onto part of
// a windowed primary, or onto the whole back buffer and a flip.
struct Presentation {
    const char* mName;
    bool mFullScreen;
    int mDrawWidth;
    int mDrawHeight;
    int mX; // where the draw surface lands on the primary
    int mY;
};

void PrintTo(const Presentation& presentation, std::ostream* out)
{
    *out << presentation.mName;
}

const Presentation kPresentations[] = {
    { "WindowedRectangle", false, 48, 40, 8, 4 },
    { "WindowedWhole", false, kSide, kSide, 0, 0 },
    { "FullScreenFlip", true, kSide, kSide, 0, 0 },
};

class SdlHeldFrameTest : public ::testing::TestWithParam<Presentation> {
protected:
    std::unique_ptr<Platform> mPlatform = CreateSystemPlatform();
    std::unique_ptr<Window> mWindow;
    Held<DDDevice> mDD;
    Held<DDSurface> mPrimary;
    Held<DDSurface> mBack;
    Held<DDSurface> mDraw;
    SdlD3DSystem mD3D;
    Held<D3DDriver> mDriver;
    Held<D3DDevice> mDevice;
    SdlDDScreen* mScreen = nullptr;

    void SetUp() override
    {
        const Presentation& p = GetParam();
        WindowSystem& windows = mPlatform->GetWindows();
        ASSERT_TRUE(windows.StartVideo());
        WindowDesc window;
        window.mWidth = kSide;
        window.mHeight = kSide;
        mWindow = windows.CreateWindow(window);
        ASSERT_TRUE(mWindow);
        ASSERT_EQ(mPlatform->GetGraphics().CreateEx(mDD.Out()), GFX_OK);
        DDSurfaceDesc primary;
        primary.mFlags = SURFACE_DESC_CAPS;
        primary.mCaps = SURFACE_CAPS_PRIMARY | SURFACE_CAPS_3D_DEVICE;
        if (p.mFullScreen) {
            ASSERT_EQ(mDD->SetCooperativeLevel(mWindow.get(), COOPERATIVE_FULLSCREEN | COOPERATIVE_EXCLUSIVE),
                GFX_OK);
            ASSERT_EQ(mDD->SetDisplayMode(kSide, kSide, 32), GFX_OK);
            primary.mFlags |= SURFACE_DESC_BACK_BUFFER_COUNT;
            primary.mBackBufferCount = 1;
            primary.mCaps |= SURFACE_CAPS_FLIP | SURFACE_CAPS_COMPLEX;
        } else {
            ASSERT_EQ(mDD->SetCooperativeLevel(mWindow.get(), COOPERATIVE_NORMAL), GFX_OK);
        }
        ASSERT_EQ(mDD->CreateSurface(primary, mPrimary.Out()), GFX_OK);
        ASSERT_EQ(mPrimary->GetWidth(), kSide);
        if (p.mFullScreen) {
            ASSERT_EQ(mPrimary->GetAttachedSurface(SURFACE_CAPS_BACK_BUFFER, mBack.Out()), GFX_OK);
        }
        mScreen = dynamic_cast<SdlDDScreen*>(mDD->GetScreen());
        ASSERT_NE(mScreen, nullptr);
        DDSurfaceDesc draw;
        draw.mFlags
            = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT | SURFACE_DESC_PIXEL_FORMAT;
        draw.mWidth = p.mDrawWidth;
        draw.mHeight = p.mDrawHeight;
        draw.mPixelFormat = DDPixelFormat::X8R8G8B8();
        draw.mCaps = SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_3D_DEVICE;
        ASSERT_EQ(mDD->CreateSurface(draw, mDraw.Out()), GFX_OK);
        ASSERT_EQ(mD3D.QueryDriver(mDD.Get(), mDriver.Out()), GFX_OK);
        ASSERT_EQ(mDriver->CreateDevice(mDraw.Get(), mDevice.Out()), GFX_OK);
        mDevice->SetRenderState(RENDER_CULL_MODE, CULL_NONE);
        mDevice->SetTexture(0, nullptr);
    }

    // Fills the box [x0, x1) x [y0, y1) with color, in a scene.
    void FillBox(int x0, int y0, int x1, int y1, uint32_t color)
    {
        const float l = static_cast<float>(x0) - 0.5f;
        const float t = static_cast<float>(y0) - 0.5f;
        const float r = static_cast<float>(x1) - 0.5f;
        const float b = static_cast<float>(y1) - 0.5f;
        const D3DVertexTL strip[4] = { V(l, t, color), V(l, b, color), V(r, t, color), V(r, b, color) };
        ASSERT_EQ(mDevice->DrawPrimitive(PRIMITIVE_TRIANGLE_STRIP, VERTEX_FORMAT_TL, strip, 4, 0), GFX_OK);
    }

    // Clears the target and fills the box [x0, x1) x [y0, y1) with color.
    void DrawFrame(uint32_t background, int x0, int y0, int x1, int y1, uint32_t color)
    {
        ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
        ASSERT_EQ(mDevice->Clear(background, 1, 0), GFX_OK);
        FillBox(x0, y0, x1, y1, color);
        ASSERT_EQ(mDevice->EndScene(), GFX_OK);
    }

    GfxResult Present()
    {
        const Presentation& p = GetParam();
        DDBltFx fx;
        const DDRect source { 0, 0, p.mDrawWidth, p.mDrawHeight };
        if (p.mFullScreen) {
            const GfxResult copied = mBack->Blt(&source, mDraw.Get(), &source, BLIT_WAIT, &fx);
            if (GfxFailed(copied))
                return copied;
            return mPrimary->Flip(nullptr, FLIP_WAIT);
        }
        const DDRect dest { p.mX, p.mY, p.mX + p.mDrawWidth, p.mY + p.mDrawHeight };
        return mPrimary->Blt(&dest, mDraw.Get(), &source, BLIT_WAIT, &fx);
    }

    // The screen's pixel at (x, y) of the draw surface, 0xRRGGBB.
    uint32_t Shown(const std::vector<uint32_t>& pixels, int x, int y) const
    {
        const Presentation& p = GetParam();
        return pixels[static_cast<size_t>(y + p.mY) * kSide + static_cast<size_t>(x + p.mX)] & 0xFFFFFF;
    }

    // Checks every pixel of the draw surface's area on the screen against
    // expected(x, y).
    template <typename Fn> void ExpectShown(Fn expected)
    {
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        ASSERT_TRUE(mScreen->ReadBack(pixels, width, height));
        ASSERT_EQ(width, kSide);
        ASSERT_EQ(height, kSide);
        const Presentation& p = GetParam();
        for (int y = 0; y < p.mDrawHeight; ++y) {
            for (int x = 0; x < p.mDrawWidth; ++x)
                ASSERT_EQ(Shown(pixels, x, y), expected(x, y)) << x << "," << y;
        }
        for (uint32_t pixel : pixels)
            ASSERT_EQ(pixel >> 24, 0xFFu);
    }

    static uint32_t Box(int x, int y) { return x >= 4 && x < 20 && y >= 6 && y < 30 ? 0xFF0000u : 0x0000FFu; }
};

} // namespace

TEST_P(SdlHeldFrameTest, PrimitivesAreShownWithoutAReadBackAndALaterLockSeesThem)
{
    const int presents = mScreen->GetPresentCount();
    const int readBacks = mD3D.GetCounts().mReadBacks;
    for (int frame = 0; frame < 3; ++frame) {
        DrawFrame(0xFF0000FF, 4, 6 + frame, 20, 30 + frame, 0xFFFF0000);
        ASSERT_EQ(Present(), GFX_OK);
    }
    EXPECT_EQ(mD3D.GetCounts().mReadBacks, readBacks);
    EXPECT_EQ(mScreen->GetPresentCount(), presents + 3);
    ExpectShown([](int x, int y) { return Box(x, y - 2); });
    EXPECT_EQ(mD3D.GetCounts().mReadBacks, readBacks);

    // The shown surface's memory gets the frame when it is locked: one read
    // of its held frame; the target is read once for its own lock.
    const Presentation& p = GetParam();
    EXPECT_EQ(ReadPixel(mPrimary.Get(), p.mX + 4, p.mY + 8) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(ReadPixel(mPrimary.Get(), p.mX + 3, p.mY + 8) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(ReadPixel(mPrimary.Get(), p.mX + 19, p.mY + 31) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(ReadPixel(mPrimary.Get(), p.mX + 19, p.mY + 32) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(mD3D.GetCounts().mReadBacks, readBacks + 1);
    EXPECT_EQ(ReadPixel(mDraw.Get(), 4, 8) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(ReadPixel(mDraw.Get(), 4, 7) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(mD3D.GetCounts().mReadBacks, readBacks + 2);
    // The screen still shows the same frame.
    ExpectShown([](int x, int y) { return Box(x, y - 2); });
}

TEST_P(SdlHeldFrameTest, AMemoryWriteAfterAPresentAppearsInTheNextFrame)
{
    DrawFrame(0xFF0000FF, 4, 6, 20, 30, 0xFFFF0000);
    ASSERT_EQ(Present(), GFX_OK);
    const int readBacks = mD3D.GetCounts().mReadBacks;
    const int uploads = mD3D.GetCounts().mWholeUploads;
    // A software write into the target's memory: the target comes back
    // first (the write keeps the box's other pixels), then the next
    // primitive sees it.
    DDSurfaceDesc desc;
    ASSERT_EQ(mDraw->Lock(nullptr, desc, SURFACE_LOCK_WAIT), GFX_OK);
    for (int y = 20; y < 36; ++y) {
        for (int x = 10; x < 30; ++x) {
            const uint32_t green = 0x00FF00;
            std::memcpy(static_cast<uint8_t*>(desc.mSurface) + y * desc.mPitch + x * 4, &green, 4);
        }
    }
    ASSERT_EQ(mDraw->Unlock(nullptr), GFX_OK);
    EXPECT_EQ(mD3D.GetCounts().mReadBacks, readBacks + 1);
    ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
    const D3DVertexTL strip[4] = { V(31.5f, 1.5f, 0xFFFFFF00), V(31.5f, 3.5f, 0xFFFFFF00),
        V(33.5f, 1.5f, 0xFFFFFF00), V(33.5f, 3.5f, 0xFFFFFF00) };
    ASSERT_EQ(mDevice->DrawPrimitive(PRIMITIVE_TRIANGLE_STRIP, VERTEX_FORMAT_TL, strip, 4, 0), GFX_OK);
    ASSERT_EQ(mDevice->EndScene(), GFX_OK);
    ASSERT_EQ(Present(), GFX_OK);
    EXPECT_EQ(mD3D.GetCounts().mReadBacks, readBacks + 1);
    EXPECT_EQ(mD3D.GetCounts().mWholeUploads, uploads + 1);
    ExpectShown([](int x, int y) {
        if (x >= 32 && x < 34 && y >= 2 && y < 4)
            return 0xFFFF00u;
        if (x >= 10 && x < 30 && y >= 20 && y < 36)
            return 0x00FF00u;
        return Box(x, y);
    });
}

// A frame need not draw every pixel: what it leaves keeps the picture before
// it, whether it starts by drawing opaque rectangles over part of the target
// or draws over the target's pixels at once.
TEST_P(SdlHeldFrameTest, AFrameDrawnInPartsKeepsThePictureBeforeIt)
{
    DrawFrame(0xFF0000FF, 4, 6, 20, 30, 0xFFFF0000);
    ASSERT_EQ(Present(), GFX_OK);
    const Presentation& p = GetParam();
    const int half = p.mDrawWidth / 2;
    // An opaque rectangle over the left half, then an added blue that reads
    // the target under it.
    ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
    mDevice->SetRenderState(RENDER_ALPHA_BLEND_ENABLE, 0);
    FillBox(0, 0, half, p.mDrawHeight, 0xFF00FF00);
    mDevice->SetRenderState(RENDER_ALPHA_BLEND_ENABLE, 1);
    mDevice->SetRenderState(RENDER_SRC_BLEND, BLEND_SRC_ALPHA);
    mDevice->SetRenderState(RENDER_DEST_BLEND, BLEND_ONE);
    FillBox(half - 4, 8, half + 12, 20, 0xFF000040);
    ASSERT_EQ(mDevice->EndScene(), GFX_OK);
    ASSERT_EQ(Present(), GFX_OK);
    auto second = [&](int x, int y) {
        uint32_t pixel = x < half ? 0x00FF00u : Box(x, y);
        if (x >= half - 4 && x < half + 12 && y >= 8 && y < 20)
            pixel = (pixel & 0xFFFF00u) | std::min<uint32_t>((pixel & 0xFF) + 0x40, 0xFF);
        return pixel;
    };
    ExpectShown(second);
    // Nothing drawn: the same picture again.
    ASSERT_EQ(Present(), GFX_OK);
    ExpectShown(second);
    // Opaque rectangles over all of it, in two parts, and a line.
    ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
    mDevice->SetRenderState(RENDER_ALPHA_BLEND_ENABLE, 0);
    FillBox(0, 0, p.mDrawWidth, 10, 0xFF808080);
    FillBox(0, 10, p.mDrawWidth, p.mDrawHeight, 0xFF404040);
    ASSERT_EQ(mDevice->EndScene(), GFX_OK);
    ASSERT_EQ(Present(), GFX_OK);
    ExpectShown([](int, int y) { return y < 10 ? 0x808080u : 0x404040u; });
    EXPECT_EQ(ReadPixel(mDraw.Get(), 3, 12) & 0xFFFFFF, 0x404040u);
}

// A colour fill of the target is made by the renderer: the target is
// neither read back nor taken up again.
TEST_P(SdlHeldFrameTest, AFillOfTheTargetStaysInTheRenderer)
{
    DrawFrame(0xFF0000FF, 4, 6, 20, 30, 0xFFFF0000);
    ASSERT_EQ(Present(), GFX_OK);
    DrawFrame(0xFF0000FF, 4, 6, 20, 30, 0xFFFF0000);
    const int readBacks = mD3D.GetCounts().mReadBacks;
    const int uploads = mD3D.GetCounts().mWholeUploads;
    DDBltFx fx;
    fx.mFillColor = 0x00FF00;
    const DDRect fill { 10, 20, 30, 36 };
    ASSERT_EQ(mDraw->Blt(&fill, nullptr, nullptr, BLIT_COLOR_FILL | BLIT_WAIT, &fx), GFX_OK);
    ASSERT_EQ(Present(), GFX_OK);
    EXPECT_EQ(mD3D.GetCounts().mReadBacks, readBacks);
    EXPECT_EQ(mD3D.GetCounts().mWholeUploads, uploads);
    ExpectShown([](int x, int y) { return x >= 10 && x < 30 && y >= 20 && y < 36 ? 0x00FF00u : Box(x, y); });
}

// A cursor saved from the target, drawn into it and the frame sent on: the
// save costs a read-back; the blits onto the target stay in the renderer and
// the frame goes texture to texture, with the cursor on the screen.
TEST_P(SdlHeldFrameTest, ACursorSavedFromTheTargetCostsOneReadBack)
{
    DrawFrame(0xFF0000FF, 4, 6, 20, 30, 0xFFFF0000);
    ASSERT_EQ(Present(), GFX_OK);
    DrawFrame(0xFF0000FF, 4, 6, 20, 30, 0xFFFF0000);
    const int readBacks = mD3D.GetCounts().mReadBacks;
    DDSurfaceDesc areaDesc;
    areaDesc.mFlags
        = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT | SURFACE_DESC_PIXEL_FORMAT;
    areaDesc.mWidth = 8;
    areaDesc.mHeight = 8;
    areaDesc.mPixelFormat = DDPixelFormat::X8R8G8B8();
    areaDesc.mCaps = SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_SYSTEM_MEMORY;
    Held<DDSurface> saved;
    Held<DDSurface> cursor;
    ASSERT_EQ(mDD->CreateSurface(areaDesc, saved.Out()), GFX_OK);
    ASSERT_EQ(mDD->CreateSurface(areaDesc, cursor.Out()), GFX_OK);
    PaintSurface(cursor.Get(), [](int x, int y) { return x == y ? 0xFFFFFFu : 0x000000u; });
    DDBltFx fx;
    const DDRect area { 0, 0, 8, 8 };
    const DDRect place { 16, 26, 24, 34 };
    ASSERT_EQ(saved->Blt(&area, mDraw.Get(), &place, BLIT_WAIT, &fx), GFX_OK);
    ASSERT_EQ(mDraw->Blt(&place, cursor.Get(), &area, BLIT_WAIT, &fx), GFX_OK);
    ASSERT_EQ(Present(), GFX_OK);
    ASSERT_EQ(mDraw->Blt(&place, saved.Get(), &area, BLIT_WAIT, &fx), GFX_OK);
    EXPECT_EQ(mD3D.GetCounts().mReadBacks, readBacks + 1);
    auto withCursor = [](int x, int y) {
        if (x >= 16 && x < 24 && y >= 26 && y < 34)
            return x - 16 == y - 26 ? 0xFFFFFFu : 0x000000u;
        return Box(x, y);
    };
    ExpectShown(withCursor);
    // The next frame has no cursor: texture to texture again.
    DrawFrame(0xFF0000FF, 4, 6, 20, 30, 0xFFFF0000);
    ASSERT_EQ(Present(), GFX_OK);
    EXPECT_EQ(mD3D.GetCounts().mReadBacks, readBacks + 1);
    ExpectShown(Box);
}

// A cursor drawn straight onto the shown surface between frames: its memory
// gets the held frame first, and the screen shows both.
TEST_P(SdlHeldFrameTest, AWriteOntoTheShownSurfaceKeepsTheFrame)
{
    DrawFrame(0xFF0000FF, 4, 6, 20, 30, 0xFFFF0000);
    ASSERT_EQ(Present(), GFX_OK);
    const int readBacks = mD3D.GetCounts().mReadBacks;
    DDBltFx fx;
    fx.mFillColor = 0xFFFFFF;
    const Presentation& p = GetParam();
    const DDRect box { p.mX + 18, p.mY + 2, p.mX + 22, p.mY + 8 };
    ASSERT_EQ(mPrimary->Blt(&box, nullptr, nullptr, BLIT_COLOR_FILL | BLIT_WAIT, &fx), GFX_OK);
    EXPECT_EQ(mD3D.GetCounts().mReadBacks, readBacks + 1);
    ExpectShown([](int x, int y) { return x >= 18 && x < 22 && y >= 2 && y < 8 ? 0xFFFFFFu : Box(x, y); });
}

TEST_P(SdlHeldFrameTest, ALostRendererGivesLostSurfacesNotACrash)
{
    DrawFrame(0xFF0000FF, 4, 6, 20, 30, 0xFFFF0000);
    ASSERT_EQ(Present(), GFX_OK);
    DrawFrame(0xFF00FF00, 4, 6, 20, 30, 0xFFFF0000);
    mWindow.reset(); // the renderer, its textures and the held frames go
    EXPECT_EQ(Present(), GFX_ERR_SURFACE_LOST);
    ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
    EXPECT_EQ(mDevice->Clear(0xFF000000, 1, 0), GFX_ERR_SURFACE_LOST);
    mDevice->EndScene();
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    EXPECT_FALSE(mScreen->ReadBack(pixels, width, height));
    // The memory keeps what it had; locks still work.
    EXPECT_NE(ReadPixel(mPrimary.Get(), 0, 0), 0xDEADBEEFu);
    EXPECT_NE(ReadPixel(mDraw.Get(), 0, 0), 0xDEADBEEFu);
}

INSTANTIATE_TEST_SUITE_P(Presentations, SdlHeldFrameTest, ::testing::ValuesIn(kPresentations),
    [](const ::testing::TestParamInfo<Presentation>& info) { return std::string(info.param.mName); });

// A 16-bit frame is drawn into a target of the display's own format and
// shown from it, texture to texture, with the values the memory would have.
TEST(SdlHeldFrame, SixteenBitFramesAreShownWithoutAReadBack)
{
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    WindowSystem& windows = platform->GetWindows();
    ASSERT_TRUE(windows.StartVideo());
    WindowDesc window;
    window.mWidth = kSide;
    window.mHeight = kSide;
    std::unique_ptr<Window> sdlWindow = windows.CreateWindow(window);
    ASSERT_TRUE(sdlWindow);
    Held<DDDevice> dd;
    ASSERT_EQ(platform->GetGraphics().CreateEx(dd.Out()), GFX_OK);
    ASSERT_EQ(
        dd->SetCooperativeLevel(sdlWindow.get(), COOPERATIVE_FULLSCREEN | COOPERATIVE_EXCLUSIVE), GFX_OK);
    ASSERT_EQ(dd->SetDisplayMode(kSide, kSide, 16), GFX_OK);
    DDSurfaceDesc primaryDesc;
    primaryDesc.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_BACK_BUFFER_COUNT;
    primaryDesc.mBackBufferCount = 1;
    primaryDesc.mCaps
        = SURFACE_CAPS_PRIMARY | SURFACE_CAPS_FLIP | SURFACE_CAPS_COMPLEX | SURFACE_CAPS_3D_DEVICE;
    Held<DDSurface> primary;
    Held<DDSurface> back;
    ASSERT_EQ(dd->CreateSurface(primaryDesc, primary.Out()), GFX_OK);
    ASSERT_EQ(primary->GetAttachedSurface(SURFACE_CAPS_BACK_BUFFER, back.Out()), GFX_OK);
    DDSurfaceDesc drawDesc;
    drawDesc.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT;
    drawDesc.mWidth = kSide;
    drawDesc.mHeight = kSide;
    drawDesc.mCaps = SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_3D_DEVICE;
    Held<DDSurface> draw;
    ASSERT_EQ(dd->CreateSurface(drawDesc, draw.Out()), GFX_OK);
    SdlD3DSystem d3d;
    Held<D3DDriver> driver;
    Held<D3DDevice> device;
    ASSERT_EQ(d3d.QueryDriver(dd.Get(), driver.Out()), GFX_OK);
    ASSERT_EQ(driver->CreateDevice(draw.Get(), device.Out()), GFX_OK);
    ASSERT_EQ(device->BeginScene(), GFX_OK);
    ASSERT_EQ(device->Clear(0xFF123456, 1, 0), GFX_OK);
    ASSERT_EQ(device->EndScene(), GFX_OK);
    const int readBacks = d3d.GetCounts().mReadBacks;
    DDBltFx fx;
    ASSERT_EQ(back->Blt(nullptr, draw.Get(), nullptr, BLIT_WAIT, &fx), GFX_OK);
    ASSERT_EQ(primary->Flip(nullptr, FLIP_WAIT), GFX_OK);
    EXPECT_EQ(d3d.GetCounts().mReadBacks, readBacks);
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(dd->GetScreen()->ReadBack(pixels, width, height));
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kSide * kSide));
    // 0x123456 in 565 and widened again.
    EXPECT_EQ(pixels[0], 0xFF103452u);
    EXPECT_EQ(pixels.back(), 0xFF103452u);
    EXPECT_EQ(d3d.GetCounts().mReadBacks, readBacks);
    // The shown surface's memory gets the same value when it is locked.
    EXPECT_EQ(ReadPixel(primary.Get(), 5, 7) & 0xFFFF, 2u << 11 | 13u << 5 | 10u);
    EXPECT_EQ(d3d.GetCounts().mReadBacks, readBacks + 1);
}
