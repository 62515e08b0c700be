/*
 * Tests the help screen as a whole and its demo alone. The screen tests open it through ArriveHelp
 * with an extra that selects the opening, press its buttons and compare recorded changes, sounds
 * and profile flags. The demo tests step a HelpDemo by hand through DemoFixture, with scripted
 * random numbers in place of chance, so colours, aim and shots can be predicted step by step. The
 * script has to be filled in the order the code draws from it. Tests that take out shared images
 * put them back at the end.
 */
#include "support/FakeGameContext.h"
#include "support/RecordingImage.h"
#include "support/ScriptedRandom.h"
#include "support/game/StartScreensSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/screens/HelpMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The help screen: its three openings, the modes it explains, the check box
// and the self-running demo.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// Records the effects the demo plays.
class SoundContext : public FakeGameContext {
public:
    // Overrides the context's sound call, so the demo's effects end up in a list that can be
    // compared in order.
    void PlaySoundEffect(int id) override { mEffects.push_back(id); }
    std::vector<int> mEffects;
};

// The extra picks the opening: 0 comes before a game, 100 from the menus and 4 from a running
// game. Use the pointer returned by the latest call, since a new arrival gives the screen to work
// with from then on.
CHelpMenu* ArriveHelp(StartScreenFixture& s, int extra)
{
    return static_cast<CHelpMenu*>(s.Arrive(SCREEN_HELP, extra));
}

// A game screen made as the application makes it, without a level.
CGame* ShowGameScreen(StartScreenFixture& s)
{
    // Setting mGame is what makes a game screen exist for the help screen; adding it to the
    // manager also lets it take the focus.
    s.app->mGame = new CGame(s.app, SLIDE_LEFT, "game_st");
    s.app->mWidgetManager->AddWidget(s.app->mGame);
    return s.app->mGame;
}

TEST(HelpScreen, BeforeAGameOkWaitsForTheStage)
{
    PlayerProfile profile = FreshProfile("abc");
    // The profile counts stages from 1 and the stage change from 0, so stage 3 is requested as 2.
    profile.mStage[MODE_ADVENTURE] = 3;
    StartScreenFixture s(profile);
    s.app->mMusic->mPlaying = { 1 };
    CHelpMenu* help = ArriveHelp(s, 0);
    ASSERT_NE(help, nullptr);
    ASSERT_NE(help->mTitle, nullptr);
    EXPECT_STREQ(help->mTitle, help->GetText("how_play"));
    ASSERT_NE(help->mOkButton, nullptr);
    EXPECT_EQ(help->mOkButton->mLabel, help->GetText("ok"));
    EXPECT_EQ(help->mPrevButton, nullptr);
    EXPECT_EQ(help->mNextButton, nullptr);

    help->KeyChar('\r');
    // Enter only requests the stage and sets mStarting; the screen change comes many ticks later,
    // once the new stage is in place.
    EXPECT_EQ(s.app->mStageChanges, std::vector<int>({ 2 }));
    EXPECT_TRUE(help->mStarting);
    EXPECT_EQ(s.app->mEffects, std::vector<int>({ SOUND_BUTTON }));
    // Starting: further presses are not heard.
    help->ButtonReleased(CHelpMenu::BUTTON_OK);
    EXPECT_EQ(s.app->mEffects.size(), 1u);

    int ticks = 0;
    // Ticks until a screen change is recorded, with 2000 as a limit so that a start that never
    // finishes fails instead of hanging.
    while (s.app->mChanges.empty() && ticks < 2000) {
        s.f.Tick();
        ++ticks;
        if (s.app->mChanges.empty())
            continue;
        // Reached just on the tick that recorded the change, so it proves that the stage had
        // already switched and the decor had finished fading by then.
        EXPECT_EQ(s.app->mStage, 2);
        EXPECT_FALSE(s.app->mDecor->mFading);
    }
    EXPECT_GE(ticks, 100);
    EXPECT_EQ(s.app->mChanges, std::vector<std::string>({ "1 7 6 -1" }));
    EXPECT_EQ(s.app->mMusic->Calls(), std::vector<std::string>({ "FadeOut 1 0 0.02" }));
    EXPECT_FALSE(help->mStarting);
}

