#include "GfxTestSupport.h"

#include "platform/Platform.h"
#include "platform/gfx/D3DDevice.h"
#include "platform/sdl/present/SdlDDScreen.h"
#include "platform/sdl/d3d/SdlDirect3D.h"
#include "platform/system/SystemPlatform.h"

#include <string>

using namespace Kolvi;
using KolviTest::Held;
using KolviTest::PaintSurface;
using KolviTest::SurfacePixels;

// Blits and fills from plain surfaces onto a 3D device's target are made by
// SDL's renderer: no read-back of the target and no upload of it, and the
// pixels come out as the memory blit makes them, in each display format.
// SDL's dummy video driver with its software renderer.

namespace {

constexpr int kBlitWidth = 64;
constexpr int kBlitHeight = 48;

struct Format {
    const char* mName;
    DDPixelFormat (*mMake)();
};

void PrintTo(const Format& format, std::ostream* out)
{
    *out << format.mName;
}

const Format kFormats[] = {
    { "X8R8G8B8", &DDPixelFormat::X8R8G8B8 },
    { "R5G6B5", &DDPixelFormat::R5G6B5 },
    { "X1R5G5B5", &DDPixelFormat::X1R5G5B5 },
};

class SdlDeviceBlitTest : public ::testing::TestWithParam<Format> {
protected:
    std::unique_ptr<Platform> mPlatform = CreateSystemPlatform();
    std::unique_ptr<Window> mWindow;
    Held<DDDevice> mDD;
    Held<DDSurface> mTarget; // the device's
    Held<DDSurface> mReference; // the same blits in memory
    SdlD3DSystem mD3D;
    Held<D3DDriver> mDriver;
    Held<D3DDevice> mDevice;
    DDPixelFormat mFormat;

    void SetUp() override
    {
        mFormat = GetParam().mMake();
        WindowSystem& windows = mPlatform->GetWindows();
        ASSERT_TRUE(windows.StartVideo());
        WindowDesc desc;
        desc.mWidth = kBlitWidth;
        desc.mHeight = kBlitHeight;
        mWindow = windows.CreateWindow(desc);
        ASSERT_TRUE(mWindow);
        ASSERT_EQ(mPlatform->GetGraphics().CreateEx(mDD.Out()), GFX_OK);
        ASSERT_EQ(mDD->SetCooperativeLevel(mWindow.get(), COOPERATIVE_NORMAL), GFX_OK);
        ASSERT_EQ(
            MakeSurface(mTarget, kBlitWidth, kBlitHeight, SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_3D_DEVICE),
            GFX_OK);
        ASSERT_EQ(MakeSurface(mReference, kBlitWidth, kBlitHeight), GFX_OK);
        ASSERT_EQ(mD3D.QueryDriver(mDD.Get(), mDriver.Out()), GFX_OK);
        ASSERT_EQ(mDriver->CreateDevice(mTarget.Get(), mDevice.Out()), GFX_OK);
    }

    GfxResult MakeSurface(Held<DDSurface>& out, int width, int height,
        uint32_t caps = SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_SYSTEM_MEMORY)
    {
        DDSurfaceDesc desc;
        desc.mFlags
            = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT | SURFACE_DESC_PIXEL_FORMAT;
        desc.mWidth = width;
        desc.mHeight = height;
        desc.mPixelFormat = mFormat;
        desc.mCaps = caps;
        return mDD->CreateSurface(desc, out.Out());
    }

    // A value of the format from a pattern of 8-bit channels.
    uint32_t Value(uint32_t argb) const
    {
        const PixelChannels channels(mFormat.mRedMask, mFormat.mGreenMask, mFormat.mBlueMask);
        return channels.FromArgb(argb);
    }

    // The same blit onto the target and the reference.
    void BlitBoth(const DDRect& to, DDSurface* source, const DDRect& from, uint32_t flags)
    {
        DDBltFx fx;
        ASSERT_EQ(mTarget->Blt(&to, source, &from, flags | BLIT_WAIT, &fx), GFX_OK);
        ASSERT_EQ(mReference->Blt(&to, source, &from, flags | BLIT_WAIT, &fx), GFX_OK);
    }

    void FillBoth(const DDRect& to, uint32_t value)
    {
        DDBltFx fx;
        fx.mFillColor = value;
        ASSERT_EQ(mTarget->Blt(&to, nullptr, nullptr, BLIT_COLOR_FILL | BLIT_WAIT, &fx), GFX_OK);
        ASSERT_EQ(mReference->Blt(&to, nullptr, nullptr, BLIT_COLOR_FILL | BLIT_WAIT, &fx), GFX_OK);
    }

