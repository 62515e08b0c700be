/*
 * Drives the application's developer tools from the outside: the debug keys, the FPS, mouse and
 * demo-time overlays, screenshots and video statistics. Most key tests send window messages
 * through ToolsFixture and then look at the application's fields, the widget's input log, the
 * recorded message boxes or the files written. Overlay tests compare the global overlay images
 * pixel by pixel with text drawn by RenderedText. Those images and the last draw time are globals
 * shared by the tests, so the fixture resets them. Tests that write files work with relative paths
 * inside a temporary folder.
 */
#include "AppTestSupport.h"

#include "framework/app/DeveloperOverlays.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/fonts/SysFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/imagefiles/ImageLib.h"
#include "framework/util/StringUtil.h"
#include "platform/gfx/DDDevice.h"
#include "platform/gfx/DDSurface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Windows virtual-key codes. The widget log prints them in decimal, so 0x7A shows up below as
// "KeyDown 122".
constexpr int kF3 = 0x72;
constexpr int kF8 = 0x77;
constexpr int kF10 = 0x79;
constexpr int kF11 = 0x7A;

// A scratch working folder for what the tools write.
struct ToolFolder {
    // Must stay ahead of mWorking, which is built from its path. Members are destroyed in reverse
    // order, so the working folder is given up before the temporary folder goes.
    TempDir mFolder;
    ScopedWorkingFolder mWorking { mFolder.Path() };
};

struct ToolsFixture : AppFixture {
    // With realDisplay false the tests draw on mFakeDisplay. With true the overlay is a DDImage
    // with a surface, and the screenshot tests have a display to read from.
    explicit ToolsFixture(bool realDisplay = false)
        : AppFixture(5000, realDisplay)
    {
        // Loading is declared finished by hand instead of being run.
        mApp->mLoaded = true;
        mApp->mLoadingThreadCompleted = true;
    }
    ~ToolsFixture()
    {
        // The destructor body runs before AppFixture is torn down, so the global overlay images
        // are deleted while the application still exists.
        DeleteDeveloperOverlays();
        // A draw time left over from a test with a late clock, such as 100000, would otherwise
        // feed the next test's once-per-second check.
        gDemoTimeLastDraw = 0;
    }

    // A key pressed and let go through the window procedure, handled by the
    // queued-message step.
    void Key(int key, bool system = false)
    {
        // Windows reports F10 with the system key messages even without Alt, which is why the F10
        // tests pass system as true.
        Send(system ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<uint64_t>(key));
        Send(system ? WM_SYSKEYUP : WM_KEYUP, static_cast<uint64_t>(key));
        mApp->ProcessQueuedMessages(false);
    }
    // Writes the key table directly and sends no message, so a held modifier leaves no entry in
    // the widget's input log.
    void Hold(int key) { mApp->mWidgetManager->mKeyDown[key] = true; }
    void Release(int key) { mApp->mWidgetManager->mKeyDown[key] = false; }
    void KeysOn() { mApp->mDebugKeysOn = true; }
    std::vector<FakeMessageBoxes::Shown>& Boxes() { return mPlatform->GetFakeMessageBoxes().mShown; }
};

// The overlay text as the overlays draw it, for comparison.
std::vector<uint32_t> RenderedText(const std::string& text, int width, int height)
{
    // Font, colours, left margin of 2 and baseline must match what the overlays use, because the
    // tests compare the results for exact equality.
    SysFont font(nullptr, "Tahoma", 8, 0, false, false, false);
    MemoryImage image;
    image.Create(width, height);
    Graphics g(&image);
    g.SetFont(&font);
    g.SetColor(Color(0u));
    g.FillRect(0, 0, width, height);
    g.SetColor(Color(0xFFFFFFu));
    g.DrawString(text, 2, font.GetAscent());
    // The pixels are copied out because the image dies at the end of this function.
    const uint32_t* bits = image.GetBits();
    return std::vector<uint32_t>(bits, bits + width * height);
}

