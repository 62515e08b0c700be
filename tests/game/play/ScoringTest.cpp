/*
 * Checks what a running game pays out and shows: score and progress bar, texts, coins, falling
 * gems and the countdown after a win. Tests start from Ticking(), set timers, profile slot 0 or
 * level data by hand, then call one game method or step Update() and read back the game, the
 * profile and the global statistics. Sounds and screen changes are read from what mApp recorded.
 * Level data, sound ids and the digit separator are globals, so the fixture sets or restores them
 * around each test.
 */
#include "PlayTestSupport.h"

#include "game/foundation/GameOptions.h"
#include "game/play/PlayRecords.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using KolviTest::ScriptedRandom;

namespace {

class Scoring : public KolviTest::PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        mApp.mGameScreen = true;
        // Two different ids let Count() tell the sounds apart.
        SOUND_FULL_BAR = 201;
        SOUND_BRULIK = 202;
        gLevelData = LevelData();
        // With a target of 1000 points, a score of 400 puts the bar's target at 0.4.
        gLevelData.mVariants[0].mScoreTarget = 1000;
    }
    void TearDown() override
    {
        SOUND_FULL_BAR = SOUND_BRULIK = 0;
        // ScoreTextGroupsDigits overwrites this global, so the comma is put back for the tests
        // that follow.
        std::strcpy(gDigitSeparator, ",");
        PlayTest::TearDown();
    }

    // A running chain-mode game (one empty chain slot) whose tick reaches
    // its common end.
    CGame& Ticking()
    {
        CGame& game = Playing(3);
        std::vector<Chain> slots(1);
        game.mChains.swap(slots);
        // The bar's pixel length is its shown fraction times this width, so 0.001 comes out as 0.2
        // pixels.
        game.mProgressRect.mWidth = 200;
        return game;
    }

    // Recorded sounds pile up during a test, so this is the total since the start, not since the
    // last call.
    int Count(int sound) const { return static_cast<int>(std::count(mApp.mSounds.begin(), mApp.mSounds.end(), sound)); }
};

} // namespace

// The target jumps to its new value at once, while the shown bar climbs by 0.001 an update. A full
// bar alone does not complete the level; that takes another award.
TEST_F(Scoring, TheBarFollowsTheTargetAndSnapsWithinAThousandth)
{
    CGame& game = Ticking();
    game.AddScore(1000);
    EXPECT_EQ(game.mProgressTarget, 1.0f);
    EXPECT_FALSE(game.mComplete);
    EXPECT_EQ(mProfile.mScore[0], 1000);
    EXPECT_EQ(gTotalScore, 1000);
    game.Update();
    EXPECT_EQ(game.mProgressShown, 0.001f);
    EXPECT_EQ(game.mProgressPixels, 0.001f * 200.0f);
    int updates = 1;
    float before = game.mProgressShown;
    // Comparing floats exactly works here only because the last step snaps to 1.0. The limit of
    // 2000, about twice the steps needed, ends the loop if the snap never comes.
    while (game.mProgressShown != 1.0f && updates < 2000) {
        before = game.mProgressShown;
        game.Update();
        ++updates;
        ASSERT_LE(game.mProgressShown, 1.0f);
    }
    EXPECT_EQ(game.mProgressShown, 1.0f);
    // The value before the last update must already be within one step of full, so the snap cannot
    // hide a larger jump.
    EXPECT_LE(1.0f - before, 0.001f);
    EXPECT_FALSE(game.mComplete);
    EXPECT_EQ(Count(SOUND_FULL_BAR), 0);
}

