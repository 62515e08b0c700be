/*
 * Shows each menu inside a complete test application, works its controls with mouse input and
 * reads the result from the option globals, the current profile and the application's recorded
 * sounds, music calls and window mode changes. Options and volumes are set before a screen is
 * shown where the test checks that its controls pick them up. Recorders are cleared between
 * preparation and action where the preparation would leave entries. Screens reached through
 * buttons are mostly replaced by test rows that note the value they were opened with.
 */
#include "support/game/MenuScreenSupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/screens/MainMenu.h"
#include "game/screens/OptionsMenu.h"

#include <gtest/gtest.h>

#include <string>

// The options screen and the in-game menu: their controls, every change
// written into the profile at once, the window mode followed, and where
// their buttons lead.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// A missing key is reported by name, but the test goes on, so one wrong key doesn't hide the
// remaining checks.
LayoutRect OwnRect(CBaseMenu& screen, const char* key)
{
    LayoutRect rect;
    EXPECT_GE(screen.GetRect(rect, key), 0) << key;
    return rect;
}

// Drags the slider's thumb to the slider's left end and lets go.
void DragToStart(MenuFixture& m, const Slider& slider)
{
    WidgetManager& manager = *m.app->mWidgetManager;
    // One pixel inside the thumb's left edge, at half height, so the press takes hold of the thumb
    // itself.
    const int x = slider.mX + slider.ThumbX() + 1;
    const int y = slider.mY + slider.mHeight / 2;
    manager.MouseMove(x, y);
    manager.MouseDown(x, y, 1);
    // Goes 100 pixels past the left end, so the value has to stop at its minimum wherever the
    // thumb was held.
    manager.MouseMove(slider.mX - 100, y);
    manager.MouseUp(slider.mX - 100, y, 1);
}

TEST(Options, ControlsTakeTheirIdsValuesCelsAndPlaces)
{
    MenuFixture m;
    // Set before the screen is shown, because the sliders take their starting values then. The two
    // volumes differ, so swapped sliders would be noticed.
    m.app->SetMusicVolume(0.25);
    m.app->SetSfxVolume(0.75);
    gOptionCustomCursor = 0;
    gOptionAcceleration = 1;
    auto* options = m.ShowAs<COptionsMenu>(SCREEN_OPTIONS);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->mMusicSlider->mId, 3);
    EXPECT_DOUBLE_EQ(options->mMusicSlider->mValue, 0.25);
    EXPECT_EQ(options->mSoundSlider->mId, 4);
    EXPECT_DOUBLE_EQ(options->mSoundSlider->mValue, 0.75);
    EXPECT_EQ(options->mMusicSlider->mTrackImage, options->GetImage("slider"));
    EXPECT_EQ(options->mMusicSlider->mThumbImage, options->GetImage("center"));
    const LayoutRect musicRect = OwnRect(*options, "music_sl");
    EXPECT_EQ(options->mMusicSlider->mX, musicRect.mX);
    EXPECT_EQ(options->mMusicSlider->mWidth, musicRect.mWidth);

    Image* sheet = options->GetImage("check_box");
    ASSERT_NE(sheet, nullptr);
    // The sheet holds two pictures side by side: unchecked on the left, checked on the right.
    const int half = sheet->GetWidth() / 2;
    struct Case {
        Checkbox* mBox;
        int mId;
        const char* mKey;
        bool mChecked;
    };
    const Case cases[] = { { options->mFullscreenBox, 2, "check_box", !m.app->mIsWindowed },
        { options->mCursorBox, 5, "custom_chk", false }, { options->mAccelerationBox, 6, "accel_chk", true } };
    for (const Case& c : cases) {
        ASSERT_NE(c.mBox, nullptr) << c.mKey;
        const LayoutRect rect = OwnRect(*options, c.mKey);
        EXPECT_EQ(c.mBox->mId, c.mId) << c.mKey;
        EXPECT_EQ(c.mBox->mUncheckedImage, sheet) << c.mKey;
        EXPECT_EQ(c.mBox->mUncheckedRect, Rect(0, 0, half, rect.mHeight)) << c.mKey;
        EXPECT_EQ(c.mBox->mCheckedRect, Rect(half, 0, half, rect.mHeight)) << c.mKey;
        // The layout rectangle spans both halves of the sheet, so the box itself is half as wide:
        // a width of 60 would give a box of 30.
        EXPECT_EQ(Rect(c.mBox->mX, c.mBox->mY, c.mBox->mWidth, c.mBox->mHeight),
            Rect(rect.mX, rect.mY, rect.mWidth / 2, rect.mHeight))
            << c.mKey;
        EXPECT_EQ(c.mBox->mChecked, c.mChecked) << c.mKey;
    }
    // The option follows the window's real mode when the screen opens.
    EXPECT_EQ(gOptionFullscreen, m.app->mIsWindowed ? 0 : 1);
    ASSERT_NE(options->mButtons[0], nullptr);
    ASSERT_NE(options->mButtons[1], nullptr);
    // This screen fills only the first two button slots; the in-game menu uses four.
    EXPECT_EQ(options->mButtons[2], nullptr);
    EXPECT_EQ(options->mButtons[0]->mLabel, "OK");
    EXPECT_EQ(options->mButtons[1]->mLabel, "Credits");
    EXPECT_TRUE(options->mButtons[0]->mDoFinger);
    EXPECT_EQ(options->mButtons[0]->GetColor(0), Color(255, 255, 255, 215));
    const LayoutRect ok = OwnRect(*options, "ok");
    // Only the position comes from the layout; the size is fixed at 170 by 40.
    EXPECT_EQ(Rect(options->mButtons[0]->mX, options->mButtons[0]->mY, options->mButtons[0]->mWidth,
                  options->mButtons[0]->mHeight),
        Rect(ok.mX, ok.mY, 170, 40));
}