    // Every pixel of the target as the memory has it, against the reference.
    void ExpectTargetIsReference()
    {
        const std::vector<uint32_t> target = SurfacePixels(mTarget.Get());
        const std::vector<uint32_t> reference = SurfacePixels(mReference.Get());
        ASSERT_EQ(target.size(), reference.size());
        const uint32_t mask = mFormat.RgbMask();
        for (size_t i = 0; i < target.size(); ++i)
            ASSERT_EQ(target[i] & mask, reference[i] & mask) << "pixel " << i % kBlitWidth << "," << i / kBlitWidth;
    }
};

} // namespace

TEST_P(SdlDeviceBlitTest, PlainAndKeyedBlitsAndFillsComeOutAsTheMemoryBlitsWithoutAReadBack)
{
    auto background
        = [this](int x, int y) { return Value(0xFF000000u | (x * 4) << 16 | (y * 5) << 8 | 0x40); };
    PaintSurface(mTarget.Get(), background);
    PaintSurface(mReference.Get(), background);
    // The target holds a drawn picture, newer than its memory.
    ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
    ASSERT_EQ(mDevice->EndScene(), GFX_OK);
    DDRect whole { 0, 0, kBlitWidth, kBlitHeight };
    BlitBoth(whole, mReference.Get(), whole, 0);

    Held<DDSurface> opaque;
    Held<DDSurface> keyed;
    ASSERT_EQ(MakeSurface(opaque, 20, 12), GFX_OK);
    ASSERT_EQ(MakeSurface(keyed, 16, 16), GFX_OK);
    // Every channel value of the narrow formats passes through.
    PaintSurface(
        opaque.Get(), [this](int x, int y) { return Value((x * 13 + y * 7) * 0x010305u & 0xFFFFFF); });
    const uint32_t key = Value(0xF000F0);
    PaintSurface(keyed.Get(), [&](int x, int y) {
        return (x + y) % 3 == 0 ? key : Value(0xFF000000u | (x * 16) << 16 | (255 - y * 16) << 8 | 0x99);
    });
    DDColorKey colorKey;
    colorKey.mLow = key;
    colorKey.mHigh = key;
    ASSERT_EQ(keyed->SetColorKey(COLOR_KEY_SRC_BLT, &colorKey), GFX_OK);

    const int readBacks = mD3D.GetCounts().mReadBacks;
    const int uploads = mD3D.GetCounts().mWholeUploads;
    BlitBoth({ 3, 5, 23, 17 }, opaque.Get(), { 0, 0, 20, 12 }, 0);
    BlitBoth({ 10, 9, 26, 25 }, keyed.Get(), { 0, 0, 16, 16 }, BLIT_KEY_SRC);
    FillBoth({ 40, 2, 60, 30 }, Value(0x12ABEF));
    BlitBoth({ 44, 20, 54, 28 }, keyed.Get(), { 3, 2, 13, 10 }, BLIT_KEY_SRC);
    BlitBoth({ 0, 40, 12, 48 }, opaque.Get(), { 8, 4, 20, 12 }, 0);
    // A source changed after its copy was made is copied again.
    PaintSurface(
        opaque.Get(), [this](int x, int y) { return Value(0x00FF00u + x * 0x050000u + y * 0x000009u); });
    BlitBoth({ 30, 30, 50, 42 }, opaque.Get(), { 0, 0, 20, 12 }, 0);
    EXPECT_EQ(mD3D.GetCounts().mReadBacks, readBacks);
    EXPECT_EQ(mD3D.GetCounts().mWholeUploads, uploads);
    ExpectTargetIsReference();
}

// A stretched blit is the memory blit's own work: the target comes back
// first and the picture is still the memory blit's.
TEST_P(SdlDeviceBlitTest, AStretchedBlitGoesThroughMemory)
{
    PaintSurface(mTarget.Get(), [](int, int) { return 0u; });
    PaintSurface(mReference.Get(), [](int, int) { return 0u; });
    ASSERT_EQ(mDevice->BeginScene(), GFX_OK);
    ASSERT_EQ(mDevice->Clear(0xFF000000, 1, 0), GFX_OK);
    ASSERT_EQ(mDevice->EndScene(), GFX_OK);
    Held<DDSurface> source;
    ASSERT_EQ(MakeSurface(source, 8, 8), GFX_OK);
    PaintSurface(
        source.Get(), [this](int x, int y) { return Value(0xFF000000u | (x * 30) << 16 | (y * 30)); });
    const int readBacks = mD3D.GetCounts().mReadBacks;
    BlitBoth({ 4, 4, 20, 20 }, source.Get(), { 0, 0, 8, 8 }, 0);
    EXPECT_EQ(mD3D.GetCounts().mReadBacks, readBacks + 1);
    ExpectTargetIsReference();
}

INSTANTIATE_TEST_SUITE_P(Formats, SdlDeviceBlitTest, ::testing::ValuesIn(kFormats),
    [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.mName); });
