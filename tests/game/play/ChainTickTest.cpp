/*
 * Runs a game tick by tick and checks what Update does with flying shots, the run-out after a
 * completed level, the fenix runners and the eye markers. A test builds a chain with Segment, puts
 * shots or runners straight into the game's own lists, calls Update and reads the outcome from the
 * same game. The pairs given to Segment are track position and colour from the rear, so the first
 * is the tail with the final piece and the last is the head. Scores, sounds and timers carry over
 * between the updates of one test, so the order of its steps matters.
 */
#include "ChainTestSupport.h"

#include "game/foundation/Profiles.h"

#include <cmath>

using namespace Kolvi;
using KolviTest::ScriptedRandom;

namespace {

class ChainTick : public KolviTest::ChainTest {
protected:
    // A shot far from every chain.
    Piece& Shot(CGame& game, float x, float y, int32_t kind, uint32_t colour = 0)
    {
        // The returned reference points into mShots, whose elements may move when it grows, so a
        // test finishes with one shot before it adds the next.
        Piece shot;
        shot.mX = x;
        shot.mY = y;
        shot.mKind = kind;
        shot.mColor = colour;
        shot.mState = PIECE_FLYING;
        game.mShots.push_back(shot);
        return game.mShots.back();
    }
    // A fenix runner of the kind at the position on track 0.
    static Piece Runner(int32_t kind, float trackPos)
    {
        Piece runner;
        runner.mKind = kind;
        runner.mTrackData = &gLevelData.mTracks[0];
        runner.mTrackPos = trackPos;
        // The speed is negative because a fenix runs from the head towards the tail. The tests in
        // which it eats or recolours therefore place it a few units above the head's position.
        runner.mSpeed = -2.4f;
        runner.mState = PIECE_PLACED;
        return runner;
    }
    void Complete(CGame& game)
    {
        game.mComplete = true;
        game.mInputOn = true;
        // With the win timer cleared, a running timer after a later Update can only come from that
        // Update.
        game.mWinTimer = {};
    }
};

} // namespace

TEST_F(ChainTick, ARocketLeavingTheScreenPaysItsCountEvenWithoutItsCopy)
{
    CGame& game = Game();
    Segment(game, 0, { { 10, 8 }, { 19, 1 } });
    game.mStopTimer = { 600, 600 };
    // For a rocket the colour field holds the count it is paid for, at 100 points each: 3 gives
    // 300 here, and the 2 of the second rocket brings the level score to 500.
    Piece& rocket = Shot(game, 900, 100, KIND_ROCKET, 3);
    rocket.mCarrying = false; // a continued game keeps no carried copies
    game.Update();
    EXPECT_TRUE(game.mShots.empty());
    EXPECT_EQ(game.mLevelScore, 300.0f);

    Piece& carried = Shot(game, 900, 100, KIND_ROCKET, 2);
    game.mCarriedPieces.push_back(Piece());
    game.mCarriedPieces.back().mX = 50;
    // The shot refers to its copy by an iterator, so the copy has to be in the list first;
    // std::prev of the end is the element just added. The rocket's exit must also remove that
    // copy, which the last check proves.
    carried.mCarried = std::prev(game.mCarriedPieces.end());
    carried.mCarrying = true;
    game.Update();
    EXPECT_EQ(game.mLevelScore, 500.0f);
    EXPECT_TRUE(game.mCarriedPieces.empty());
}

TEST_F(ChainTick, APlainShotOffScreenEndsTheCombo)
{
    CGame& game = Game();
    Segment(game, 0, { { 10, 8 }, { 19, 1 } });
    // The combo starts above 0 so that the reset by the lost shot can be seen.
    game.mCombo = 4;
    Shot(game, -200, 100, KIND_PLAIN, 1);
    game.Update();
    EXPECT_EQ(game.mCombo, 0);
}

