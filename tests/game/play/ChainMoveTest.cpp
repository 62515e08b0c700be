/*
 * Drives Chain::Update one tick at a time and checks how pieces move, touch, pop and reach the end
 * of the track. Pieces are laid at exact positions, given speeds or flags by hand, and examined
 * after one or a few updates. Many tests keep the stop timer running so that the drive from the
 * tail does not blur the effect under test. Score, combo, sounds and popups collect on the game
 * across the segments of a test, so later expectations build on earlier ones.
 */
#include "ChainTestSupport.h"

#include <cmath>

using namespace Kolvi;

namespace {

class ChainMove : public KolviTest::ChainTest { };

} // namespace

TEST(ChainSpacing, ClassesByCeilingAndByTruncation)
{
    struct Case {
        float pixels;
        int32_t spacing;
        int32_t match;
    };
    // The class is 2 for overlapping, 1 for touching and 0 for apart. Spacing rounds up, giving 2
    // up to 34, 1 up to 38 and 0 beyond; matching truncates, giving 2 below 36, 1 below 47 and 0
    // from there. So 34.2 pixels count as 35 for spacing (1) but as 34 for matching (2).
    const Case cases[] = { { 34.0f, 2, 2 }, { 34.2f, 1, 2 }, { 35.0f, 1, 2 }, { 35.8f, 1, 2 }, { 36.0f, 1, 1 },
        { 38.0f, 1, 1 }, { 38.2f, 0, 1 }, { 46.8f, 0, 1 }, { 47.0f, 0, 0 } };
    for (const Case& c : cases) {
        // Links between pieces are list positions, so the pair has to live in a list.
        std::list<Piece> list(2);
        Piece& back = list.front();
        Piece& front = list.back();
        back.mTrackPos = 10.0f;
        // Pixels are divided by 4 because positions are in track points, which lie 4 pixels apart.
        front.mTrackPos = 10.0f + c.pixels / 4.0f;
        back.mFront = std::next(list.begin());
        back.mHasFront = true;
        front.mBack = list.begin();
        front.mHasBack = true;
        EXPECT_EQ(back.FrontSpacing(), c.spacing) << c.pixels;
        EXPECT_EQ(front.BackSpacing(), c.spacing) << c.pixels;
        EXPECT_EQ(back.FrontMatchSpacing(), c.match) << c.pixels;
        EXPECT_EQ(front.BackMatchSpacing(), c.match) << c.pixels;
        // With this resize direction on the front piece, matching treats the pair as overlapping
        // at any distance, even at 47 pixels.
        front.mResizeDir = 3;
        EXPECT_EQ(back.FrontMatchSpacing(), 2) << c.pixels;
        // The result is -1 when there is no neighbour on the side asked about, which keeps it
        // distinct from 0 for a neighbour too far away.
        EXPECT_EQ(front.FrontSpacing(), -1);
        EXPECT_EQ(back.BackMatchSpacing(), -1);
    }
}

TEST_F(ChainMove, AnOverlapOfThirtyFourPixelsIsPushedToTouchingOnce)
{
    CGame& game = Game();
    // The first two pieces are 8.5 points or 34 pixels apart, the widest distance still classed as
    // overlapping.
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 18.5f, 1 }, { 40, 2 } });
    game.mStopTimer = { 600, 600 };
    chain.Update(game);
    const PiecePos a = At(chain, 0);
    const PiecePos b = At(chain, 1);
    // The push stops at 34.8 pixels rather than a full 36. That rounds up to 35, which is class 1,
    // so the second update finds no overlap and moves nothing.
    EXPECT_NEAR(TrackDistance(*a, *b), 34.8f, 1e-4f);
    EXPECT_EQ(a->FrontSpacing(), 1);
    chain.Update(game);
    EXPECT_NEAR(TrackDistance(*a, *b), 34.8f, 1e-4f);
}