// Gives an empty vector for a null image, one that is not a MemoryImage or one without bits, so a
// comparison with rendered text fails instead of crashing.
std::vector<uint32_t> Pixels(Image* image)
{
    auto* memory = dynamic_cast<MemoryImage*>(image);
    if (memory == nullptr)
        return {};
    const uint32_t* bits = memory->GetBits();
    if (bits == nullptr)
        return {};
    return std::vector<uint32_t>(bits, bits + memory->mWidth * memory->mHeight);
}

// Overlay heights are derived from the measured font height plus 4, so the tests do not depend on
// the exact metrics of the font.
int OverlayFontHeight()
{
    SysFont font(nullptr, "Tahoma", 8, 0, false, false, false);
    return font.GetHeight();
}

} // namespace

TEST(DeveloperKeys, F11ReachesTheWidgetsUntilTheKeysAreOn)
{
    ToolsFixture f(true);
    ToolFolder folder;
    f.Key(kF11);
    EXPECT_EQ(f.mWidget->mInput, (std::vector<std::string> { "KeyDown 122", "KeyUp 122" }));
    EXPECT_FALSE(std::filesystem::exists("_screenshots"));

    // Ctrl+Alt+D.
    f.Send(WM_KEYDOWN, VK_CONTROL);
    // All six messages go out before the single ProcessQueuedMessages, so their order matters:
    // both modifiers have to be down before D arrives.
    f.Send(WM_SYSKEYDOWN, VK_MENU);
    f.Send(WM_SYSKEYDOWN, 'D');
    f.Send(WM_SYSKEYUP, 'D');
    f.Send(WM_KEYUP, VK_MENU);
    f.Send(WM_KEYUP, VK_CONTROL);
    f.mApp->ProcessQueuedMessages(false);
    EXPECT_TRUE(f.mApp->mDebugKeysOn);
    // Drops the events of the chord, leaving only those of the next F11 to compare.
    f.mWidget->mInput.clear();

    f.Key(kF11);
    EXPECT_TRUE(std::filesystem::exists("_screenshots/image1.png"));
    // With the keys on, the key-down is consumed by the tool, but the key-up still reaches the
    // widget.
    EXPECT_EQ(f.mWidget->mInput, (std::vector<std::string> { "KeyUp 122" }));
}

TEST(DeveloperKeys, ShiftF3ChangesTheModeAndF3Toggles)
{
    ToolsFixture f;
    f.KeysOn();
    f.Hold(VK_SHIFT);
    // Shift+F3 switches between modes 1 and 0 and leaves the overlay shown both times. Plain F3
    // further down only flips the visibility.
    f.Key(kF3);
    EXPECT_TRUE(f.mApp->mShowFPS);
    EXPECT_EQ(f.mApp->mShowFPSMode, 1);
    f.Key(kF3);
    EXPECT_TRUE(f.mApp->mShowFPS);
    EXPECT_EQ(f.mApp->mShowFPSMode, 0);
    f.Release(VK_SHIFT);
    f.Key(kF3);
    EXPECT_FALSE(f.mApp->mShowFPS);
    f.Key(kF3);
    EXPECT_TRUE(f.mApp->mShowFPS);
    // F3 is not consumed.
    EXPECT_EQ(f.mWidget->mInput.size(), 8u);
}

TEST(DeveloperKeys, F3ShowsZeroAtTheNextDrawThenTheMeasuredRate)
{
    ToolsFixture f;
    f.KeysOn();
    f.Key(kF3);
    // The first update after F3 draws at once, before there is anything to measure, so the rate
    // reads 0.
    UpdateFpsOverlay();
    EXPECT_EQ(gFps, 0);
    ASSERT_NE(gDebugOverlayImage, nullptr);
    const int height = OverlayFontHeight() + 4;
    EXPECT_EQ(gDebugOverlayImage->mWidth, 50);
    EXPECT_EQ(gDebugOverlayImage->mHeight, height);
    EXPECT_EQ(Pixels(gDebugOverlayImage), RenderedText("FPS: 0", 50, height));

    // 59 more frames within the second: nothing new; the 60th at 1000 ms.
    for (int i = 0; i < 59; ++i) {
        f.Clock().Advance(16);
        UpdateFpsOverlay();
    }
    EXPECT_EQ(gFps, 0);
    // The loop used 59 * 16 = 944 ms, so this advance of 56 ms lands exactly on 1000 ms. Sixty
    // updates after the first one then give a rate of 60, which shows that the first is not
    // counted.
    f.Clock().Advance(1000 - 59 * 16);
    UpdateFpsOverlay();
    EXPECT_EQ(gFps, 60);
    EXPECT_EQ(Pixels(gDebugOverlayImage), RenderedText("FPS: 60", 50, height));
}

