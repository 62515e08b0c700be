/*
 * Tests that the mouse cursor appears exactly once over an undamaged picture after moves, redraws
 * and page flips. Surfaces are painted with functions of the pixel position, so a stale or shifted
 * piece of saved background shows up as a wrong colour in CheckOneCursor. In the first fixture the
 * cursor is drawn into the primary surface, with the pixels beneath it saved and put back, while
 * the draw surface must stay free of it. In the 3D fixture no surface may carry it and only the
 * presented screen shows it. Both fixtures take the image away from the display before freeing it.
 */
#include "D3DTestSupport.h"
#include "DisplayTestSupport.h"

#include "framework/display/DDImage.h"

#include <string>
#include <vector>

using namespace Kolvi;
using KolviTest::DisplayTest;
using KolviTest::PaintSurface;

namespace {

// Without an alpha byte; the comparisons mask the top byte away.
constexpr uint32_t kCursorColor = 0x00FF00FF;

// Gives each pixel of a surface up to 1024 x 768 a colour of its own, so even a shift by one pixel
// is seen. The largest value there is 1023 * 7 + 767 * 3328 = 0x270EF9, which the mask leaves
// alone and which cannot be mistaken for the cursor's colour.
uint32_t Background(int x, int y)
{
    return static_cast<uint32_t>(x * 7 + y * 13 * 256) & 0xFFFFFF;
}

// The 0x400000 bit keeps these colours apart from Background, which stays below it, so a test can
// tell a presented frame from what the primary held before.
uint32_t DrawnFrame(int x, int y)
{
    return static_cast<uint32_t>(0x400000 | (x & 0xFF) << 8 | (y & 0xFF));
}

// A 16 x 16 cursor, opaque but for its four corner pixels.
bool CursorOpaque(int cx, int cy)
{
    const bool cornerX = cx == 0 || cx == 15;
    const bool cornerY = cy == 0 || cy == 15;
    return !(cornerX && cornerY);
}

std::unique_ptr<DDImage> MakeCursor(DDInterface* display)
{
    auto cursor = std::make_unique<DDImage>(display);
    std::vector<uint32_t> pixels(16 * 16);
    for (int y = 0; y < 16; ++y) {
        // The clear corners show whether the transparent pixels of the image let the background
        // through.
        for (int x = 0; x < 16; ++x)
            pixels[static_cast<size_t>(y) * 16 + x] = CursorOpaque(x, y) ? 0xFF000000u | kCursorColor : 0;
    }
    cursor->SetBits(pixels.data(), 16, 16);
    return cursor;
}

class CursorTest : public DisplayTest {
protected:
    std::unique_ptr<DDImage> mCursor;

    void SetUp() override
    {
        // True asks for a windowed display; the page flip test initialises again with false.
        ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
        mCursor = MakeCursor(mDisplay.get());
        PaintSurface(mDisplay->mPrimarySurface, Background);
    }
    void TearDown() override
    {
        // The display was handed a plain pointer to mCursor, so it must let go before the image is
        // destroyed.
        mDisplay->SetCursorImage(nullptr);
        mCursor.reset();
    }

    // Empty when the surface shows the background fn everywhere but a cursor
    // centred at (x, y) of the surface; otherwise the first wrong pixel.
    std::string CheckOneCursor(
        DDSurface* surface, uint32_t (*fn)(int, int), int x, int y, bool withCursor = true)
    {
        const std::vector<uint32_t> pixels = KolviTest::SurfacePixels(surface);
        const int width = surface->GetWidth();
        const int height = surface->GetHeight();
        // The 16 x 16 image sits at (64 - 16) / 2 = 24 inside the box from
        // (x - 32, y - 32).
        const int left = x - 32 + 24;
        // For a cursor at (400, 300) the image covers x 392 to 407 and y 292 to 307.
        const int top = y - 32 + 24;
        for (int py = 0; py < height; ++py) {
            for (int px = 0; px < width; ++px) {
                const int cx = px - left;
                const int cy = py - top;
                // Cursor parts beyond the surface's edge are never visited, so a cut cursor needs
                // no special case here.
                const bool inCursor
                    = withCursor && cx >= 0 && cx < 16 && cy >= 0 && cy < 16 && CursorOpaque(cx, cy);
                const uint32_t want = inCursor ? kCursorColor : fn(px, py);
                const uint32_t got = pixels[static_cast<size_t>(py) * width + px] & 0xFFFFFF;
                if (got != want) {
                    char text[96];
                    std::snprintf(text, sizeof(text), "pixel %d,%d is %06x, not %06x", px, py, got, want);
                    // Returned as text, so that comparing with "" prints the position and both
                    // colours on failure.
                    return text;
                }
            }
        }
        return {};
    }
};

} // namespace