TEST_F(ChainMove, ARollingPartBrakesOrIsDrawnBackByTheColourBehindTheGap)
{
    struct Case {
        uint32_t behind;
        float speed;
        float after;
    };
    // Behind the gap: another colour brakes; the same colour or a final
    // piece draws back, up to 1 point per tick.
    const Case cases[] = { { 2, -0.5f, -0.48f }, { 2, -0.01f, 0.0f }, { 1, -0.5f, -0.55f }, { 1, 0.0f, -0.05f },
        { 8, -0.3f, -0.35f }, { 1, -1.0f, -1.0f }, { 2, 0.3f, 0.28f }, { 1, 0.3f, 0.25f }, { 2, 0.0f, 0.0f } };
    for (const Case& c : cases) {
        CGame& game = Game();
        // The front two pieces form the rolling part, with 21 points or 84 pixels of gap behind
        // them.
        Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, c.behind }, { 40, 1 }, { 49, 3 } });
        game.mStopTimer = { 600, 600 };
        At(chain, 2)->mSpeed = c.speed;
        At(chain, 3)->mSpeed = c.speed;
        chain.Update(game);
        // Braking changes the speed by 0.02 towards 0 and stops there, so -0.01 becomes 0. Drawing
        // back subtracts 0.05 whatever the sign, so 0.3 becomes 0.25, and it holds at -1. Both
        // pieces are checked because the part must keep one speed.
        EXPECT_NEAR(At(chain, 2)->mSpeed, c.after, 1e-6f) << c.behind << " " << c.speed;
        EXPECT_NEAR(At(chain, 3)->mSpeed, c.after, 1e-6f) << c.behind << " " << c.speed;
    }
}

TEST_F(ChainMove, ATouchWhileTheRearStandsChecksTheMatchOnce)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 3 }, { 28, 1 }, { 37, 1 }, { 46, 2 } });
    game.mStopTimer = { 600, 600 };
    At(chain, 3)->mSpeed = -0.5f;
    At(chain, 4)->mSpeed = -0.5f;
    // An unset flag marks a contact not yet judged; Update checks for a match when the pieces
    // touch, then sets it so the same contact is not judged again.
    At(chain, 3)->mMatchedBack = false;
    chain.Update(game);
    // Only two pieces of colour 1 meet, too few to pop, so the sound for a touch without a match
    // is played.
    EXPECT_EQ(Count(SOUND_NON_SL), 1);
    EXPECT_TRUE(At(chain, 3)->mMatchedBack);
    EXPECT_TRUE(At(chain, 2)->mPushed);
    // The backward speed went on to the rear part.
    EXPECT_LT(At(chain, 2)->mSpeed, 0.0f);
    chain.Update(game);
    EXPECT_EQ(Count(SOUND_NON_SL), 1);
}

TEST_F(ChainMove, TheSecondReactionScoresNineHundredAndTheThirdLoadsADrunkBomb)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 3 }, { 28, 1 }, { 37, 1 }, { 46, 1 }, { 55, 2 } });
    game.mStopTimer = { 600, 600 };
    // Stands for a first reaction already made, so the match below counts as the second.
    chain.mReactions = 1;
    for (size_t i = 4; i < 6; ++i)
        At(chain, i)->mSpeed = -0.5f;
    // The piece at index 4 rolls back onto two of its own colour and completes a run of three.
    At(chain, 4)->mMatchedBack = false;
    chain.Update(game);
    EXPECT_EQ(chain.mReactions, 2);
    EXPECT_EQ(game.mLevelScore, 900.0f);
    EXPECT_EQ(Count(SOUND_SL2), 1);
    EXPECT_EQ(gStatChainRecord, 2);
    EXPECT_EQ(At(chain, 2)->mState, PIECE_GONE);
    EXPECT_EQ(At(chain, 4)->mState, PIECE_GONE);
    const ScorePopup& popup = game.mPopups.mEntries[0];
    EXPECT_TRUE(popup.mActive);
    // The popup shows 300, and the three popped pieces bring 900 in all.
    EXPECT_NE(popup.mFirstLine.find("300"), std::string::npos);
    EXPECT_EQ(game.mGun.mPieces[0].mKind, KIND_PLAIN);

    // The third reaction.
    CGame& again = game;
    // A second slot gives fresh pieces, as the run in the first one is already gone. The score and
    // sounds of the first part stay on the shared game.
    Chain& next = Segment(again, 1, { { 100, 8 }, { 109, 3 }, { 118, 0 }, { 127, 0 }, { 136, 0 }, { 145, 2 } });
    next.mReactions = 2;
    At(next, 4)->mSpeed = At(next, 5)->mSpeed = -0.5f;
    At(next, 4)->mMatchedBack = false;
    next.Update(again);
    EXPECT_EQ(Count(SOUND_SL3), 1);
    EXPECT_EQ(Count(SOUND_DBOMB_TR), 1);
    EXPECT_EQ(again.mGun.mPieces[0].mKind, KIND_DRUNK_BOMB);
}