TEST_F(Scoring, TheFirstAwardAfterAFullBarCompletesTheLevelOnce)
{
    CGame& game = Ticking();
    game.mFullBarTimer = { 50, 0 };
    game.AddScore(400);
    EXPECT_FLOAT_EQ(game.mProgressTarget, 0.4f);
    // Filling the shown bar by hand saves about a thousand updates. Completion looks at the shown
    // bar, not at the target, which is still 0.4.
    game.mProgressShown = 1.0f;
    // Emptied so that the count below covers only what the next award emits.
    gParticleEffect.mEmitters.clear();
    game.AddScore(10);
    EXPECT_TRUE(game.mComplete);
    EXPECT_EQ(Count(SOUND_FULL_BAR), 1);
    // The timer was set with a duration of 50 and nothing remaining, so 50 here means that the
    // award started it.
    EXPECT_EQ(game.mFullBarTimer.mRemaining, 50);
    EXPECT_EQ(gParticleEffect.mEmitters.size(), 2u);
    EXPECT_FLOAT_EQ(game.mProgressTarget, 0.41f);

    // After completion the points still count, 400 + 10 + 5000 = 5410, but the bar's target stays
    // at 0.41 and neither the sound nor the emitters come again.
    game.AddScore(5000);
    EXPECT_FLOAT_EQ(game.mProgressTarget, 0.41f);
    EXPECT_EQ(Count(SOUND_FULL_BAR), 1);
    EXPECT_EQ(gParticleEffect.mEmitters.size(), 2u);
    EXPECT_EQ(mProfile.mScore[0], 5410);
    EXPECT_EQ(gTotalScore, 5410);
    EXPECT_EQ(game.mScoreText, "5,410");
    EXPECT_EQ(game.mLevelScore, 5410.0f);
}

TEST_F(Scoring, TheFullBarEmittersComeFromTheFullBarRectangle)
{
    CGame& game = Ticking();
    game.mFullBarTimer.mDuration = 50;
    // The four values come back below as the emitters' x, width, y and height, in that order.
    game.mProgressFullRect = LayoutRect { 300, 200, 20, 16 };
    game.mProgressShown = 1.0f;
    gParticleEffect.mEmitters.clear();
    game.AddScore(1);
    ASSERT_EQ(gParticleEffect.mEmitters.size(), 2u);
    for (const ParticleEmitter& e : gParticleEffect.mEmitters) {
        EXPECT_EQ(e.mSpawnX, 300);
        EXPECT_EQ(e.mSpawnWidth, 200);
        EXPECT_EQ(e.mSpawnY, 20);
        EXPECT_EQ(e.mSpawnHeight, 16);
        EXPECT_EQ(e.mState, 3);
        EXPECT_EQ(e.mLife, 150);
        EXPECT_EQ(e.mFadeDelay, 30);
    }
    EXPECT_EQ(gParticleEffect.mEmitters[0].mCount, 70);
    EXPECT_EQ(gParticleEffect.mEmitters[1].mCount, 20);
}

TEST_F(Scoring, TheTargetStaysWithinZeroAndOne)
{
    CGame& game = Ticking();
    // A score of -300 would put the target at -0.3, and the later 5000 would take it far above 1;
    // both are held at the limits.
    game.AddScore(-300);
    EXPECT_EQ(game.mProgressTarget, 0.0f);
    game.AddScore(5000);
    EXPECT_EQ(game.mProgressTarget, 1.0f);
}

TEST_F(Scoring, ScoreTextGroupsDigits)
{
    CGame& game = Ticking();
    struct Case {
        int32_t mScore;
        const char* mSeparator;
        const char* mText;
    };
    const Case cases[] = {
        { 1234567, ",", "1,234,567" },
        { 999, ",", "999" },
        { 1000, ",", "1,000" },
        { 1000, ".", "1.000" },
        { 0, ",", "0" },
        { 123456, ",", "123,456" },
        { 12345, "", "12345" },
    };
    for (const Case& c : cases) {
        std::strcpy(gDigitSeparator, c.mSeparator);
        // The text is built from the profile's score, so the test can write that directly and skip
        // AddScore.
        mProfile.mScore[0] = c.mScore;
        game.UpdateScoreText();
        EXPECT_EQ(game.mScoreText, c.mText);
    }
    mProfile.mLives[0] = 4;
    mProfile.mGold[0] = 17;
    game.UpdateLivesText();
    game.UpdateCoinsText();
    EXPECT_STREQ(game.mLivesText, "4");
    EXPECT_STREQ(game.mCoinsText, "17");
}