TEST(DeveloperOverlays, OnTheDisplayTheOverlayIsASurfaceImageThatKeepsItsText)
{
    ToolsFixture f(true);
    f.mApp->mShowFPS = true;
    f.mApp->mShowFPSMode = 1;
    UpdateMouseOverlay(12, 34);
    auto* image = dynamic_cast<DDImage*>(gDebugOverlayImage);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->mSurface, nullptr);
    EXPECT_TRUE(image->mVolatile);
    EXPECT_TRUE(image->mForcedAlphaFlags);
    // The second update has to draw into the same image, so the pointer taken above is used again
    // and a higher change count shows the redraw.
    const int changes = image->mChangeCount;
    UpdateMouseOverlay(56, 7);
    EXPECT_GT(image->mChangeCount, changes);
    // The text drawn on the surface is still there (the surface's own text
    // renderer may shade it a little differently from the memory one).
    const std::vector<uint32_t> shown = Pixels(image);
    ASSERT_EQ(shown.size(), static_cast<size_t>(50 * (OverlayFontHeight() + 4)));
    // Counts pixels whose colour is not black, ignoring alpha. An overlay that had lost its text
    // would be plain background and count 0.
    int lit = 0;
    for (uint32_t pixel : shown)
        lit += (pixel & 0xFFFFFFu) != 0 ? 1 : 0;
    EXPECT_GT(lit, 10);
}

TEST(DeveloperKeys, CtrlF10SwitchesSlowMotion)
{
    ToolsFixture f;
    f.KeysOn();
    // Neither of the two speeds the key switches between. The second press goes to 1.0, so the
    // earlier 1.5 is not restored.
    f.mApp->mUpdateMultiplier = 1.5;
    f.Hold(VK_CONTROL);
    f.Key(kF10, true);
    EXPECT_EQ(f.mApp->mUpdateMultiplier, 0.25);
    f.Key(kF10, true);
    EXPECT_EQ(f.mApp->mUpdateMultiplier, 1.0);
    EXPECT_EQ(f.mWidget->mInput, (std::vector<std::string> { "KeyUp 121", "KeyUp 121" }));
}

TEST(DeveloperKeys, F10StepsOneUpdateAtATimeAndShiftF10Resumes)
{
    ToolsFixture f;
    f.KeysOn();
    // Waits for two 'S' entries in the trace, so that stepping begins in a loop that is already
    // running.
    f.RunUntil([&]() { return f.mTrace.Count('S') >= 2; });
    for (int press = 1; press <= 3; ++press) {
        f.mTrace.mEvents.clear();
        f.Key(kF10, true);
        // A press sets the mode to 1, which asks for one update. The loop performs it and moves to
        // 2, where it stays: ten steps yield a single 'U'. The next press asks again from there.
        EXPECT_EQ(f.mApp->mStepMode, 1);
        f.RunSteps(10);
        EXPECT_EQ(f.mApp->mStepMode, 2) << press;
        EXPECT_EQ(f.mTrace.Count('U'), 1) << press;
        EXPECT_EQ(f.mTrace.mEvents.back(), "S10") << press;
    }
    f.Hold(VK_SHIFT);
    f.Key(kF10, true);
    // Mode 0 is free running, so the 50 steps below give more than one update.
    EXPECT_EQ(f.mApp->mStepMode, 0);
    f.mTrace.mEvents.clear();
    f.RunSteps(50);
    EXPECT_GT(f.mTrace.Count('U'), 1);
}

