#include "ProgramRun.h"
#include "support/TempDir.h"
#include "support/game/GameAppTestSupport.h"

#include "framework/widgets/WidgetManager.h"
#include "game/foundation/BaseMenu.h"
#include "platform/Message.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"
#include "platform/fake/FakeDirect3D.h"
#include "platform/gfx/DDAdapter.h"
#include "platform/gfx/DDScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// A frame drawn after the window mode has been switched, one way or back and
// forth, is the frame a start in that mode draws, pixel for pixel: nothing
// kept in the display's pixel format outlives a switch. Each run is a
// process of its own (this program again in a helper mode), so that a start
// is a first start for everything the process keeps.

namespace {

using namespace Kolvi;
using namespace KolviTest;

const char kSwitchHelperVariable[] = "KOLVI_MODE_SWITCH_FRAME_HELPER";
const char kSwitchRunVariable[] = "KOLVI_MODE_SWITCH_FRAME_RUN";
const char kSwitchOutVariable[] = "KOLVI_MODE_SWITCH_FRAME_OUT";

// Updates before each switch, and after the last one before the frame.
constexpr int kTicksBetween = 40;

// One run: how it starts ('f' full screen, 'w' window), acceleration, and the
// number of Alt+Enter presses on the main menu.
struct SwitchRun {
    bool mStartFullScreen = false;
    bool mAccelerated = false;
    int mSwitches = 0;

    std::string Text() const
    {
        return std::string(mStartFullScreen ? "f" : "w") + (mAccelerated ? "1" : "0")
            + std::to_string(mSwitches);
    }
    static SwitchRun Parse(const std::string& text)
    {
        SwitchRun run;
        run.mStartFullScreen = text.size() > 0 && text[0] == 'f';
        run.mAccelerated = text.size() > 1 && text[1] == '1';
        run.mSwitches = text.size() > 2 ? std::atoi(text.c_str() + 2) : 0;
        return run;
    }
    bool EndsFullScreen() const { return mStartFullScreen != (mSwitches % 2 == 1); }
};

// Draws a frame of everything, as the main loop does; false when none was
// drawn.
bool DrawWholeFrame(TestGameApp& app)
{
    app.mWidgetManager->MarkSubtreeDirty();
    return app.Draw();
}

// The run on an application that is started: the main menu, three frames
// some updates apart with the presses after them, and the last frame, which
// goes to out. 0 when all went as planned.
int DrawSwitchRun(TestGameApp& app, const SwitchRun& run, const std::string& out)
{
    auto tick = [&app](int n) {
        for (int i = 0; i < n; ++i)
            app.UpdateTick();
    };
    // As the main loop's start does.
    app.mHWnd->Show(SHOW_NORMAL);
    app.Set3DAcceleration(run.mAccelerated, true);
    if (app.IsHardware3DOn() != run.mAccelerated)
        return 3;
    app.LoadingThreadProc();
    app.HideCompanyLogo();
    if (!app.ShowScreen(SCREEN_MAIN_MENU, SLIDE_LEFT, -1))
        return 4;
    for (int i = 0; i < 300; ++i) {
        CBaseMenu* screen = app.GetScreen(SCREEN_MAIN_MENU);
        if (screen != nullptr && screen->mSlideX == 0 && screen->mSlideMode == SLIDE_NONE
            && !app.IsLandscapeBusy())
            break;
        tick(1);
    }
    // Every run makes the same updates and draws; only the presses differ.
    for (int i = 0; i < 3; ++i) {
        tick(kTicksBetween);
        if (!DrawWholeFrame(app))
            return 7;
        if (i < run.mSwitches) {
            app.MainWindowProc({ app.mHWnd->Id(), WM_SYSKEYDOWN, VK_RETURN, 1 | KEY_LPARAM_ALT_HELD });
            app.ProcessQueuedMessages(false);
        }
    }
    tick(kTicksBetween);
    if (app.mIsWindowed == run.EndsFullScreen())
        return 5;
    if (app.IsHardware3DOn() != run.mAccelerated)
        return 6;
    if (!DrawWholeFrame(app))
        return 7;
    DDScreen* screen = GetPlatform().GetGraphics().GetCurrentScreen();
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    if (screen == nullptr || !screen->ReadBack(pixels, width, height))
        return 8;
    if (std::count(pixels.begin(), pixels.end(), pixels.front()) == static_cast<ptrdiff_t>(pixels.size()))
        return 10; // nothing drawn
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(&width), sizeof(width));
    file.write(reinterpret_cast<const char*>(&height), sizeof(height));
    file.write(reinterpret_cast<const char*>(pixels.data()),
        static_cast<std::streamsize>(pixels.size() * sizeof(uint32_t)));
    return file ? 0 : 9;
}