// Pause and show alternate: the 2500 updates of pause bring the first coin at update 2501, 700
// more take it away at 3201, and another 2500 bring the second at 5701. The intro timer runs
// during the first 500 updates and does not delay this.
TEST_F(Scoring, CoinsComeAfterThePauseShowAndPauseAgain)
{
    CGame& game = Ticking();
    gLevelData.mVariants[0].mEvents = { { 300, 200 }, { 500, 250 } };
    gLevelData.mVariants[0].mEventCount = 2;
    game.mCoinPauseTimer = { 2500, 0 };
    game.mCoinShownTimer = { 700, 0 };
    game.mIntroTimer = { 500, 500 };
    std::vector<int> shownAt;
    std::vector<int> goneAt;
    // 6000 updates end after the second coin appears but before its 700 updates are over, hence
    // two appearances and one disappearance.
    for (int update = 1; update <= 6000; ++update) {
        // An index of -1 means that no coin is out, so a change to or from -1 across one update
        // marks an appearance or a disappearance.
        const bool before = gCoinEventIndex != -1;
        game.Update();
        const bool after = gCoinEventIndex != -1;
        if (!before && after)
            shownAt.push_back(update);
        if (before && !after)
            goneAt.push_back(update);
    }
    ASSERT_EQ(shownAt.size(), 2u);
    EXPECT_EQ(shownAt[0], 2501);
    ASSERT_EQ(goneAt.size(), 1u);
    EXPECT_EQ(goneAt[0], 3201);
    EXPECT_EQ(shownAt[1], 5701);
}

TEST_F(Scoring, NoCoinWithoutSpots)
{
    CGame& game = Ticking();
    game.mCoinPauseTimer = { 2500, 0 };
    game.mCoinShownTimer = { 700, 0 };
    // This runs well past update 2501, when a level with spots would show its first coin.
    for (int update = 1; update <= 3000; ++update)
        game.Update();
    EXPECT_EQ(gCoinEventIndex, -1);
    EXPECT_FALSE(game.mCoinPauseTimer.IsRunning());
}

TEST_F(Scoring, DeclaredSpotsWithAnEmptyListOnlyRestartThePause)
{
    CGame& game = Ticking();
    // The count alone lets the pause run, while the list it refers to stays empty.
    gLevelData.mVariants[0].mEventCount = 3;
    game.mCoinPauseTimer = { 2500, 0 };
    game.mCoinShownTimer = { 700, 0 };
    for (int update = 1; update <= 5100; ++update)
        game.Update();
    EXPECT_EQ(gCoinEventIndex, -1);
    // 5100 updates outlast two pauses of 2500, so a timer still running must have been started
    // again.
    EXPECT_TRUE(game.mCoinPauseTimer.IsRunning());
}

TEST_F(Scoring, CollectingTheTwentiethCoinGivesALife)
{
    CGame& game = Ticking();
    game.mLivesRect = LayoutRect { 700, 40, 20, 30 };
    game.mCoinShownTimer = { 700, 300 };
    // Two short of twenty: the first call only reaches 19, and the second wraps the gold to 0 and
    // adds the life.
    mProfile.mGold[0] = 18;
    mProfile.mLives[0] = 2;
    gParticleEffect.mEmitters.clear();
    game.CollectCoin(280, 160);
    // Collecting ends the coin's showing at once, although 300 updates were left.
    EXPECT_EQ(game.mCoinShownTimer.mRemaining, 0);
    EXPECT_EQ(mProfile.mGold[0], 19);
    EXPECT_EQ(mProfile.mLives[0], 2);
    EXPECT_EQ(gStatCoins, 1);
    EXPECT_EQ(Count(SOUND_BRULIK), 1);
    ASSERT_EQ(gParticleEffect.mEmitters.size(), 2u);
    EXPECT_EQ(gParticleEffect.mEmitters[0].mSpawnX, 280);
    EXPECT_EQ(gParticleEffect.mEmitters[0].mSpawnWidth, 20);
    EXPECT_EQ(gParticleEffect.mEmitters[0].mSpawnY, 160);
    EXPECT_EQ(gParticleEffect.mEmitters[0].mCount, 70);
    EXPECT_EQ(gParticleEffect.mEmitters[0].mStartTicks, 6);
    EXPECT_EQ(gParticleEffect.mEmitters[1].mFade, 0);
    EXPECT_STREQ(game.mCoinsText, "19");

    game.CollectCoin(280, 160);
    EXPECT_EQ(mProfile.mGold[0], 0);
    EXPECT_EQ(mProfile.mLives[0], 3);
    EXPECT_EQ(gStatCoins, 2);
    EXPECT_STREQ(game.mCoinsText, "0");
    EXPECT_STREQ(game.mLivesText, "3");
    // Nothing clears the list between the calls: two emitters from the first coin, two from the
    // second and two for the life. Index 4 is therefore the first one at the lives display, 4 left
    // of its x of 700 and 10 above its y of 20.
    ASSERT_EQ(gParticleEffect.mEmitters.size(), 6u);
    EXPECT_EQ(gParticleEffect.mEmitters[4].mSpawnX, 696);
    EXPECT_EQ(gParticleEffect.mEmitters[4].mSpawnY, 10);
}

