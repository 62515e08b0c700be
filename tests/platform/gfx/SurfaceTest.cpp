/*
 * Checks the emulated DirectDraw layer through its device and surface interfaces. Most tests set
 * values in the adapter's config, call MakeDevice from the fixture, and then create surfaces
 * through MakeSurface or MakePrimary into Held holders, comparing result codes and descriptions.
 * The adapter, device and window belong to the fixture, so a config change made in the middle of a
 * test shows in later calls on the same device. Where a test makes a second primary it must first
 * release the existing one, since only one may exist at a time.
 */
#include "GfxTestSupport.h"

#include "platform/gfx/GfxResult.h"

#include <ostream>
#include <string>

using namespace Kolvi;
using KolviTest::GfxTest;
using KolviTest::Held;

namespace {

// One desktop format with the bit count and masks it must report. The numbers are written out as
// literals, so a wrong mask in the DDPixelFormat factory functions fails the test instead of being
// compared with itself.
struct FormatCase {
    const char* mName;
    DDPixelFormat mFormat;
    uint32_t mBits;
    uint32_t mRed;
    uint32_t mGreen;
    uint32_t mBlue;
};

// GoogleTest finds this overload by argument type and prints the case's name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const FormatCase& c, std::ostream* out)
{
    *out << c.mName;
}

class SurfaceFormatTest : public GfxTest, public ::testing::WithParamInterface<FormatCase> { };

} // namespace

TEST_P(SurfaceFormatTest, ASurfaceWithoutAFormatTakesThePrimarysAndReportsIt)
{
    const FormatCase& c = GetParam();
    // The primary takes its format from this setting and the plain surface takes the primary's, so
    // it has to be in place before either is made.
    mAdapter->GetConfig().mDesktopFormat = c.mFormat;
    MakeDevice();
    Held<DDSurface> primary;
    ASSERT_EQ(MakePrimary(primary), GFX_OK);
    Held<DDSurface> surface;
    // An odd width gives rows that are not naturally aligned: at 24 bits, 37 pixels need 111
    // bytes, and the pitch checked below must be larger than that.
    ASSERT_EQ(MakeSurface(surface, 37, 5), GFX_OK);

    DDSurfaceDesc desc;
    ASSERT_EQ(surface->GetSurfaceDesc(desc), GFX_OK);
    EXPECT_EQ(desc.mWidth, 37);
    EXPECT_EQ(desc.mHeight, 5);
    EXPECT_EQ(desc.mPixelFormat.mBitCount, c.mBits);
    EXPECT_EQ(desc.mPixelFormat.mRedMask, c.mRed);
    EXPECT_EQ(desc.mPixelFormat.mGreenMask, c.mGreen);
    EXPECT_EQ(desc.mPixelFormat.mBlueMask, c.mBlue);
    DDPixelFormat primaryFormat;
    primary->GetPixelFormat(primaryFormat);
    EXPECT_EQ(primaryFormat, desc.mPixelFormat);
    // Rows are padded beyond what their pixels need.
    EXPECT_GT(desc.mPitch, 37 * static_cast<int>(c.mBits / 8));
}

// The lambda turns mName into the test name suffix, so each mName must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, SurfaceFormatTest,
    ::testing::Values(FormatCase { "x8r8g8b8", DDPixelFormat::X8R8G8B8(), 32, 0xFF0000, 0xFF00, 0xFF },
        FormatCase { "r5g6b5", DDPixelFormat::R5G6B5(), 16, 0xF800, 0x07E0, 0x001F },
        FormatCase { "x1r5g5b5", DDPixelFormat::X1R5G5B5(), 16, 0x7C00, 0x03E0, 0x001F },
        FormatCase { "r8g8b8", DDPixelFormat::R8G8B8(), 24, 0xFF0000, 0xFF00, 0xFF }),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.mName); });

