/*
 * Drives display start-up through its successes and failures and checks the result code, the error
 * text and the surfaces left behind. A test first sets up the simulated desktop through Config()
 * or plants a fault through Adapter(), because InitDisplay acts on them as it runs. MakeDisplay
 * comes first where a test must touch the display object before initialisation, for example to
 * preset its error text. Two tables run as parameterised tests: failing steps and monitor rates.
 * The tests of result names and DirectX error names need no display at all.
 */
#include "DisplayTestSupport.h"
#include "platform/gfx/DirectXNames.h"

#include <ostream>
#include <string>

using namespace Kolvi;
using KolviTest::DisplayTest;

namespace {

struct InitCase {
    const char* mName;
    bool mWindowed;
    DDCall mFaultCall; // DDCALL_COUNT: none
    // Calls of the same kind that succeed before the fault strikes. A windowed start creates the
    // primary, draw, old cursor and new cursor surfaces in that order, so a skip of 2 fails the
    // old cursor area.
    int mSkip;
    // The numeric RESULT_ code, for instance 2 for RESULT_DD_CREATE_FAIL or 5 for
    // RESULT_DISPCHANGE_FAIL. Several steps share a code, so the error text is what tells them
    // apart.
    int mResult;
    const char* mError; // after a preset "earlier error"
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// InitCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const InitCase& c, std::ostream* out)
{
    *out << c.mName;
}

class InitResultTest : public DisplayTest, public ::testing::WithParamInterface<InitCase> { };

} // namespace

TEST_P(InitResultTest, EachFailingStepGivesItsResultAndText)
{
    const InitCase& c = GetParam();
    // The last argument limits the fault to one call, so later calls of that kind work again.
    if (c.mFaultCall != DDCALL_COUNT)
        Adapter().GetFaults().Inject(c.mFaultCall, GFX_ERR_GENERIC, c.mSkip, 1);
    MakeDisplay();
    // The preset text shows that a failing step replaces the earlier message instead of adding to
    // it. InitDisplay works on the display made above, so the preset is still there when it
    // starts.
    mDisplay->mErrorString = "earlier error";
    EXPECT_EQ(InitDisplay(c.mWindowed), c.mResult);
    EXPECT_EQ(mDisplay->mErrorString, c.mError);
    EXPECT_FALSE(mDisplay->mInitialized);
    // A display whose start failed must refuse to present, without needing a separate check by the
    // caller.
    EXPECT_FALSE(mDisplay->Redraw(nullptr));
}

// The skip count selects among the surface creations of one mode: full screen makes its primary
// first and its draw surface second, since the back buffer comes from GetAttachedSurface. The
// lambda turns mName into the test name, so the names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Steps, InitResultTest,
    ::testing::Values(
        InitCase { "CreateEx", true, DDCALL_CREATE_EX, 0, 2, "DirectDrawCreateEx: DSERR_GENERIC" },
        InitCase {
            "Query", true, DDCALL_QUERY_INTERFACE, 0, 2, "QueryrInterface IID_IDirectDraw: DSERR_GENERIC" },
        InitCase { "WindowedPrimary", true, DDCALL_CREATE_SURFACE, 0, 3,
            "CreateSurface Windowed Primary: DSERR_GENERIC" },
        InitCase { "WindowedDraw", true, DDCALL_CREATE_SURFACE, 1, 3,
            "CreateSurface Windowed DrawSurface: DSERR_GENERIC" },
        InitCase {
            "WindowedClipper", true, DDCALL_CREATE_CLIPPER, 0, 1, "CreateClipper Windowed: DSERR_GENERIC" },
        InitCase { "OldCursorArea", true, DDCALL_CREATE_SURFACE, 2, 3,
            "CreateSurface OldCursorArea: DSERR_GENERIC" },
        InitCase { "NewCursorArea", true, DDCALL_CREATE_SURFACE, 3, 3,
            "CreateSurface NewCursorArea: DSERR_GENERIC" },
        InitCase { "Exclusive", false, DDCALL_SET_COOPERATIVE_LEVEL, 0, 4,
            "SetCooperativeLevel FullScreen: DSERR_GENERIC" },
        InitCase {
            "DisplayMode", false, DDCALL_SET_DISPLAY_MODE, 0, 5, "SetDisplayMode FullScreen: DSERR_GENERIC" },
        InitCase { "FullScreenPrimary", false, DDCALL_CREATE_SURFACE, 0, 3,
            "CreateSurface FullScreen Primary: DSERR_GENERIC" },
        InitCase {
            "BackBuffer", false, DDCALL_GET_ATTACHED_SURFACE, 0, 3, "GetAttachedSurface: DSERR_GENERIC" },
        InitCase { "FullScreenDraw", false, DDCALL_CREATE_SURFACE, 1, 3,
            "CreateSurface FullScreen DrawSurface: DSERR_GENERIC" },
        InitCase { "FullScreenClipper", false, DDCALL_CREATE_CLIPPER, 0, 1,
            "CreateClipper FullScreen: DSERR_GENERIC" }),
    [](const ::testing::TestParamInfo<InitCase>& info) { return std::string(info.param.mName); });