TEST(Options, TheFullScreenBoxSwitchesTheWindowAndWritesTheProfile)
{
    MenuFixture m;
    auto* options = m.ShowAs<COptionsMenu>(SCREEN_OPTIONS);
    // Starts from full screen whatever mode the fixture came up in. The tick is needed because the
    // box catches up with the window on an update.
    m.app->ChangeScreenMode(false, true, false);
    m.f.Tick();
    ASSERT_TRUE(options->mFullscreenBox->mChecked);
    // Drops the mode change made in preparation, so only the click's own change is compared.
    m.app->mScreenModes.clear();
    m.app->mEffects.clear();
    gOptionAcceleration = 1;

    m.Click(*options->mFullscreenBox);
    EXPECT_EQ(m.app->mEffects, std::vector<int>({ SOUND_BUTTON }));
    EXPECT_EQ(gOptionFullscreen, 0);
    EXPECT_EQ(gCurrentProfile->mFullscreen, 0);
    // One digit per argument: windowed is 1, acceleration is 1 as set above, and the last is 0.
    EXPECT_EQ(m.app->mScreenModes, std::vector<std::string>({ "110" }));
    EXPECT_TRUE(m.app->mIsWindowed);

    // The window mode changed behind the screen: the box follows on the next
    // update; the option and the profile keep what is showing.
    m.app->ChangeScreenMode(false, true, false);
    m.f.Tick();
    EXPECT_TRUE(options->mFullscreenBox->mChecked);
    EXPECT_EQ(gOptionFullscreen, 1);
    EXPECT_EQ(gCurrentProfile->mFullscreen, 1);
}

TEST(Options, TheCursorAndAccelerationBoxesWriteTheirOptions)
{
    MenuFixture m;
    gOptionAcceleration = 0;
    gOptionCustomCursor = 0;
    auto* options = m.ShowAs<COptionsMenu>(SCREEN_OPTIONS);
    // Read before the click, since changing the acceleration must keep the current window mode.
    const bool windowed = m.app->mIsWindowed;
    m.app->mScreenModes.clear();

    m.Click(*options->mAccelerationBox);
    EXPECT_EQ(gOptionAcceleration, 1);
    EXPECT_EQ(gCurrentProfile->mAcceleration, 1);
    // Changing the acceleration sets the screen mode again: the first digit repeats the mode from
    // before, the second is the acceleration just switched on.
    EXPECT_EQ(m.app->mScreenModes, std::vector<std::string>({ std::string(windowed ? "1" : "0") + "10" }));

    m.Click(*options->mCursorBox);
    EXPECT_EQ(gOptionCustomCursor, 1);
    EXPECT_EQ(gCurrentProfile->mCustomCursor, 1);
    m.Click(*options->mCursorBox);
    EXPECT_EQ(gOptionCustomCursor, 0);
    EXPECT_EQ(gCurrentProfile->mCustomCursor, 0);
    // Still the single entry from the acceleration box: the two cursor clicks don't touch the
    // screen mode.
    EXPECT_EQ(m.app->mScreenModes.size(), 1u);
    EXPECT_EQ(m.app->mEffects, std::vector<int>({ SOUND_BUTTON, SOUND_BUTTON, SOUND_BUTTON }));
}

