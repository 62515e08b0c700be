/*
 * Drives the player list screen through simulated mouse clicks and checks what ends up in the
 * list, the buttons, the sounds played and the global current profile. MenuFixture supplies the
 * application and, unless told otherwise, the profiles Ann, Bob and Cid. Clicks go through the
 * widget manager, so hit testing and widget placement are exercised along with the screen's
 * handlers. Sounds are read from the application's mEffects list, which keeps growing until a test
 * clears it.
 */
#include "support/game/MenuScreenSupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/MainMenu.h"
#include "game/screens/PlayerMenu.h"

#include <gtest/gtest.h>

#include <string>

// The player list: the profiles listed, selection by click, the buttons that
// need a profile and the scroll bar.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// Clicks line of the list through the widget manager.
void ClickLine(MenuFixture& m, ListWidget& list, int line)
{
    // Aims at the middle of the row, below a 4-pixel top margin. The line counts from the top of
    // the widget, so this fits a list that is not scrolled.
    const int x = list.mX + list.mWidth / 2;
    const int y = list.mY + 4 + line * list.RowHeight() + list.RowHeight() / 2;
    m.app->mWidgetManager->MouseMove(x, y);
    m.app->mWidgetManager->MouseDown(x, y, 1);
    m.app->mWidgetManager->MouseUp(x, y, 1);
}

TEST(PlayerList, ListsTheProfilesInOrderWithTheCurrentOneSelected)
{
    MenuFixture m;
    // Making the second profile current gives an expected index of 1, which a selection that
    // merely defaulted to the first line would miss.
    SelectProfile("Bob");
    auto* player = m.ShowAs<CPlayerMenu>(SCREEN_PLAYER);
    ASSERT_NE(player, nullptr);
    ListWidget& list = *player->mList;
    // The ids continue after the buttons, which are 0 to 3; the list is 4 and its scroll bar 5.
    EXPECT_EQ(list.mId, 4);
    EXPECT_EQ(list.mLines, std::vector<std::string>({ "Ann", "Bob", "Cid" }));
    EXPECT_EQ(list.mSelectIdx, 1);
    EXPECT_EQ(list.mJustify, 1);
    EXPECT_FALSE(list.mDrawOutline);
    const std::vector<Color> colours = { Color(0, 0, 0), Color(255, 0, 0), Color(0, 0, 0), Color(0, 0, 255),
        Color(128, 128, 128), Color(190, 0, 80) };
    EXPECT_EQ(list.mColors, colours);
    EXPECT_EQ(list.mSelectImage, player->GetImage("sel_a"));
    EXPECT_EQ(list.mHiliteImage, player->GetImage("sel_n"));
    LayoutRect rect;
    ASSERT_GE(player->GetRect(rect, "pl_list"), 0);
    EXPECT_EQ(Rect(list.mX, list.mY, list.mWidth, list.mHeight), Rect(rect.mX, rect.mY, rect.mWidth, rect.mHeight));

    // A click makes the line's profile current at once, without a sound.
    ClickLine(m, list, 2);
    EXPECT_EQ(list.mSelectIdx, 2);
    ASSERT_TRUE(HasCurrentProfile());
    EXPECT_STREQ(gCurrentProfile->mName, "Cid");
    EXPECT_TRUE(m.app->mEffects.empty());
}

TEST(PlayerList, DoneReturnsToTheMainMenuGreetingTheNewPlayer)
{
    MenuFixture m;
    auto* menu = m.ShowAs<CMainMenu>(SCREEN_MAIN_MENU);
    m.Click(*menu->mButtons[8]);
    // Input is ignored while a screen slides, so the new screen gets a hundred ticks before it is
    // clicked.
    m.f.Tick(100);
    auto* player = dynamic_cast<CPlayerMenu*>(m.app->GetScreen(SCREEN_PLAYER));
    ASSERT_NE(player, nullptr);
    ClickLine(m, *player->mList, 1);
    // Drops the sounds of the main menu click, so that just those of the Done button are compared.
    m.app->mEffects.clear();
    m.Click(*player->mButtons[0]);
    EXPECT_EQ(m.app->mEffects, std::vector<int>({ SOUND_BUTTON, SOUND_SLIDE }));
    // The menu pointer taken before the player screen opened is still used here: the same menu
    // object comes back and has its greeting rewritten.
    EXPECT_EQ(menu->mSlideMode, SLIDE_LEFT);
    EXPECT_STREQ(menu->mWelcomeLine, "Welcome Bob");
}

