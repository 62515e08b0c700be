/*
 * Plays fixture levels through a PlaySession and checks at which update things happen. Start opens
 * the session, Step runs one update and Run several, and the tests then read the game's fields,
 * globals such as gBonusTicks, and the text log of the session's context. Updates count from 1,
 * and several tests turn on update 250, half of the 500 tick intro, when aiming, the progress
 * display and the bonus counter begin. Fields changed by hand between steps take effect in the
 * next step.
 */
#include "game/foundation/DecorLayer.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/Particles.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "game/play/testing/LevelFixtures.h"
#include "game/play/testing/PlaySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

using namespace Kolvi;

namespace {

class GameTick : public ::testing::Test {
protected:
    // The reference belongs to a game held by mSession. A failed start is reported with its error
    // text through EXPECT, because gtest's fatal assertions need a function that returns void.
    CGame& Start(int mode = MODE_ADVENTURE, const SessionProfile& profile = SessionProfile())
    {
        std::string error;
        EXPECT_TRUE(mSession.Start(MakeFixtureLevel(mode), mode, 11, profile, error)) << error;
        return *mSession.Game();
    }
    // The updates (1-based) at which the log got the entry.
    std::vector<int> UpdatesOf(const std::string& entry, int updates)
    {
        std::vector<int> at;
        for (int i = 1; i <= updates; ++i) {
            // The log only grows here, so its size before the step marks where the new entries
            // begin. An entry logged twice in one step yields that update twice.
            const size_t before = mSession.Context().mLog.size();
            mSession.Step();
            const std::vector<std::string>& log = mSession.Context().mLog;
            for (size_t k = before; k < log.size(); ++k) {
                if (log[k] == entry)
                    at.push_back(i);
            }
        }
        return at;
    }

    PlaySession mSession;
};

} // namespace

TEST_F(GameTick, TheStartSoundAndMusicComeOnceAtUpdate70)
{
    Start();
    // Running on to update 600 also shows that the sound is not repeated.
    const std::vector<int> start = UpdatesOf("sound " + std::to_string(SOUND_START), 600);
    EXPECT_EQ(start, std::vector<int> { 70 });
    const std::vector<std::string>& log = mSession.Context().mLog;
    EXPECT_EQ(std::count(log.begin(), log.end(), "music fade in 1 0 0.0005 loop"), 1);
}

TEST_F(GameTick, TheGunAimsExactlyAtUpdate250)
{
    CGame& game = Start();
    // The mouse moves at update 5, long before the gun may follow. The angle must be untouched up
    // to update 249 and change at 250 without another event.
    std::vector<ScriptEvent> script(1);
    script[0].mUpdate = 5;
    script[0].mKind = ScriptEvent::MOVE;
    script[0].mX = 150;
    script[0].mY = 200;
    mSession.SetScript(script);
    const float angle = game.mGun.mAngle;
    mSession.Run(249);
    EXPECT_EQ(game.mGun.mAngle, angle);
    mSession.Step();
    EXPECT_NE(game.mGun.mAngle, angle);
}

TEST_F(GameTick, NothingPlaysDuringTheIntro)
{
    CGame& game = Start();
    // Gives the progress display something to climb to; without a score, its standing at zero
    // would prove nothing. Its first step, at update 250, is 0.001.
    game.AddScore(5000);
    const int32_t bonusTicks = gBonusTicks;
    mSession.Run(249);
    EXPECT_EQ(game.mProgressShown, 0.0f);
    EXPECT_EQ(gBonusTicks, bonusTicks);
    EXPECT_EQ(game.mBackTimer.mRemaining, 0);
    mSession.Step();
    EXPECT_EQ(game.mProgressShown, 0.001f);
    EXPECT_EQ(gBonusTicks, bonusTicks + 1);
}

TEST_F(GameTick, FrozenTheVeilClimbsAndOnlyTheFirstStepsRun)
{
    CGame& game = Start();
    mSession.Run(300);
    game.mPopups.SpawnAt(100, 0, POPUP_COMBO, 300, 300, 1);
    game.mGems.push_back(FallingGem { 200, 200, 0, 0 });
    // Freezing at 301 and thawing at 501 makes the 200 updates run below exactly the frozen ones.
    std::vector<ScriptEvent> script(2);
    script[0].mUpdate = 301;
    script[0].mKind = ScriptEvent::FREEZE;
    script[1].mUpdate = 501;
    script[1].mKind = ScriptEvent::THAW;
    mSession.SetScript(script);
    const int32_t tick = game.mUpdateCount;
    const int32_t bannerLeft = game.mBanner.mRemaining;
    mSession.Run(200);
    // The veil climbs to 128 and stays there, although 200 updates pass. After the thaw it falls
    // by 1 per update: 127 after the first, 117 after ten more.
    EXPECT_EQ(game.mOverlayAlpha, 128);
    EXPECT_EQ(game.mUpdateCount, tick);
    // The intro had 500 - 300 = 200 ticks left and stands still while frozen; the banner, the
    // pop-ups and the gems go on.
    EXPECT_EQ(game.mIntroTimer.mRemaining, 200);
    EXPECT_EQ(game.mBanner.mRemaining, bannerLeft - 200);
    EXPECT_EQ(game.mPopups.mEntries[0].mActive, false);
    EXPECT_GT(game.mGems[0].mY, 200.0f);
    mSession.Step();
    EXPECT_EQ(game.mOverlayAlpha, 127);
    mSession.Run(10);
    EXPECT_EQ(game.mOverlayAlpha, 117);
    EXPECT_EQ(game.mUpdateCount, tick + 11);
}