TEST(DeveloperKeys, ShiftF8WithoutThreeDSaysOff)
{
    ToolsFixture f(true);
    f.KeysOn();
    f.Hold(VK_SHIFT);
    f.Key(kF8);
    ASSERT_EQ(f.Boxes().size(), 1u);
    EXPECT_EQ(f.Boxes()[0].mText, "3D-Mode: OFF");
    EXPECT_EQ(f.Boxes()[0].mCaption, "Mode Switch");
    // Only the key-up is logged, as the tool consumes the key-down of F8.
    EXPECT_EQ(f.mWidget->mInput, (std::vector<std::string> { "KeyUp 119" }));
}

TEST(DeveloperKeys, DuringPlaybackTheRecordedShiftDecidesBetweenScreenshotAndDump)
{
    ToolsFixture f(true);
    ToolFolder folder;
    // The debug keys are not switched on in this test: during playback F11 works without them.
    f.mApp->mPlayingDemo = true;
    // Shift held live: the recording's table does not have it.
    f.Send(WM_KEYDOWN, VK_SHIFT);
    // No ProcessQueuedMessages follows, yet the file exists right after, so a key during playback
    // is acted on within the send itself.
    f.Send(WM_KEYDOWN, kF11);
    EXPECT_TRUE(std::filesystem::exists("_screenshots/image1.png"));
    EXPECT_FALSE(std::filesystem::exists("_dump"));

    f.Hold(VK_SHIFT); // the recording holds it down here
    f.Send(WM_KEYDOWN, kF11);
    EXPECT_TRUE(std::filesystem::exists("_dump/imagelist.html"));
    // The dump replaces the screenshot instead of adding to it, so no second image is written.
    EXPECT_FALSE(std::filesystem::exists("_screenshots/image2.png"));
    // Ends playback before the fixture tears the application down.
    f.mApp->mPlayingDemo = false;
}

TEST(DeveloperOverlays, TheOverlaysSitInTheBottomRightCorner)
{
    ToolsFixture f;
    f.mApp->mWidth = 800;
    f.mApp->mHeight = 600;
    MemoryImage& screen = f.mApp->mFakeDisplay->mScreen;
    screen.Create(800, 600);
    // A white screen makes every untouched pixel stand out from the black background of the
    // overlays.
    std::fill(screen.GetBits(), screen.GetBits() + 800 * 600, 0xFFFFFFFFu);
    const int h = OverlayFontHeight();
    // The overlay is 50 wide and h + 4 high, 10 pixels from both edges. It covers columns 740 to
    // 789 and ends at row 589. The demo time has the same size and sits 5 pixels higher, hence 10
    // + 5 = 15 in demoTop.
    const int overlayTop = 600 - (h + 4) - 10;
    const int demoTop = 600 - 2 * (h + 4) - 15;
    auto at = [&](int x, int y) { return screen.GetBits()[y * 800 + x]; };

    f.mApp->mShowFPS = true;
    f.mApp->mShowFPSMode = 1;
    f.mApp->mPlayingDemo = true;
    f.mApp->mDemoLength = 100000;
    f.mApp->mWidgetManager->MarkSubtreeDirty();
    ASSERT_TRUE(f.mApp->Draw());
    // These check the first and last corner inside the box, then one pixel beyond each of its four
    // sides.
    EXPECT_EQ(at(740, overlayTop), 0xFF000000u);
    EXPECT_EQ(at(789, 589), 0xFF000000u);
    EXPECT_EQ(at(739, overlayTop), 0xFFFFFFFFu);
    EXPECT_EQ(at(740, overlayTop - 1), 0xFFFFFFFFu);
    EXPECT_EQ(at(790, 589), 0xFFFFFFFFu);
    EXPECT_EQ(at(740, 590), 0xFFFFFFFFu);
    EXPECT_EQ(at(740, demoTop), 0xFF000000u);
    EXPECT_EQ(at(740, demoTop - 1), 0xFFFFFFFFu);
    EXPECT_EQ(at(740, demoTop + h + 4), 0xFFFFFFFFu); // the 5-pixel gap

    // With the overlay off, neither is drawn, playback or not.
    std::fill(screen.GetBits(), screen.GetBits() + 800 * 600, 0xFFFFFFFFu);
    f.mApp->mShowFPS = false;
    f.mApp->mWidgetManager->MarkSubtreeDirty();
    // Two seconds pass, so the once-per-second limit cannot be the reason why the demo time is
    // missing.
    f.Clock().Advance(2000);
    ASSERT_TRUE(f.mApp->Draw());
    EXPECT_EQ(at(740, overlayTop), 0xFFFFFFFFu);
    EXPECT_EQ(at(740, demoTop), 0xFFFFFFFFu);
    f.mApp->mPlayingDemo = false;
}