TEST(PlayerList, WithoutProfilesOnlyCreateWorks)
{
    // The row outlives the application, which deletes its screens.
    TestRow main;
    MenuFixture m(false);
    // Replaces the main menu's row with a counting one, so mCreated shows whether a button left
    // the screen.
    InstallTestRow(*m.app, SCREEN_MAIN_MENU, main);
    auto* player = m.ShowAs<CPlayerMenu>(SCREEN_PLAYER);
    EXPECT_TRUE(player->mList->mLines.empty());
    for (int id : { 0, 1, 2 }) {
        m.app->mEffects.clear();
        m.Click(*player->mButtons[id]);
        EXPECT_EQ(m.app->mEffects, std::vector<int>({ SOUND_BUTTON })) << id;
        EXPECT_EQ(player->mSlideMode, SLIDE_NONE) << id;
    }
    EXPECT_EQ(main.mCreated, 0);
    // "create_pl" is a text button fitted to its label.
    const ButtonWidget& create = *player->mButtons[3];
    EXPECT_EQ(create.mButtonImage, nullptr);
    // The test font is 10 pixels a character, so the 10 characters of the label give a width of
    // 100.
    EXPECT_EQ(create.mWidth, 10 * static_cast<int>(std::string("New player").size()));
    EXPECT_EQ(create.mHeight, 20);
}

TEST(PlayerList, TheScrollBarShowsOnlyWhenNamesOverflow)
{
    MenuFixture m;
    auto* player = m.ShowAs<CPlayerMenu>(SCREEN_PLAYER);
    ScrollbarWidget& bar = *player->mScrollbar;
    ListWidget& list = *player->mList;
    EXPECT_EQ(bar.mId, 5);
    EXPECT_EQ(list.mScrollBar, &bar);
    EXPECT_FALSE(bar.mVisible);

    std::vector<std::string> names;
    // Names run from "100" to "139". With equal lengths, text order and number order agree, so
    // "103" must be at index 3.
    for (int i = 0; i < 40; ++i)
        names.push_back(std::to_string(i + 100));
    // The pointers are taken after names is complete, because a growing vector moves its strings
    // and would leave earlier pointers dangling.
    std::vector<const char*> pointers;
    for (const std::string& name : names)
        pointers.push_back(name.c_str());
    m.SetProfiles(pointers, "103");
    player->FillList();
    m.f.Tick();
    EXPECT_EQ(list.mSelectIdx, 3);
    EXPECT_TRUE(bar.mVisible);
    // The bar stands directly against the list's right edge, outside its rectangle, with the same
    // top and height.
    EXPECT_EQ(Rect(bar.mX, bar.mY, bar.mWidth, bar.mHeight), Rect(list.mX + list.mWidth, list.mY, 36, list.mHeight));

    // The current one deleted: the list is refilled with the new current one.
    DeleteProfile("103");
    m.app->RefreshPlayerList();
    ASSERT_TRUE(HasCurrentProfile());
    EXPECT_EQ(list.mLines.size(), 39u);
    // Compares by name, not by index, so it holds whichever remaining profile became current.
    EXPECT_EQ(list.GetStringAt(list.mSelectIdx), gCurrentProfile->mName);
}

TEST(PlayerList, APressWhileSlidingDoesNothing)
{
    MenuFixture m;
    auto* player = m.ShowAs<CPlayerMenu>(SCREEN_PLAYER);
    // Sets the slide by hand, which leaves the screen in place and clickable while it counts as
    // moving.
    player->mSlideMode = SLIDE_RIGHT;
    m.f.Tick();
    ClickLine(m, *player->mList, 2);
    m.Click(*player->mButtons[0]);
    // Calls the handler directly as well, since a click might be stopped before it got that far;
    // the handler itself has to refuse.
    player->ButtonReleased(0);
    EXPECT_STREQ(gCurrentProfile->mName, "Ann");
    EXPECT_TRUE(m.app->mEffects.empty());
}

} // namespace
