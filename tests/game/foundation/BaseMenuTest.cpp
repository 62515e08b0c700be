/*
 * Steps the menu screen CBaseMenu by hand through Update, Draw and MouseDown and compares exact
 * results tick by tick. The fixture puts the screen on a fake application; random draws come from
 * scripts, and recording flyer sets and images note the calls they get. Fades, flyer sets and
 * particles are globals shared by screens, so tests set them up before stepping. Flyer tests build
 * the screen first and start their own script afterwards, because construction takes six draws
 * itself.
 */
#include "LayoutTestSupport.h"
#include "support/RecordingFlyerSet.h"
#include "support/RecordingImage.h"
#include "support/ScriptedRandom.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/foundation/BaseMenu.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kolvi;
using KolviTest::LayoutPtr;
using KolviTest::RecordingFlyerSet;
using KolviTest::ScriptedRandom;

namespace {

class BaseMenu : public KolviTest::LayoutFolderTest {
protected:
    // A screen on the fake application; its six swings drawn from a script.
    std::unique_ptr<CBaseMenu> NewScreen()
    {
        Resource();
        // Has to exist before the screen, whose constructor takes the six draws; it ends with this
        // function, so a test can start its own script.
        ScriptedRandom swings { 0, 0, 0, 0, 0, 0 };
        auto screen = std::make_unique<CBaseMenu>();
        screen->mApp = &mApp;
        screen->mSlideWidth = 800;
        return screen;
    }
    // Points both globals at recorders that write to one log, so a test can see the order of calls
    // across the two sets.
    void InstallFlyers()
    {
        gMenuFlyers = &mMenuFlyers;
        gLeavingVorns = &mLeaving;
    }

    // Declared before the sets that take its address, so it is destroyed after them.
    std::vector<std::string> mLog;
    RecordingFlyerSet mMenuFlyers { "menu", &mLog };
    RecordingFlyerSet mLeaving { "leaving", &mLog };
};

} // namespace

// Each side draws leaf, front, back: 49 gives the first leaf 0.49 - 0.2 = 0.29, and the fourth
// draw, 10, gives the second leaf 0.10 - 0.2 = -0.1.
TEST_F(BaseMenu, TheSixSwingsAreDrawnLeftSideFirst)
{
    ScriptedRandom script { 49, 5, 7, 10, 2, 1 };
    CBaseMenu screen;
    EXPECT_EQ(script.Drawn(), 6);
    // The formulas hold even where they leave the swing's range.
    EXPECT_FLOAT_EQ(screen.mLeafSwing[0], 0.49f - 0.2f);
    EXPECT_FLOAT_EQ(screen.mFrontSwing[0], 0.05f - 0.03f);
    // The draw is 7 but counts as 0.03, so it is reduced to a smaller range first.
    EXPECT_FLOAT_EQ(screen.mBackSwing[0], 0.03f - 0.03f);
    EXPECT_FLOAT_EQ(screen.mLeafSwing[1], 0.10f - 0.2f);
    EXPECT_FLOAT_EQ(screen.mFrontSwing[1], 0.02f - 0.03f);
    EXPECT_FLOAT_EQ(screen.mBackSwing[1], 0.01f - 0.03f);
    EXPECT_TRUE(screen.mLeafSwingUp[0]);
    EXPECT_FALSE(screen.mLeafSwingUp[1]);
    EXPECT_FALSE(screen.mFrontSwingUp[0]);
    EXPECT_TRUE(screen.mFrontSwingUp[1]);
    EXPECT_TRUE(screen.mBackSwingUp[0]);
    EXPECT_FALSE(screen.mBackSwingUp[1]);
    EXPECT_EQ(screen.mSlideX, 0);
    EXPECT_EQ(screen.mSlideMode, SLIDE_NONE);
    EXPECT_EQ(screen.mLayout, nullptr);
}

namespace {

// A slide's start, direction and permitted stops, with the position it must reach; a case that
// never stops is checked after 1000 ticks.
struct SlideCase {
    const char* mName;
    int mStart;
    SlideMode mMode;
    bool mStopAtZero;
    bool mStopAtFar;
    int mTicks; // until it stops; 0: it never does
    int mEnd;
};

class Slide : public KolviTest::ScreenStateTest, public ::testing::WithParamInterface<SlideCase> { };

} // namespace