TEST_F(ChainMove, ACompletedInsertionPaysWithTheComboAndARainbowPopsBothSides)
{
    CGame& game = Game();
    game.mStopTimer = { 600, 600 };
    // Puts a piece at the last moment of its insertion: it is still marked as inserting, but its
    // size has reached the target, so the next Update completes it.
    const auto grownIn = [](Chain& chain, size_t index) {
        Piece& piece = *At(chain, index);
        piece.mState = PIECE_INSERTING;
        piece.mResizeDir = 1;
        piece.mWidth = piece.mTargetWidth;
        piece.mHeight = piece.mTargetHeight;
    };
    // Two of its colour behind: r = 2, paid (combo 2 + r + 1) x 100.
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 3 }, { 28, 1 }, { 37, 1 }, { 46, 1 }, { 55, 2 } });
    grownIn(chain, 4);
    game.mCombo = 2;
    chain.Update(game);
    EXPECT_EQ(game.mLevelScore, 500.0f);
    // The combo rises by one per matching shot, and the popup shows the new value, 3, while the
    // pay was worked out from the old one, 2.
    EXPECT_EQ(game.mCombo, 3);
    EXPECT_EQ(gStatLongestRun, 3);
    // One of three sounds is chosen, so the test accepts whichever was played but requires exactly
    // one.
    EXPECT_EQ(Count(SOUND_SL0_0) + Count(SOUND_SL0_1) + Count(SOUND_SL0_2), 1);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(At(chain, i)->mState == PIECE_GONE, i >= 2 && i <= 4) << i;
    EXPECT_EQ(game.mPopups.mEntries[0].mFirstLine, "500");
    EXPECT_EQ(game.mPopups.mEntries[0].mSecondLine, "COMBO_GAME 3");

    // A piece that matches nothing ends the combo and pays nothing.
    Chain& miss = Segment(game, 1, { { 100, 8 }, { 109, 3 }, { 118, 1 }, { 127, 2 } });
    grownIn(miss, 2);
    miss.Update(game);
    EXPECT_EQ(game.mCombo, 0);
    EXPECT_EQ(game.mLevelScore, 500.0f);

    // A rainbow between runs of 1 and 2 pops both: n = 1 + 1 + 2, paid
    // (n + 1) x 100 whatever the combo.
    Chain& rainbow
        = Segment(game, 2, { { 200, 8 }, { 209, 1 }, { 218, 1 }, { 227, 5 }, { 236, 2 }, { 245, 2 }, { 254, 3 } });
    // Colour 5 matches neither side, so the pops must come from the kind.
    At(rainbow, 3)->mKind = KIND_RAINBOW;
    grownIn(rainbow, 3);
    game.mCombo = 4;
    rainbow.Update(game);
    // The formula gives (4 + 1) x 100 = 500 on top of the 500 from before. The combo of 4 neither
    // raises the pay nor changes, and the popup has no combo line.
    EXPECT_EQ(game.mLevelScore, 1000.0f);
    EXPECT_EQ(Count(SOUND_RAINBOW), 1);
    EXPECT_EQ(game.mCombo, 4);
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(At(rainbow, i)->mState == PIECE_GONE, i >= 1 && i <= 5) << i;
    EXPECT_EQ(game.mPopups.mEntries[1].mFirstLine, "500");
    EXPECT_EQ(game.mPopups.mEntries[1].mSecondLine, "");
}

TEST_F(ChainMove, ASequenceEndsWhenNothingRollsBack)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 1 }, { 28, 2 } });
    game.mStopTimer = { 600, 600 };
    // Nothing in this chain rolls back, so the update closes the sequence. The 3 must be compared
    // with the stored best of 1 before it is cleared.
    chain.mReactions = 3;
    gStatBestCombo = 1;
    chain.Update(game);
    EXPECT_EQ(chain.mReactions, 0);
    EXPECT_EQ(gStatBestCombo, 3);
}