TEST_F(CursorTest, TheSameImageTwiceAnswersTrueThenFalse)
{
    // The answer tells whether the image changed, and that holds for removing it too.
    EXPECT_TRUE(mDisplay->SetCursorImage(mCursor.get()));
    EXPECT_FALSE(mDisplay->SetCursorImage(mCursor.get()));
    EXPECT_TRUE(mDisplay->SetCursorImage(nullptr));
    EXPECT_FALSE(mDisplay->SetCursorImage(nullptr));
}

TEST_F(CursorTest, AtTheOriginOnlyTheLowerRightQuarterIsSavedAndRestored)
{
    mDisplay->SetCursorImage(mCursor.get());
    Adapter().SetRecording(true);
    mDisplay->SetCursorPos(0, 0);
    std::vector<std::string> lines = Adapter().TakeRecording();
    ASSERT_FALSE(lines.empty());
    // The 64 x 64 box round (0, 0) starts at (-32, -32). Only its part from (32, 32) lies on the
    // surface, so that part alone is copied, to the same place within the save area.
    EXPECT_EQ(lines[0], "Blt Primary->OldCursorArea (0,0,32,32)->(32,32,64,64) WAIT");
    // First and last are checked because the drawing of the image in between may take steps of its
    // own.
    EXPECT_EQ(lines.back(), "Blt NewCursorArea->Primary (32,32,64,64)->(0,0,32,32) WAIT");
    EXPECT_TRUE(mDisplay->mCursorOnScreen);
    EXPECT_EQ(CheckOneCursor(mDisplay->mPrimarySurface, Background, 0, 0), "");

    mDisplay->RestoreCursorArea(mDisplay->mPrimarySurface, true);
    // Taking the recording also empties it, so this holds just the restore.
    lines = Adapter().TakeRecording();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Blt OldCursorArea->Primary (32,32,64,64)->(0,0,32,32) WAIT");
    EXPECT_FALSE(mDisplay->mCursorOnScreen);
    EXPECT_EQ(CheckOneCursor(mDisplay->mPrimarySurface, Background, 0, 0, false), "");
}

TEST_F(CursorTest, EverySmallMoveLeavesOneCursorAndTheBackground)
{
    mDisplay->SetCursorImage(mCursor.get());
    // Steps shorter than 64 make the old and new boxes overlap, where saved pixels could pick up
    // the old cursor. The list also holds a repeated position, boxes cut by the upper left and
    // lower right edges, and two long jumps.
    const int moves[][2] = { { 400, 300 }, { 403, 301 }, { 401, 305 }, { 395, 298 }, { 395, 310 },
        { 420, 310 }, { 420, 290 }, { 383, 271 }, { 383, 271 }, { 390, 280 }, { 15, 10 }, { 2, 3 }, { 0, 0 },
        { 30, 40 }, { 799, 599 }, { 790, 580 }, { 770, 599 } };
    for (const auto& move : moves) {
        mDisplay->SetCursorPos(move[0], move[1]);
        // Stops at the first bad move, since each later one builds on the background saved by the
        // one before.
        ASSERT_EQ(CheckOneCursor(mDisplay->mPrimarySurface, Background, move[0], move[1]), "")
            << "after the move to " << move[0] << "," << move[1];
        EXPECT_EQ(mDisplay->GetCursorDrawnX(), move[0]);
    }
}

TEST_F(CursorTest, AMoveOf64OrMoreErasesTheOldBoxAndDrawsTheNewOne)
{
    mDisplay->SetCursorImage(mCursor.get());
    mDisplay->SetCursorPos(200, 200);
    Adapter().SetRecording(true);
    // Exactly 64 to the right: the boxes (168..232) and (232..296) touch but share no pixel, so
    // the old one can be erased without regard to the new one.
    mDisplay->SetCursorPos(264, 200);
    const std::vector<std::string> lines = Adapter().TakeRecording();
    // Save under the new box, erase the old, keep the new background, draw.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Blt Primary->NewCursorArea (232,168,296,232)->(0,0,64,64) WAIT");
    EXPECT_EQ(lines[1], "Blt OldCursorArea->Primary (0,0,64,64)->(168,168,232,232) WAIT");
    EXPECT_EQ(lines[2], "Blt NewCursorArea->OldCursorArea (0,0,64,64)->(0,0,64,64) WAIT");
    EXPECT_EQ(lines.back(), "Blt NewCursorArea->Primary (0,0,64,64)->(232,168,296,232) WAIT");
    EXPECT_EQ(CheckOneCursor(mDisplay->mPrimarySurface, Background, 264, 200), "");
}