TEST(DeveloperOverlays, TheDemoTimeShowsWhatIsLeftAtMostOncePerScaledSecond)
{
    ToolsFixture f;
    // At 100 updates a second, 6500 updates left are 65 seconds, shown as 00:01:05. The multiplier
    // of 2.0 does not change that text; it only shortens the redraw interval to 1000 / 2 = 500 ms.
    f.mApp->mDemoLength = 6500;
    f.mApp->mUpdateCount = 0;
    f.mApp->mUpdateMultiplier = 2.0;
    f.Clock().Set(100000);
    UpdateDemoTimeOverlay();
    ASSERT_NE(gDemoTimeImage, nullptr);
    const int height = OverlayFontHeight() + 4;
    EXPECT_EQ(Pixels(gDemoTimeImage), RenderedText("00:01:05", 50, height));
    EXPECT_EQ(gDemoTimeLastDraw, 100000u);

    // Now 100 updates are left, which is one second. The image keeps the old text at 499 ms and
    // changes at exactly 500 ms.
    f.mApp->mUpdateCount = 6400;
    f.Clock().Set(100499);
    UpdateDemoTimeOverlay();
    EXPECT_EQ(gDemoTimeLastDraw, 100000u);
    EXPECT_EQ(Pixels(gDemoTimeImage), RenderedText("00:01:05", 50, height));
    f.Clock().Set(100500);
    UpdateDemoTimeOverlay();
    EXPECT_EQ(gDemoTimeLastDraw, 100500u);
    EXPECT_EQ(Pixels(gDemoTimeImage), RenderedText("00:00:01", 50, height));
}

TEST(DeveloperOverlays, MouseModeShowsTheLastMousePosition)
{
    ToolsFixture f;
    f.mApp->mShowFPS = true;
    f.mApp->mShowFPSMode = 1;
    f.mApp->mWidgetManager->mLastMouseX = 321;
    f.mApp->mWidgetManager->mLastMouseY = 45;
    // Draw itself refreshes the overlay from the widget manager's last position; the test makes no
    // direct call to UpdateMouseOverlay.
    f.mApp->Draw();
    ASSERT_NE(gDebugOverlayImage, nullptr);
    EXPECT_EQ(Pixels(gDebugOverlayImage), RenderedText("321,45", 50, OverlayFontHeight() + 4));
}

TEST(Screenshots, TheNextNumberFollowsTheHighest)
{
    struct Case {
        std::vector<std::string> mPresent;
        const char* mNext;
    };
    // The highest number counts, not the number of files or their alphabetical order. In the
    // second case image12.png leads to 13, while image30.jpg is passed over because it is not a
    // PNG.
    const Case cases[] = {
        { {}, "_screenshots/image1.png" },
        { { "image4.png", "image12.png", "other.png", "image30.jpg" }, "_screenshots/image13.png" },
    };
    for (const Case& c : cases) {
        ToolsFixture f(true);
        ToolFolder folder;
        std::filesystem::create_directory("_screenshots");
        for (const std::string& name : c.mPresent)
            std::ofstream("_screenshots/" + name) << "x";
        f.mApp->TakeScreenshot();
        EXPECT_TRUE(std::filesystem::exists(c.mNext)) << c.mNext;
        // Exactly one entry more than before, so the screenshot neither replaced a file nor left
        // an extra one.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("_screenshots"),
                      std::filesystem::directory_iterator()),
            static_cast<long>(c.mPresent.size() + 1));
    }
}