TEST_F(ChainMove, TheDrivingSpeedFollowsTheTimersAndTheTrack)
{
    CGame& game = Game();
    {
        Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 1 }, { 28, 2 } });
        game.mBackTimer = { 150, 150 };
        chain.Update(game);
        // The back timer sets the whole chain to -0.8 in one tick, with no ramp.
        EXPECT_EQ(At(chain, 2)->mSpeed, -0.8f);
        EXPECT_EQ(At(chain, 0)->mSpeed, -0.8f);
        game.mBackTimer = {};
    }
    {
        Chain& chain = Segment(game, 0, { { -18.5f, 8 }, { -9.5f, 1 }, { -0.5f, 2 } });
        // Segment marks its chain as started, so this must be undone to see the entry sound. At
        // about half a point a tick, the head reaches the start from -0.5 in the first update, and
        // the second one plays the sound, once.
        chain.mStarted = false;
        chain.mTail->mSpeed = 0.5f;
        chain.Update(game);
        EXPECT_NEAR(chain.mTail->mSpeed, 0.51f, 1e-6f);
        EXPECT_EQ(Count(SOUND_CICI), 0);
        chain.Update(game);
        EXPECT_EQ(Count(SOUND_CICI), 1);
        chain.Update(game);
        EXPECT_EQ(Count(SOUND_CICI), 1);
    }
    {
        Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 1 }, { 28, 2 } });
        chain.mTail->mSpeed = 0.5f;
        game.mStopTimer = { 600, 600 };
        chain.Update(game);
        // The stop timer takes 0.01 off the speed each tick; the chain is not halted at once.
        EXPECT_NEAR(chain.mTail->mSpeed, 0.49f, 1e-6f);
        game.mStopTimer = {};
    }
    {
        // Track speed at the head, +0.13 with an open gap, a third while slowed.
        Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 1 }, { 28, 2 }, { 37, 2 } });
        chain.mTail->mSpeed = 0.2f;
        for (Piece& piece : chain.mPieceList)
            piece.mPushed = true;
        // The speed is read before Update because the tick chooses the speed from the head's
        // position and then moves the head. The tail goes from 0.2 straight to this value.
        const float atHead = gLevelData.mTracks[0].SpeedAt(*chain.mHead);
        chain.Update(game);
        EXPECT_EQ(chain.mTail->mSpeed, atHead);
        // An unset push flag on a piece inside the chain counts as an open gap and adds 0.13.
        At(chain, 1)->mPushed = false;
        const float withGap = gLevelData.mTracks[0].SpeedAt(*chain.mHead) + 0.13f;
        chain.Update(game);
        EXPECT_EQ(chain.mTail->mSpeed, withGap);
        game.mSlowTimer = { 420, 420 };
        const float slowed = gLevelData.mTracks[0].SpeedAt(*chain.mHead) / 3.0f;
        chain.Update(game);
        EXPECT_EQ(chain.mTail->mSpeed, slowed);
    }
}

// A piece fades out over the last points of its 300-point track; a saved
// game may hold one any distance past the end (up to its reader's bound of
// 2^32, beyond what an int32 holds): it is sunk whole.
TEST_F(ChainMove, APieceFarPastTheEndIsSunkWhole)
{
    struct Case {
        float pos;
        int32_t alpha;
    };
    // Fading begins 4 points before the end, at 192, and the values fit a loss of 63 per point:
    // 192 - 2 x 63 = 66 at 298. At 300 the result would be -60 and is held at 0. The large
    // positions lie on both sides of 2^31, where a conversion to int32 made before limiting the
    // distance would overflow.
    const Case cases[] = { { 295.5f, 255 }, { 296.0f, 192 }, { 298.0f, 66 }, { 300.0f, 0 },
        { 112632556.0f, 0 }, { 2147483520.0f, 0 }, { 2147483648.0f, 0 }, { 2147483904.0f, 0 }, { 3.0e9f, 0 },
        { 4294967296.0f, 0 } };
    for (const Case& c : cases) {
        CGame& game = Game();
        mApp.mStage = 2;
        Chain& chain = Segment(game, 0, { { 200, 8 }, { 290, 1 }, { 298, 2 } });
        game.mStopTimer = { 600, 600 };
        At(chain, 2)->mTrackPos = c.pos;
        chain.Update(game);
        EXPECT_EQ(At(chain, 2)->mAlpha, c.alpha) << c.pos;
    }
}