TEST_F(Scoring, GemsHeadForTheGunsSide)
{
    CGame& game = Ticking();
    game.mGun.mX = 300;
    // Speed: sign minus, spread up by 0.10; vy: down by 0.05; kind 2.
    const std::initializer_list<int> draws = { 0, 1, 10, 0, 5, 2 };
    {
        // Each script lives in its own block, so it is gone before the next one starts and all
        // three gems get the same draws.
        ScriptedRandom script(draws);
        game.SpawnFallingGem(300, 50);
    }
    {
        ScriptedRandom script(draws);
        game.SpawnFallingGem(100, 50);
    }
    {
        ScriptedRandom script(draws);
        game.SpawnFallingGem(500, 50);
    }
    ASSERT_EQ(game.mGems.size(), 3u);
    EXPECT_FLOAT_EQ(game.mGems[0].mVelX, -1.1f);
    // The drawn sign is minus for all three, yet the gem left of the gun flies right: its side of
    // the gun outweighs the draw.
    EXPECT_FLOAT_EQ(game.mGems[1].mVelX, 1.1f);
    EXPECT_FLOAT_EQ(game.mGems[2].mVelX, -1.1f);
    EXPECT_FLOAT_EQ(game.mGems[0].mVelY, -1.25f);
    EXPECT_EQ(game.mGems[0].mKind, 2);
    EXPECT_EQ(game.mGems[0].mImage, gGameImages.mDiamonds[2]);
    EXPECT_EQ(game.mGems[0].mDrag, 0.01f);
    EXPECT_EQ(game.mGems[0].mGravity, 0.015f);
    EXPECT_EQ(gStatGems, 3);
}

TEST_F(Scoring, GemsFallWithDragAndGravityAndLeaveBelowTheWindow)
{
    CGame& game = Ticking();
    game.mUpdateCount = 1; // no trail this tick
    FallingGem fast;
    fast.mX = 100;
    fast.mY = 100;
    fast.mVelX = 0.5f;
    fast.mVelY = -1.0f;
    FallingGem slow = fast;
    slow.mVelX = -0.005f;
    FallingGem low = fast;
    // Just past the limit of 640. One step would lift it back to 639.5, so its removal shows that
    // the limit is tested before the move.
    low.mY = 640.5f;
    FallingGem edge = fast;
    edge.mY = 640.0f;
    game.mGems = { fast, slow, low, edge };
    game.Update();
    ASSERT_EQ(game.mGems.size(), 3u);
    // The gem moves by its old speed first; drag and gravity change the speed afterwards.
    EXPECT_EQ(game.mGems[0].mX, 100.5f);
    EXPECT_EQ(game.mGems[0].mY, 99.0f);
    EXPECT_EQ(game.mGems[0].mVelX, 0.5f - 0.01f);
    EXPECT_EQ(game.mGems[0].mVelY, -1.0f + 0.015f);
    // A speed smaller than the drag of 0.01 is left alone, as subtracting the drag would turn the
    // gem around.
    EXPECT_EQ(game.mGems[1].mVelX, -0.005f);
    // The gem at exactly 640 stays and moves up by one. It sits at index 2 because the lower gem
    // was erased before it.
    EXPECT_EQ(game.mGems[2].mY, 639.0f);
}