TEST(Screenshots, ThePictureHoldsTheDrawSurfacesPixels)
{
    struct Case {
        const char* mName;
        DDPixelFormat mFormat;
    };
    const Case cases[] = { { "32-bit", DDPixelFormat::X8R8G8B8() }, { "565", DDPixelFormat::R5G6B5() } };
    for (const Case& c : cases) {
        ScopedFakePlatform platform;
        // Has to be set before CreateMainWindow, which creates the display with this desktop
        // format.
        platform->GetGraphics().GetConfig().mDesktopFormat = c.mFormat;
        ToolFolder folder;
        auto app = std::make_unique<KolviAppBase>();
        app->CreateMainWindow();
        auto* display = dynamic_cast<DDInterface*>(app->mDDInterface);
        ASSERT_NE(display, nullptr) << c.mName;
        Image* screen = display->GetScreenImage();
        {
            Graphics g(screen);
            for (int y = 0; y < screen->mHeight; y += 8) {
                // Each band of 8 rows gets its own colour, for example 0x336699 at row 0 and
                // 0x3B7EC1 at row 8, so rows that are shifted or upside down would show up.
                g.SetColor(Color(static_cast<uint32_t>(0x336699 + y * 0x010305)));
                g.FillRect(0, y, screen->mWidth, 8);
            }
            g.SetColor(Color(0xFF0000u));
            // The bands are uniform from left to right, so this single pixel at (3, 2) is what
            // fixes the horizontal position.
            g.FillRect(3, 2, 1, 1);
        }
        app->TakeScreenshot();
        std::unique_ptr<ImageLib::Image> picture(ImageLib::ReadPNG("_screenshots/image1.png"));
        ASSERT_NE(picture, nullptr) << c.mName;
        ASSERT_EQ(picture->mWidth, screen->mWidth);
        ASSERT_EQ(picture->mHeight, screen->mHeight);

        // The surface's own words, widened to 8 bits a channel.
        DDSurface* surface = display->mDrawSurface;
        DDSurfaceDesc desc;
        ASSERT_EQ(surface->Lock(nullptr, desc, SURFACE_LOCK_WAIT), GFX_OK);
        const int bytes = static_cast<int>(desc.mPixelFormat.mBitCount) / 8;
        int differences = 0;
        for (int y = 0; y < picture->mHeight; ++y) {
            for (int x = 0; x < picture->mWidth; ++x) {
                // Starts at zero because a 16-bit pixel fills only two of the four bytes.
                uint32_t word = 0;
                // Rows are mPitch bytes apart, which need not equal the width times the pixel
                // size.
                std::memcpy(&word, static_cast<const uint8_t*>(desc.mSurface) + y * desc.mPitch + x * bytes,
                    static_cast<size_t>(bytes));
                uint32_t expected = 0xFF000000u | (word & 0xFFFFFFu);
                // Each 565 channel moves to the top of its byte and the low bits stay zero. Pure
                // red 0xF800 becomes 31 << 19 = 0xF80000, so 0xFFF80000 with alpha.
                if (bytes == 2)
                    expected = 0xFF000000u | ((word >> 11) << 19) | (((word >> 5) & 63) << 10) | ((word & 31) << 3);
                // Counted instead of checked one by one, so a bad picture gives one failure and
                // not one for each pixel.
                differences += picture->mPixels[y * picture->mWidth + x] != expected ? 1 : 0;
            }
        }
        surface->Unlock(nullptr);
        EXPECT_EQ(differences, 0) << c.mName;
        // The red dot is in the picture where it was drawn.
        EXPECT_NE(picture->mPixels[2 * picture->mWidth + 3], picture->mPixels[2 * picture->mWidth + 4]) << c.mName;
        // The limit accepts red from both formats: 0xFFFF0000 at 32 bits and 0xFFF80000 at 565.
        EXPECT_GE(picture->mPixels[2 * picture->mWidth + 3], 0xFFF00000u) << c.mName;
    }
}