TEST_F(GameTick, WithoutChainSlotsOnlyTheFirstStepsRun)
{
    CGame& game = Start(MODE_ACTION);
    mSession.Run(300);
    // Swapping leaves the game with no chain slots at all, while the old chains live on in this
    // local until the test ends.
    std::vector<Chain> none;
    game.mChains.swap(none);
    game.mPopups.SpawnAt(100, 0, POPUP_COMBO, 300, 300, 1);
    game.mGems.push_back(FallingGem { 200, 200, 0, 0 });
    const int32_t tick = game.mUpdateCount;
    const int32_t intro = game.mIntroTimer.mRemaining;
    const int32_t banner = game.mBanner.mRemaining;
    mSession.Run(3);
    EXPECT_EQ(game.mUpdateCount, tick);
    EXPECT_EQ(game.mIntroTimer.mRemaining, intro);
    // Unlike a freeze, missing chain slots stop the banner as well; pop-ups and gems still move.
    EXPECT_EQ(game.mBanner.mRemaining, banner);
    EXPECT_EQ(game.mPopups.mEntries[0].mAlpha, 249);
    EXPECT_GT(game.mGems[0].mY, 200.0f);
}

TEST_F(GameTick, TheDecorationsSettleOnceTheScreenStands)
{
    CGame& game = Start();
    EXPECT_EQ(gDecorState, DECOR_ARRIVING);
    // Overwritten by hand so that the moment the game writes the state again can be seen.
    gDecorState = DECOR_HIDDEN;
    // The screen slides in from 1,600 by 20 per update; the state follows
    // the update after it stands.
    mSession.Run(80);
    EXPECT_EQ(gDecorState, DECOR_HIDDEN);
    EXPECT_EQ(game.mSlideX, 0);
    mSession.Step();
    EXPECT_EQ(gDecorState, DECOR_IN_PLACE);
}

TEST_F(GameTick, BonusesArePlacedEveryInterval)
{
    CGame& game = Start();
    mSession.Run(249);
    // The counter waits at -1200 until update 250 and then rises by 1 per update, so 2400 updates
    // bring it to 1200 and the next one back to 0. Starting below zero makes the first wait about
    // twice as long as a later one.
    EXPECT_EQ(gBonusTicks, -1200);
    mSession.Run(2400);
    EXPECT_EQ(gBonusTicks, 1200);
    mSession.Step();
    EXPECT_EQ(gBonusTicks, 0);
    // Once the level is lost the counter stands still; otherwise it would be 1 after this step.
    game.mLost = true;
    mSession.Step();
    EXPECT_EQ(gBonusTicks, 0);
}

TEST_F(GameTick, EndOfALifeRestartsWithoutReadingTheFile)
{
    SessionProfile profile;
    profile.mLives = 2;
    CGame& game = Start(MODE_ADVENTURE, profile);
    PlayerProfile& p = mSession.Context().Profile();
    // All three modes get a saved game, to show that the end of one life empties every name and
    // not just that of the mode played.
    for (int mode = 0; mode < 3; ++mode)
        std::strcpy(p.mSavedGame[mode], "save/x.sav");
    // With the level file gone, the restart can succeed only from what is already in memory.
    std::filesystem::remove(LevelFileName(MODE_ADVENTURE, 0, 1, 1));
    mSession.Run(600);
    game.EndLostLevel();
    EXPECT_EQ(p.mLives[0], 1);
    for (int mode = 0; mode < 3; ++mode)
        EXPECT_EQ(p.mSavedGame[mode][0], '\0');
    // The intro is back at its full length, so the level starts over.
    EXPECT_EQ(game.mIntroTimer.mRemaining, 500);
    EXPECT_TRUE(game.mInputOn);
    EXPECT_STREQ(game.mLivesText, "1");
}

TEST_F(GameTick, GameOverWithAPlaceInTheTableOpensTheDialog)
{
    SessionProfile profile;
    profile.mLives = 0;
    profile.mScore = 4500;
    CGame& game = Start(MODE_ADVENTURE, profile);
    // Three empty tables, one for each mode, so that any score finds a place, here row 0.
    gHighScores.assign(3, {});
    PlayerProfile& p = mSession.Context().Profile();
    p.mModeStarted[0] = 1;
    game.EndLostLevel();
    ASSERT_FALSE(mSession.Context().mLog.empty());
    EXPECT_EQ(mSession.Context().mLog.back(),
        "dialog 1 184 175 431x249 row 0 \"Well done, Tester\" \"You earned\" \"4,500\" \"Excellent\"");
    // The profile is back at its starting values while the table keeps 4500, so the score must be
    // entered before it is wiped.
    EXPECT_EQ(p.mScore[0], 0);
    EXPECT_EQ(p.mLives[0], 3);
    EXPECT_EQ(p.mModeStarted[0], 0);
    EXPECT_FALSE(game.mInputOn);
    ASSERT_EQ(gHighScores[0].size(), 1u);
    EXPECT_EQ(gHighScores[0][0].mScore, 4500);
    // The tables are global and would otherwise reach later tests.
    gHighScores.clear();
}

TEST_F(GameTick, GameOverWithoutAPlaceGoesToTheMainMenu)
{
    SessionProfile profile;
    profile.mLives = 0;
    profile.mScore = 10;
    CGame& game = Start(MODE_ACTION, profile);
    gHighScores.assign(3, {});
    // Ten scores from 100000 down to 99991 fill the table of the action mode, so 10 points find no
    // place. The profile is reset all the same.
    for (int i = 0; i < 10; ++i)
        gHighScores[2].push_back(ScoreEntry { "Best", 100000 - i });
    game.EndLostLevel();
    EXPECT_EQ(mSession.Context().mLog.back(), "screen 2 2 7 -1");
    EXPECT_FALSE(game.mInputOn);
    EXPECT_EQ(mSession.Context().Profile().mScore[2], 0);
    gHighScores.clear();
}