TEST_P(Slide, StopsOnTheFirstStepPastItsLimit)
{
    const SlideCase& c = GetParam();
    ScriptedRandom swings { 0, 0, 0, 0, 0, 0 };
    CBaseMenu screen;
    screen.mSlideWidth = 800;
    screen.mSlideX = c.mStart;
    screen.mSlideMode = c.mMode;
    screen.mStopAtZero = c.mStopAtZero;
    screen.mStopAtFar = c.mStopAtFar;
    const int ticks = c.mTicks != 0 ? c.mTicks : 1000;
    // Leaves the last tick for the checks below: 40 ticks mean 39 updates here, and 1 tick means
    // none.
    for (int i = 1; i < ticks; ++i)
        screen.Update();
    EXPECT_EQ(screen.mSlideMode, c.mMode) << "still sliding one tick before";
    screen.Update();
    EXPECT_EQ(screen.mSlideX, c.mEnd);
    if (c.mTicks != 0) {
        EXPECT_EQ(screen.mSlideMode, SLIDE_NONE);
        screen.Update();
        EXPECT_EQ(screen.mSlideX, c.mEnd) << "a stopped slide stays";
    } else {
        EXPECT_EQ(screen.mSlideMode, c.mMode);
    }
}

// A step is 20 and the far limit is -2 * 800 = -1600, so 800 takes 40 ticks to zero and the far
// end takes 80. The position is not pulled back to the limit: 30 goes to 10, then to -10, and
// stays there. googletest needs the names unique and free of spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, Slide,
    ::testing::Values(SlideCase { "LeftToZero", 800, SLIDE_LEFT, true, false, 40, 0 },
        SlideCase { "RightFromFarToZero", -1600, SLIDE_RIGHT, true, false, 80, 0 },
        SlideCase { "LeftToFar", 0, SLIDE_LEFT, false, true, 80, -1600 },
        SlideCase { "RightToFar", 0, SLIDE_RIGHT, true, true, 1, 20 },
        SlideCase { "UnevenStart", 30, SLIDE_LEFT, true, false, 2, -10 },
        SlideCase { "NeverStops", 0, SLIDE_LEFT, false, false, 0, -20000 }),
    [](const ::testing::TestParamInfo<SlideCase>& info) { return info.param.mName; });

// Fifty steps take 255 to 5; the 51st reaches 0 and clears the state in the same tick. Darkening
// then starts from that 0.
TEST_F(BaseMenu, FadesStepByFiveAndEndOnTheirValue)
{
    auto screen = NewScreen();
    gFadeState = FADE_LIGHTEN;
    gFadeAlpha = 255;
    for (int i = 0; i < 50; ++i)
        screen->Update();
    EXPECT_EQ(gFadeAlpha, 5);
    EXPECT_EQ(gFadeState, FADE_LIGHTEN);
    screen->Update();
    EXPECT_EQ(gFadeAlpha, 0);
    EXPECT_EQ(gFadeState, FADE_NONE);

    gFadeState = FADE_DARKEN;
    for (int i = 0; i < 51; ++i)
        screen->Update();
    EXPECT_EQ(gFadeAlpha, 255);
    EXPECT_EQ(gFadeState, FADE_NONE);

    gFadeState = FADE_HOLD;
    gFadeAlpha = 120;
    for (int i = 0; i < 100; ++i)
        screen->Update();
    EXPECT_EQ(gFadeAlpha, 120);
    EXPECT_EQ(gFadeState, FADE_HOLD);
}

TEST_F(BaseMenu, TheFadeCoversTheWindowInBlack)
{
    auto screen = NewScreen();
    RecordingImage dest(800, 600);
    Graphics g(&dest);
    screen->Draw(&g);
    EXPECT_EQ(dest.Count("FillRect"), 0);

    gFadeState = FADE_HOLD;
    gFadeAlpha = 120;
    // Smaller than the 800 by 600 target, to show that the black rectangle takes the application's
    // size.
    mApp.mWidth = 640;
    mApp.mHeight = 480;
    screen->Draw(&g);
    ASSERT_EQ(dest.Count("FillRect"), 1);
    EXPECT_EQ(dest.mCalls.back().mRect, Rect(0, 0, 640, 480));
    EXPECT_EQ(dest.mCalls.back().mColor, Color(0, 0, 0, 120));
}

// The fade is global and each Update moves it by 5: 255 - 5 - 5 = 245.
TEST_F(BaseMenu, SharedStateAdvancesOncePerScreen)
{
    auto first = NewScreen();
    auto second = NewScreen();
    gFadeState = FADE_LIGHTEN;
    gFadeAlpha = 255;
    first->Update();
    second->Update();
    EXPECT_EQ(gFadeAlpha, 245) << "twice in one tick while two screens exist";
}