TEST(SurfacePitch, IsAlwaysLargerThanTheRow)
{
    for (int width : { 1, 15, 16, 64, 800 }) {
        for (int bytes : { 1, 2, 3, 4 }) {
            // Padding is required even where the row already ends on a 4-byte boundary: 16 pixels
            // of 4 bytes need 64, so the smallest pitch that passes is 68. Code that treats a
            // surface as one tightly packed block therefore reads the wrong pixels.
            const int pitch = DDSurface::PaddedPitch(width, bytes);
            EXPECT_GT(pitch, width * bytes);
            EXPECT_EQ(pitch % 4, 0);
        }
    }
}

TEST_F(GfxTest, LockGivesThePixelsPitchAndFormatAndOffsetsARectangle)
{
    MakeDevice();
    Held<DDSurface> surface;
    ASSERT_EQ(MakeSurface(surface, 10, 6), GFX_OK);
    DDSurfaceDesc whole;
    ASSERT_EQ(surface->Lock(nullptr, whole, SURFACE_LOCK_WAIT), GFX_OK);
    const uint8_t* first = static_cast<const uint8_t*>(whole.mSurface);
    EXPECT_EQ(whole.mPixelFormat, DDPixelFormat::X8R8G8B8());
    EXPECT_EQ(whole.mPitch, surface->GetPitch());
    // A second lock by the same thread would deadlock: it is refused.
    DDSurfaceDesc again;
    // The refusal comes at once although SURFACE_LOCK_WAIT is given, and it leaves the first lock
    // in place, as the Unlock that follows still succeeds.
    EXPECT_EQ(surface->Lock(nullptr, again, SURFACE_LOCK_WAIT), GFX_ERR_SURFACE_BUSY);
    ASSERT_EQ(surface->Unlock(nullptr), GFX_OK);
    EXPECT_EQ(surface->Unlock(nullptr), GFX_ERR_NOT_LOCKED);

    // The right and bottom edges are exclusive: 5 - 2 and 6 - 3 give a 3 x 3 area, and a bottom of
    // 6 is still valid on a surface 6 rows high.
    const DDRect part { 2, 3, 5, 6 };
    DDSurfaceDesc desc;
    ASSERT_EQ(surface->Lock(&part, desc, SURFACE_LOCK_WAIT), GFX_OK);
    // Three whole rows down by pitch, then two pixels of 4 bytes across. The comparison with the
    // first lock's pointer also requires the pixels to stay at the same address between locks.
    EXPECT_EQ(static_cast<const uint8_t*>(desc.mSurface), first + 3 * whole.mPitch + 2 * 4);
    EXPECT_EQ(desc.mWidth, 3);
    EXPECT_EQ(desc.mHeight, 3);
    surface->Unlock(nullptr);

    // The right edge of 11 passes the width of 10. Such a rectangle is rejected, not clipped to
    // the surface.
    const DDRect outside { 8, 0, 11, 2 };
    EXPECT_EQ(surface->Lock(&outside, desc, SURFACE_LOCK_WAIT), GFX_ERR_INVALID_RECT);
}

TEST_F(GfxTest, AnotherThreadsLockWaitsOrIsToldTheSurfaceIsStillDrawing)
{
    MakeDevice();
    Held<DDSurface> surface;
    ASSERT_EQ(MakeSurface(surface, 4, 4), GFX_OK);
    DDSurfaceDesc desc;
    ASSERT_EQ(surface->Lock(nullptr, desc, SURFACE_LOCK_WAIT), GFX_OK);
    GfxResult noWait = GFX_OK;
    // This thread still holds the lock, so without the wait flag the other thread must get an
    // answer immediately. The join makes it correct to read the plain variable noWait afterwards.
    std::thread other([&]() {
        DDSurfaceDesc theirs;
        noWait = surface->Lock(nullptr, theirs, 0);
    });
    other.join();
    EXPECT_EQ(noWait, GFX_ERR_WAS_STILL_DRAWING);

    // Starts as an error, so the final check passes only if the waiter really obtained the lock.
    GfxResult waited = GFX_ERR_GENERIC;
    std::thread waiter([&]() {
        DDSurfaceDesc theirs;
        waited = surface->Lock(nullptr, theirs, SURFACE_LOCK_WAIT);
        if (waited == GFX_OK)
            surface->Unlock(nullptr);
    });
    // The waiter may reach Lock before or after this call. Both orders must end in GFX_OK, so the
    // test needs no sleep to line the threads up.
    surface->Unlock(nullptr);
    waiter.join();
    EXPECT_EQ(waited, GFX_OK);
}

