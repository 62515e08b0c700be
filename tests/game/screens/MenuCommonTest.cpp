/*
 * Runs the shared screen helpers against a small screen class, a real WidgetManager and bare
 * CBaseMenu objects. The small screen makes its button when the manager attaches it and passes it
 * to the shared detach when the manager lets it go, so adding and removing the screen drives both
 * helpers. Released button ids collect in a vector, which the key tests read back. The last two
 * tests need no manager: they check the slide start and the pole sizes as plain fields, with a
 * context that supplies the window width and the pole images.
 */
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/MenuCommon.h"

#include <gtest/gtest.h>

#include <vector>

// The bodies the one-button screens share: their button, their detach and
// Enter.

namespace {

using namespace Kolvi;

// No button font while a test runs: an application of an earlier test may
// have left a stale one.
struct NoGeneralFont {
    NoGeneralFont() { FONT_GENERAL = nullptr; }
    ~NoGeneralFont() { FONT_GENERAL = mOld; }
    // This initializer runs before the constructor body, so it saves the font before the body sets
    // FONT_GENERAL to null.
    Font* mOld = FONT_GENERAL;
};

// A screen with one child widget and one button of its own beside it in the
// manager, detached through the shared body.
struct OneButtonScreen : NoGeneralFont, CBaseMenu {
    // NoGeneralFont is the first base, so the font is gone before CBaseMenu is built and comes
    // back only after CBaseMenu is destroyed.
    OneButtonScreen()
    {
        AddWidget(&mChild);
    }
    ~OneButtonScreen() override
    {
        // mChild is a member and is destroyed before the CBaseMenu base, so it has to leave the
        // child list here.
        RemoveWidget(&mChild);
        // The screen owns the button: detaching only takes it out of the manager. Deleting null is
        // harmless when a test has already deleted it.
        delete mButton;
    }
    void AttachedToManager(WidgetManager* manager) override
    {
        CBaseMenu::AttachedToManager(manager);
        mButton = MakeScreenButton(4, this, nullptr);
        // The button is a sibling of the screen, not its child, so the base detach alone does not
        // cover it.
        manager->AddWidget(mButton);
    }
    void DetachedFromManager(WidgetManager* manager) override { DetachScreenAndButton(*this, manager, mButton); }
    void ButtonReleased(int id) override { mReleased.push_back(id); }
    void KeyChar(char c) override { EnterReleasesButton(*this, c, 4); }