TEST_F(BaseMenu, TextButtonsAreLabelledSizedAndCentred)
{
    PutTexts({ { "play", "Play" }, { "btn", "Button" } });
    // The four numbers after the 1 are x, width, y and height, so btn is 100 wide and narrow is
    // 50.
    PutTable("main", { { "btn", 1, 100, 100, 50, 40, "", 0, 0 }, { "narrow", 1, 300, 50, 60, 40, "", 0, 0 } });
    auto screen = NewScreen();
    ASSERT_TRUE(screen->CreateLayout("main"));
    // The slide moves the widget but not the returned rectangle: rect.mX is 136 and the widget
    // stands at 141.
    screen->mSlideX = 5;
    KolviTest::StubFont font(7, 13);

    ButtonWidget labelled(1, screen.get());
    LayoutRect rect;
    screen->SetupButton(&labelled, rect, "btn", &font, "play");
    EXPECT_EQ(labelled.mLabel, "Play");
    // 100 - 28 = 72, halved: 36.
    EXPECT_EQ(rect.mX, 136);
    EXPECT_EQ(rect.mWidth, 28);
    EXPECT_EQ(rect.mY, 50);
    EXPECT_EQ(rect.mHeight, 13);
    EXPECT_EQ(labelled.GetRect(), Rect(141, 50, 28, 13));

    ButtonWidget own(2, screen.get());
    screen->SetupButton(&own, rect, "btn", &font, nullptr);
    EXPECT_EQ(own.mLabel, "Button") << "without a label key the entry's own key names the text";
    EXPECT_EQ(rect.mX, 100 + (100 - 42) / 2);

    ButtonWidget wide(3, screen.get());
    wide.mLabel = "A long label"; // 84 > 50
    screen->SetupButton(&wide, rect, "narrow", &font, "play");
    EXPECT_EQ(wide.mLabel, "A long label") << "a label already set is kept";
    EXPECT_EQ(rect.mX, 300) << "a wider label keeps x";
    EXPECT_EQ(rect.mWidth, 84);
    EXPECT_EQ(wide.GetRect(), Rect(305, 60, 84, 13));

    ButtonWidget untitled(4, screen.get());
    screen->SetupButton(&untitled, rect, "narrow", &font, "absent");
    EXPECT_EQ(untitled.mLabel, "") << "a missing text leaves the label empty";
}

// A button with an image keeps its own rectangle; the image's 111 pixels are split into three cels
// of 37.
TEST_F(BaseMenu, ImageButtonsGetThreeSideBySideCelsAndStayPut)
{
    PutTable("main", { { "btn", 1, 100, 100, 50, 40, "", 0, 0 } });
    auto screen = NewScreen();
    ASSERT_TRUE(screen->CreateLayout("main"));
    KolviTest::LedgerImage face(3 * 37, 25);
    ButtonWidget button(1, screen.get());
    button.mButtonImage = &face;
    button.Resize(1, 2, 3, 4);
    LayoutRect rect;
    KolviTest::StubFont font;
    screen->SetupButton(&button, rect, "btn", &font, nullptr);
    EXPECT_EQ(button.mNormalRect, Rect(0, 0, 37, 25));
    EXPECT_EQ(button.mOverRect, Rect(37, 0, 37, 25));
    EXPECT_EQ(button.mDownRect, Rect(74, 0, 37, 25));
    EXPECT_EQ(button.GetRect(), Rect(1, 2, 3, 4));
    EXPECT_EQ(rect.mX, 100) << "the rectangle is still read";
}

TEST_F(BaseMenu, SharedLookupsWaitForTheLoadingThread)
{
    mApp.AddFile("img/x", 10, 10);
    PutTable("game", { { "x", 1, 1, 2, 3, 4, "img/x", 0, 7 } });
    LayoutPtr shared = NewLayout();
    ASSERT_TRUE(shared->LoadLayout("game"));
    // Attached and filled from the start, so the null, -1 and 0 below come from the loading state
    // alone.
    mApp.mSharedLayout = shared.get();
    auto screen = NewScreen();
    LayoutRect rect;
    EXPECT_EQ(screen->GetSharedImage("x"), nullptr);
    EXPECT_EQ(screen->GetSharedRect(rect, "x"), -1);
    EXPECT_EQ(screen->GetSharedFramePeriod("x"), 0);
    MarkLoadingComplete();
    EXPECT_EQ(screen->GetSharedImage("x"), shared->GetImage("x"));
    EXPECT_EQ(screen->GetSharedRect(rect, "x"), 4);
    EXPECT_EQ(screen->GetSharedFramePeriod("x"), 7);
    // The layout ends with this test body while mApp belongs to the fixture, so the pointer must
    // not stay behind.
    mApp.mSharedLayout = nullptr;
}