TEST_F(GfxTest, LostSurfacesReportItUntilRestoredAndOutlivingTheDeviceStaysLost)
{
    MakeDevice();
    Held<DDSurface> surface;
    ASSERT_EQ(MakeSurface(surface, 4, 4), GFX_OK);
    mDevice->LoseSurfaces();
    DDSurfaceDesc desc;
    EXPECT_EQ(surface->IsLost(), GFX_ERR_SURFACE_LOST);
    EXPECT_EQ(surface->Lock(nullptr, desc, SURFACE_LOCK_WAIT), GFX_ERR_SURFACE_LOST);
    EXPECT_EQ(surface->Restore(), GFX_OK);
    EXPECT_EQ(surface->IsLost(), GFX_OK);

    // Releases the device while the surface is still held. The surface object must remain usable
    // enough to answer calls, but with its device gone Restore can no longer bring it back.
    ReleaseDDObject(mDevice.mObject);
    EXPECT_EQ(surface->IsLost(), GFX_ERR_SURFACE_LOST);
    EXPECT_EQ(surface->Restore(), GFX_ERR_SURFACE_LOST);
}

TEST_F(GfxTest, TheFullDescriptionNeedsTheFullDeviceAndTheLegacyOneWorksOnBoth)
{
    // Without the extended interface CreateEx fails and leaves the holder null, so callers have to
    // fall back to Create, whose device reports IsFull() as false.
    mAdapter->GetConfig().mHasCreateEx = false;
    Held<DDDevice> full;
    EXPECT_EQ(mAdapter->CreateEx(full.Out()), GFX_ERR_UNSUPPORTED);
    EXPECT_EQ(full.Get(), nullptr);
    Held<DDDevice> plain;
    ASSERT_EQ(mAdapter->Create(plain.Out()), GFX_OK);
    EXPECT_FALSE(plain->IsFull());

    DDSurfaceDesc desc;
    desc.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT;
    desc.mWidth = 8;
    desc.mHeight = 8;
    desc.mCaps = SURFACE_CAPS_OFFSCREEN_PLAIN;
    Held<DDSurface> refused;
    EXPECT_EQ(plain->CreateSurface(desc, refused.Out()), GFX_ERR_UNSUPPORTED);

    DDLegacySurfaceDesc legacy;
    legacy.mFlags = desc.mFlags;
    legacy.mWidth = 8;
    legacy.mHeight = 8;
    legacy.mCaps = desc.mCaps;
    Held<DDSurface> made;
    // The descriptor's type picks the CreateSurface overload. The same 8 x 8 request that was
    // refused as a DDSurfaceDesc succeeds as a DDLegacySurfaceDesc, and the adapter counts it as
    // made the legacy way.
    ASSERT_EQ(plain->CreateSurface(legacy, made.Out()), GFX_OK);
    EXPECT_EQ(made->GetWidth(), 8);
    EXPECT_EQ(mAdapter->GetSurfacesMadeLegacy(), 1);
}