    Widget mChild;
    ButtonWidget* mButton = nullptr;
    std::vector<int> mReleased;
};

TEST(MenuCommon, ScreenButtonHasTheGameLook)
{
    OneButtonScreen listener;
    Image* face = reinterpret_cast<Image*>(&listener); // only compared, never drawn
    ButtonWidget* button = MakeScreenButton(7, &listener, face);
    EXPECT_EQ(button->mId, 7);
    EXPECT_EQ(button->mButtonListener, &listener);
    EXPECT_EQ(button->mButtonImage, face);
    EXPECT_TRUE(button->mFrameNoDraw);
    EXPECT_TRUE(button->mDoFinger);
    EXPECT_EQ(button->GetColor(0), Color(255, 255, 255, 215));
    EXPECT_EQ(button->GetColor(1), Color(255, 255, 255, 255));
    EXPECT_EQ(button->GetColor(2), Color(245, 245, 245, 255));
    // The face is really the listener's address, so it is cleared before the button's destructor
    // runs.
    button->mButtonImage = nullptr;
    delete button;
}

TEST(MenuCommon, DetachRunsTheBaseThenRemovesTheButton)
{
    WidgetManager manager(nullptr);
    OneButtonScreen screen;
    manager.AddWidget(&screen);
    ASSERT_NE(screen.mButton, nullptr);
    ASSERT_TRUE(manager.HasWidget(screen.mButton));
    ASSERT_EQ(screen.mChild.mWidgetManager, &manager);

    manager.RemoveWidget(&screen);
    EXPECT_FALSE(manager.HasWidget(screen.mButton));
    EXPECT_FALSE(manager.HasWidget(&screen));
    // Reading the button here relies on the detach having removed it without freeing it.
    EXPECT_EQ(screen.mButton->mWidgetManager, nullptr);
    // The base's detach let the screen's own children go.
    EXPECT_EQ(screen.mChild.mWidgetManager, nullptr);
}

TEST(MenuCommon, DetachWithoutAButtonIsOnlyTheBase)
{
    WidgetManager manager(nullptr);
    OneButtonScreen screen;
    manager.AddWidget(&screen);
    delete screen.mButton; // its destructor leaves the manager
    // Tells the detach that there is no button, and keeps the screen's destructor from deleting it
    // twice.
    screen.mButton = nullptr;
    manager.RemoveWidget(&screen);
    EXPECT_EQ(screen.mChild.mWidgetManager, nullptr);
    EXPECT_TRUE(manager.mWidgets.empty());
}

TEST(MenuCommon, OnlyEnterActsAsTheButton)
{
    struct Case {
        char mChar;
        bool mActs;
    };
    const Case cases[] = { { 13, true }, { 10, false }, { 27, false }, { ' ', false }, { 'a', false }, { 0, false } };
    for (const Case& c : cases) {
        // A fresh screen per case starts with no releases, so 13 must leave exactly { 4 } and line
        // feed, 10, must leave nothing.
        OneButtonScreen screen;
        EXPECT_EQ(EnterReleasesButton(screen, c.mChar, 4), c.mActs) << int(c.mChar);
        EXPECT_EQ(screen.mReleased, c.mActs ? std::vector<int> { 4 } : std::vector<int> {}) << int(c.mChar);
    }
}

TEST(MenuCommon, EnterThroughTheManagerReachesTheFocusedScreen)
{
    WidgetManager manager(nullptr);
    OneButtonScreen screen;
    manager.AddWidget(&screen);
    manager.SetFocus(&screen);
    // The 'x' goes first: a single 4 in the list then shows that only the 13 caused a release.
    manager.KeyChar('x');
    manager.KeyChar(13);
    EXPECT_EQ(screen.mReleased, std::vector<int> { 4 });
    manager.RemoveWidget(&screen);
}

struct WindowContext : GameContext {
    int GetWindowWidth() const override { return 800; }
};

TEST(MenuCommon, ScreensStartTwoWidthsAwayOnTheSideTheyComeFrom)
{
    struct Case {
        int mSlide;
        int mSlideX;
    };
    // The distance is twice the window width, 2 * 800 = 1600, positive for SLIDE_LEFT and negative
    // for SLIDE_RIGHT.
    const Case cases[] = { { SLIDE_LEFT, 1600 }, { SLIDE_RIGHT, -1600 }, { SLIDE_NONE, 0 } };
    WindowContext app;
    for (const Case& c : cases) {
        CBaseMenu screen;
        BeginMenuScreen(screen, &app, c.mSlide, "nextlev");
        EXPECT_EQ(screen.mApp, &app);
        EXPECT_EQ(screen.mSlideWidth, 800);
        EXPECT_EQ(screen.mSlideX, c.mSlideX) << c.mSlide;
        EXPECT_EQ(screen.mSlideMode, c.mSlide);
        EXPECT_TRUE(screen.mStopAtZero);
        EXPECT_FALSE(screen.mStopAtFar);
        EXPECT_NE(screen.mLayout, nullptr);
    }
}

TEST(MenuCommon, PolesTakeTheSizeOfThePassPoleOfTheCurrentStage)
{
    WindowContext app;
    app.mStage = 3;
    MemoryImage pole;
    pole.Create(30, 200);
    // Only stage 3, pass 2 has an image. The other passes tried below, including -1 and 1000, must
    // count as having none.
    app.mStagePoles[3][2] = &pole;
    struct Case {
        int mPass;
        int mWidth;
        int mHeight;
    };
    // Passes without an image keep the rectangle the layout gave.
    const Case cases[] = { { 2, 30, 200 }, { 1, 5, 6 }, { -1, 5, 6 }, { 5, 5, 6 }, { 6, 5, 6 }, { 1000, 5, 6 } };
    for (const Case& c : cases) {
        CBaseMenu screen;
        screen.mApp = &app;
        screen.mPoleLeft = { 10, 5, 20, 6 };
        screen.mPoleRight = { 700, 5, 20, 6 };
        // Pass 2 turns both poles into 30 by 200, while their mX stays 10 and 700.
        PlacePassPoles(screen, c.mPass);
        EXPECT_EQ(screen.mPoleLeft.mX, 10);
        EXPECT_EQ(screen.mPoleRight.mX, 700);
        EXPECT_EQ(screen.mPoleLeft.mWidth, c.mWidth) << c.mPass;
        EXPECT_EQ(screen.mPoleLeft.mHeight, c.mHeight) << c.mPass;
        EXPECT_EQ(screen.mPoleRight.mWidth, c.mWidth) << c.mPass;
        EXPECT_EQ(screen.mPoleRight.mHeight, c.mHeight) << c.mPass;
    }
    // pole is declared after app and so is destroyed first; the slot must not keep its address.
    app.mStagePoles[3][2] = nullptr;
}

} // namespace
