#include "support/TempDir.h"
#include "support/TestUserFolders.h"
#include "support/XvfbRun.h"
#include "support/game/GameAppTestSupport.h"
#include "support/x11/XProbe.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/GameIds.h"
#include "game/screens/MainMenu.h"
#include "platform/Platform.h"
#include "platform/system/SystemPlatform.h"
#include "tools/datagen/DataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>

// The pointer as a player meets it: the game's application object on the
// system's back end under a virtual X server without a window manager, full
// screen on screens of three proportions and in a window, with acceleration
// off (the window's surface shows the frames) and on (Mesa's llvmpipe). The
// pointer put at a point of the screen gives the game the point of the
// picture shown there (a bar beside the picture: its nearest edge), and a
// click on the screen pixel of a button presses it. The test runs this
// program again on a virtual X server of its own in a helper mode, once per
// case; it is skipped where Xvfb is missing.

namespace PointerXvfb {

using namespace Kolvi;
using namespace KolviTest;

const char kHelperVariable[] = "KOLVI_POINTER_XVFB_HELPER";
const char kCaseVariable[] = "KOLVI_POINTER_XVFB_CASE";
constexpr int kGameWidth = 800;
constexpr int kGameHeight = 600;

struct PointerCase {
    const char* mName;
    const char* mScreen; // as Xvfb takes it
    bool mFullScreen;
    bool mAcceleration;
};

const PointerCase kCases[] = {
    { "full screen 4:3, acceleration off", "1024x768x24", true, false },
    { "full screen 16:9, acceleration off", "1280x720x24", true, false },
    { "full screen 16:10, acceleration off", "1280x800x24", true, false },
    { "full screen 4:3, acceleration on", "1024x768x24", true, true },
    { "full screen 16:9, acceleration on", "1280x720x24", true, true },
    { "full screen 16:10, acceleration on", "1280x800x24", true, true },
    { "window, acceleration off", "1024x768x24", false, false },
    { "window, acceleration on", "1024x768x24", false, true },
};

// Points of the screen (of the window, when windowed) the pointer is put
// at, as shares of its size: the bars of a screen of other proportions
// among them.
const double kShares[][2] = { { 0.5, 0.5 }, { 0.25, 0.8 }, { 0.9, 0.15 }, { 0.02, 0.5 }, { 0.99, 0.98 } };

// Where the picture lies on the screen, as the test works it out: full
// screen, scaled to fit and centred; windowed, as it is where the window is.
struct Picture {
    double mLeft = 0;
    double mTop = 0;
    double mScale = 1;

    // The game point the picture shows at a screen pixel (the nearest edge
    // beside the picture).
    int GameX(int x) const
    {
        return std::clamp(static_cast<int>(std::floor((x + 0.5 - mLeft) / mScale)), 0, kGameWidth - 1);
    }
    int GameY(int y) const
    {
        return std::clamp(static_cast<int>(std::floor((y + 0.5 - mTop) / mScale)), 0, kGameHeight - 1);
    }
    // The screen pixel that shows a game point.
    int ScreenX(double x) const { return static_cast<int>(std::floor(mLeft + x * mScale)); }
    int ScreenY(double y) const { return static_cast<int>(std::floor(mTop + y * mScale)); }
};

class Helper {
public:
    explicit Helper(const PointerCase& c)
        : mCase(c)
    {
    }

    ~Helper()
    {
        if (mApp) {
            mApp->mLoadingThreadCompleted = true;
            mApp->mUserChanged3DSetting = false; // no question about keeping acceleration
        }
        mApp.reset();
        mFolder.reset();
        KolviTest::ResetGameGlobals();
        InstallPlatform(nullptr);
    }