TEST(HelpScreen, BeforeAGameOkDoesNothingWhileAGameScreenExists)
{
    PlayerProfile profile = FreshProfile("abc");
    profile.mStage[MODE_ADVENTURE] = 3;
    StartScreenFixture s(profile);
    CHelpMenu* help = ArriveHelp(s, 0);
    // The game screen is added after the help has opened with extra 0, so the press itself has to
    // look for a game and refuse, leaving mStarting unset.
    ShowGameScreen(s);
    help->ButtonReleased(CHelpMenu::BUTTON_OK);
    EXPECT_FALSE(help->mStarting);
    EXPECT_TRUE(s.app->mStageChanges.empty());
    s.f.Tick(3);
    EXPECT_TRUE(s.app->mChanges.empty());
}

TEST(HelpScreen, FromTheMenusOkGoesBack)
{
    StartScreenFixture s(FreshProfile("abc"));
    s.app->mForward = false;
    CHelpMenu* help = ArriveHelp(s, 100);
    EXPECT_EQ(help->mOkButton->mLabel, help->GetText("back"));
    ASSERT_NE(help->mPrevButton, nullptr);
    ASSERT_NE(help->mNextButton, nullptr);
    EXPECT_EQ(help->mPrevButton->mLabel, "<");
    EXPECT_EQ(help->mNextButton->mLabel, ">");
    EXPECT_EQ(help->mPrevButton->mButtonImage, nullptr);
    help->ButtonReleased(CHelpMenu::BUTTON_OK);
    EXPECT_EQ(s.app->mChanges, std::vector<std::string>({ "1 2 6 -1" }));

    CGame* game = ShowGameScreen(s);
    // The same OK button now returns to the game and hands it the focus, because the extra is 4
    // and a game screen exists.
    help = ArriveHelp(s, 4);
    help->KeyChar('\r');
    EXPECT_EQ(s.app->mChanges, std::vector<std::string>({ "1 10 6 -1" }));
    EXPECT_EQ(s.app->mWidgetManager->mFocusWidget, game);
}

TEST(HelpScreen, ModesCycleBothWays)
{
    StartScreenFixture s(FreshProfile("abc"));
    CHelpMenu* help = ArriveHelp(s, 100);
    struct Step {
        int mButton;
        int mMode;
        const char* mTitle;
        const char* mText;
    };
    // Button 2 goes forward, 0 to 1 to 2 and round to 0; button 1 goes back, 0 to 2 to 1 to 0. The
    // steps depend on one another, as each starts from the mode the last one left.
    const Step steps[] = {
        { 2, 1, "arcade", "help_txt_1_2" },
        { 2, 2, "actions", "help_txt_1_3" },
        { 2, 0, "adventure", "help_txt_1" },
        { 1, 2, "actions", "help_txt_1_3" },
        { 1, 1, "arcade", "help_txt_1_2" },
        { 1, 0, "adventure", "help_txt_1" },
    };
    EXPECT_STREQ(help->mTitle, help->GetText("adventure"));
    for (const Step& step : steps) {
        help->ButtonReleased(step.mButton);
        EXPECT_EQ(help->mShownMode, step.mMode);
        EXPECT_STREQ(help->mTitle, help->GetText(step.mTitle));
        EXPECT_STREQ(help->mTexts[0], help->GetText(step.mText));

        RecordingImage image(800, 600);
        Graphics g(&image);
        help->Draw(&g);
        int first = 0;
        int second = 0;
        for (const DrawCall& call : image.mCalls) {
            // Adds 1 for a draw call whose source is that picture. Mode 1 must draw the second
            // picture once and the first not at all; modes 0 and 2 the reverse.
            first += call.mSource == help->mPicture1;
            second += call.mSource == help->mPicture2;
        }
        EXPECT_EQ(first, step.mMode == 1 ? 0 : 1);
        EXPECT_EQ(second, step.mMode == 1 ? 1 : 0);
    }
    // The second text belongs to no mode and is the same after the whole cycle.
    EXPECT_EQ(help->mTexts[1], help->GetText("help_txt_2"));
}