TEST(Options, TheMusicSliderAtZeroSilencesTheMusicAndIsStored)
{
    MenuFixture m;
    auto* options = m.ShowAs<COptionsMenu>(SCREEN_OPTIONS);
    DragToStart(m, *options->mMusicSlider);
    EXPECT_DOUBLE_EQ(m.app->GetMusicVolume(), 0.0);
    EXPECT_EQ(gCurrentProfile->mMusicVolume, 0.0f);
    DragToStart(m, *options->mSoundSlider);
    EXPECT_DOUBLE_EQ(m.app->GetSfxVolume(), 0.0);
    EXPECT_EQ(gCurrentProfile->mSoundVolume, 0.0f);
    // Sliders make no sound.
    EXPECT_TRUE(m.app->mEffects.empty());

    // Saves and reloads to show that a volume of zero survives as a stored value and isn't
    // replaced by a default.
    SaveProfiles();
    // Has to stop the test on failure, because the current profile is read right after.
    ASSERT_TRUE(LoadProfiles());
    ASSERT_TRUE(HasCurrentProfile());
    EXPECT_STREQ(gCurrentProfile->mName, "Ann");
    EXPECT_EQ(gCurrentProfile->mMusicVolume, 0.0f);
    EXPECT_EQ(gCurrentProfile->mSoundVolume, 0.0f);
}

TEST(Options, CaptionsAreDrawnInBlackAtTheirPlaces)
{
    MenuFixture m;
    auto* options = m.ShowAs<COptionsMenu>(SCREEN_OPTIONS);
    const std::vector<DrawnText> drawn = m.DrawTexts(*options);
    const char* keys[] = { "disp_mode", "options", "sound", "music", "custom_cursor", "accelerator" };
    // Also fixes the drawing order, since caption i is matched with key i. The count must hold
    // before the loop indexes the list.
    ASSERT_EQ(drawn.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const LayoutRect rect = OwnRect(*options, keys[i]);
        EXPECT_EQ(drawn[i].mFont, "general_black") << keys[i];
        EXPECT_EQ(drawn[i].mText, options->GetText(keys[i])) << keys[i];
        EXPECT_EQ(drawn[i].mX, rect.mX) << keys[i];
        EXPECT_EQ(drawn[i].mY, rect.mY) << keys[i];
        EXPECT_EQ(drawn[i].mColor, Color(0, 0, 0)) << keys[i];
    }
}

TEST(Options, ALayoutWithoutTheCheckBoxImageHasOnlySlidersAndCaptions)
{
    // Takes the check box picture out of the fixture's data, so the layout's image can't be found.
    MenuFixture m(true, [](DataTree& tree) { tree.Remove("data/images/interface/check_box.png"); });
    auto* options = m.ShowAs<COptionsMenu>(SCREEN_OPTIONS);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->mFullscreenBox, nullptr);
    EXPECT_EQ(options->mCursorBox, nullptr);
    EXPECT_EQ(options->mAccelerationBox, nullptr);
    // The buttons are left out along with the boxes, while sliders and captions remain.
    EXPECT_EQ(options->mButtons[0], nullptr);
    EXPECT_TRUE(m.app->mWidgetManager->HasWidget(options->mMusicSlider));
    EXPECT_TRUE(m.app->mWidgetManager->HasWidget(options->mSoundSlider));
    EXPECT_EQ(m.DrawTexts(*options).size(), 6u);
    // The update normally keeps the full screen box in step with the window, so it must cope with
    // having no box.
    m.f.Tick(5);
}