TEST_F(ChainTick, ANinjaSplitsAtItsHeightAndTheRocketsFlyOn)
{
    CGame& game = Game();
    Segment(game, 0, { { 10, 8 }, { 19, 1 } });
    gNinjaSplitY = 200;
    // The height is tested before the move: at 201 the shot is still below the line at 200, so the
    // first tick only moves it to 199. The second tick finds it past the line and turns one shot
    // into four.
    Piece& ninja = Shot(game, 400, 201, KIND_NINJA);
    ninja.mVelY = -2;
    game.Update();
    EXPECT_EQ(game.mShots.size(), 1u);
    EXPECT_EQ(game.mShots[0].mY, 199.0f);
    game.Update();
    ASSERT_EQ(game.mShots.size(), 4u);
    EXPECT_EQ(Count(SOUND_NINJA), 1);
    // The shot itself and the copies, scanned after it, moved in this tick.
    EXPECT_FLOAT_EQ(game.mShots[0].mX, 400.0f + std::sin(-2.3f) * -8.0f);
    EXPECT_FLOAT_EQ(game.mShots[1].mX, 400.0f + std::sin(0.785f) * -8.0f);
}

TEST_F(ChainTick, TheDrunkDriftChangesEveryFortyTicks)
{
    CGame& game = Game();
    Segment(game, 0, { { 10, 8 }, { 19, 1 } });
    Piece& bomb = Shot(game, 400, 300, KIND_DRUNK_BOMB);
    bomb.mAngle = 0.0f;
    {
        // The inner block ends the script's life after one tick, so the number 3 serves the draw
        // of the drift and nothing later.
        ScriptedRandom r { 3 };
        game.Update();
    }
    EXPECT_TRUE(gDrunkDrift.mBackwards);
    EXPECT_FLOAT_EQ(gDrunkDrift.mX, std::sin(1.57f) * 3.0f);
    EXPECT_EQ(game.mDrunkTimer.mRemaining, 39);
    // The tick that draws the drift leaves the bomb where it was. The next one applies it, and as
    // the drift is backwards it is subtracted: 400 - 3 gives about 397.
    EXPECT_EQ(game.mShots[0].mX, 400.0f);
    game.Update();
    EXPECT_FLOAT_EQ(game.mShots[0].mX, 400.0f - std::sin(1.57f) * 3.0f);
}

TEST_F(ChainTick, ADeflectorTurnsAShotOnce)
{
    CGame& game = Game();
    Segment(game, 0, { { 10, 8 }, { 19, 1 } });
    LevelSpot spot;
    spot.mX = 400;
    spot.mY = 200;
    spot.mVelocityX = 1;
    spot.mVelocityY = -6;
    spot.mAngle = 0.3f;
    gLevelData.mVariants[0].mSpots = { spot };
    Shot(game, 405, 205, KIND_PLAIN, 1);
    {
        // The scripted 1 selects SOUND_STOLB_1 among the three deflector sounds.
        ScriptedRandom r { 1 };
        game.Update();
    }
    EXPECT_EQ(game.mShots[0].mX, 397.0f);
    EXPECT_EQ(game.mShots[0].mY, 190.0f);
    EXPECT_EQ(game.mShots[0].mAngle, 0.3f);
    EXPECT_EQ(Count(SOUND_STOLB_1), 1);
    // The shot is put back onto the spot to offer it a second hit. No script runs now, so a second
    // hit could pick another of the three sounds, and the check adds up all three counts.
    game.mShots[0].mX = 404;
    game.mShots[0].mY = 204;
    game.Update();
    EXPECT_EQ(Count(SOUND_STOLB_1) + Count(SOUND_STOLB_0) + Count(SOUND_STOLB_2), 1);
}

TEST_F(ChainTick, ARocketTakesTheCoinAndFliesOnAPlainShotIsUsedUp)
{
    CGame& game = Game();
    Segment(game, 0, { { 10, 8 }, { 19, 1 } });
    // The coin's point is 18 right of and below the shot's position, which is the middle of a
    // piece 36 wide.
    gLevelData.mVariants[0].mEvents = { { 418, 218 } };
    gCoinEventIndex = 0;
    Piece& rocket = Shot(game, 400, 200, KIND_ROCKET);
    // The velocity would take the rocket to 401, so the unchanged 400 shows that it does not move
    // in the tick in which it takes the coin.
    rocket.mVelX = 1;
    game.Update();
    ASSERT_EQ(game.mShots.size(), 1u);
    EXPECT_EQ(game.mShots[0].mX, 400.0f);
    EXPECT_EQ(gStatCoins, 1);
    game.mShots.clear();
    // The list has a single event, so the second shot meets a coin at the same place without the
    // test setting one up again.
    Shot(game, 400, 200, KIND_PLAIN, 1);
    game.Update();
    EXPECT_TRUE(game.mShots.empty());
    EXPECT_EQ(gStatCoins, 2);
}