TEST(HelpScreen, TheCheckBoxWritesTheShownModesFlag)
{
    StartScreenFixture s(FreshProfile("abc"));
    CHelpMenu* help = ArriveHelp(s, 100);
    ASSERT_NE(help->mShowCheckbox, nullptr);
    EXPECT_EQ(help->mShowCheckbox->mId, 3);
    // The check image holds both states side by side: the left half is unchecked, the right half
    // checked.
    const int half = help->mCheckImage->GetWidth() / 2;
    EXPECT_EQ(help->mShowCheckbox->mUncheckedRect, Rect(0, 0, half, help->mCheckImage->GetHeight()));
    EXPECT_EQ(help->mShowCheckbox->mCheckedRect, Rect(half, 0, half, help->mCheckImage->GetHeight()));

    // Moves on to mode 1, so the click below must set that mode's flag and leave mode 0 alone.
    help->ButtonReleased(2);
    s.ClearRecords();
    help->mShowCheckbox->MouseDown(2, 2, 1);
    EXPECT_EQ(s.Profile().mHelpFlag[1], 1);
    EXPECT_EQ(s.Profile().mHelpFlag[0], 0);
    EXPECT_EQ(s.app->mEffects, std::vector<int>({ SOUND_BUTTON }));

    // The box follows the flag of the mode shown, without a notification.
    s.Profile().mHelpFlag[2] = 1;
    help->ButtonReleased(2);
    s.ClearRecords();
    s.f.Tick();
    EXPECT_TRUE(help->mShowCheckbox->IsChecked());
    help->ButtonReleased(2);
    s.ClearRecords();
    s.f.Tick();
    EXPECT_FALSE(help->mShowCheckbox->IsChecked());
    EXPECT_TRUE(s.app->mEffects.empty());
    EXPECT_EQ(s.Profile().mHelpFlag[0], 0);
    EXPECT_EQ(s.Profile().mHelpFlag[2], 1);
}

TEST(HelpScreen, PressesWhileSlidingAreIgnored)
{
    StartScreenFixture s(FreshProfile("abc"));
    s.app->mForward = false;
    CHelpMenu* help = ArriveHelp(s, 100);
    // A negative offset blocks presses as well, so the mode stays 0 and OK asks for no change.
    help->mSlideX = -20;
    help->ButtonReleased(CHelpMenu::BUTTON_NEXT);
    help->ButtonReleased(CHelpMenu::BUTTON_OK);
    EXPECT_EQ(help->mShownMode, 0);
    EXPECT_TRUE(s.app->mEffects.empty());
    EXPECT_TRUE(s.app->mChanges.empty());
}

// The demo on its own, at the help layout's gun places.
struct DemoFixture {
    SoundContext app;
    HelpDemo demo;
    // Ticks start one past the gun's frame period, so the shot leaves on a
    // tick that advances no gun frame.
    int tick = 1;

    explicit DemoFixture(ScriptedRandom& random)
    {
        // Start draws the four colours, so they must be scripted before it. A number is taken
        // modulo 7: 3, 8, 4, 12 give colours 3, 1, 4, 5.
        random.Add({ 3, 8, 4, 12 });
        demo.Start(&app, 215, 318, 290, 318);
    }
    void Step(int n = 1)
    {
        // The tick is raised before use, so the first step runs with tick 2.
        for (int i = 0; i < n; ++i)
            demo.Step(++tick);
    }
};

TEST(HelpDemo, StartsAimingWithFourColours)
{
    ScriptedRandom random;
    DemoFixture d(random);
    EXPECT_EQ(d.demo.mPieces[0].mColor, 3u);
    EXPECT_EQ(d.demo.mPieces[1].mColor, 1u);
    EXPECT_EQ(d.demo.mPieces[2].mColor, 4u);
    EXPECT_EQ(d.demo.mPieces[3].mColor, 5u);
    EXPECT_TRUE(d.demo.mPieces[0].mArmed);
    EXPECT_FALSE(d.demo.mPieces[1].mArmed);
    EXPECT_EQ(d.demo.mPieces[1].mX, 220.0f);
    EXPECT_EQ(d.demo.mPieces[1].mY, 373.0f);
    EXPECT_EQ(d.demo.mPieces[4].mState, PIECE_NONE);
    // Pivots (236, 368) and (311, 368).
    EXPECT_FLOAT_EQ(static_cast<float>(d.demo.mGunAngle[0]), std::atan(36.0f / 358.0f));
    EXPECT_FLOAT_EQ(static_cast<float>(d.demo.mGunAngle[1]), std::atan(-229.0f / 358.0f));
    EXPECT_EQ(d.demo.mPieces[2].mAngle, static_cast<float>(d.demo.mGunAngle[1]));
}