TEST(Options, OkReturnsToTheSameMainMenuAndCreditsOpenFromTheLeft)
{
    // Declared before the fixture: the application deletes the credits
    // screen, which counts into it, when the fixture ends.
    TestRow credits;
    MenuFixture m;
    auto* menu = m.ShowAs<CMainMenu>(SCREEN_MAIN_MENU);
    // Copied now to show later that the same menu came back, not a freshly built one with new
    // contents.
    const std::string welcome = menu->mWelcomeLine;
    const size_t wires = menu->mFlock.mRows.size();
    m.Click(*menu->mButtons[0]);
    auto* options = dynamic_cast<COptionsMenu*>(m.app->GetScreen(SCREEN_OPTIONS));
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->mSlideX, -1600);
    // Lets the slide from -1600 finish, since presses during a slide reach no control.
    m.f.Tick(100);
    m.app->mEffects.clear();
    m.Click(*options->mButtons[0]);
    EXPECT_EQ(m.app->mEffects, std::vector<int>({ SOUND_BUTTON, SOUND_SLIDE }));
    EXPECT_EQ(options->mSlideMode, SLIDE_LEFT);
    // The main menu was kept while the options were showing, so the same object slides back in.
    EXPECT_EQ(m.app->GetScreen(SCREEN_MAIN_MENU), menu);
    EXPECT_EQ(menu->mSlideMode, SLIDE_LEFT);
    m.f.Tick(100);
    EXPECT_EQ(m.app->GetScreen(SCREEN_MAIN_MENU), menu);
    EXPECT_EQ(menu->mSlideX, 0);
    EXPECT_EQ(menu->mWelcomeLine, welcome);
    EXPECT_EQ(menu->mFlock.mRows.size(), wires);
    // The options screen is gone after its slide, so the old pointer must not be used again; the
    // next ShowAs supplies a new one.
    EXPECT_EQ(m.app->GetScreen(SCREEN_OPTIONS), nullptr);

    InstallTestRow(*m.app, SCREEN_CREDITS, credits);
    options = m.ShowAs<COptionsMenu>(SCREEN_OPTIONS);
    m.Click(*options->mButtons[1]);
    EXPECT_EQ(credits.mExtras, std::vector<int>({ -1 }));
    EXPECT_EQ(m.app->GetScreen(SCREEN_CREDITS)->mSlideX, -1600);
}

TEST(Options, APressWhileSlidingReachesNoControl)
{
    MenuFixture m;
    gOptionCustomCursor = 0;
    auto* options = m.ShowAs<COptionsMenu>(SCREEN_OPTIONS);
    // Starts a slide by hand; one tick moves the screen off zero, which the check below confirms
    // before the presses.
    options->mSlideMode = SLIDE_LEFT;
    m.f.Tick();
    ASSERT_NE(options->mSlideX, 0);
    m.Click(*options->mCursorBox);
    m.Click(*options->mButtons[0]);
    DragToStart(m, *options->mMusicSlider);
    EXPECT_TRUE(m.app->mEffects.empty());
    EXPECT_EQ(gOptionCustomCursor, 0);
    EXPECT_FALSE(options->mCursorBox->mChecked);
    // The drag would have brought the volume to zero, so any other value shows that it had no
    // effect.
    EXPECT_NE(gCurrentProfile->mMusicVolume, 0.0f);
}

// Sets up a paused game with the in-game menu in front. The test rows go in first, so a button
// press creates a row's screen and leaves its opening value in mExtras.
struct GameMenuFixture {
    MenuFixture m;
    TestRow map, help, credits;
    CGameMenu* menu = nullptr;

    explicit GameMenuFixture(int returnValue)
    {
        InstallTestRow(*m.app, SCREEN_MAP, map);
        InstallTestRow(*m.app, SCREEN_HELP, help);
        InstallTestRow(*m.app, SCREEN_CREDITS, credits);
        m.AddGameScreen();
        // Parks the game out of view and at rest, so any slide seen later was started by the menu.
        m.app->mGame->mSlideX = -1600;
        m.app->mGame->mSlideMode = SLIDE_NONE;
        // Comes last because the menu needs the game and the rows in place. The return value
        // decides what the first button does: -1 resumes the game, 1 opens the map.
        menu = m.ShowAs<CGameMenu>(SCREEN_GAME_MENU, returnValue);
    }
};