// A window has to live with the depth of the desktop, so 24 and 8 bits are turned down with a
// result of their own. No DirectDraw call has failed at that point, which is why the earlier text
// stays and there is no primary surface.
TEST_F(DisplayTest, AWindowedDesktopOf24Or8BitsGives6AndKeepsTheErrorText)
{
    for (const DDPixelFormat& format : { DDPixelFormat::R8G8B8(), DDPixelFormat::Palette8() }) {
        Config().mDesktopFormat = format;
        MakeDisplay();
        mDisplay->mErrorString = "earlier error";
        EXPECT_EQ(InitDisplay(true), DDInterface::RESULT_INVALID_COLORDEPTH);
        EXPECT_EQ(mDisplay->mErrorString, "earlier error");
        EXPECT_EQ(mDisplay->mPrimarySurface, nullptr);
    }
}

TEST_F(DisplayTest, AFullScreenModeAtAnotherDepthGives3WithTheFormatError)
{
    // The mode comes up with 24 bits whatever depth was requested. Unlike the windowed case, this
    // surfaces as a failed primary surface, so the result is 3 and not 6, and a format error is
    // recorded.
    Config().mModeBitCountOverride = 24;
    EXPECT_EQ(InitDisplay(false), DDInterface::RESULT_SURFACE_FAIL);
    EXPECT_EQ(mDisplay->mErrorString, "CreateSurface FullScreen Primary: DDERR_INVALIDPIXELFORMAT");
}

TEST_F(DisplayTest, AFailed3DDeviceGives7)
{
    MakeDisplay();
    // Asking for 3D makes initialisation go on to create a 3D device, which fails here with
    // DDERR_NO3D.
    mDisplay->mIs3D = true;
    EXPECT_EQ(InitDisplay(true), DDInterface::RESULT_3D_FAIL);
    // The display's text is the global 3D error text with "3D init error: " put in front, so both
    // must carry the same step and code name.
    EXPECT_EQ(mDisplay->mErrorString, "3D init error: CreateDevice IID_IDirect3DHALDevice: DDERR_NO3D");
    EXPECT_EQ(gD3DErrorText, "CreateDevice IID_IDirect3DHALDevice: DDERR_NO3D");
    // The 3D failure code has no name of its own and reads as unknown, like a number out of range.
    EXPECT_EQ(mDisplay->ResultToString(7), "RESULT_UNKNOWN");
}

TEST(DDInterfaceNames, ResultNames)
{
    // The index is the result code, so the order matters. The last entry is code 7.
    const char* names[] = { "RESULT_OK", "RESULT_FAIL", "RESULT_DD_CREATE_FAIL", "RESULT_SURFACE_FAIL",
        "RESULT_EXCLUSIVE_FAIL", "RESULT_DISPCHANGE_FAIL", "RESULT_INVALID_COLORDEPTH", "RESULT_UNKNOWN" };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(DDInterface::ResultToString(i), names[i]);
    EXPECT_EQ(DDInterface::ResultToString(-1), "RESULT_UNKNOWN");
    EXPECT_EQ(DDInterface::ResultToString(8), "RESULT_UNKNOWN");
}