TEST_F(ChainTick, AShotHitRestartsTheScanWithTheFirstShot)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 2 }, { 28, 3 } });
    game.mStopTimer = { 600, 600 };
    // The three speeds differ so that the final positions tell how often a shot moved. The first
    // goes to 502, the second joins the chain and leaves the list, then the scan begins again: the
    // first reaches 504 and the third 603. Going on from the old place would leave the first at
    // 502.
    Piece& first = Shot(game, 500, 100, KIND_ROCKET);
    first.mVelX = 2;
    Piece& second = Shot(game, At(chain, 2)->mX, At(chain, 2)->mY, KIND_PLAIN, 1);
    second.mVelX = 5;
    Piece& third = Shot(game, 600, 100, KIND_ROCKET);
    third.mVelX = 3;
    game.Update();
    ASSERT_EQ(game.mShots.size(), 2u);
    EXPECT_EQ(chain.mPieceList.size(), 4u);
    // The first shot moved twice (its own turn and the hit's rest), the
    // third once.
    EXPECT_EQ(game.mShots[0].mX, 504.0f);
    EXPECT_EQ(game.mShots[1].mX, 603.0f);
}

TEST_F(ChainTick, TheLoseBannerWaitsForTheLastChainAndNamesTheLivesLeft)
{
    struct Case {
        int32_t lives;
        const char* title;
        const char* text;
    };
    // One life and two lives share a title and differ in the text; no lives left changes the title
    // as well.
    const Case cases[] = { { 1, "TRY_AGAIN", "LAST_LIFE" }, { 2, "TRY_AGAIN", "LOST_LIVE" }, { 0, "GAME_OVER", "" } };
    for (const Case& c : cases) {
        CGame& game = Game();
        mProfile.mLives[0] = c.lives;
        game.mMode = 0;
        game.mLost = true;
        game.mLoseTimer = {};
        Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 1 } });
        game.Update();
        EXPECT_FALSE(game.mLoseTimer.IsRunning());
        chain.mActive = false;
        game.Update();
        // The timer still has its full 400 ticks here, so the tick that starts it does not count
        // it down. The banner lasts exactly as long.
        EXPECT_EQ(game.mLoseTimer.mRemaining, 400);
        EXPECT_EQ(game.mBanner.mDuration, 400);
        EXPECT_EQ(game.mBanner.mTitle, std::string(c.title));
        EXPECT_EQ(game.mBanner.mText, std::string(c.text));
    }
}

TEST_F(ChainTick, TheWinWaitsForTheRunOutAndTheLastChain)
{
    CGame& game = Game();
    mApp.mStage = 1;
    Complete(game);
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 1 } });
    game.mStopTimer = { 600, 600 };
    // Two things hold the win back at first, the active chain and the open run-out. The next
    // Update closes the run-out and starts the win timer in the same tick.
    game.mRunOutTracksLeft = 1;
    game.Update();
    EXPECT_FALSE(game.mWinTimer.IsRunning());
    chain.mActive = false;
    // A runner without a track counts as done and pays nothing.
    game.Update();
    EXPECT_EQ(game.mRunOutTracksLeft, 0);
    EXPECT_EQ(game.mLevelScore, 0.0f);
    EXPECT_EQ(game.mWinTimer.mRemaining, 500);
    EXPECT_EQ(game.mBanner.mTitle, "LEVEL_UP");
    EXPECT_EQ(game.mBanner.mText, "CONGRA");
    // The banner is 20 ticks shorter than the win timer, so it is over before the timer runs out.
    EXPECT_EQ(game.mBanner.mDuration, 480);
    EXPECT_EQ(Count(SOUND_WIN), 1);
    EXPECT_EQ(mApp.mCalls.back(), "stop music 2");
}