TEST_F(BaseMenu, TextsComeFromTheApplicationsTable)
{
    PutTexts({ { "title", "Vorns" } });
    PutTable("main", { { "title", 1, 10, 20, 30, 40, "", 0, 0 } });
    auto screen = NewScreen();
    ASSERT_TRUE(screen->CreateLayout("main"));
    LayoutRect rect;
    EXPECT_STREQ(screen->GetRectAndText(rect, "title"), "Vorns");
    EXPECT_EQ(rect.mWidth, 20);
    EXPECT_EQ(screen->GetText("absent"), nullptr);
    screen->mApp = nullptr;
    EXPECT_EQ(screen->GetText("title"), nullptr);
}

TEST_F(BaseMenu, NoFlyersBeforeLoadingOrBesideTheCompanyLogo)
{
    InstallFlyers();
    auto screen = NewScreen();
    // Empty, as no draw is expected in these 600 ticks, time enough for two spawns in a loaded
    // menu.
    ScriptedRandom none;
    for (int i = 0; i < 600; ++i)
        screen->Update();
    EXPECT_EQ(mMenuFlyers.mCalls.size(), 0u);
    EXPECT_EQ(mLeaving.Count("Update"), 600) << "the flock drives the leaving vorns";

    MarkLoadingComplete();
    // Loading is complete now, so the logo alone keeps the flyers from being updated, drawn or
    // clicked.
    mApp.mCompanyLogo = true;
    for (int i = 0; i < 600; ++i)
        screen->Update();
    RecordingImage dest(800, 600);
    Graphics g(&dest);
    screen->Draw(&g);
    screen->MouseDown(10, 10, 1);
    EXPECT_EQ(mMenuFlyers.mCalls.size(), 0u);
    EXPECT_EQ(mLeaving.Count("Hit"), 0);
}

TEST_F(BaseMenu, MenusSpawnAFlyerEvery300Ticks)
{
    InstallFlyers();
    auto screen = NewScreen();
    MarkLoadingComplete();
    // Two spawns of four draws each: speed, side, colour, height.
    ScriptedRandom script { 1, 1, 13, 100, 0, 0, 7, 219 };
    for (int i = 0; i < 600; ++i)
        screen->Update();
    EXPECT_EQ(script.Left(), 0);
    ASSERT_EQ(mMenuFlyers.Count("Launch"), 2);
    EXPECT_EQ(mMenuFlyers.Count("Update"), 600);
    EXPECT_EQ(mMenuFlyers.Count("Drift"), 0);
    EXPECT_EQ(mMenuFlyers.Count("SetSlotCount"), 1) << "the slots are made once";
    EXPECT_EQ(mMenuFlyers.mSlots, 20);

    std::vector<RecordingFlyerSet::Call> launches;
    int updatesBefore = 0;
    for (const auto& call : mMenuFlyers.mCalls) {
        if (call.mOp == "Launch")
            launches.push_back(call);
        if (call.mOp == "Update" && launches.empty())
            ++updatesBefore;
    }
    EXPECT_EQ(updatesBefore, 299) << "the first spawn comes on update count 300, before that tick's update";
    // speed 1 % 3 = 1: 2; side 1 % 3 = 1: from the right, flying left.
    EXPECT_EQ(launches[0].mA, -2);
    EXPECT_EQ(launches[0].mB, 810);
    // The draw plus 30: 100 gives 130, and 219 gives 249 below.
    EXPECT_EQ(launches[0].mC, 130);
    // 13 ends as 5 and 7 stays 7, as the remainder by 8 gives.
    EXPECT_EQ(launches[0].mD, 5);
    // Speed draw 0 gives 1 and side draw 0 the left edge, so this one flies right from -10.
    EXPECT_EQ(launches[1].mA, 1);
    EXPECT_EQ(launches[1].mB, -10);
    EXPECT_EQ(launches[1].mC, 249);
    EXPECT_EQ(launches[1].mD, 7);
}