TEST(VideoStats, WithoutADisplayObjectAndWithoutThreeD)
{
    ToolsFixture f;
    f.mApp->ShowVideoStats();
    ASSERT_EQ(f.Boxes().size(), 1u);
    EXPECT_EQ(f.Boxes()[0].mText,
        "3D-Mode is Off (3D is Unsupported on this system)\r\n\r\nVideo Memory: 0/0 KB\r\n\r\nTexture Memory: 0 "
        "KB\r\nA8R8G8B8: 0 - 0 KB\r\nA4R4G4B4: 0 - 0 KB\r\nR5G6B5: 0 - 0 KB\r\nPalette8: 0 - 0 KB\r\n");
    EXPECT_EQ(f.Boxes()[0].mCaption, "Video Stats");
}

TEST(VideoStats, TexturesAreCountedByFormat)
{
    ToolsFixture f;
    // Changes only the wording to "Supported"; the mode itself is still reported as off.
    f.mApp->mFakeDisplay->mSupported = true;
    struct Texture {
        int mFormat;
        int mBytes;
    };
    // Formats 1, 4 and 8 are listed as A8R8G8B8, R5G6B5 and Palette8. Format 16 has no line of its
    // own and enters only the total: 533432 bytes are 520 KB, rounded down. In the same way 3000
    // bytes show as 2 KB.
    const Texture textures[] = { { 1, 262144 }, { 1, 262144 }, { 4, 4096 }, { 8, 3000 }, { 16, 2048 } };
    std::vector<std::unique_ptr<MemoryImage>> images;
    std::vector<std::unique_ptr<TextureSet>> sets;
    for (const Texture& t : textures) {
        // Built with the application, which is how GetVideoStatsText finds the images without
        // being given them.
        images.push_back(std::make_unique<MemoryImage>(f.mApp));
        sets.push_back(std::make_unique<TextureSet>());
        sets.back()->mFormat = t.mFormat;
        sets.back()->mTexMemSize = t.mBytes;
        images.back()->mD3DData = sets.back().get();
    }
    EXPECT_EQ(f.mApp->GetVideoStatsText(),
        "3D-Mode is Off (3D is Supported on this system)\r\n\r\nVideo Memory: 0/0 KB\r\n\r\nTexture Memory: 520 "
        "KB\r\nA8R8G8B8: 2 - 512 KB\r\nA4R4G4B4: 0 - 0 KB\r\nR5G6B5: 1 - 4 KB\r\nPalette8: 1 - 2 KB\r\n");
    // The sets were declared after the images and so are destroyed first. Clearing the borrowed
    // pointers keeps the images from referring to dead texture sets.
    for (auto& image : images)
        image->mD3DData = nullptr;
}

TEST(VideoStats, TheVideoMemoryOfTheDisplayObject)
{
    ScopedFakePlatform platform;
    // 8 << 20 bytes are 8192 KB, which appears as "8,192" in the text.
    platform->GetGraphics().GetConfig().mVideoMemory = 8u << 20;
    auto app = std::make_unique<KolviAppBase>();
    app->CreateMainWindow();
    auto* display = dynamic_cast<DDInterface*>(app->mDDInterface);
    ASSERT_NE(display, nullptr);
    uint32_t total = 0;
    uint32_t free = 0;
    // The used amount is taken from the device, because the display's own surfaces already occupy
    // part of the memory.
    ASSERT_FALSE(GfxFailed(display->mDD7->GetAvailableVidMem(SURFACE_CAPS_VIDEO_MEMORY, total, free)));
    const std::string text = app->GetVideoStatsText();
    EXPECT_NE(text.find("Video Memory: " + AddDigitGrouping(static_cast<int>((total - free) >> 10)) + "/8,192 KB\r\n"),
        std::string::npos)
        << text;
}
