/*
 * Checks how segments come into being and join: LaunchChain, BuildStartChain and FeedChain create
 * pieces, and MergeSegments or an Update joins a segment to the one ahead. The tests follow the
 * references that must stay in step with this, namely the links between pieces, the links between
 * segments, the last segment and eye marker of a track, and the fenix target. The next slot and
 * next track are globals that carry over from launch to launch, so some tests set them first. A
 * segment's tail is its rearmost piece and carries the final colour.
 */
#include "ChainTestSupport.h"

using namespace Kolvi;

namespace {

class ChainLaunch : public KolviTest::ChainTest { };

} // namespace

TEST_F(ChainLaunch, AChainOfTwelveHasThirteenLinkedPiecesEndingInTheArmedFinalPiece)
{
    CGame& game = Game();
    game.LaunchChain(0, false);
    Chain& chain = game.mChains[0];
    ASSERT_TRUE(chain.mActive);
    ASSERT_EQ(chain.mPieceList.size(), 13u);
    // Twelve pieces plus the final one stand 9 points apart before the start of the track: -117 +
    // 12 x 9 = -9 for the head.
    float expected = -117.0f;
    for (const Piece& piece : chain.mPieceList) {
        EXPECT_EQ(piece.mTrackPos, expected);
        expected += 9.0f;
    }
    EXPECT_EQ(chain.mTail->mTrackPos, -117.0f);
    EXPECT_EQ(chain.mTail->mColor, FINAL_COLOR);
    EXPECT_TRUE(chain.mTail->mArmed);
    EXPECT_EQ(chain.mHead->mTrackPos, -9.0f);
    EXPECT_FALSE(chain.mHead->mHasFront);
    EXPECT_FALSE(chain.mTail->mHasBack);
    // The loop counts steps from piece to piece, so the tail itself is counted beforehand.
    size_t linked = 1;
    for (PiecePos p = chain.mTail; p->mHasFront; p = p->mFront) {
        EXPECT_EQ(p->mFront->mBack, p);
        // Neighbours in a fresh chain count as already checked; otherwise Update would test them
        // for a match as if they had just touched.
        EXPECT_TRUE(p->mFront->mMatchedBack);
        ++linked;
    }
    EXPECT_EQ(linked, 13u);
    EXPECT_EQ(game.mLastSegment[0], &chain);
    EXPECT_EQ(game.mEyeMarkers[0].mChain, &chain);
    EXPECT_TRUE(chain.mReinforcementPending);
    EXPECT_EQ(gNextChainSlot, 1);

    // A reinforcement on the same track follows it and is not watched.
    game.LaunchChain(0, true);
    Chain& next = game.mChains[1];
    // mPrev leads to the segment ahead and mNext to the one behind. The newest segment becomes the
    // track's last, while the eye stays with the leader.
    EXPECT_EQ(next.mPrev, &chain);
    EXPECT_EQ(chain.mNext, &next);
    EXPECT_EQ(game.mLastSegment[0], &next);
    EXPECT_EQ(game.mEyeMarkers[0].mChain, &chain);
}

TEST_F(ChainLaunch, ACompleteLevelLaunchesNothing)
{
    Tracks(3, 300);
    CGame& game = Game();
    game.mComplete = true;
    // Values other than 0 are used so that a reset would show as well as an advance.
    gNextChainSlot = 4;
    gNextChainTrack = 2;
    game.LaunchChain(0, false);
    EXPECT_FALSE(game.mChains[4].mActive);
    EXPECT_EQ(gNextChainSlot, 4);
    EXPECT_EQ(gNextChainTrack, 2);
}

TEST_F(ChainLaunch, TheNextTrackMovesOnOnlyForFreshChainsAndWrapsFromTheLast)
{
    Tracks(3, 300);
    CGame& game = Game();
    struct Case {
        int32_t before;
        bool reinforcement;
        int32_t after;
    };
    // A fresh launch steps 0 to 1 to 2 and wraps to 0 on three tracks. A reinforcement leaves 0
    // and 1 alone, but the wrap applies to it too, so 2 still becomes 0.
    const Case cases[] = { { 0, false, 1 }, { 1, false, 2 }, { 2, false, 0 }, { 2, true, 0 }, { 0, true, 0 },
        { 1, true, 1 } };
    for (const Case& c : cases) {
        gNextChainTrack = c.before;
        game.LaunchChain(c.before, c.reinforcement);
        EXPECT_EQ(gNextChainTrack, c.after) << c.before << " " << c.reinforcement;
    }
}

