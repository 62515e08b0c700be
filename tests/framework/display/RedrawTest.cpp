/*
 * Checks how a finished frame gets from the draw surface to the screen, by window copy, by page
 * flip or in two halves timed by the scan line. Tests paint a pattern that encodes the pixel
 * position, call Redraw, and then compare the recorded adapter calls, the primary surface and the
 * shown screen. Recording goes on after TakeRecording, which hands over the calls made since the
 * last take. Faults are planted for one call, so the next Redraw can show that the display
 * recovers.
 */
#include "DisplayTestSupport.h"

using namespace Kolvi;
using KolviTest::DisplayTest;
using KolviTest::PaintSurface;
using KolviTest::ReadPixel;

TEST_F(DisplayTest, RedrawBeforeInitPresentsNothing)
{
    MakeDisplay();
    EXPECT_FALSE(mDisplay->Redraw(nullptr));
}

// The 3D error text is global and is picked up at the next Redraw. That call drops the frame,
// switches the display out of 3D and clears mInRedraw, since a flag left set would make the
// display look as if it were still drawing.
TEST_F(DisplayTest, APendingDirect3DErrorPresentsNothingAndTurns3DOff)
{
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    // The baseline is taken after a good frame, so an unchanged count proves that nothing new was
    // presented.
    const int shown = Screen()->GetPresentCount();
    mDisplay->mIs3D = true;
    gD3DErrorText = "DrawPrimitive: DDERR_GENERIC";
    EXPECT_FALSE(mDisplay->Redraw(nullptr));
    EXPECT_FALSE(mDisplay->mIs3D);
    EXPECT_FALSE(mDisplay->mInRedraw);
    EXPECT_EQ(Screen()->GetPresentCount(), shown);
}

TEST_F(DisplayTest, AWindowedRedrawCopiesTheDrawSurfaceToTheClientArea)
{
    Config().mDesktopWidth = 1280;
    Config().mDesktopHeight = 1024;
    // The client area starts away from the desktop corner, so a copy that forgot the offset would
    // land in the wrong place.
    Config().mClientOriginX = 100;
    Config().mClientOriginY = 40;
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    EXPECT_EQ(mDisplay->mPrimarySurface->GetWidth(), 1280);
    // The column goes into the upper bits and the low byte of the row into the lower ones, so a
    // pixel value reveals where it came from.
    PaintSurface(
        mDisplay->mDrawSurface, [](int x, int y) { return static_cast<uint32_t>(x << 8 | (y & 0xFF)); });
    Adapter().SetRecording(true);
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    const std::vector<std::string> lines = Adapter().TakeRecording();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Blt DrawSurface->Primary (0,0,800,600)->(100,40,900,640) WAIT");
    EXPECT_EQ(ReadPixel(mDisplay->mPrimarySurface, 100 + 5, 40 + 7), static_cast<uint32_t>(5 << 8 | 7));
    // One column left of the client area must remain untouched.
    EXPECT_EQ(ReadPixel(mDisplay->mPrimarySurface, 99, 40), 0u);
    const std::vector<uint32_t>& shown = Screen()->GetPixels();
    // The screen is one array of 1280-pixel rows, so client pixel (5,7) is at 47 * 1280 + 105 =
    // 60265.
    EXPECT_EQ(shown[static_cast<size_t>(40 + 7) * 1280 + 105], 0xFF000000u | (5 << 8) | 7);

    // A part of the frame.
    const Rect part(10, 20, 30, 40);
    Adapter().SetRecording(true);
    ASSERT_TRUE(mDisplay->Redraw(&part));
    EXPECT_EQ(Adapter().TakeRecording()[0], "Blt DrawSurface->Primary (10,20,40,60)->(110,60,140,100) WAIT");
}

TEST_F(DisplayTest, AFailedPresentationReportsItsStep)
{
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    // A single lost-surface fault: the first Redraw reports it and the second succeeds, so the
    // failure must not leave mInRedraw set.
    Adapter().GetFaults().Inject(DDCALL_BLT, GFX_ERR_SURFACE_LOST, 0, 1);
    EXPECT_FALSE(mDisplay->Redraw(nullptr));
    EXPECT_EQ(mDisplay->mErrorString, "Redraw Windowed: DDERR_SURFACELOST");
    EXPECT_FALSE(mDisplay->mInRedraw);
    EXPECT_TRUE(mDisplay->Redraw(nullptr));
}