TEST_F(ChainMove, PiecesSinkAtTheEndAndTheLevelIsLostWhenThePieceBehindTheHeadArrives)
{
    CGame& game = Game();
    mApp.mStage = 2;
    Chain& chain = Segment(game, 0, { { 200, 8 }, { 290, 1 }, { 298, 2 } });
    game.mStopTimer = { 600, 600 };
    chain.Update(game);
    EXPECT_EQ(At(chain, 2)->mAlpha, 66);
    // The head is already fading at 298, but it does not decide the loss.
    EXPECT_FALSE(game.mLost);
    At(chain, 1)->mSpeed = 0;
    // The piece behind the head is now past the 300 points, which is what loses the level.
    At(chain, 1)->mTrackPos = 300.5f;
    chain.mHead->mTrackPos = 305;
    chain.Update(game);
    EXPECT_TRUE(game.mLost);
    EXPECT_EQ(Count(SOUND_DEFEAT), 1);
    EXPECT_EQ(mApp.mCalls.back(), "stop music 3");
    for (const Piece& piece : game.mGun.mPieces) {
        EXPECT_EQ(piece.mKind, KIND_PLAIN);
        // A resize direction other than 0 shows that the gun's pieces have been set changing size.
        EXPECT_NE(piece.mResizeDir, 0);
    }
    // After the loss every segment ramps without limit.
    chain.mTail->mSpeed = 1.5f;
    chain.Update(game);
    // The stop timer is still set and would have lowered the speed before the loss; now the speed
    // rises by 0.01 instead.
    EXPECT_NEAR(chain.mTail->mSpeed, 1.51f, 1e-6f);
}

TEST_F(ChainMove, PastTheEndTheChainNeverStandsSoAShortTrackIsStillLost)
{
    // On 300 points at 0.5 the profile reaches 0 at 306.1, where the piece
    // behind the head would stand at 297.1 for good.
    CGame& game = Game();
    // Short of the floor the profile holds: 0.5 - 0.49 x 305 / 300.
    Chain& chain = Segment(game, 0, { { 287, 8 }, { 296, 1 }, { 305, 2 } });
    // With every push flag set there is no open gap, so the speed is the plain track speed at the
    // head.
    for (Piece& piece : chain.mPieceList)
        piece.mPushed = true;
    const float atHead = gLevelData.mTracks[0].SpeedAt(*chain.mHead);
    chain.Update(game);
    EXPECT_EQ(chain.mTail->mSpeed, atHead);
    EXPECT_NEAR(atHead, 0.0018333f, 1e-7f);
    // Starts at 1 for the update already made above.
    int updates = 1;
    // The bound ends the loop if the chain ever stands still. The piece behind the head has 4
    // points to go, so at the floor of 0.001 it needs at most about 4000 ticks; the faster start
    // brings that down to 3836.
    while (!game.mLost && updates < 10000) {
        chain.Update(game);
        EXPECT_GE(chain.mTail->mSpeed, 0.001f);
        ++updates;
    }
    EXPECT_TRUE(game.mLost);
    EXPECT_EQ(updates, 3836);
}

TEST_F(ChainMove, AnEmptiedAdventureSegmentDropsAGemAndPlacesTheRunOutRunner)
{
    CGame& game = Game();
    // A segment reduced to its tail has nothing left to protect it, so one Update removes it.
    Chain& chain = Segment(game, 0, { { 120, 8 } });
    game.mLastSegment[0] = &chain;
    game.mEyeMarkers[0].mChain = &chain;
    chain.Update(game);
    EXPECT_FALSE(chain.mActive);
    EXPECT_TRUE(chain.mPieceList.empty());
    EXPECT_EQ(game.mGems.size(), 1u);
    // The target is the place where the tail stood. The runner starts 4 points before the end and
    // moves back towards it at 1.6 points a tick.
    EXPECT_EQ(game.mRunOutTarget[0], 120.0f);
    EXPECT_EQ(game.mRunOutRunner.mTrackPos, 296.0f);
    EXPECT_EQ(game.mRunOutRunner.mSpeed, -1.6f);
    EXPECT_EQ(game.mRunOutRunner.mColor, FINAL_COLOR);
    // No other segment is on the track, so both references must become null instead of pointing at
    // a freed slot.
    EXPECT_EQ(game.mLastSegment[0], nullptr);
    EXPECT_EQ(game.mEyeMarkers[0].mChain, nullptr);
    EXPECT_EQ(Count(SOUND_BLACK_KAPUT), 1);
}