TEST_F(ChainLaunch, ALaunchSkipsLiveSlotsAndWaitsWhenAllAreAlive)
{
    CGame& game = Game();
    Segment(game, 3, { { 10, 8 }, { 19, 1 } });
    gNextChainSlot = 3;
    // Slot 3 is alive, so the chain goes into slot 4 and the next search starts at 5. The two
    // pieces in slot 3 must survive.
    EXPECT_TRUE(game.LaunchChain(0, false));
    EXPECT_EQ(game.mChains[3].mPieceList.size(), 2u);
    EXPECT_EQ(game.mChains[4].mPieceList.size(), 13u);
    EXPECT_EQ(gNextChainSlot, 5);

    for (size_t s = 0; s < 20; ++s)
        if (!game.mChains[s].mActive)
            Segment(game, s, { { 10, 8 }, { 19, 1 } });
    EXPECT_FALSE(game.LaunchChain(0, true));
    // Ids are one above the slot index, so id 5 is the chain launched into slot 4. Any other size
    // would mean that the refused launch had overwritten a live slot.
    for (const Chain& chain : game.mChains)
        EXPECT_EQ(chain.mPieceList.size(), chain.mId == 5 ? 13u : 2u);
    EXPECT_EQ(gNextChainSlot, 5);

    // A chain past its first mark asks again on every tick while slots are full.
    Chain& waiting = game.mChains[4];
    waiting.mReinforcementPending = true;
    // The first mark of a 300-point track is at 150, so a tail at 200 has passed it. The launch
    // fails, and the request must stay pending to be tried again.
    waiting.mTail->mTrackPos = 200;
    waiting.Update(game);
    EXPECT_TRUE(waiting.mReinforcementPending);
}

TEST_F(ChainLaunch, AnActionChainHasFortyOnePiecesAndFeedsInFrontOfItsFinalPiece)
{
    gGameMode = MODE_ACTION;
    CGame& game = Game(1);
    game.BuildStartChain(0);
    Chain& chain = game.mChains[0];
    ASSERT_EQ(chain.mPieceList.size(), 41u);
    // Forty steps of 9 points lie between the head and the tail: -9 - 360 = -369.
    EXPECT_EQ(chain.mHead->mTrackPos, -9.0f);
    EXPECT_EQ(chain.mTail->mTrackPos, -369.0f);
    EXPECT_EQ(chain.mTail->mColor, FINAL_COLOR);
    EXPECT_EQ(game.mEyeMarkers[0].mChain, &chain);

    // A single level colour makes the colour of the fed piece certain.
    game.mLevelColors = { 5 };
    game.FeedChain(0);
    ASSERT_EQ(chain.mPieceList.size(), 42u);
    // The tail steps back 9 points and the fed piece takes the place it left, between the tail and
    // the piece at -360.
    EXPECT_EQ(chain.mTail->mTrackPos, -378.0f);
    EXPECT_EQ(chain.mTail->mColor, FINAL_COLOR);
    EXPECT_FALSE(chain.mTail->mHasBack);
    const Piece& fed = *chain.mTail->mFront;
    EXPECT_EQ(fed.mTrackPos, -369.0f);
    EXPECT_EQ(fed.mColor, 5u);
    EXPECT_FALSE(fed.mArmed);
    EXPECT_EQ(fed.mBack, chain.mTail);
    EXPECT_EQ(fed.mFront->mTrackPos, -360.0f);
    EXPECT_EQ(&*fed.mFront->mBack, &fed);
    // The list holds the fed piece after the tail, not in track order.
    EXPECT_EQ(&*std::prev(chain.mPieceList.end()), &fed);
    // Counting by the links shows that the new piece is joined in on both sides, which the size of
    // the list alone would not.
    EXPECT_EQ(LinkedColours(chain).size(), 42u);
}

TEST_F(ChainLaunch, AnActionTailAtMinusTwentyFeedsAndDoesNothingElse)
{
    gGameMode = MODE_ACTION;
    CGame& game = Game(1);
    Chain& chain = Segment(game, 0, { { -20, 8 }, { -11, 1 }, { -2, 2 } });
    // The tail has speed, so an unmoved head shows that a tick which feeds does not also move the
    // chain.
    chain.mTail->mSpeed = 0.5f;
    game.Update();
    EXPECT_EQ(chain.mPieceList.size(), 4u);
    EXPECT_EQ(chain.mTail->mTrackPos, -29.0f);
    EXPECT_EQ(chain.mHead->mTrackPos, -2.0f);
}