TEST_F(GfxTest, SixteenBitModesFollowTheSetUpAndAModeMayComeOutAtAnotherDepth)
{
    mAdapter->GetConfig().mSixteenBitFormat = DDPixelFormat::X1R5G5B5();
    MakeDevice(false);
    ASSERT_EQ(mDevice->SetDisplayMode(640, 480, 16), GFX_OK);
    Held<DDSurface> primary;
    ASSERT_EQ(MakePrimary(primary, true), GFX_OK);
    EXPECT_EQ(primary->GetFormat(), DDPixelFormat::X1R5G5B5());
    EXPECT_EQ(primary->GetWidth(), 640);
    Held<DDSurface> back;
    ASSERT_EQ(primary->GetAttachedSurface(SURFACE_CAPS_BACK_BUFFER, back.Out()), GFX_OK);
    EXPECT_EQ(back->GetHeight(), 480);

    // Both the back buffer and the primary are let go before the mode is set again, which frees
    // the holder and the single primary slot for the next MakePrimary.
    ReleaseDDObject(back.mObject);
    ReleaseDDObject(primary.mObject);
    // The mode is still requested with 16 bits, but the surface comes out with 24. Code must read
    // the depth from the surface and not assume the one it asked for.
    mAdapter->GetConfig().mModeBitCountOverride = 24;
    ASSERT_EQ(mDevice->SetDisplayMode(640, 480, 16), GFX_OK);
    ASSERT_EQ(MakePrimary(primary, true), GFX_OK);
    EXPECT_EQ(primary->GetFormat().mBitCount, 24u);
}

TEST_F(GfxTest, DisplayModesNeedTheExclusiveLevel)
{
    MakeDevice(true);
    EXPECT_EQ(mDevice->SetDisplayMode(640, 480, 16), GFX_ERR_NO_EXCLUSIVE_MODE);
    Held<DDSurface> primary;
    EXPECT_EQ(MakePrimary(primary, true), GFX_ERR_NO_EXCLUSIVE_MODE);
    EXPECT_EQ(mDevice->SetCooperativeLevel(mWindow.get(), COOPERATIVE_FULLSCREEN), GFX_ERR_INVALID_PARAMS);
}