TEST_F(ChainTick, TheRunOutPaysForTheTrackTheChainsNeverReached)
{
    for (const float at : { 0.0f, 50.0f }) {
        Tracks(1, 104);
        CGame& game = Game();
        Complete(game);
        game.mRunOutTracksLeft = 1;
        // The target lies half a unit above the runner, so the runner has already passed it and
        // the first Update settles the track.
        game.mRunOutTarget[0] = at + 0.5f;
        game.mRunOutRunner.mTrackData = &gLevelData.mTracks[0];
        game.mRunOutRunner.mTrack = 0;
        game.mRunOutRunner.mTrackPos = at;
        game.mLevelScore = 0;
        game.Update();
        // The pay is a share of 10000 taken from the runner's own position, over the track's
        // points less four: at 50 of 100 half the track is left, which gives 5000, and at 0 the
        // whole 10000.
        EXPECT_EQ(game.mLevelScore, at == 0.0f ? 10000.0f : 5000.0f);
        EXPECT_EQ(game.mRunOutRunner.mColor, 3u);
        EXPECT_EQ(game.mRunOutTracksLeft, 0);
    }
}

TEST_F(ChainTick, TwoTracksRunOutOneAfterTheOtherWithTrailsBehindTheRunner)
{
    Tracks(2, 204);
    // The tracks get different lengths, 104 and 204 points, so that the pay and the new start
    // position show which track was used.
    gLevelData.mTracks[0].mPoints.resize(104);
    CGame& game = Game();
    Complete(game);
    game.mRunOutTracksLeft = 2;
    game.mRunOutTarget[0] = 60.0f;
    game.mRunOutTarget[1] = 10.0f;
    // The trail's mSpeed acts as a distance here: the six values 0 to 20 come back below as the
    // spacing behind the runner.
    for (int i = 0; i < 6; ++i)
        game.mRunOutTrails[i].mSpeed = 4.0f * static_cast<float>(i);
    Piece& runner = game.mRunOutRunner;
    runner.mTrackData = &gLevelData.mTracks[0];
    runner.mTrack = 0;
    runner.mTrackPos = 70.0f;
    runner.mSpeed = -1.6f;
    runner.mState = PIECE_PLACED;
    game.Update();
    EXPECT_FLOAT_EQ(runner.mTrackPos, 68.4f);
    // The trails are laid from where the runner stood before its step: 70 + 6 + 4k, not 68.4 + 6 +
    // 4k. They lie at higher positions, which is behind a runner that moves down the track.
    for (int k = 0; k < 6; ++k)
        EXPECT_FLOAT_EQ(game.mRunOutTrails[k].mTrackPos, 76.0f + 4.0f * static_cast<float>(k));
    // Position 50 is past the target of 60, and the pay follows the 50: (100 - 50) / 100 of 10000
    // is 5000. Counted from the target it would be 4000.
    runner.mTrackPos = 50.0f;
    game.Update();
    EXPECT_EQ(runner.mColor, 7u);
    EXPECT_EQ(game.mLevelScore, 5000.0f);
    EXPECT_EQ(runner.mTrack, 1);
    // The runner enters the next track four points before its end, 204 - 4. It goes on to pay a
    // full 10000 there, because the pay is a share and does not grow with the track.
    EXPECT_EQ(runner.mTrackPos, 200.0f);
    EXPECT_EQ(game.mRunOutTracksLeft, 1);
    runner.mTrackPos = 0.0f;
    game.Update();
    EXPECT_EQ(runner.mColor, 3u);
    EXPECT_EQ(game.mLevelScore, 15000.0f);
    EXPECT_EQ(game.mRunOutTracksLeft, 0);
}

TEST_F(ChainTick, TheRunOutRunnerStandsWhileAChainIsActiveOrTheLevelIsNotComplete)
{
    CGame& game = Game();
    game.mRunOutTracksLeft = 1;
    game.mRunOutTarget[0] = 10.0f;
    Piece& runner = game.mRunOutRunner;
    runner.mTrackData = &gLevelData.mTracks[0];
    // A single step would show as 198.4. Three states are tried in turn: level not complete,
    // complete with an active chain, and complete without one but lost.
    runner.mTrackPos = 200.0f;
    runner.mSpeed = -1.6f;
    game.Update();
    EXPECT_EQ(runner.mTrackPos, 200.0f);
    Complete(game);
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 1 } });
    game.mStopTimer = { 600, 600 };
    game.Update();
    EXPECT_EQ(runner.mTrackPos, 200.0f);
    chain.mActive = false;
    game.mLost = true;
    game.Update();
    EXPECT_EQ(runner.mTrackPos, 200.0f);
}