    std::string Run()
    {
        if (std::string problem = Start(); !problem.empty())
            return problem;
        if (!mProbe.IsOpen())
            return "no X connection";
        const std::string title = std::string(Datagen::kProductName) + " - " + Datagen::kSubtitle;
        // Mapped a little after it is made.
        RunUntil(10, [&]() { return (mWindow = mProbe.FindWindow(title)) != 0; });
        int x = 0;
        int y = 0;
        if (mWindow == 0 || !mProbe.ScreenPosition(mWindow, x, y))
            return "the game's window is not on the screen";
        Picture picture;
        int width = kGameWidth;
        int height = kGameHeight;
        if (mCase.mFullScreen) {
            width = mProbe.ScreenWidth();
            height = mProbe.ScreenHeight();
            picture.mScale = std::min(
                static_cast<double>(width) / kGameWidth, static_cast<double>(height) / kGameHeight);
            picture.mLeft = (width - kGameWidth * picture.mScale) / 2;
            picture.mTop = (height - kGameHeight * picture.mScale) / 2;
        }
        for (const auto& share : kShares) {
            const int sx = static_cast<int>(share[0] * (width - 1));
            const int sy = static_cast<int>(share[1] * (height - 1));
            if (std::string problem = Point(picture, sx, sy); !problem.empty())
                return problem;
        }
        return ClickOptions(picture);
    }

private:
    std::string Start()
    {
        KolviTest::ResetGameGlobals();
        InstallPlatform(mPlatform.get());
        PlayerProfile profile = MakeProfile("Ann", 1);
        profile.mFullscreen = mCase.mFullScreen ? 1 : 0;
        profile.mAcceleration = mCase.mAcceleration ? 1 : 0;
        WritePlayerFile("profile.dat", ProfileFileBytes({ profile }, "Ann"));
        mFolder = std::make_unique<ScopedWorkingFolder>(mTree.Path());
        mApp = std::make_unique<TestGameApp>();
        mApp->mProgramFolderSet = true;
        mApp->Init();
        if (!mApp->mInitialized)
            return "the application did not start";
        // The player's choice, as a player switches it (the 3D test would
        // not switch it on here).
        if (mCase.mAcceleration && !mApp->IsHardware3DOn())
            mApp->Set3DAcceleration(true, true);
        if (mApp->IsHardware3DOn() != mCase.mAcceleration)
            return mCase.mAcceleration ? "acceleration is off" : "acceleration is on";
        // As the main loop's start shows it.
        mApp->mHWnd->Show(SHOW_NORMAL);
        mApp->mHWnd->Raise();
        mApp->LoadingThreadProc();
        // The logos, then the main menu in place.
        for (int i = 0; i < 3000 && !MenuStands(); ++i)
            mApp->UpdateTick();
        if (!MenuStands())
            return "the main menu never stood";
        // A few turns of the main loop: frames shown, the window mapped.
        RunUntil(1, []() { return false; });
        return {};
    }

    bool MenuStands()
    {
        auto* menu = dynamic_cast<CMainMenu*>(mApp->GetScreen(SCREEN_MAIN_MENU));
        return menu != nullptr && menu->mSlideX == 0 && !mApp->mDecor->IsBusy();
    }

    // Steps of the main loop until holds(), at most the given seconds.
    bool RunUntil(int seconds, const std::function<bool()>& holds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (holds())
                return true;
            bool updated = false;
            mApp->PumpStep(updated);
        }
        return holds();
    }

    std::string Point(const Picture& picture, int sx, int sy)
    {
        const int wantX = picture.GameX(sx);
        const int wantY = picture.GameY(sy);
        WidgetManager& widgets = *mApp->mWidgetManager;
        mProbe.MovePointer(mWindow, sx, sy);
        const auto near
            = [&](PlatformPoint p) { return std::abs(p.mX - wantX) <= 1 && std::abs(p.mY - wantY) <= 1; };
        RunUntil(5, [&]() { return near({ widgets.mLastMouseX, widgets.mLastMouseY }); });
        const PlatformPoint game { widgets.mLastMouseX, widgets.mLastMouseY };
        const PlatformPoint system = GetPlatform().GetWindows().GetLastMousePosition();
        if (near(game) && near(system))
            return {};
        char text[200];
        std::snprintf(text, sizeof(text),
            "the pointer at %d,%d gives the game %d,%d (the window system %d,%d) where the picture shows "
            "%d,%d",
            sx, sy, game.mX, game.mY, system.mX, system.mY, wantX, wantY);
        return text;
    }

