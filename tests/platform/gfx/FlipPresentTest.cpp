/*
 * Checks when drawing reaches the test screen and what the screen then holds, for flips, writes to
 * the primary on the main thread, writes from another thread, and a present that fails. The tests
 * read the screen's pixels and its present count. A main-thread write is presented inside the call
 * that makes it, while another thread's write waits until the main thread pumps messages. Screen
 * pixels are 32-bit words with the top byte set, also when the surface holds 16-bit pixels.
 */
#include "GfxTestSupport.h"

#include <thread>

using namespace Kolvi;
using KolviTest::GfxTest;
using KolviTest::Held;
using KolviTest::PaintSurface;
using KolviTest::ReadPixel;

TEST_F(GfxTest, FlipSwapsFrontAndBackContentsAndShowsTheNewFront)
{
    MakeDevice(false, 64, 48);
    ASSERT_EQ(mDevice->SetDisplayMode(64, 48, 32), GFX_OK);
    Held<DDSurface> primary;
    ASSERT_EQ(MakePrimary(primary, true), GFX_OK);
    Held<DDSurface> back;
    ASSERT_EQ(primary->GetAttachedSurface(SURFACE_CAPS_BACK_BUFFER, back.Out()), GFX_OK);
    PaintSurface(primary.Get(), [](int, int) { return 0x00111111u; });
    PaintSurface(back.Get(), [](int, int) { return 0x00222222u; });
    // Taken after the painting, because writing to the primary can present too; the flip must then
    // add exactly one.
    const int shownBefore = Screen()->GetPresentCount();

    ASSERT_EQ(primary->Flip(nullptr, FLIP_WAIT), GFX_OK);
    EXPECT_EQ(ReadPixel(primary.Get(), 5, 5), 0x00222222u);
    EXPECT_EQ(ReadPixel(back.Get(), 5, 5), 0x00111111u);
    EXPECT_EQ(Screen()->GetPresentCount(), shownBefore + 1);
    EXPECT_EQ(Screen()->GetPixels()[0], 0xFF222222u);
    EXPECT_TRUE(Screen()->WasLastFullScreen());

    // Only the front of the chain can be flipped, not the back buffer attached to it.
    EXPECT_EQ(back->Flip(nullptr, FLIP_WAIT), GFX_ERR_NOT_FLIPPABLE);
}

TEST_F(GfxTest, MainThreadWritesToThePrimaryAreShownAtOnceOthersNot)
{
    // Set before the device is made, so that the primary gets 16-bit pixels; the direct write
    // further down relies on that.
    mAdapter->GetConfig().mDesktopFormat = DDPixelFormat::R5G6B5();
    MakeDevice(true, 32, 16);
    Held<DDSurface> primary;
    ASSERT_EQ(MakePrimary(primary), GFX_OK);
    Held<DDSurface> draw;
    ASSERT_EQ(MakeSurface(draw, 32, 16), GFX_OK);
    // Left half full red, right half full blue in 5-6-5. Pixels 0 and 31 of the first row then
    // show both halves as 0xFFFF0000 and 0xFF0000FF.
    PaintSurface(draw.Get(), [](int x, int) { return x < 16 ? 0xF800u : 0x001Fu; });
    EXPECT_EQ(Screen()->GetPresentCount(), 0);

    ASSERT_EQ(primary->Blt(nullptr, draw.Get(), nullptr, BLIT_WAIT, nullptr), GFX_OK);
    ASSERT_EQ(Screen()->GetPresentCount(), 1);
    EXPECT_EQ(Screen()->GetPixels()[0], 0xFFFF0000u);
    EXPECT_EQ(Screen()->GetPixels()[31], 0xFF0000FFu);
    EXPECT_FALSE(Screen()->WasLastFullScreen());

    // Blits elsewhere show nothing.
    Held<DDSurface> other;
    ASSERT_EQ(MakeSurface(other, 32, 16), GFX_OK);
    ASSERT_EQ(other->Blt(nullptr, draw.Get(), nullptr, BLIT_WAIT, nullptr), GFX_OK);
    EXPECT_EQ(Screen()->GetPresentCount(), 1);

    // A write through a lock is shown when it is unlocked; a read-only lock
    // shows nothing.
    DDSurfaceDesc desc;
    ASSERT_EQ(primary->Lock(nullptr, desc, SURFACE_LOCK_WAIT | SURFACE_LOCK_READ_ONLY), GFX_OK);
    primary->Unlock(nullptr);
    EXPECT_EQ(Screen()->GetPresentCount(), 1);
    ASSERT_EQ(primary->Lock(nullptr, desc, SURFACE_LOCK_WAIT), GFX_OK);
    static_cast<uint16_t*>(desc.mSurface)[0] = 0x07E0;
    primary->Unlock(nullptr);
    EXPECT_EQ(Screen()->GetPresentCount(), 2);
    EXPECT_EQ(Screen()->GetPixels()[0], 0xFF00FF00u);
}

TEST_F(GfxTest, AnotherThreadsWriteIsShownByTheMainThreadAtItsNextPump)
{
    MakeDevice(true, 64, 64);
    Held<DDSurface> primary;
    ASSERT_EQ(MakePrimary(primary), GFX_OK);
    Held<DDSurface> cursor;
    ASSERT_EQ(MakeSurface(cursor, 8, 8), GFX_OK);
    PaintSurface(cursor.Get(), [](int, int) { return 0x00ABCDEFu; });
    // Read before the thread starts, so that a higher count afterwards comes from writes made
    // while it ran.
    const int wakes = mWindows.GetWakeCount();

    std::thread mover([&]() {
        for (int i = 0; i < 50; ++i) {
            // The square moves one pixel down and right each time. The last one covers 49 to 56,
            // and the one before ends at 55, so pixel (56, 56) checked below is painted by the
            // final blit alone.
            const DDRect to { i, i, i + 8, i + 8 };
            ASSERT_EQ(primary->Blt(&to, cursor.Get(), nullptr, BLIT_WAIT, nullptr), GFX_OK);
        }
    });
    // Meanwhile the main thread pumps, which shows whatever is pending.
    Message message;
    for (int i = 0; i < 20; ++i)
        mWindows.PeekMessage(message);
    mover.join();
    EXPECT_GT(mWindows.GetWakeCount(), wakes);
    // The twenty pumps may end before the thread does, so one more after the join shows whatever
    // it wrote last.
    mWindows.PeekMessage(message);

    ASSERT_GE(Screen()->GetPresentCount(), 1);
    EXPECT_EQ(Screen()->GetOffThreadPresents(), 0);
    EXPECT_EQ(Screen()->GetPixels()[56 * 64 + 56], 0xFFABCDEFu);
    const int shown = Screen()->GetPresentCount();
    mWindows.PeekMessage(message);
    EXPECT_EQ(Screen()->GetPresentCount(), shown); // nothing new to show
}

TEST_F(GfxTest, AFailedPresentReportsTheSurfaceLost)
{
    MakeDevice(true, 16, 16);
    Held<DDSurface> primary;
    ASSERT_EQ(MakePrimary(primary), GFX_OK);
    // The fill below presents within the blit itself, so the screen's failure becomes the blit's
    // result.
    Screen()->mFailWith = GFX_ERR_SURFACE_LOST;
    DDBltFx fx;
    EXPECT_EQ(
        primary->Blt(nullptr, nullptr, nullptr, BLIT_COLOR_FILL | BLIT_WAIT, &fx), GFX_ERR_SURFACE_LOST);
}