TEST_F(ChainTick, TheFenixEatsFromTheHeadAndPaysAtItsCopy)
{
    CGame& game = Game();
    // Colours 1, 2, 3, 0 repeat along the chain so that no two neighbours match and the fenix
    // alone removes pieces. The head ends up at 100 + 9 * 13 = 217.
    std::vector<std::pair<float, uint32_t>> pieces { { 100, 8 } };
    for (int i = 1; i < 14; ++i)
        pieces.push_back({ 100.0f + 9.0f * static_cast<float>(i), static_cast<uint32_t>(i % 4) });
    Chain& chain = Segment(game, 0, pieces);
    game.mStopTimer = { 600, 600 };
    game.mFenixTarget = &chain;
    const Piece runner = Runner(KIND_FENIX, 225.0f);
    game.mFenixRunners = { runner };
    int ticks = 0;
    // The cap of 200 ticks lets the test fail instead of hanging if the runner never finishes.
    while (!game.mFenixRunners.empty() && ticks < 200) {
        game.Update();
        ++ticks;
    }
    // The fenix stops at ten pieces although 13 plain ones are there; four of the 14 remain, and
    // ten pay 100 each.
    EXPECT_EQ(game.mFenixCount, 10);
    EXPECT_EQ(chain.mPieceList.size(), 4u);
    EXPECT_EQ(game.mLevelScore, 1000.0f);
    EXPECT_EQ(Count(SOUND_FENIX), 1);
    EXPECT_TRUE(game.mCarriedPieces.empty());
}

TEST_F(ChainTick, InAdventureTheFenixLeavesTheFinalPiece)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 100, 8 }, { 109, 1 }, { 118, 2 } });
    game.mStopTimer = { 600, 600 };
    game.mFenixTarget = &chain;
    const Piece runner = Runner(KIND_FENIX, 125.0f);
    game.mFenixRunners = { runner };
    for (int i = 0; i < 10 && !game.mFenixRunners.empty(); ++i)
        game.Update();
    EXPECT_TRUE(game.mFenixRunners.empty());
    EXPECT_EQ(game.mLevelScore, 200.0f);
    // Head and tail being the same piece means that the final piece alone is left; the two others
    // paid 100 each.
    EXPECT_EQ(chain.mHead, chain.mTail);
}

TEST_F(ChainTick, AFenixWithoutActiveChainsVanishesWithoutPaying)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 100, 8 }, { 109, 1 } });
    chain.mActive = false;
    game.mFenixTarget = &chain;
    // The count is above zero so that a payment would show in the score.
    game.mFenixCount = 3;
    Piece runner;
    runner.mKind = KIND_FENIX;
    game.mFenixRunners = { runner };
    game.Update();
    EXPECT_TRUE(game.mFenixRunners.empty());
    EXPECT_EQ(game.mLevelScore, 0.0f);
}

TEST_F(ChainTick, AFenixThatHadEatenBeforeAContinuedGamePaysAtItself)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 100, 8 }, { 109, 1 }, { 118, 2 } });
    game.mStopTimer = { 600, 600 };
    game.mFenixTarget = &chain;
    game.mFenixCount = 4;
    // At -1 the runner is already off the start of the track, so it ends in the first tick and
    // pays 100 for each of the four pieces in mFenixCount.
    Piece runner = Runner(KIND_FENIX, -1.0f);
    runner.mX = 250;
    runner.mY = 120;
    runner.mCarrying = false; // a continued game keeps no carried copies
    game.mFenixRunners = { runner };
    game.Update();
    EXPECT_TRUE(game.mFenixRunners.empty());
    EXPECT_EQ(game.mLevelScore, 400.0f);
    const ScorePopup& popup = game.mPopups.mEntries[0];
    EXPECT_TRUE(popup.mActive);
    EXPECT_EQ(popup.mFirstLine, "400");
    // The popup starts 60 left of the runner's own position, since there is no copy to take a
    // place from.
    EXPECT_EQ(popup.mX, 250 - 60);
    EXPECT_EQ(popup.mY, 120);
    EXPECT_EQ(chain.mPieceList.size(), 3u);
}