TEST_F(CursorTest, WithoutAnImageNothingIsDrawn)
{
    mDisplay->SetCursorPos(100, 100);
    EXPECT_FALSE(mDisplay->mCursorOnScreen);
    EXPECT_EQ(CheckOneCursor(mDisplay->mPrimarySurface, Background, 0, 0, false), "");
}

TEST_F(CursorTest, AWindowedRedrawPutsTheCursorOnThePrimaryOnly)
{
    // The primary still holds Background, so finding DrawnFrame there proves that the redraw
    // copied the frame.
    PaintSurface(mDisplay->mDrawSurface, DrawnFrame);
    mDisplay->SetCursorImage(mCursor.get());
    mDisplay->SetLatestCursorPos(200, 150);
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    EXPECT_EQ(CheckOneCursor(mDisplay->mPrimarySurface, DrawnFrame, 200, 150), "");
    EXPECT_EQ(CheckOneCursor(mDisplay->mDrawSurface, DrawnFrame, 0, 0, false), "");
    EXPECT_TRUE(mDisplay->mCursorOnScreen);
    EXPECT_EQ(mDisplay->GetCursorDrawnX(), 200);
    // What the window shows is the primary surface.
    const std::vector<uint32_t>& shown = Screen()->GetPixels();
    // The centre of the cursor, which covers x 192 to 207 and y 142 to 157.
    EXPECT_EQ(shown[static_cast<size_t>(150) * 800 + 200], 0xFF000000u | kCursorColor);

    // The cursor thread then moves it on the screen alone.
    mDisplay->SetCursorPos(205, 152);
    // Passes only if the redraw saved the new frame beneath the cursor, not the older background.
    EXPECT_EQ(CheckOneCursor(mDisplay->mPrimarySurface, DrawnFrame, 205, 152), "");
    EXPECT_EQ(CheckOneCursor(mDisplay->mDrawSurface, DrawnFrame, 0, 0, false), "");
}

TEST_F(CursorTest, AFlippedFrameCarriesTheCursorOnTheNewFrontPage)
{
    // Set before the full-screen initialisation that follows.
    mApp->mFullScreenBits = 32;
    ASSERT_EQ(InitDisplay(false), DDInterface::RESULT_OK);
    PaintSurface(mDisplay->mDrawSurface, DrawnFrame);
    mDisplay->SetCursorImage(mCursor.get());
    mDisplay->SetLatestCursorPos(300, 200);
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    EXPECT_EQ(CheckOneCursor(mDisplay->mPrimarySurface, DrawnFrame, 300, 200), "");
    // The flip must not leave the cursor on the page that is drawn to next.
    EXPECT_EQ(CheckOneCursor(mDisplay->mDrawSurface, DrawnFrame, 0, 0, false), "");
    mDisplay->SetCursorPos(310, 190);
    EXPECT_EQ(CheckOneCursor(mDisplay->mPrimarySurface, DrawnFrame, 310, 190), "");
}