TEST_F(DisplayTest, FullScreenPresentsByFlipOrByBlitWhileAMessageBoxIsUp)
{
    mApp->mFullScreenBits = 32;
    ASSERT_EQ(InitDisplay(false), DDInterface::RESULT_OK);
    PaintSurface(mDisplay->mDrawSurface, [](int, int) { return 0x00345678u; });
    Adapter().SetRecording(true);
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    std::vector<std::string> lines = Adapter().TakeRecording();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Blt DrawSurface->BackBuffer (0,0,800,600)->(0,0,800,600) WAIT");
    EXPECT_EQ(lines[1], "Flip");
    // After the flip the former back buffer is what the primary shows.
    EXPECT_EQ(ReadPixel(mDisplay->mPrimarySurface, 400, 300), 0x00345678u);
    EXPECT_TRUE(Screen()->WasLastFullScreen());
    EXPECT_EQ(Screen()->GetPixels()[0], 0xFF345678u);

    Adapter().GetFaults().Inject(DDCALL_FLIP, GFX_ERR_SURFACE_LOST, 0, 1);
    EXPECT_FALSE(mDisplay->Redraw(nullptr));
    EXPECT_EQ(mDisplay->mErrorString, "Redraw FullScreen Flip: DDERR_SURFACELOST");

    // A message box is drawn on the front surface, and a flip would swap it out of sight, so the
    // frame is copied straight to the primary instead.
    mApp->mMessageBoxUp = true;
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    lines = Adapter().TakeRecording();
    // The recording also covers the redraw whose flip failed, so only the last line belongs to
    // this one.
    EXPECT_EQ(lines.back(), "Blt DrawSurface->Primary (0,0,800,600)->(0,0,800,600) WAIT");
    Adapter().GetFaults().Inject(DDCALL_BLT, GFX_ERR_SURFACE_LOST, 0, 1);
    EXPECT_FALSE(mDisplay->Redraw(nullptr));
    EXPECT_EQ(mDisplay->mErrorString, "Redraw FullScreen Blt: DDERR_SURFACELOST");
}

// Copying a half of the frame while the beam is in the other half avoids tearing. The upper half
// goes once the beam has passed the middle, the lower half once the reading drops back, which
// means that a new scan has begun.
TEST_F(DisplayTest, WaitingForTheScanLineCopiesTheFrameInTwoHalves)
{
    mApp->mWaitForVSync = true;
    mApp->mSoftVSyncWait = false;
    // Split at 0 + 600 / 2: 100 is above it, 350 at or below starts the
    // copy, 200 (smaller than 350) lets the lower half go.
    Config().mScanLines = { 100, 350, 200 };
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    Adapter().SetRecording(true);
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    std::vector<std::string> lines = Adapter().TakeRecording();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Blt DrawSurface->Primary (0,0,800,300)->(0,0,800,300) WAIT");
    EXPECT_EQ(lines[1], "Blt DrawSurface->Primary (0,300,800,600)->(0,300,800,600) WAIT");
    EXPECT_EQ(mDisplay->mScanSyncFailures, 0);

    // No more readings: one failure, then the whole frame after the blank.
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    lines = Adapter().TakeRecording();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Blt DrawSurface->Primary (0,0,800,600)->(0,0,800,600) WAIT");
    EXPECT_EQ(mDisplay->mScanSyncFailures, 1);
    // The fallback waits for the vertical blank once; the first redraw did not need it.
    EXPECT_EQ(Adapter().GetFaults().CallCount(DDCALL_WAIT_FOR_VERTICAL_BLANK), 1);
}

// The window hangs over the right and bottom edges: 1024 - 600 = 424 columns and 768 - 500 = 268
// rows remain visible. Redraw has to clip both source and target, and must not treat the overhang
// as an error.
TEST_F(DisplayTest, AWindowPartlyOffTheScreenPresentsItsVisiblePart)
{
    Config().mDesktopWidth = 1024;
    Config().mDesktopHeight = 768;
    Config().mClientOriginX = 600;
    Config().mClientOriginY = 500;
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    // Twelve bits hold the row here, because visible rows reach 267 and would wrap in eight.
    PaintSurface(
        mDisplay->mDrawSurface, [](int x, int y) { return static_cast<uint32_t>(x << 12 | (y & 0xFFF)); });
    ASSERT_TRUE(mDisplay->Redraw(nullptr)) << mDisplay->mErrorString;
    EXPECT_EQ(mDisplay->mErrorString, "");
    EXPECT_EQ(ReadPixel(mDisplay->mPrimarySurface, 600, 500), 0u);
    // The last desktop pixel shows frame pixel (423, 267), which proves that the frame is cut and
    // not scaled down.
    EXPECT_EQ(ReadPixel(mDisplay->mPrimarySurface, 1023, 767), static_cast<uint32_t>(423 << 12 | 267));
    EXPECT_EQ(ReadPixel(mDisplay->mPrimarySurface, 599, 767), 0u);
}
