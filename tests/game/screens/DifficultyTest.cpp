/*
 * Presses buttons on the difficulty screen by calling ButtonReleased directly and compares the
 * profile, the high score tables and the recorded sounds and screen changes. A profile is prepared
 * first, then the screen arrives, then the press is made, because the choice both reads the
 * profile (to pick help or map) and resets it.
 */
#include "support/game/StartScreensSupport.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/SkillMenus.h"

#include <gtest/gtest.h>

#include <cstring>

// The difficulty screen: the choice resets the mode and leads to the help
// screen before the very first game, else to the map.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// The ids run against the difficulties: button 1 gives 2, button 2 gives 1 and button 3 gives 0.
struct DiffCase {
    int mId;
    int mDifficulty;
};

TEST(DifficultyScreen, EachChoiceSetsItsDifficultyAndStartsTheMode)
{
    StartScreenFixture s(FreshProfile("abc"), MODE_ARCADE);
    s.app->mForward = false;
    for (const DiffCase c : { DiffCase { 1, 2 }, DiffCase { 2, 1 }, DiffCase { 3, 0 } }) {
        SCOPED_TRACE(c.mId);
        PlayerProfile profile = FreshProfile("abc");
        profile.mScore[MODE_ARCADE] = 5000;
        profile.mLives[MODE_ARCADE] = 1;
        // 7 is none of the three results, so even the choice that writes 0 is seen to have
        // written.
        profile.mDifficulty[MODE_ARCADE] = 7;
        std::strcpy(profile.mSavedGame[MODE_ARCADE], "save\\abc0111.sav");
        s.SetProfile(profile);
        // The tables are global and a choice adds the old score of 5000 to one of them. Without
        // emptying them here, the second pass would find two entries instead of one.
        gHighScores.assign(3, HighScoreTable());
        auto* screen = static_cast<CDiffMenu*>(s.Arrive(SCREEN_DIFFICULTY));
        ASSERT_NE(screen, nullptr);
        screen->ButtonReleased(c.mId);
        EXPECT_EQ(s.Profile().mDifficulty[MODE_ARCADE], c.mDifficulty);
        EXPECT_EQ(s.Profile().mModeStarted[MODE_ARCADE], 1);
        EXPECT_EQ(s.Profile().mScore[MODE_ARCADE], 0);
        EXPECT_EQ(s.Profile().mLives[MODE_ARCADE], 3);
        EXPECT_EQ(s.Profile().mSavedGame[MODE_ARCADE][0], '\0');
        // The last game's score entered the table before the reset.
        ASSERT_EQ(gHighScores[MODE_ARCADE].size(), 1u);
        EXPECT_EQ(gHighScores[MODE_ARCADE][0].mScore, 5000);
        EXPECT_EQ(s.app->mEffects, std::vector<int>({ SOUND_BUTTON }));
        EXPECT_EQ(s.app->mChanges, std::vector<std::string>({ "1 6 5 0" }));
    }
}

struct FirstGameCase {
    uint8_t mHelpFlag;
    int mMaxPass;
    int mMaxStage;
    int mMaxLevel;
    const char* mChange;
};

TEST(DifficultyScreen, OnlyTheVeryFirstGameWithHelpOnShowsTheHelp)
{
    // The first row meets all the conditions for the help: flag 0, pass 0, stage 1, level 1. The
    // other rows change one field apiece, and that alone is enough to lead to the map. A flag of 1
    // therefore turns the help off.
    const FirstGameCase cases[] = {
        { 0, 0, 1, 1, "1 6 5 0" },
        { 0, 0, 1, 2, "1 4 5 -1" },
        { 0, 0, 2, 1, "1 4 5 -1" },
        { 0, 1, 1, 1, "1 4 5 -1" },
        { 1, 0, 1, 1, "1 4 5 -1" },
    };
    StartScreenFixture s(FreshProfile("abc"), MODE_ADVENTURE);
    s.app->mForward = false;
    for (const FirstGameCase& c : cases) {
        SCOPED_TRACE(c.mChange);
        PlayerProfile profile = FreshProfile("abc");
        profile.mHelpFlag[MODE_ADVENTURE] = c.mHelpFlag;
        profile.mMaxPass[MODE_ADVENTURE] = c.mMaxPass;
        profile.mMaxStage[MODE_ADVENTURE] = c.mMaxStage;
        profile.mMaxLevel[MODE_ADVENTURE] = c.mMaxLevel;
        s.SetProfile(profile);
        auto* screen = static_cast<CDiffMenu*>(s.Arrive(SCREEN_DIFFICULTY));
        screen->ButtonReleased(3);
        EXPECT_EQ(s.app->mChanges, std::vector<std::string>({ c.mChange }));
    }
}

TEST(DifficultyScreen, BackOtherIdsAndPressesWhileSliding)
{
    StartScreenFixture s(FreshProfile("abc"));
    s.app->mForward = false;
    auto* screen = static_cast<CDiffMenu*>(s.Arrive(SCREEN_DIFFICULTY));
    ASSERT_EQ(screen->mButtons.size(), 4u);
    EXPECT_EQ(screen->mButtons[0]->mLabel, "Back");
    EXPECT_EQ(screen->mButtons[0]->mButtonImage, screen->mSmallImage);
    EXPECT_EQ(screen->mButtons[1]->mButtonImage, screen->mBigImage);
    EXPECT_NE(screen->mSmallImage, nullptr);
    EXPECT_NE(screen->mBigImage, nullptr);

    // An unknown id still clicks, but starts no mode and asks for no screen.
    screen->ButtonReleased(7);
    EXPECT_EQ(s.app->mEffects, std::vector<int>({ SOUND_BUTTON }));
    EXPECT_TRUE(s.app->mChanges.empty());
    EXPECT_EQ(s.Profile().mModeStarted[0], 0);

    screen->ButtonReleased(0);
    EXPECT_EQ(s.app->mChanges, std::vector<std::string>({ "2 2 5 -1" }));

    // Still sliding in: the press is ignored without a sound.
    s.ClearRecords();
    // Any press made with the slide offset at 20 must be dropped before the sound, unlike the
    // unknown id above, which is dropped after it.
    screen->mSlideX = 20;
    screen->ButtonReleased(3);
    EXPECT_TRUE(s.app->mEffects.empty());
    EXPECT_TRUE(s.app->mChanges.empty());
    EXPECT_EQ(s.Profile().mModeStarted[0], 0);
}

} // namespace
