/*
 * Checks that what is written to a primary surface reaches a window through SDL. The first three
 * tests hand the work to ShowPrimaryAndCompare; the others build the chain themselves, and its
 * order matters: video starts before a window is created, the device is bound to that window by
 * SetCooperativeLevel, and then the primary is created. The results are read back from the screen
 * or taken from its counters, so a test can tell a surface that was written from one that was
 * shown.
 */
#include "GfxTestSupport.h"
#include "ShowCheck.h"

#include "platform/Platform.h"
#include "platform/sdl/present/SdlDDScreen.h"
#include "platform/system/SystemPlatform.h"

#include <thread>

using namespace Kolvi;
using KolviTest::Held;
using KolviTest::PaintSurface;

// SDL's dummy video driver (set by the test main): real windows, renderer
// and streaming textures, nothing on a screen.

TEST(SdlScreen, An800x600WindowShowsA32BitPrimary)
{
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    EXPECT_EQ(KolviTest::ShowPrimaryAndCompare(*platform, DDPixelFormat::X8R8G8B8(), 800, 600), "");
}

TEST(SdlScreen, An800x600WindowShowsA565Primary)
{
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    EXPECT_EQ(KolviTest::ShowPrimaryAndCompare(*platform, DDPixelFormat::R5G6B5(), 800, 600), "");
}

// An empty string means the picture matched, so the 24-bit format is expected to give some
// message. Which step refuses it is left open: a failed surface creation and a failed blit would
// both satisfy the check.
TEST(SdlScreen, A555PrimaryShowsAndOtherFormatsAreRefused)
{
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    EXPECT_EQ(KolviTest::ShowPrimaryAndCompare(*platform, DDPixelFormat::X1R5G5B5(), 64, 48), "");
    EXPECT_NE(KolviTest::ShowPrimaryAndCompare(*platform, DDPixelFormat::R8G8B8(), 64, 48), "");
}

// A second thread blits a moving box to the primary while the main thread reads its messages. The
// screen's off-thread counter must not move, yet the box must be in the window at the end, so the
// showing has to happen while the main thread handles messages.
TEST(SdlScreen, CursorThreadWritesAreShownByTheMainThreadOnly)
{
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    WindowSystem& windows = platform->GetWindows();
    ASSERT_TRUE(windows.StartVideo());
    WindowDesc desc;
    desc.mWidth = 200;
    desc.mHeight = 150;
    std::unique_ptr<Window> window = windows.CreateWindow(desc);
    ASSERT_TRUE(window);
    DDAdapter& adapter = platform->GetGraphics();
    Held<DDDevice> device;
    ASSERT_EQ(adapter.CreateEx(device.Out()), GFX_OK);
    ASSERT_EQ(device->SetCooperativeLevel(window.get(), COOPERATIVE_NORMAL), GFX_OK);
    // The two counters and the read-back are reached through the concrete screen class. The cast
    // gives null if the device made another kind of screen, and the assertion stops the test
    // before it is used.
    auto* screen = dynamic_cast<SdlDDScreen*>(device->GetScreen());
    ASSERT_NE(screen, nullptr);
    DDSurfaceDesc primaryDesc;
    primaryDesc.mFlags = SURFACE_DESC_CAPS;
    primaryDesc.mCaps = SURFACE_CAPS_PRIMARY;
    Held<DDSurface> primary;
    ASSERT_EQ(device->CreateSurface(primaryDesc, primary.Out()), GFX_OK);
    DDSurfaceDesc boxDesc;
    boxDesc.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT;
    boxDesc.mWidth = 16;
    boxDesc.mHeight = 16;
    boxDesc.mCaps = SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_SYSTEM_MEMORY;
    Held<DDSurface> box;
    ASSERT_EQ(device->CreateSurface(boxDesc, box.Out()), GFX_OK);
    PaintSurface(box.Get(), [](int, int) { return 0x0000FF00u; });

    // Both counts are taken before the thread starts, so anything shown while the device and
    // surfaces were set up is left out of the comparison.
    const int offThreadBefore = screen->GetOffThreadCalls();
    const int shownBefore = screen->GetPresentCount();
    // The lambda borrows primary and box by reference, so both must outlive the join. No ASSERT
    // may stand between here and the join: its early return would destroy a joinable std::thread,
    // which ends the process.
    std::thread cursor([&]() {
        for (int i = 0; i < 40; ++i) {
            // The box moves 4 pixels a step and is 16 wide. The last step, i = 39, covers x 156 to
            // 171 and y 10 to 25; its right edge of 172 is within the 200-pixel window, so no step
            // is skipped.
            const DDRect to { i * 4, 10, i * 4 + 16, 26 };
            if (to.mRight <= 200)
                primary->Blt(&to, box.Get(), nullptr, BLIT_WAIT, nullptr);
        }
    });
    Message message;
    for (int i = 0; i < 10; ++i)
        windows.PeekMessage(message);
    // Joining before the last wait makes sure that no write comes after the messages read below.
    cursor.join();
    windows.WaitMessage(1000); // the last write's wake is waiting at the latest
    windows.PeekMessage(message);

    EXPECT_EQ(screen->GetOffThreadCalls(), offThreadBefore);
    // How many writes end up in one present depends on thread timing, so the test asks for at
    // least one more and not for 40.
    EXPECT_GT(screen->GetPresentCount(), shownBefore);
    std::vector<uint32_t> shown;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(screen->ReadBack(shown, width, height));
    // The indexes below use a row length of 200, so the width must be confirmed first. Index 20 *
    // 200 + 170 is x 170 in row 20, within the last box; x 199 lies to the right of where the
    // boxes reached and stays black.
    ASSERT_EQ(width, 200);
    EXPECT_EQ(shown[20 * 200 + 170] & 0xFFFFFF, 0x00FF00u); // the last box: 156..171
    EXPECT_EQ(shown[20 * 200 + 199] & 0xFFFFFF, 0u);
}