TEST(HelpDemo, GunOneSweepsFiresAndTheShotBouncesOffTheLeftWall)
{
    ScriptedRandom random;
    DemoFixture d(random);
    // The aim moves 4 pixels left a step: 200 becomes 196, 48 further steps bring it to 4, and the
    // fiftieth step reaches 0 and fires.
    d.Step();
    EXPECT_EQ(d.demo.mSweepX, 196);
    random.Add(20); // the reloaded rack piece's colour
    d.Step(48);
    EXPECT_EQ(d.demo.mSweepX, 4);
    EXPECT_FALSE(d.demo.mFiring);
    // Read before the shot leaves, because firing puts the rack piece in slot 0. The shot in slot
    // 4 flies on with this velocity, whose length is 8.
    const float velX = d.demo.mPieces[0].mVelX;
    const float velY = d.demo.mPieces[0].mVelY;
    EXPECT_NEAR(velX * velX + velY * velY, 64.0f, 1e-3);
    d.Step();
    EXPECT_EQ(d.demo.mSweepX, 0);
    EXPECT_TRUE(d.demo.mFiring);
    EXPECT_EQ(d.demo.mFireTimer.mRemaining, 129);
    const Piece& shot = d.demo.mPieces[4];
    EXPECT_EQ(shot.mState, PIECE_FLYING);
    EXPECT_EQ(shot.mColor, 3u);
    // The rack piece moved into the gun; the rack took a new colour.
    EXPECT_EQ(d.demo.mPieces[0].mColor, 1u);
    EXPECT_TRUE(d.demo.mPieces[0].mArmed);
    // The scripted 20 gives 20 modulo 7 = 6.
    EXPECT_EQ(d.demo.mPieces[1].mColor, 6u);

    // The shot flies left and up at 8 px per update until it nears x 74.
    float x = shot.mX;
    int steps = 0;
    // Stops on the step that flags the bounce; the count keeps a shot that never reaches the wall
    // from looping for ever.
    while (!shot.mBounced && steps < 200) {
        random.Add(1);
        d.Step();
        ++steps;
        if (!shot.mBounced) {
            EXPECT_FLOAT_EQ(shot.mX, x + velX);
            x = shot.mX;
        }
    }
    ASSERT_TRUE(shot.mBounced);
    EXPECT_LT(shot.mX + shot.mBounceVelX - 4, 70.0f);
    EXPECT_EQ(d.app.mEffects, std::vector<int>({ SOUND_STOLB_1 }));
    // The bounce flag lasts one step. The next one clears it and turns the horizontal speed round.
    d.Step();
    EXPECT_FALSE(shot.mBounced);
    EXPECT_FLOAT_EQ(shot.mVelX, -velX);

    // Off the top: the out-of-screen sound, and the shot is gone.
    while (shot.mState == PIECE_FLYING && steps < 400) {
        d.Step();
        ++steps;
    }
    EXPECT_EQ(shot.mState, PIECE_NONE);
    EXPECT_EQ(d.app.mEffects, std::vector<int>({ SOUND_STOLB_1, SOUND_OUT_SCREEN }));
}

TEST(HelpDemo, GunTwoTradesColoursEveryHundredUpdates)
{
    ScriptedRandom random;
    DemoFixture d(random);
    // Gun 1 fires on step 50, inside the 101 steps run here, and its reload draws from the script.
    random.Add(0, 5); // gun 1 fires on the way
    // The very first step already trades 4 and 5. Steps 2 to 100 leave them alone and step 101
    // trades them back.
    d.Step();
    EXPECT_EQ(d.demo.mPieces[2].mColor, 5u);
    EXPECT_EQ(d.demo.mPieces[3].mColor, 4u);
    d.Step(99);
    EXPECT_EQ(d.demo.mPieces[2].mColor, 5u);
    d.Step();
    EXPECT_EQ(d.demo.mPieces[2].mColor, 4u);
    EXPECT_EQ(d.demo.mPieces[3].mColor, 5u);
}

