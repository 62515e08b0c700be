/*
 * Drives the credits screen through a menu fixture and compares the recorded sounds, slides and
 * drawn texts. Each test builds its own MenuFixture, shows the screen with an extra that tells it
 * where it came from, then clicks, types or draws. An extra of -1 leads back to the main menu, 1
 * to the game menu.
 */
#include "support/game/MenuScreenSupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/screens/MenuCredits.h"

#include <gtest/gtest.h>

#include <string>

// The credits: texts, its one button and Enter, and where they lead.

namespace {

using namespace Kolvi;
using namespace KolviTest;

TEST(Credits, TheButtonAndEnterLeadBackWhereTheScreenCameFrom)
{
    MenuFixture m;
    TestRow main;
    TestRow gameMenu;
    InstallTestRow(*m.app, SCREEN_MAIN_MENU, main);
    InstallTestRow(*m.app, SCREEN_GAME_MENU, gameMenu);
    m.AddGameScreen();

    auto* credits = m.ShowAs<CMenuCredits>(SCREEN_CREDITS, -1);
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(m.app->mWidgetManager->mFocusWidget, credits);
    ButtonWidget& ok = *credits->mOkButton;
    EXPECT_EQ(ok.mId, 1);
    EXPECT_EQ(ok.mLabel, "OK");
    EXPECT_TRUE(ok.mDoFinger);
    m.Click(ok);
    EXPECT_EQ(m.app->mEffects, std::vector<int>({ SOUND_BUTTON, SOUND_SLIDE }));
    EXPECT_EQ(main.mExtras, std::vector<int>({ -1 }));
    EXPECT_EQ(credits->mSlideMode, SLIDE_LEFT);

    credits = m.ShowAs<CMenuCredits>(SCREEN_CREDITS, 1);
    // Enter is sent to the manager, not to the screen, so this also relies on the newly shown
    // credits having the focus.
    m.app->mWidgetManager->KeyChar(13);
    EXPECT_EQ(m.app->mEffects, std::vector<int>({ SOUND_BUTTON, SOUND_SLIDE }));
    EXPECT_EQ(gameMenu.mExtras, std::vector<int>({ -1 }));
    EXPECT_EQ(m.app->mWidgetManager->mFocusWidget, m.app->mGame);
}

TEST(Credits, APressOrEnterWhileSlidingDoesNothing)
{
    MenuFixture m;
    auto* credits = m.ShowAs<CMenuCredits>(SCREEN_CREDITS, -1);
    credits->mSlideMode = SLIDE_LEFT;
    m.f.Tick();
    // Three routes are tried: a real click, the button's notification and the key. The two direct
    // calls bypass the manager, so the screen itself has to refuse them.
    m.Click(*credits->mOkButton);
    credits->ButtonReleased(1);
    credits->KeyChar(13);
    EXPECT_TRUE(m.app->mEffects.empty());
    EXPECT_EQ(credits->mSlideMode, SLIDE_LEFT);
}

TEST(Credits, TextsAreDrawnCentredInTheirFonts)
{
    MenuFixture m;
    auto* credits = m.ShowAs<CMenuCredits>(SCREEN_CREDITS, -1);
    const std::vector<DrawnText> drawn = m.DrawTexts(*credits);
    ASSERT_GE(drawn.size(), 6u);
    EXPECT_EQ(drawn[0].mText, "Credits");
    EXPECT_EQ(drawn[0].mFont, "general_black");
    EXPECT_EQ(drawn[0].mColor, Color(0, 0, 0));
    // Centred in (250, 105, 300, 24): 7 characters of 10 pixels.
    EXPECT_EQ(drawn[0].mX, 250 + (300 - 70) / 2);
    EXPECT_EQ(drawn[0].mY, 105 + 15);
    for (size_t i = 1; i < drawn.size(); ++i) {
        EXPECT_EQ(drawn[i].mFont, "stat_text") << i;
        EXPECT_EQ(drawn[i].mColor, Color(0, 0, 0)) << i;
    }
    EXPECT_EQ(drawn[1].mText, "Made by the Vorns project");
    // 25 characters of 10 pixels make 250, so in a box 440 wide from x 180 the text starts at 180
    // + 95 = 275.
    EXPECT_EQ(drawn[1].mX, 180 + (440 - 250) / 2);
}

} // namespace