    std::string ClickOptions(const Picture& picture)
    {
        auto* menu = dynamic_cast<CMainMenu*>(mApp->GetScreen(SCREEN_MAIN_MENU));
        ButtonWidget* button = menu != nullptr ? menu->mButtons[0] : nullptr; // "Options"
        if (button == nullptr)
            return "the main menu has no options button";
        // A pixel a quarter into the button from its top-left corner.
        const int sx = picture.ScreenX(button->mX + button->mWidth / 4.0);
        const int sy = picture.ScreenY(button->mY + button->mHeight / 4.0);
        if (std::string problem = Point(picture, sx, sy); !problem.empty())
            return problem;
        WidgetManager& widgets = *mApp->mWidgetManager;
        mProbe.Click(mWindow, 1);
        if (RunUntil(10, [&]() { return mApp->GetScreen(SCREEN_OPTIONS) != nullptr; }))
            return {};
        char text[200];
        std::snprintf(text, sizeof(text),
            "a click at %d,%d on the options button (%d,%d %dx%d) came to the game at %d,%d and opened "
            "nothing",
            sx, sy, button->mX, button->mY, button->mWidth, button->mHeight, widgets.mLastMouseX,
            widgets.mLastMouseY);
        return text;
    }

    const PointerCase& mCase;
    std::unique_ptr<Platform> mPlatform = CreateSystemPlatform();
    DataTree mTree;
    std::unique_ptr<ScopedWorkingFolder> mFolder;
    std::unique_ptr<TestGameApp> mApp;
    XProbe mProbe;
    unsigned long mWindow = 0;
};

int RunHelper()
{
    const char* index = std::getenv(kCaseVariable);
    const size_t count = sizeof(kCases) / sizeof(kCases[0]);
    const size_t i = index != nullptr ? static_cast<size_t>(std::atoi(index)) : count;
    if (i >= count)
        return 1;
    std::string problem;
    {
        Helper helper(kCases[i]);
        problem = helper.Run();
    }
    if (!problem.empty())
        std::fprintf(stderr, "%s: %s\n", kCases[i].mName, problem.c_str());
    return problem.empty() ? 0 : 1;
}

} // namespace PointerXvfb

// The child's part: it runs only in the helper mode (after the program's
// static objects are made, which the application relies on).
TEST(PointerXvfbHelper, Run)
{
    if (std::getenv(PointerXvfb::kHelperVariable) == nullptr)
        GTEST_SKIP() << "runs only under Xvfb, started by the pointer test";
    std::fflush(stdout);
    std::_Exit(PointerXvfb::RunHelper());
}

TEST(PointerXvfb, APointAndAClickOnTheScreenReachTheGameWhereThePictureShowsThem)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    KolviTest::TempDir dir;
    chmod(dir.Path().c_str(), 0700);
    const char* asan = std::getenv("ASAN_OPTIONS");
    for (size_t i = 0; i < sizeof(PointerXvfb::kCases) / sizeof(PointerXvfb::kCases[0]); ++i) {
        const PointerXvfb::PointerCase& c = PointerXvfb::kCases[i];
        KolviTest::HelperOptions options;
        options.mRenderDriver.clear(); // as the program gets it
        options.mArguments = { "--gtest_filter=PointerXvfbHelper.Run" };
        options.mEnvironment = KolviTest::UserFolderEnvironment(dir.File("user-" + std::to_string(i)));
        options.mEnvironment.insert(options.mEnvironment.end(),
            { std::string(PointerXvfb::kCaseVariable) + "=" + std::to_string(i), "XDG_RUNTIME_DIR=" + dir.Path(),
                "SDL_AUDIODRIVER=dummy", "LIBGL_ALWAYS_SOFTWARE=1",
                "ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : std::string())
                    + "detect_leaks=0" });
        EXPECT_EQ(KolviTest::RunSelfUnderXvfb(PointerXvfb::kHelperVariable, c.mScreen, options), 0)
            << c.mName;
    }
}