TEST_F(ChainTick, ARecolourFenixRecoloursUpToTheGapAndNeverTheTail)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 100, 8 }, { 109, 1 }, { 118, 2 } });
    game.mStopTimer = { 600, 600 };
    game.mFenixTarget = &chain;
    const Piece runner = Runner(KIND_RECOLOR_FENIX, 125.0f);
    game.mFenixRunners = { runner };
    game.Update();
    // The head's colour 2 spreads to the piece at 109, while the tail keeps its 8. All of it
    // happens within one tick.
    EXPECT_EQ(LinkedColours(chain), (std::vector<uint32_t> { 8, 2, 2 }));
    EXPECT_EQ(Count(SOUND_RECOLOR_FENIX), 1);
    EXPECT_TRUE(game.mFenixRunners.empty());

    // Pieces sit 9 apart, so the step from 59 to 100 is a gap. The head's 3 reaches the piece at
    // 100 and stops there; the 1 at 59 stays.
    Chain& gapped = Segment(game, 0, { { 50, 8 }, { 59, 1 }, { 100, 1 }, { 109, 3 } });
    game.mFenixTarget = &gapped;
    game.mFenixRunners = { runner };
    game.mFenixRunners[0].mTrackPos = 115.0f;
    game.Update();
    EXPECT_EQ(LinkedColours(gapped), (std::vector<uint32_t> { 8, 1, 3, 3 }));
}

TEST_F(ChainTick, TheEyeOpensNearTheEndAndTheDangerFollowsTheHead)
{
    CGame& game = Game();
    game.mFinalTargetImage = mShared.Add("final_target", 8);
    game.mEyeAlarmImage = mShared.Add("eye_alarm", 4);
    Chain& chain = Segment(game, 0, { { 150, 8 }, { 159, 1 }, { 195, 2 } });
    game.mStopTimer = { 600, 600 };
    EyeMarker& eye = game.mEyeMarkers[0];
    eye.mChain = &chain;
    eye.mEyePeriod = 10;
    game.Update();
    EXPECT_EQ(eye.mState, EYE_CLOSED);
    // The head alone is moved, from 195 to 201, which is enough to open the eye; the other pieces
    // do not matter for it.
    chain.mHead->mTrackPos = 201;
    game.Update();
    EXPECT_EQ(eye.mState, EYE_OPENING);
    EXPECT_EQ(eye.mAlpha, 3);
    EXPECT_EQ(gNearestChain, &chain);
    // The alpha rises by 3 a tick, so 253 would pass 255 and the eye becomes alarmed.
    eye.mAlpha = 253;
    game.Update();
    EXPECT_EQ(eye.mState, EYE_ALARMED);
    struct Case {
        float head;
        int32_t danger;
        int32_t period;
    };
    // The rows build on each other: the period drops by 2 when the danger rises and grows by 2
    // when it falls. That is why the head at 250 gives 8 in the first row and 6 in the last.
    const Case cases[] = { { 250, 1, 8 }, { 280, 4, 6 }, { 295, 7, 4 }, { 250, 1, 6 } };
    for (const Case& c : cases) {
        mApp.mSounds.clear();
        // The sound depends on the mouth level from before the tick, so it is read ahead of
        // Update.
        const int32_t before = eye.mMouthLevel;
        chain.mHead->mTrackPos = c.head;
        game.Update();
        EXPECT_EQ(eye.mDangerLevel, c.danger) << c.head;
        EXPECT_EQ(eye.mEyePeriod, c.period) << c.head;
        EXPECT_EQ(Count(SOUND_OPEN_MUND), c.danger > before ? 1 : 0);
        EXPECT_EQ(Count(SOUND_CLOSE_MUND), c.danger < before ? 1 : 0);
    }
    // The eye does not shut at once when the head falls back; it goes through the closing state.
    chain.mHead->mTrackPos = 150;
    game.Update();
    EXPECT_EQ(eye.mState, EYE_CLOSING);
}