TEST(HelpDemo, AnAimTooFlatKeepsTheAngle)
{
    ScriptedRandom random;
    DemoFixture d(random);
    const double before = d.demo.mGunAngle[1];
    d.demo.mPieces[2].mAngle = 9;
    // From the pivot (311, 368) this target lies 1689 across but only 8 up, almost level. The gun
    // keeps its old angle, yet the piece is still set to it, which replaces the 9.
    d.demo.AimDemoGun(1, 2000, 360);
    EXPECT_EQ(d.demo.mGunAngle[1], before);
    EXPECT_EQ(d.demo.mPieces[2].mAngle, static_cast<float>(before));
    // At or below the pivot nothing is touched.
    d.demo.mPieces[2].mAngle = 9;
    // With the target level with the pivot the height is 0 and the call leaves before writing, so
    // the 9 survives.
    d.demo.AimDemoGun(1, 100, 368);
    EXPECT_EQ(d.demo.mPieces[2].mAngle, 9.0f);
    d.demo.AimDemoGun(1, 100, 10);
    EXPECT_NE(d.demo.mGunAngle[1], before);
}

TEST(HelpScreen, ConstructionDrawsColoursThenSleepFramesBeforeTheFlock)
{
    StartScreenFixture s(FreshProfile("abc"));
    Image* sleeping = gGameImages.mIndexes[0].mSleeping;
    ASSERT_NE(sleeping, nullptr);
    const int rows = sleeping->GetCelRows();
    // With a single row every frame would be 0 and the wrapping could not be seen.
    ASSERT_GT(rows, 1);
    int drawnWith = 0;
    // The pass with the image has to come first, as it stores the draw count that the second pass
    // is compared with.
    for (bool missing : { false, true }) {
        gGameImages.mIndexes[0].mSleeping = missing ? nullptr : sleeping;
        ScriptedRandom random;
        random.Add(0, 6); // the screen base's palm swings
        random.Add({ 7, 15, 23, 31 });
        // Frames wrap by the number of rows. With 4 rows the numbers 6, 5 and 7 would give frames
        // 2, 1 and 3.
        random.Add({ rows + 2, 5, 2 * rows - 1 });
        random.Add(0, 2000); // the flock row
        CHelpMenu help(s.app, SLIDE_LEFT, "help", 100);
        const Piece* pieces = help.mDemo.mPieces;
        EXPECT_EQ(pieces[0].mColor, 0u);
        EXPECT_EQ(pieces[1].mColor, 1u);
        EXPECT_EQ(pieces[2].mColor, 2u);
        EXPECT_EQ(pieces[3].mColor, 3u);
        if (!missing) {
            EXPECT_EQ(help.mSleepFrames[0], 2 % rows);
            EXPECT_EQ(help.mSleepFrames[1], 5 % rows);
            EXPECT_EQ(help.mSleepFrames[2], rows - 1);
            drawnWith = random.Drawn();
        } else {
            EXPECT_EQ(help.mSleepFrames[0], 0);
            EXPECT_EQ(help.mSleepFrames[2], 0);
            // The same draws: the flock after it sees the same numbers.
            EXPECT_EQ(random.Drawn(), drawnWith);
        }
    }
    // The images are global, so the original goes back for later tests. The loop uses EXPECT,
    // which does not leave the test on failure, so this line is still reached.
    gGameImages.mIndexes[0].mSleeping = sleeping;
}

TEST(HelpScreen, MissingIconImagesKeepTheirFramesStill)
{
    StartScreenFixture s(FreshProfile("abc"));
    CHelpMenu* help = ArriveHelp(s, 100);
    Image* coin = gGameImages.mCoin;
    Image* rainbow = gGameImages.mKinds[KIND_BONUS_RAINBOW];
    Image* gun = gGameImages.mIndexes[0].mGun;
    // Taken out after the screen has arrived, so both its ticks and its drawing meet null images.
    gGameImages.mCoin = nullptr;
    gGameImages.mKinds[KIND_BONUS_RAINBOW] = nullptr;
    gGameImages.mIndexes[0].mGun = nullptr;
    s.f.Tick(80);
    EXPECT_EQ(help->mCoinFrame, 0);
    EXPECT_EQ(help->mBonusFrame, 0);
    RecordingImage image(800, 600);
    Graphics g(&image);
    // Nothing is compared after this; the drawing only has to get through without the three
    // images.
    help->Draw(&g);
    gGameImages.mCoin = coin;
    gGameImages.mKinds[KIND_BONUS_RAINBOW] = rainbow;
    gGameImages.mIndexes[0].mGun = gun;
}

} // namespace