TEST_F(Scoring, ACaughtGemPaysAThousandAndUsesUpAPlainShot)
{
    CGame& game = Ticking();
    Piece shot;
    shot.mX = 100;
    shot.mY = 100;
    shot.mColor = 3;
    shot.mState = PIECE_FLYING;
    game.mShots = { shot };
    FallingGem far;
    far.mX = 200;
    far.mY = 200;
    FallingGem near;
    // Offsets of 10.6 and 11.9 give a squared distance of about 254, inside the catch limit of
    // 300.
    near.mX = 110.6f;
    near.mY = 111.9f;
    near.mKind = 1;
    game.mGems = { far, near };
    gParticleEffect.mEmitters.clear();
    EXPECT_TRUE(game.CatchGem(game.mShots.begin()));
    EXPECT_EQ(game.mGems.size(), 1u);
    // The catch erases the shot, so the iterator passed in must not be used again.
    EXPECT_TRUE(game.mShots.empty());
    EXPECT_EQ(mProfile.mScore[0], 1000);
    EXPECT_EQ(Count(SOUND_BRULIK), 1);
    const ScorePopup& popup = game.mPopups.mEntries[0];
    EXPECT_TRUE(popup.mActive);
    EXPECT_EQ(popup.mX, 80 - 60);
    EXPECT_EQ(popup.mY, 111);
    EXPECT_EQ(popup.mColour, 1);
    EXPECT_EQ(popup.mFirstLine, "1000");
    ASSERT_EQ(gParticleEffect.mEmitters.size(), 3u);
    const ParticleEmitter& caught = gParticleEffect.mEmitters[0];
    // Positions lose their fraction: 110.6 becomes 110 and 111.9 becomes 111.
    EXPECT_EQ(caught.mSpawnX, 110);
    EXPECT_EQ(caught.mSpawnWidth, 10);
    EXPECT_EQ(caught.mSpawnY, 111);
    EXPECT_EQ(caught.mColor.mGreen, 107);
    EXPECT_EQ(caught.mLife, 200);
}

TEST_F(Scoring, NinjasAndRocketsFlyOnAfterAGem)
{
    CGame& game = Ticking();
    for (int kind : { KIND_NINJA, KIND_ROCKET }) {
        Piece shot;
        shot.mX = 100;
        shot.mY = 100;
        shot.mKind = kind;
        game.mShots = { shot };
        FallingGem gem;
        gem.mX = 100;
        // 17 pixels away gives 289, just inside the limit of 300; the 17.4 further down gives
        // about 303 and misses.
        gem.mY = 117;
        game.mGems = { gem };
        EXPECT_TRUE(game.CatchGem(game.mShots.begin()));
        EXPECT_EQ(game.mShots.size(), 1u);
        EXPECT_TRUE(game.mGems.empty());
    }
    Piece shot;
    shot.mX = 100;
    shot.mY = 100;
    game.mShots = { shot };
    FallingGem gem;
    gem.mX = 100;
    gem.mY = 117.4f; // squared distance above 300
    game.mGems = { gem };
    EXPECT_FALSE(game.CatchGem(game.mShots.begin()));
}

TEST_F(Scoring, TheWinCountdownLeavesAfter498Updates)
{
    CGame& game = Ticking();
    // The screen change comes on update 498, two updates before a count of 500 would run out, and
    // it switches input off.
    game.mWinTimer = { 500, 500 };
    for (int i = 0; i < 497; ++i)
        game.Update();
    EXPECT_TRUE(mApp.mCalls.empty());
    game.Update();
    ASSERT_EQ(mApp.mCalls.size(), 1u);
    EXPECT_EQ(mApp.mCalls[0], "change 1 11 7 -1");
    EXPECT_FALSE(game.mInputOn);
}