TEST(GameMenu, ControlsTakeTheInGameIdsAndButtons)
{
    GameMenuFixture g(-1);
    CGameMenu& menu = *g.menu;
    EXPECT_EQ(menu.mReturnValue, -1);
    // Every box and slider id is two higher than on the options screen, which has two buttons
    // fewer.
    EXPECT_EQ(menu.mFullscreenBox->mId, 4);
    EXPECT_EQ(menu.mCursorBox->mId, 7);
    EXPECT_EQ(menu.mAccelerationBox->mId, 8);
    EXPECT_EQ(menu.mMusicSlider->mId, 5);
    EXPECT_EQ(menu.mSoundSlider->mId, 6);
    // Places and captions use different keys for two of the buttons: slot 0 stands at "ok" but
    // reads "resume", and slot 3 stands at "quit" but reads "quit_game".
    const char* rects[] = { "ok", "credits", "help", "quit" };
    const char* labels[] = { "resume", "credits", "help", "quit_game" };
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(menu.mButtons[i], nullptr) << i;
        const LayoutRect rect = OwnRect(menu, rects[i]);
        EXPECT_EQ(menu.mButtons[i]->mX, rect.mX) << i;
        EXPECT_EQ(menu.mButtons[i]->mY, rect.mY) << i;
        EXPECT_EQ(menu.mButtons[i]->mLabel, menu.GetText(labels[i])) << i;
    }
    const std::vector<DrawnText> drawn = g.m.DrawTexts(menu);
    ASSERT_EQ(drawn.size(), 6u);
    // The second caption drawn is the title, the one that sets this menu apart from the options
    // screen.
    EXPECT_EQ(drawn[1].mText, menu.GetText("game_m_tit"));

    // Its boxes write the options like the options screen's.
    const uint8_t cursor = gOptionCustomCursor;
    g.m.Click(*menu.mCursorBox);
    EXPECT_EQ(gOptionCustomCursor, cursor ^ 1);
    EXPECT_EQ(gCurrentProfile->mCustomCursor, cursor ^ 1);
}

TEST(GameMenu, ResumeHandsTheMusicBackAndSlidesTheGameIn)
{
    GameMenuFixture g(-1);
    g.m.app->mStage = 2;
    // Marks the menu music as playing; without that, resuming leaves the music alone, as the
    // second half shows.
    g.m.app->mMusic->mPlaying = { 0 };
    CGame* game = g.m.app->mGame;
    // Switched off first, so finding it on afterwards can only come from resuming.
    game->mInputOn = false;
    g.m.Click(*g.menu->mButtons[0]);
    EXPECT_EQ(g.m.app->mEffects, std::vector<int>({ SOUND_BUTTON, SOUND_SLIDE }));
    // The playing entry 0 fades out before the game's music fades in; with mStage at 2 that is
    // number 3.
    EXPECT_EQ(g.m.app->mMusic->Calls(), std::vector<std::string>({ "FadeOut 0 1 0.004", "FadeIn 3 0 0.001 0" }));
    EXPECT_TRUE(game->mInputOn);
    EXPECT_EQ(game->mSlideMode, SLIDE_LEFT);
    EXPECT_TRUE(game->mStopAtZero);
    EXPECT_TRUE(game->mStopAtFar);
    EXPECT_EQ(g.menu->mSlideMode, SLIDE_LEFT);
    // With a return value of -1 the first button must not open the map.
    EXPECT_TRUE(g.map.mExtras.empty());

    // Without the menu music playing the music is left alone.
    GameMenuFixture quiet(-1);
    quiet.m.app->mMusic->mPlaying.clear();
    quiet.m.Click(*quiet.menu->mButtons[0]);
    EXPECT_TRUE(quiet.m.app->mMusic->Calls().empty());
    EXPECT_TRUE(quiet.m.app->mGame->mInputOn);
}

TEST(GameMenu, ButtonsLeadToTheMapCreditsAndHelp)
{
    struct Case {
        int mReturnValue;
        int mButton;
        const char* mRow;
        int mExtra;
    };
    // The first button with return value 1 opens the map instead of resuming. Credits receives 1
    // here, while the options screen opens it with -1.
    const Case cases[] = { { 1, 0, "map", 1 }, { 1, 1, "credits", 1 }, { -1, 2, "help", 4 } };
    for (const Case& c : cases) {
        // A new fixture for each row, since one press sends the menu away.
        GameMenuFixture g(c.mReturnValue);
        g.m.Click(*g.menu->mButtons[c.mButton]);
        EXPECT_EQ(g.m.app->mEffects, std::vector<int>({ SOUND_BUTTON, SOUND_SLIDE })) << c.mRow;
        const TestRow& row = std::string(c.mRow) == "map" ? g.map : std::string(c.mRow) == "help" ? g.help : g.credits;
        EXPECT_EQ(row.mExtras, std::vector<int>({ c.mExtra })) << c.mRow;
        // The menu leaves to the left for the map and to the right for credits and help.
        const int slide = std::string(c.mRow) == "map" ? SLIDE_LEFT : SLIDE_RIGHT;
        EXPECT_EQ(g.menu->mSlideMode, slide) << c.mRow;
        // None of these three ways out gives input back to the game; resuming does that.
        EXPECT_FALSE(g.m.app->mGame->mInputOn) << c.mRow;
    }
}

} // namespace