TEST_F(ChainLaunch, MergingTakesAllButTheTailOfTheSegmentAhead)
{
    CGame& game = Game();
    std::vector<std::pair<float, uint32_t>> ahead;
    for (int i = 0; i < 13; ++i)
        ahead.push_back({ 100.0f + 9.0f * static_cast<float>(i), i == 0 ? FINAL_COLOR : static_cast<uint32_t>(i % 4) });
    // From front to back the track holds front, a, b and c. The merge takes a out of the middle,
    // so both of its neighbours have to be linked to each other.
    Chain& a = Segment(game, 2, ahead);
    Chain& b = Segment(game, 5, { { 60, 8 }, { 69, 1 }, { 78, 2 } });
    Chain& c = Segment(game, 7, { { 10, 8 }, { 19, 3 } });
    Chain& front = Segment(game, 1, { { 250, 8 }, { 259, 0 } });
    a.mPrev = &front;
    front.mNext = &a;
    b.mPrev = &a;
    a.mNext = &b;
    b.mNext = &c;
    c.mPrev = &b;
    game.mLastSegment[0] = &c;
    game.mFenixTarget = &a;
    game.mEyeMarkers[0].mChain = &a;

    game.MergeSegments(&b);
    // Twelve of the thirteen pieces move over to the three already there. The tail of the segment
    // ahead is destroyed with one sound, and the new head is its old one at 100 + 12 x 9 = 208.
    EXPECT_EQ(b.mPieceList.size(), 15u);
    EXPECT_EQ(b.mHead->mTrackPos, 208.0f);
    EXPECT_FALSE(b.mHead->mHasFront);
    EXPECT_FALSE(b.mHead->mPushed);
    EXPECT_EQ(LinkedColours(b).size(), 15u);
    EXPECT_FALSE(a.mActive);
    EXPECT_TRUE(a.mPieceList.empty());
    // Whatever pointed at the absorbed segment must now point at the surviving one, because the
    // absorbed slot is free for another launch.
    EXPECT_EQ(game.mFenixTarget, &b);
    EXPECT_EQ(game.mEyeMarkers[0].mChain, &b);
    EXPECT_EQ(b.mPrev, &front);
    EXPECT_EQ(front.mNext, &b);
    EXPECT_EQ(Count(SOUND_BLACK_KAPUT), 1);

    // The segment ahead destroyed: b leads the track and the eye follows it.
    game.mEyeMarkers[0].mChain = &front;
    front.mPieceList.erase(front.mHead);
    // The erased piece was the head, so the head must be set by hand to a piece that still exists
    // before Update uses it.
    front.mHead = front.mTail;
    front.Update(game);
    EXPECT_FALSE(front.mActive);
    EXPECT_EQ(b.mPrev, nullptr);
    EXPECT_EQ(game.mEyeMarkers[0].mChain, &b);
    EXPECT_EQ(c.mPrev, &b);
}

TEST_F(ChainLaunch, ASegmentAheadHoldingOnlyItsTailMergesNothing)
{
    CGame& game = Game();
    Chain& a = Segment(game, 0, { { 100, 8 } });
    Chain& b = Segment(game, 1, { { 60, 8 }, { 69, 1 } });
    b.mPrev = &a;
    a.mNext = &b;
    // A lone tail has no pieces to hand over, so the segment stays active and intact; removing it
    // is left to its own Update.
    game.MergeSegments(&b);
    EXPECT_EQ(b.mPieceList.size(), 2u);
    EXPECT_TRUE(a.mActive);
    EXPECT_EQ(Count(SOUND_BLACK_KAPUT), 0);
}

TEST_F(ChainLaunch, AHeadWithinThirtyThreePixelsOfTheTailAheadMerges)
{
    CGame& game = Game();
    // A point is 4 pixels, so 8.25 points are exactly 33 pixels and still merge, while 8.5 points
    // are 34 and do not.
    for (const float gap : { 8.25f, 8.5f }) {
        mApp.mSounds.clear();
        Chain& a = Segment(game, 0, { { 100, 8 }, { 109, 1 }, { 118, 2 } });
        Chain& b = Segment(game, 1, { { 100 - 9 - gap, 8 }, { 100 - gap, 3 } });
        b.mPrev = &a;
        a.mNext = &b;
        // Segment leaves the links between segments alone, so those from the first round must be
        // cleared here.
        b.mNext = nullptr;
        a.mPrev = nullptr;
        game.mStopTimer = { 600, 600 };
        b.mTail->mSpeed = 0;
        b.Update(game);
        EXPECT_EQ(Count(SOUND_BLACK_KAPUT), gap * 4 <= 33.0f ? 1 : 0) << gap;
    }
}