TEST_F(CursorTest, ACursorMovedAcrossTheScreensEdgeLeavesNoCopyBehind)
{
    // The 800 x 600 client area starts at (300, 200) of a 1024 x 768 desktop:
    // its right part and its bottom lie off the screen.
    Config().mDesktopWidth = 1024;
    Config().mDesktopHeight = 768;
    Config().mClientOriginX = 300;
    Config().mClientOriginY = 200;
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    PaintSurface(mDisplay->mPrimarySurface, Background);
    mDisplay->SetCursorImage(mCursor.get());
    // In client coordinates, the screen ends at x 724 and y 568. At x 690 the box still fits; at
    // 716 the box is cut but the image just fits, ending in column 1023; at 717 the image loses a
    // column; at 760 the whole box is off the screen.
    const int moves[][2] = { { 650, 300 }, { 700, 300 }, { 716, 300 }, { 690, 540 }, { 717, 560 },
        { 600, 300 }, { 760, 300 }, { 700, 320 }, { 100, 100 } };
    for (const auto& move : moves) {
        mDisplay->SetCursorPos(move[0], move[1]);
        // Positions are given in client coordinates while the primary is the whole desktop, hence
        // the added origin.
        ASSERT_EQ(CheckOneCursor(mDisplay->mPrimarySurface, Background, move[0] + 300, move[1] + 200), "")
            << "after the move to " << move[0] << "," << move[1];
    }

    // A presentation puts the frame and the cursor on the visible part.
    PaintSurface(mDisplay->mDrawSurface, DrawnFrame);
    mDisplay->SetLatestCursorPos(720, 560);
    ASSERT_TRUE(mDisplay->Redraw(nullptr)) << mDisplay->mErrorString;
    const std::vector<uint32_t> pixels = KolviTest::SurfacePixels(mDisplay->mPrimarySurface);
    // The cursor centre is at (1020, 760) of the desktop, so this last pixel is column 11 of the
    // image's bottom row, not one of its clear corners.
    EXPECT_EQ(pixels[static_cast<size_t>(767) * 1024 + 1023] & 0xFFFFFF, kCursorColor);
    EXPECT_EQ(pixels[static_cast<size_t>(300) * 1024 + 400] & 0xFFFFFF, DrawnFrame(100, 100));
    mDisplay->SetCursorPos(600, 300);
    EXPECT_EQ(CheckOneCursor(mDisplay->mDrawSurface, DrawnFrame, 0, 0, false), "");
    const std::vector<uint32_t> after = KolviTest::SurfacePixels(mDisplay->mPrimarySurface);
    // With the cursor gone the corner shows the frame again: desktop (1023, 767) less the origin
    // is (723, 567).
    EXPECT_EQ(after[static_cast<size_t>(767) * 1024 + 1023] & 0xFFFFFF, DrawnFrame(723, 567));
}

namespace {

// The display with a 3D device: frames stay in the device, so the screen
// draws the cursor over them.
class Cursor3DTest : public KolviTest::D3DTest {
protected:
    std::unique_ptr<DDImage> mCursor;

    void SetUp() override
    {
        Init3D();
        mCursor = MakeCursor(mDisplay.get());
        // Painted after Init3D, so that this is the frame the tests present.
        PaintSurface(mDisplay->mDrawSurface, DrawnFrame);
    }
    void TearDown() override
    {
        mDisplay->SetCursorImage(nullptr);
        mCursor.reset();
    }

    uint32_t Shown(int x, int y)
    {
        // Reads what was presented, not a surface; the row length is the 800-pixel width of the
        // display.
        return Screen()->GetPixels()[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF;
    }
};

} // namespace

TEST_F(Cursor3DTest, TheScreenDrawsTheCursorOverTheFrameAndNoSurfaceCarriesIt)
{
    mDisplay->SetCursorImage(mCursor.get());
    mDisplay->SetLatestCursorPos(200, 150);
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    // The image's top-left pixel at (200 - 32 + 24, 150 - 32 + 24); its
    // corner pixels are clear.
    EXPECT_EQ(Shown(193, 143), kCursorColor);
    EXPECT_EQ(Shown(192, 142), DrawnFrame(192, 142));
    EXPECT_EQ(Shown(207, 157), DrawnFrame(207, 157));
    const std::vector<uint32_t> draw = KolviTest::SurfacePixels(mDisplay->mDrawSurface);
    for (int y = 0; y < 600; ++y) {
        for (int x = 0; x < 800; ++x)
            ASSERT_EQ(draw[static_cast<size_t>(y) * 800 + x] & 0xFFFFFF, DrawnFrame(x, y)) << x << "," << y;
    }
    // The flag stands for a cursor drawn into the primary surface, which does not happen here.
    EXPECT_FALSE(mDisplay->mCursorOnScreen);

    // A move from the cursor thread shows the frame again with the cursor
    // at its new place.
    const int presents = Screen()->GetPresentCount();
    mDisplay->SetCursorPos(240, 150);
    EXPECT_EQ(Screen()->GetPresentCount(), presents + 1);
    // The new image covers x 232 to 247, clear of the old 192 to 207, so the old centre must show
    // the frame again.
    EXPECT_EQ(Shown(200, 150), DrawnFrame(200, 150));
    EXPECT_EQ(Shown(240, 150), kCursorColor);
    const std::vector<uint32_t> primary = KolviTest::SurfacePixels(mDisplay->mPrimarySurface);
    EXPECT_EQ(primary[static_cast<size_t>(150) * 800 + 240] & 0xFFFFFF, DrawnFrame(240, 150));

    // Without an image the screen shows the frame alone.
    mDisplay->SetCursorImage(nullptr);
    // The check that follows looks at the picture this redraw presents.
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    EXPECT_EQ(Shown(240, 150), DrawnFrame(240, 150));
}
