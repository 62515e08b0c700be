/*
 * Runs one table of mode switches through two tests. For each case a fresh fixture writes a
 * one-player profile, starts and loads the application on the fake window system, and lets a
 * Switcher play the case's key presses and clicks. After one more tick, the first test compares
 * the live state, then the saved profile byte, then a second start from the same data folder. The
 * second test compares the icons recorded by the fake windows with the game's picture.
 */
#include "support/game/GameAppTestSupport.h"

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/WindowIcon.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/Profiles.h"
#include "game/screens/OptionsMenu.h"
#include "platform/Message.h"
#include "platform/Win32Codes.h"
#include "platform/fake/FakeWindowSystem.h"
#include "platform/gfx/DDAdapter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The full-screen choice is kept wherever the window mode changes: the
// option, the current profile and the options screen's box follow every
// switch, and the next start comes up as the last run ended. Every window a
// start or a switch makes carries the game's icon from its making.

namespace {

using namespace Kolvi;
using namespace KolviTest;

constexpr size_t kModeFullscreenByte = 16 + 12; // the file header, then the name

// Plays the user for one running application. It holds references only, so the fixture and the
// application must outlive it.
struct Switcher {
    GameAppFixture& f;
    TestGameApp& app;

    // Ticks until the screen exists and its slide has ended at offset 0, for 200 ticks at most. A
    // failure here leaves only this helper, and the calling case runs on.
    void TickUntilStanding(ScreenId id)
    {
        for (int tick = 0; tick < 200; ++tick) {
            CBaseMenu* screen = app.GetScreen(id);
            if (screen != nullptr && screen->mSlideX == 0 && screen->mSlideMode == SLIDE_NONE)
                return;
            f.Tick();
        }
        FAIL() << "screen " << id << " never stood";
    }
    void Show(ScreenId id)
    {
        ASSERT_TRUE(app.ShowScreen(id, SLIDE_LEFT, -1));
        TickUntilStanding(id);
    }
    // Null while the options screen is not up, so ClickFullscreenBox needs Show(SCREEN_OPTIONS)
    // first.
    COptionsMenu* Options() { return dynamic_cast<COptionsMenu*>(app.GetScreen(SCREEN_OPTIONS)); }
    void AltEnter()
    {
        // The window's id is read afresh for each press, because a switch makes the window anew.
        app.MainWindowProc({ app.mHWnd->Id(), WM_SYSKEYDOWN, VK_RETURN, 1 | KEY_LPARAM_ALT_HELD });
        app.ProcessQueuedMessages(false);
    }
    void ClickFullscreenBox()
    {
        const Checkbox& box = *Options()->mFullscreenBox;
        const int x = box.mX + box.mWidth / 2;
        const int y = box.mY + box.mHeight / 2;
        app.mWidgetManager->MouseMove(x, y);
        app.mWidgetManager->MouseDown(x, y, 1);
        app.mWidgetManager->MouseUp(x, y, 1);
    }
};

// The mode before and after one way of switching; mStartFullscreen goes into the profile as it
// stands, as 0 or 1.
struct ModeCase {
    const char* mName;
    uint8_t mStartFullscreen;
    std::function<void(Switcher&)> mSwitch;
    bool mEndFullscreen;
};

const ModeCase kModeCases[] = {
    { "Alt+Enter on the options screen", 1,
        [](Switcher& r) {
            r.Show(SCREEN_OPTIONS);
            r.AltEnter();
        },
        false },
    { "Alt+Enter twice on the options screen", 0,
        [](Switcher& r) {
            r.Show(SCREEN_OPTIONS);
            // Three presses from a windowed start give full screen, windowed, full screen, hence
            // the true below. A tick runs between presses.
            r.AltEnter();
            r.f.Tick();
            r.AltEnter();
            r.f.Tick();
            r.AltEnter();
        },
        true },
    { "Alt+Enter on the main menu", 1,
        [](Switcher& r) {
            r.Show(SCREEN_MAIN_MENU);
            r.AltEnter();
        },
        false },
    { "Alt+Enter on the main menu, then the options opened", 0,
        [](Switcher& r) {
            r.Show(SCREEN_MAIN_MENU);
            r.AltEnter();
            r.Show(SCREEN_OPTIONS);
        },
        true },
    { "the options' box", 1,
        [](Switcher& r) {
            r.Show(SCREEN_OPTIONS);
            r.ClickFullscreenBox();
        },
        false },
    { "the box, while the display refuses full screen", 0,
        [](Switcher& r) {
            r.Show(SCREEN_OPTIONS);
            // Injected after the windowed start and before the click, so the refusal meets the
            // switch itself. The box must then end unchecked although it was clicked.
            r.f.Platform().GetGraphics().GetFaults().Inject(DDCALL_SET_DISPLAY_MODE, GFX_ERR_GENERIC);
            r.ClickFullscreenBox();
            EXPECT_TRUE(r.app.mForceWindowed);
        },
        false },
};

// The case's player's start, loaded, the company logo gone.
TestGameApp& StartCase(GameAppFixture& f, const ModeCase& c)
{
    PlayerProfile profile = MakeProfile("Ann", 1);
    profile.mFullscreen = c.mStartFullscreen;
    // Written before the start, which takes its mode from this profile.
    f.mTree.Write("profile.dat", ProfileFileBytes({ profile }, "Ann"));
    TestGameApp& app = f.Start();
    f.Load();
    app.HideCompanyLogo();
    return app;
}

TEST(WindowMode, EverySwitchIsKeptByTheOptionTheProfileTheBoxAndTheNextStart)
{
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE(c.mName);
        GameAppFixture f;
        TestGameApp& app = StartCase(f, c);
        // Proves the profile's mode was taken up; otherwise a case could pass without any switch.
        // A failed ASSERT here ends the whole test, later cases included.
        ASSERT_EQ(app.mIsWindowed, c.mStartFullscreen == 0);

        Switcher run { f, app };
        c.mSwitch(run);
        f.Tick();
        const uint8_t fullscreen = c.mEndFullscreen ? 1 : 0;
        ASSERT_EQ(!app.mIsWindowed, c.mEndFullscreen);
        EXPECT_EQ(gOptionFullscreen, fullscreen);
        ASSERT_TRUE(HasCurrentProfile());
        EXPECT_EQ(gCurrentProfile->mFullscreen, fullscreen);
        // A case that stays on the main menu has no options screen, so its box check is skipped.
        if (COptionsMenu* options = run.Options()) {
            EXPECT_EQ(options->mFullscreenBox->mChecked, c.mEndFullscreen);
        }

        // The run is ended before the file is read, so the byte checked is what the next start
        // will find.
        f.Finish();
        const std::string file = ReadFileBytes(f.mTree.File("profile.dat"));
        ASSERT_GT(file.size(), kModeFullscreenByte);
        EXPECT_EQ(file[kModeFullscreenByte], static_cast<char>(fullscreen));

        // The next start.
        TestGameApp& next = f.Start();
        // No profile is written again, so this mode can come only from what the first run left.
        EXPECT_EQ(!next.mIsWindowed, c.mEndFullscreen);
        f.Finish();
    }
}

TEST(WindowMode, EveryWindowAStartOrASwitchMakesCarriesTheGamesIcon)
{
    const std::unique_ptr<MemoryImage> icon = MakeWindowIcon();
    const std::vector<uint32_t> pixels(icon->GetBits(), icon->GetBits() + kWindowIconSize * kWindowIconSize);
    for (const ModeCase& c : kModeCases) {
        SCOPED_TRACE(c.mName);
        GameAppFixture f;
        TestGameApp& app = StartCase(f, c);
        Switcher run { f, app };
        c.mSwitch(run);
        f.Tick();
        // A reference into the fixture's platform, so it is read before Finish.
        const std::vector<IconPixels>& made = f.Platform().GetFakeWindows().mIconsAtMaking;
        // The start's window and at least one of the switch.
        EXPECT_GE(made.size(), 2u);
        for (size_t i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i].mWidth, kWindowIconSize) << "window " << i;
            EXPECT_EQ(made[i].mHeight, kWindowIconSize) << "window " << i;
            // Comparing inside EXPECT_TRUE keeps a failure to the window's index, without printing
            // pixels.
            EXPECT_TRUE(made[i].mPixels == pixels) << "window " << i;
        }
        f.Finish();
    }
}

} // namespace