int RunSwitchFrameHelper()
{
    const char* runText = std::getenv(kSwitchRunVariable);
    const char* out = std::getenv(kSwitchOutVariable);
    if (runText == nullptr || out == nullptr)
        return 2;
    const SwitchRun run = SwitchRun::Parse(runText);
    FakeD3DSystem d3d;
    d3d.GetConfig().mRasterize = true; // acceleration draws the frame too
    ScopedD3DSystem scopedD3D(&d3d);
    GameAppFixture f;
    PlayerProfile profile = MakeProfile("Ann", 1);
    profile.mFullscreen = run.mStartFullScreen ? 1 : 0;
    f.mTree.Write("profile.dat", ProfileFileBytes({ profile }, "Ann"));
    const int result = DrawSwitchRun(f.Start(), run, out);
    f.Finish();
    return result;
}

struct SwitchFrame {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mPixels;
};

// Runs the helper for the run; false when it failed.
bool DrawIn(const SwitchRun& run, const TempDir& dir, SwitchFrame& frame)
{
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return false;
    const std::string out = dir.File(run.Text() + ".frame");
    ProgramRun child(self, { "--gtest_filter=ModeSwitchFramesHelper.Run" },
        { std::string(kSwitchHelperVariable) + "=1", std::string(kSwitchRunVariable) + "=" + run.Text(),
            std::string(kSwitchOutVariable) + "=" + out },
        dir.File(run.Text() + ".stderr"));
    const int status = child.Wait(120);
    if (status != 0) {
        ADD_FAILURE() << run.Text() << ": status " << status << "\n" << child.Stderr();
        return false;
    }
    std::ifstream file(out, std::ios::binary);
    file.read(reinterpret_cast<char*>(&frame.mWidth), sizeof(frame.mWidth));
    file.read(reinterpret_cast<char*>(&frame.mHeight), sizeof(frame.mHeight));
    if (!file || frame.mWidth <= 0 || frame.mHeight <= 0 || frame.mWidth > 4096 || frame.mHeight > 4096)
        return false;
    frame.mPixels.resize(static_cast<size_t>(frame.mWidth) * static_cast<size_t>(frame.mHeight));
    file.read(reinterpret_cast<char*>(frame.mPixels.data()),
        static_cast<std::streamsize>(frame.mPixels.size() * sizeof(uint32_t)));
    return static_cast<bool>(file);
}

} // namespace

// The child's part: it runs only in the helper mode.
TEST(ModeSwitchFramesHelper, Run)
{
    if (std::getenv(kSwitchHelperVariable) == nullptr)
        GTEST_SKIP() << "runs only as a helper of the mode switch tests";
    std::fflush(stdout);
    std::_Exit(RunSwitchFrameHelper());
}

TEST(ModeSwitchFrames, AFrameAfterSwitchingIsTheFrameOfAStartInThatMode)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass: the runs draw on one thread";
#endif
    TempDir dir;
    for (bool accelerated : { false, true }) {
        for (bool endFullScreen : { false, true }) {
            SwitchFrame fresh;
            const SwitchRun start { endFullScreen, accelerated, 0 };
            ASSERT_TRUE(DrawIn(start, dir, fresh)) << start.Text();
            for (int switches : { 1, 2 }) {
                const SwitchRun run { endFullScreen != (switches % 2 == 1), accelerated, switches };
                SCOPED_TRACE(run.Text());
                SwitchFrame switched;
                ASSERT_TRUE(DrawIn(run, dir, switched));
                ASSERT_EQ(switched.mWidth, fresh.mWidth);
                ASSERT_EQ(switched.mHeight, fresh.mHeight);
                size_t differ = 0;
                size_t first = 0;
                for (size_t i = 0; i < fresh.mPixels.size(); ++i) {
                    if (fresh.mPixels[i] != switched.mPixels[i]) {
                        if (differ == 0)
                            first = i;
                        ++differ;
                    }
                }
                char where[96];
                std::snprintf(where, sizeof(where), "first at (%zu,%zu): %08X, a start draws %08X",
                    first % static_cast<size_t>(fresh.mWidth), first / static_cast<size_t>(fresh.mWidth),
                    static_cast<unsigned>(switched.mPixels[first]),
                    static_cast<unsigned>(fresh.mPixels[first]));
                EXPECT_EQ(differ, 0u) << where;
            }
        }
    }
}