// Locals are destroyed in reverse order, so normally the primary and the device go before the
// window. This test turns that round and expects a later blit to report a lost surface.
TEST(SdlScreen, DestroyingTheWindowFirstLeavesTheScreenLost)
{
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    WindowSystem& windows = platform->GetWindows();
    ASSERT_TRUE(windows.StartVideo());
    WindowDesc desc;
    desc.mWidth = 64;
    desc.mHeight = 64;
    std::unique_ptr<Window> window = windows.CreateWindow(desc);
    ASSERT_TRUE(window);
    Held<DDDevice> device;
    ASSERT_EQ(platform->GetGraphics().CreateEx(device.Out()), GFX_OK);
    ASSERT_EQ(device->SetCooperativeLevel(window.get(), COOPERATIVE_NORMAL), GFX_OK);
    DDSurfaceDesc primaryDesc;
    primaryDesc.mFlags = SURFACE_DESC_CAPS;
    primaryDesc.mCaps = SURFACE_CAPS_PRIMARY;
    Held<DDSurface> primary;
    ASSERT_EQ(device->CreateSurface(primaryDesc, primary.Out()), GFX_OK);
    DDBltFx fx;
    fx.mFillColor = 0x123456;
    // The same fill succeeds while the window exists, so the failure after the reset can be put
    // down to the window's going and not to the call itself.
    ASSERT_EQ(primary->Blt(nullptr, nullptr, nullptr, BLIT_COLOR_FILL | BLIT_WAIT, &fx), GFX_OK);
    window.reset(); // the renderer goes with it, before SDL destroys the window
    EXPECT_EQ(
        primary->Blt(nullptr, nullptr, nullptr, BLIT_COLOR_FILL | BLIT_WAIT, &fx), GFX_ERR_SURFACE_LOST);
}

TEST(SdlScreen, FullScreenScalesTheModeToFitTheWindow)
{
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    WindowSystem& windows = platform->GetWindows();
    ASSERT_TRUE(windows.StartVideo());
    WindowDesc desc;
    desc.mKind = WINDOW_KIND_FULLSCREEN;
    desc.mWidth = 800;
    desc.mHeight = 600;
    desc.mVisible = true;
    std::unique_ptr<Window> window = windows.CreateWindow(desc);
    ASSERT_TRUE(window);
    Held<DDDevice> device;
    ASSERT_EQ(platform->GetGraphics().CreateEx(device.Out()), GFX_OK);
    ASSERT_EQ(
        device->SetCooperativeLevel(window.get(), COOPERATIVE_FULLSCREEN | COOPERATIVE_EXCLUSIVE), GFX_OK);
    // The mode is set after exclusive fullscreen has been granted and before the primary exists.
    // The primary's description names no size, so the width of 320 checked below comes from this
    // mode and not from the 800-pixel window.
    ASSERT_EQ(device->SetDisplayMode(320, 240, 16), GFX_OK);
    DDSurfaceDesc primaryDesc;
    primaryDesc.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_BACK_BUFFER_COUNT;
    primaryDesc.mBackBufferCount = 1;
    primaryDesc.mCaps = SURFACE_CAPS_PRIMARY | SURFACE_CAPS_FLIP | SURFACE_CAPS_COMPLEX;
    Held<DDSurface> primary;
    ASSERT_EQ(device->CreateSurface(primaryDesc, primary.Out()), GFX_OK);
    EXPECT_EQ(primary->GetWidth(), 320);
    Held<DDSurface> back;
    ASSERT_EQ(primary->GetAttachedSurface(SURFACE_CAPS_BACK_BUFFER, back.Out()), GFX_OK);
    // 0xF800 is full red in a 5-6-5 format. It is painted into the back buffer, so it can reach
    // the window only through the flip that follows.
    PaintSurface(back.Get(), [](int, int) { return 0xF800u; });
    ASSERT_EQ(primary->Flip(nullptr, FLIP_WAIT), GFX_OK);

    std::vector<uint32_t> shown;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(device->GetScreen()->ReadBack(shown, width, height));
    // The window's real client size is asked for instead of assuming 800 x 600, since a fullscreen
    // window may take another size.
    const PlatformPoint client = window->GetClientSize();
    EXPECT_EQ(width, client.mX);
    EXPECT_EQ(height, client.mY);
    // The middle of the window shows the mode's frame, scaled up.
    EXPECT_EQ(shown[static_cast<size_t>(height / 2) * width + width / 2] & 0xF8F8F8, 0xF80000u);
}