// Known codes give their symbolic name; others are printed as lower-case hexadecimal with no
// prefix and no padding, so 0 gives "0" and not "00000000".
TEST(DirectXErrorString, NamesKnownCodesAndPrintsOthersInHex)
{
    EXPECT_EQ(GetDirectXErrorString(GFX_ERR_SURFACE_LOST), "DDERR_SURFACELOST");
    EXPECT_EQ(GetDirectXErrorString(GFX_E_OUT_OF_MEMORY), "E_OUTOFMEMORY");
    EXPECT_EQ(GetDirectXErrorString(0x1234ABCD), "1234abcd");
    EXPECT_EQ(GetDirectXErrorString(static_cast<GfxResult>(0x80000001u)), "80000001");

    struct Case {
        // Kept unsigned because failure codes have the top bit set; the cast to GfxResult happens
        // at the call.
        uint32_t mCode;
        const char* mText;
    };
    const Case cases[] = {
        { 0x88760005u, "DDERR_ALREADYINITIALIZED" },
        { 0x887601C2u, "DDERR_SURFACELOST" },
        { 0x88780096u, "DSERR_BUFFERLOST" },
        { 0x80004005u, "DSERR_GENERIC" },
        { 0x80070057u, "DDERR_INVALIDPARAMS" },
        { 0x8007000Eu, "E_OUTOFMEMORY" },
        { 0u, "0" },
        { 0x88760001u, "88760001" },
        { 0x8878000Bu, "8878000b" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDirectXErrorString(static_cast<GfxResult>(c.mCode)), c.mText);
    // GFX_E_FAIL has the same value as the generic sound error, 0x80004005, and a code can have
    // just one name, so it reads as DSERR_GENERIC.
    EXPECT_EQ(GetDirectXErrorString(GFX_E_FAIL), "DSERR_GENERIC");
    // This holds only while no code stands in the table twice under different names, so it also
    // guards new entries.
    for (const DirectXName& entry : DirectXNameTable())
        EXPECT_EQ(GetDirectXErrorString(entry.mCode), entry.mName);
}

// Success is judged by the sign of the code, as with an HRESULT: 0 and 1 both pass and leave the
// text alone. A failure stores "step: name" over the previous text, so after the two failures only
// the Blt message remains.
TEST_F(DisplayTest, GotDXErrorKeepsStepAndNameForFailuresOnly)
{
    MakeDisplay();
    EXPECT_FALSE(mDisplay->GotDXError(GFX_OK, "Step"));
    EXPECT_FALSE(mDisplay->GotDXError(1, "Step"));
    EXPECT_EQ(mDisplay->mErrorString, "");
    EXPECT_TRUE(mDisplay->GotDXError(GFX_ERR_SURFACE_BUSY, "Lock"));
    EXPECT_EQ(mDisplay->mErrorString, "Lock: DDERR_SURFACEBUSY");
    EXPECT_TRUE(mDisplay->GotDXError(GFX_E_FAIL, "Blt"));
    EXPECT_EQ(mDisplay->mErrorString, "Blt: DSERR_GENERIC");
}

TEST_F(DisplayTest, AWindowedInitMakesTheScreenSurfacesAndCounts)
{
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    EXPECT_TRUE(mDisplay->mInitialized);
    EXPECT_EQ(mDisplay->mInitCount, 1);
    EXPECT_EQ(mDisplay->mWidth, 800);
    EXPECT_EQ(mDisplay->mHeight, 600);
    EXPECT_EQ(mDisplay->mFullscreenBitCount, 16);
    ASSERT_NE(mDisplay->mPrimarySurface, nullptr);
    ASSERT_NE(mDisplay->mDrawSurface, nullptr);
    // A window has no flip chain, hence no back buffer.
    EXPECT_EQ(mDisplay->mSecondarySurface, nullptr);
    EXPECT_EQ(mDisplay->mDrawSurface->GetWidth(), 800);
    EXPECT_NE(mDisplay->mDrawSurface->GetCaps() & SURFACE_CAPS_SYSTEM_MEMORY, 0u);
    ASSERT_NE(mDisplay->mOldCursorArea, nullptr);
    EXPECT_EQ(mDisplay->mOldCursorArea->GetWidth(), 64);
    EXPECT_EQ(mDisplay->mNewCursorArea->GetHeight(), 64);

    // Initialising a running display again is allowed and raises the count. The live surface check
    // at the end then covers both rounds, so a surface leaked by the second start would show up
    // there.
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    EXPECT_EQ(mDisplay->mInitCount, 2);
    mDisplay->Cleanup();
    EXPECT_FALSE(mDisplay->mInitialized);
    EXPECT_EQ(mDisplay->mPrimarySurface, nullptr);
    EXPECT_EQ(mDisplay->mDD, nullptr);
    EXPECT_EQ(Adapter().GetLiveSurfaces(), 0);
}

// In full screen the secondary surface is the back buffer attached to the primary, not a
// separately created one. At 16 bits the red mask is that of the 5-6-5 layout.
TEST_F(DisplayTest, AFullScreenInitSetsTheModeAndTakesTheBackBuffer)
{
    mApp->mFullScreenBits = 16;
    ASSERT_EQ(InitDisplay(false), DDInterface::RESULT_OK);
    ASSERT_NE(mDisplay->mSecondarySurface, nullptr);
    EXPECT_NE(mDisplay->mSecondarySurface->GetCaps() & SURFACE_CAPS_BACK_BUFFER, 0u);
    EXPECT_EQ(mDisplay->mPrimarySurface->GetWidth(), 800);
    EXPECT_EQ(mDisplay->mRGBBitCount, 16u);
    EXPECT_EQ(mDisplay->mRedMask, 0xF800u);
}

// When the extended creation call is not available, the display falls back to the older interface:
// mDD7 stays null and mDD does the work.
TEST_F(DisplayTest, WithoutTheFullCreationTheSameDisplayWorks)
{
    Config().mHasCreateEx = false;
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    EXPECT_EQ(mDisplay->mDD7, nullptr);
    EXPECT_NE(mDisplay->mDD, nullptr);
    EXPECT_EQ(Adapter().GetSurfacesMadeFull(), 0);
    // The primary, the draw surface and the two cursor areas.
    EXPECT_EQ(Adapter().GetSurfacesMadeLegacy(), 4);
    // Red fills columns 0 to 399 and blue the rest, so pixels 10 and 799 of the first row check
    // both halves. The screen adds the opaque alpha byte.
    KolviTest::PaintSurface(
        mDisplay->mDrawSurface, [](int x, int) { return x < 400 ? 0xFF0000u : 0x0000FFu; });
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(Screen()->GetPixels()[10], 0xFFFF0000u);
    EXPECT_EQ(Screen()->GetPixels()[799], 0xFF0000FFu);

    // Surfaces made for images go the same way.
    DDSurfaceDesc desc;
    // No pixel format is flagged, so the new surface takes the display's own format, X8R8G8B8
    // here.
    desc.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT;
    desc.mWidth = 10;
    desc.mHeight = 10;
    desc.mCaps = SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_SYSTEM_MEMORY;
    DDSurface* surface = nullptr;
    ASSERT_EQ(mDisplay->CreateSurface(&desc, &surface), GFX_OK);
    EXPECT_EQ(surface->GetFormat(), DDPixelFormat::X8R8G8B8());
    // The caller owns the surface that CreateSurface hands out and has to release it.
    surface->Release();
    EXPECT_EQ(Adapter().GetSurfacesMadeLegacy(), 5);
}

namespace {

// A monitor reading and what the display should make of it. The period is 1000 divided by the rate
// with the fraction dropped: 75 Hz gives 13 ms and 60 Hz gives 16 ms.
struct RefreshCase {
    int mHertz;
    bool mFails;
    int mRate;
    int mPeriod;
};

void PrintTo(const RefreshCase& c, std::ostream* out)
{
    *out << c.mHertz << (c.mFails ? " Hz, failing" : " Hz");
}

class RefreshTest : public DisplayTest, public ::testing::WithParamInterface<RefreshCase> { };

} // namespace

TEST_P(RefreshTest, TheMonitorRateIsKeptWithin60And100)
{
    const RefreshCase& c = GetParam();
    Config().mMonitorFrequency = c.mHertz;
    Config().mMonitorFrequencyFails = c.mFails;
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    EXPECT_EQ(mDisplay->mRefreshRate, c.mRate);
    EXPECT_EQ(mDisplay->mMillisecondsPerFrame, c.mPeriod);
    EXPECT_EQ(mDisplay->GetRefreshRate(), c.mRate);
    EXPECT_EQ(mDisplay->GetMillisecondsPerFrame(), c.mPeriod);
}

// 59 and 120 fall just outside or well outside the range and are pulled to its ends, while 100 is
// itself allowed. The failing case reports 85, a rate that would be kept if it were read, so
// getting 60 shows that a failed query is ignored.
INSTANTIATE_TEST_SUITE_P(Rates, RefreshTest,
    ::testing::Values(RefreshCase { 0, false, 60, 16 }, RefreshCase { 120, false, 100, 10 },
        RefreshCase { 75, false, 75, 13 }, RefreshCase { 59, false, 60, 16 },
        RefreshCase { 85, true, 60, 16 }, RefreshCase { 100, false, 100, 10 }));