TEST_F(BaseMenu, BesideTheGameFlyersComeEvery2300TicksAndDrift)
{
    InstallFlyers();
    // Slots already exist, so SetSlotCount is not called again.
    mMenuFlyers.mSlots = 20;
    mApp.mGameScreen = true;
    auto screen = NewScreen();
    MarkLoadingComplete();
    // Side 4 % 3 = 1 is from the right, colour is 2 and height 0 + 30; speed is fixed at 1.
    ScriptedRandom script { 4, 2, 0 }; // no speed draw beside the game
    for (int i = 0; i < 2300; ++i)
        screen->Update();
    EXPECT_EQ(script.Left(), 0);
    ASSERT_EQ(mMenuFlyers.Count("Launch"), 1);
    // The spawn falls on the last tick, whose three calls end the list.
    const auto& launch = mMenuFlyers.mCalls[mMenuFlyers.mCalls.size() - 3];
    EXPECT_EQ(launch.mOp, "Launch") << "spawn, drift, then update";
    EXPECT_EQ(launch.mA, -1);
    EXPECT_EQ(launch.mB, 810);
    EXPECT_EQ(launch.mC, 30);
    EXPECT_EQ(launch.mD, 2);
    EXPECT_EQ(mMenuFlyers.mCalls[mMenuFlyers.mCalls.size() - 2].mOp, "Drift");
    EXPECT_EQ(mMenuFlyers.Count("Drift"), 2300);
    EXPECT_EQ(mMenuFlyers.Count("SetSlotCount"), 0);
}

// The limit is tested before anything is drawn or called: 21 flyers stop the spawn, exactly 20 do
// not.
TEST_F(BaseMenu, NoSpawnWhileMoreThanTwentyFlyersExist)
{
    InstallFlyers();
    auto screen = NewScreen();
    mMenuFlyers.mElements = 21;
    {
        ScriptedRandom none;
        screen->SpawnFlyer();
    }
    EXPECT_EQ(mMenuFlyers.mCalls.size(), 0u);
    mMenuFlyers.mElements = 20;
    ScriptedRandom script { 0, 0, 0, 0 };
    screen->SpawnFlyer();
    EXPECT_EQ(mMenuFlyers.Count("Launch"), 1);
}

TEST_F(BaseMenu, ClicksGoToTheFlyersThenTheLeavingVornsButNotRightClicks)
{
    InstallFlyers();
    auto screen = NewScreen();
    screen->MouseDown(30, 40, 1);
    EXPECT_TRUE(mLog.empty()) << "nothing before loading is complete";

    MarkLoadingComplete();
    // Values of -1 and 0 reach neither set, while 2 below reaches both.
    screen->MouseDown(30, 40, -1);
    screen->MouseDown(30, 40, 0);
    EXPECT_TRUE(mLog.empty()) << "the right button reaches nothing";

    screen->MouseDown(30, 40, 2);
    EXPECT_EQ(mLog, (std::vector<std::string> { "menu.Hit", "leaving.Hit" }));
    EXPECT_FLOAT_EQ(mLeaving.mCalls[0].mX, 30.0f);
    EXPECT_FLOAT_EQ(mLeaving.mCalls[0].mY, 40.0f);
    EXPECT_FALSE(mMenuFlyers.mCalls[0].mInGame);
}

// The emitter's presence tells whether Update ran the particles: it survives the tick beside the
// game and is gone after the next.
TEST_F(BaseMenu, TheMenusDriveTheParticlesOnlyWithoutTheGame)
{
    auto screen = NewScreen();
    gParticleEffect.AddEmitter(); // never started: removed at its first update
    mApp.mGameScreen = true;
    screen->Update();
    EXPECT_EQ(gParticleEffect.mEmitters.size(), 1u);
    mApp.mGameScreen = false;
    screen->Update();
    EXPECT_TRUE(gParticleEffect.mEmitters.empty());
}

TEST_F(BaseMenu, FlyersAndParticlesAreDrawnBeforeTheLayout)
{
    InstallFlyers();
    mApp.AddFile("img/a", 10, 10);
    PutTable("main", { { "a", 1, 5, 10, 6, 10, "img/a", 0, 0 } });
    auto screen = NewScreen();
    ASSERT_TRUE(screen->CreateLayout("main"));
    screen->mLayout->SetVisible("a", true);
    // Flyers ignore the slide and are drawn at 0; the layout entry's x moves from 5 to 105.
    screen->mSlideX = 100;
    MarkLoadingComplete();
    RecordingImage dest(800, 600);
    Graphics g(&dest);
    screen->Draw(&g);
    EXPECT_EQ(mLog, (std::vector<std::string> { "menu.Draw" }));
    EXPECT_FLOAT_EQ(mMenuFlyers.mCalls[0].mX, 0.0f);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0].mX, 105) << "the layout is drawn with the slide offset";
}