TEST_F(GfxTest, AWindowedPrimaryIsTheDesktopOrTheClientArea)
{
    MakeDevice(true, 300, 200);
    Held<DDSurface> primary;
    ASSERT_EQ(MakePrimary(primary), GFX_OK);
    EXPECT_EQ(primary->GetWidth(), 300);
    EXPECT_EQ(primary->GetHeight(), 200);
    Held<DDSurface> second;
    EXPECT_EQ(MakePrimary(second), GFX_ERR_PRIMARY_SURFACE_ALREADY_EXISTS);
    // Starting at -1 shows that the call writes both values, since the expected origin is 0, 0.
    int x = -1;
    int y = -1;
    mDevice->GetClientOrigin(mWindow.get(), x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // The old primary must go first, as a second one was just refused. The new one then follows
    // the desktop size set below, while the window keeps its 300 x 200 client area.
    ReleaseDDObject(primary.mObject);
    mAdapter->GetConfig().mDesktopWidth = 1024;
    mAdapter->GetConfig().mDesktopHeight = 768;
    mAdapter->GetConfig().mClientOriginX = 100;
    mAdapter->GetConfig().mClientOriginY = 50;
    ASSERT_EQ(MakePrimary(primary), GFX_OK);
    EXPECT_EQ(primary->GetWidth(), 1024);
    mDevice->GetClientOrigin(mWindow.get(), x, y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    EXPECT_EQ(mDevice->GetScreenHeight(), 768);
}

TEST_F(GfxTest, MonitorFrequencyVideoMemoryAndIdentifierComeFromTheSetUp)
{
    // A reference, not a copy: setting mMonitorFrequencyFails later through it changes what the
    // existing device answers.
    DDAdapterConfig& config = mAdapter->GetConfig();
    config.mMonitorFrequency = 75;
    config.mVideoMemory = 1 << 20;
    config.mIdentifier.mDescription = "Test Card";
    MakeDevice();
    uint32_t hertz = 0;
    EXPECT_EQ(mDevice->GetMonitorFrequency(hertz), GFX_OK);
    EXPECT_EQ(hertz, 75u);
    config.mMonitorFrequencyFails = true;
    EXPECT_EQ(mDevice->GetMonitorFrequency(hertz), GFX_ERR_UNSUPPORTED);

    DDDeviceIdentifier identifier;
    ASSERT_EQ(mDevice->GetDeviceIdentifier(identifier), GFX_OK);
    EXPECT_EQ(identifier.mDescription, "Test Card");

    // 400 x 400 x 4 bytes does not fit twice into one megabyte of video memory.
    Held<DDSurface> first;
    ASSERT_EQ(MakeSurface(first, 400, 400, nullptr, SURFACE_CAPS_VIDEO_MEMORY), GFX_OK);
    Held<DDSurface> second;
    EXPECT_EQ(MakeSurface(second, 400, 400, nullptr, SURFACE_CAPS_VIDEO_MEMORY), GFX_ERR_OUT_OF_VIDEO_MEMORY);
    // Without a memory wish it goes to system memory instead.
    ASSERT_EQ(MakeSurface(second, 400, 400, nullptr, SURFACE_CAPS_OFFSCREEN_PLAIN), GFX_OK);
    EXPECT_NE(second->GetCaps() & SURFACE_CAPS_SYSTEM_MEMORY, 0u);
    uint32_t total = 0;
    uint32_t free = 0;
    mDevice->GetAvailableVidMem(SURFACE_CAPS_VIDEO_MEMORY, total, free);
    EXPECT_EQ(total, 1u << 20);
    // Compares against the adapter's own count instead of a computed size, because row padding
    // makes the surface larger than 400 x 400 x 4 bytes.
    EXPECT_EQ(total - free, mAdapter->GetVideoMemoryUsed());
    ReleaseDDObject(first.mObject);
    // The second surface is still alive here, so a count of zero also shows that system memory
    // surfaces are not charged to video memory.
    EXPECT_EQ(mAdapter->GetVideoMemoryUsed(), 0u);
}

TEST_F(GfxTest, BadSurfaceRequestsAreRefused)
{
    MakeDevice();
    Held<DDSurface> surface;
    EXPECT_EQ(MakeSurface(surface, 0, 10), GFX_ERR_INVALID_PARAMS);
    EXPECT_EQ(MakeSurface(surface, 100000, 10), GFX_ERR_INVALID_PARAMS);
    // Red 0xFF00 and green 0x0FF0 share the bits 0x0F00, so a pixel could not be split into
    // separate channels.
    DDPixelFormat overlapping { PIXEL_FORMAT_RGB, 16, 0xFF00, 0x0FF0, 0x000F, 0 };
    EXPECT_EQ(MakeSurface(surface, 4, 4, &overlapping), GFX_ERR_INVALID_PIXEL_FORMAT);
    EXPECT_EQ(MakeSurface(surface, 4, 4, nullptr, SURFACE_CAPS_SYSTEM_MEMORY | SURFACE_CAPS_VIDEO_MEMORY),
        GFX_ERR_INVALID_CAPS);
    // Made directly from the adapter and never given a cooperative level, which is required before
    // a primary can be created.
    Held<DDDevice> bare;
    ASSERT_EQ(mAdapter->CreateEx(bare.Out()), GFX_OK);
    DDSurfaceDesc desc;
    desc.mFlags = SURFACE_DESC_CAPS;
    desc.mCaps = SURFACE_CAPS_PRIMARY;
    EXPECT_EQ(bare->CreateSurface(desc, surface.Out()), GFX_ERR_NO_COOPERATIVE_LEVEL_SET);
}

TEST(GfxResultNames, KnownCodesHaveTheirSymbolicNamesAndFailuresAreNegative)
{
    EXPECT_STREQ(GfxResultName(GFX_ERR_SURFACE_LOST), "DDERR_SURFACELOST");
    EXPECT_STREQ(GfxResultName(GFX_ERR_INVALID_PIXEL_FORMAT), "DDERR_INVALIDPIXELFORMAT");
    EXPECT_STREQ(GfxResultName(GFX_E_NO_INTERFACE), "DSERR_NOINTERFACE");
    // Success and unknown codes both give a null pointer, so callers must check the name before
    // printing it.
    EXPECT_EQ(GfxResultName(GFX_OK), nullptr);
    EXPECT_EQ(GfxResultName(12345), nullptr);
    EXPECT_TRUE(GfxFailed(GFX_ERR_GENERIC));
    EXPECT_FALSE(GfxFailed(GFX_OK));
}
