/*
 * Checks what the bonus methods of CGame do to a game set up by hand. A test lays segments into
 * chain slots, calls ActivateBonus, PlaceBonus, RemoveColor, LaunchFenix or SplitNinja directly,
 * then reads the timers, the gun's first piece, the runners and the recorded sounds. Where chance
 * matters, a ScriptedRandom is alive during the call and supplies the draws. The pending colour
 * bomb and the game mode are globals, so an effect can reach beyond the game object, and a colour
 * bomb needs a following Update to take effect.
 */
#include "ChainTestSupport.h"

#include <cmath>

using namespace Kolvi;
using KolviTest::ScriptedRandom;

namespace {

class Bonuses : public KolviTest::ChainTest {
protected:
    // The position is fractional on purpose: 120.7 and 281.2 let the colour bomb test tell
    // truncation (120) from rounding (121).
    Piece Bonus(int32_t kind, uint32_t colour = 2)
    {
        Piece piece;
        piece.mKind = kind;
        piece.mColor = colour;
        piece.mX = 120.7f;
        piece.mY = 281.2f;
        return piece;
    }
    // The first number of a timer is its full duration and the second the ticks remaining, so each
    // timer is left idle but with a known length to restart to.
    void Durations(CGame& game)
    {
        game.mBackTimer = { 150, 0 };
        game.mSlowTimer = { 420, 0 };
        game.mStopTimer = { 600, 0 };
        game.mGuideTimer = { 2000, 0 };
    }
};

} // namespace

TEST_F(Bonuses, EachKindHasItsEffectAndSound)
{
    struct Case {
        int32_t kind;
        // A null pointer marks a kind that must stay silent.
        int32_t* sound;
        int32_t loads; // the loaded piece's kind afterwards; -1 unchanged
    };
    const Case cases[] = {
        { KIND_BONUS_PAUSE, &SOUND_PAUSE_TR, -1 },
        { KIND_BONUS_SLOW, &SOUND_SLOW_TR, -1 },
        { KIND_BONUS_BACK, &SOUND_BACK_TR, -1 },
        { KIND_BONUS_GUIDE, &SOUND_GUIDE_TR, -1 },
        { KIND_BONUS_UP, &SOUND_UP_TR, -1 },
        { KIND_BONUS_RAINBOW, &SOUND_RAINBOW_TR, KIND_RAINBOW },
        { KIND_BONUS_BOMB, &SOUND_BOMB_TR, KIND_BOMB },
        { KIND_BONUS_ROCKET, &SOUND_ROCKET_TR, KIND_ROCKET },
        { KIND_BONUS_FENIX, &SOUND_FENIX_TR, -1 },
        { KIND_BONUS_COLOR_BOMB, &SOUND_CBOMB_TR, -1 },
        { KIND_UNUSED_11, nullptr, -1 },
        { KIND_BONUS_ROCKET_BOMB, &SOUND_ROCKETB_TR, KIND_ROCKET_BOMB },
        { KIND_BONUS_NINJA, &SOUND_NINJA_TR, KIND_NINJA },
        { KIND_BONUS_TRIPLE_ROCKET, &SOUND_TRIPLE_ROCK_TR, KIND_TRIPLE_ROCKET },
        { KIND_BONUS_RECOLOR_FENIX, &SOUND_RECOLOR_FENIX_TR, -1 },
    };
    for (const Case& c : cases) {
        CGame& game = Game();
        // Idle timers are needed for each case, because a timer bonus makes no sound while its own
        // timer is already running.
        Durations(game);
        // Gives the fenix kinds a segment to aim at, since a launch without a target puts out no
        // runner.
        Segment(game, 0, { { 10, 8 }, { 19, 1 }, { 28, 2 } });
        mApp.mSounds.clear();
        const int32_t before = game.mGun.mPieces[0].mKind;
        game.ActivateBonus(Bonus(c.kind));
        if (c.sound != nullptr) {
            // Comparing the whole list demands exactly one sound, not merely that the right one is
            // among several.
            EXPECT_EQ(mApp.mSounds, std::vector<int> { *c.sound }) << c.kind;
        } else {
            EXPECT_TRUE(mApp.mSounds.empty());
        }
        EXPECT_EQ(game.mGun.mPieces[0].mKind, c.loads == -1 ? before : c.loads) << c.kind;
        // A special shot left in the gun or a fenix still out would silence later cases, so both
        // are removed here.
        game.mGun.mPieces[0].mKind = KIND_PLAIN;
        game.mFenixRunners.clear();
    }
}

TEST_F(Bonuses, TimersRestartSilentlyAndTheBackBonusEndsSlowAndStop)
{
    CGame& game = Game();
    Durations(game);
    // With 10 ticks left the pause bonus refills the timer to its full 600 instead of adding to
    // it, and stays silent because the timer was running.
    game.mStopTimer.mRemaining = 10;
    game.ActivateBonus(Bonus(KIND_BONUS_PAUSE));
    EXPECT_EQ(game.mStopTimer.mRemaining, 600);
    EXPECT_TRUE(mApp.mSounds.empty());
    game.mSlowTimer.mRemaining = 50;
    game.ActivateBonus(Bonus(KIND_BONUS_BACK));
    EXPECT_EQ(game.mBackTimer.mRemaining, 150);
    EXPECT_EQ(game.mSlowTimer.mRemaining, 0);
    EXPECT_EQ(game.mStopTimer.mRemaining, 0);
    // The back bonus does not refill while it runs: 20 stays 20, and the slow timer, which a fresh
    // back bonus would clear, keeps its 50.
    game.mBackTimer.mRemaining = 20;
    game.mSlowTimer.mRemaining = 50;
    mApp.mSounds.clear();
    game.ActivateBonus(Bonus(KIND_BONUS_BACK));
    EXPECT_EQ(game.mBackTimer.mRemaining, 20);
    EXPECT_EQ(game.mSlowTimer.mRemaining, 50);
    EXPECT_TRUE(mApp.mSounds.empty());
    // A special shot already loaded is not loaded again.
    game.mGun.mPieces[0].mKind = KIND_BOMB;
    game.ActivateBonus(Bonus(KIND_BONUS_BOMB));
    EXPECT_TRUE(mApp.mSounds.empty());
}

TEST_F(Bonuses, AFenixWhileOneIsOutDoesNothing)
{
    CGame& game = Game();
    Segment(game, 0, { { 10, 8 }, { 19, 1 }, { 28, 2 } });
    game.ActivateBonus(Bonus(KIND_BONUS_FENIX));
    ASSERT_EQ(game.mFenixRunners.size(), 1u);
    mApp.mSounds.clear();
    // The second launch uses the other fenix kind, so the kind check below also shows that the
    // first runner was not replaced.
    game.ActivateBonus(Bonus(KIND_BONUS_RECOLOR_FENIX));
    EXPECT_EQ(game.mFenixRunners.size(), 1u);
    EXPECT_EQ(game.mFenixRunners[0].mKind, KIND_FENIX);
    EXPECT_TRUE(mApp.mSounds.empty());
}

TEST_F(Bonuses, AColourBombWaitsForTheNextTickAndOnlyArcadeLoadsTheGun)
{
    CGame& game = Game();
    Chain& chain = Segment(game, 0, { { 10, 8 }, { 19, 2 }, { 28, 1 }, { 37, 2 }, { 46, 2 } });
    game.ActivateBonus(Bonus(KIND_BONUS_COLOR_BOMB, 2));
    // Activation just records the colour and the truncated position in globals; the pieces are
    // popped by the next Update, which sets the colour back to -1.
    EXPECT_EQ(gPendingColorBomb, 2);
    EXPECT_EQ(gPendingColorBombX, 120);
    EXPECT_EQ(gPendingColorBombY, 281);
    EXPECT_EQ(game.mGun.mPieces[0].mKind, KIND_PLAIN);
    // A running stop timer keeps the segment from being driven forward during the tick, so the
    // pops are the change to look for. Three pieces of colour 2 go for 300 points, which leaves
    // the tail and the single 1.
    game.mStopTimer = { 600, 600 };
    game.Update();
    EXPECT_EQ(gPendingColorBomb, -1);
    EXPECT_EQ(game.mLevelScore, 300.0f);
    EXPECT_EQ(LinkedColours(chain), (std::vector<uint32_t> { 8, 1 }));

    gGameMode = MODE_ARCADE;
    game.ActivateBonus(Bonus(KIND_BONUS_COLOR_BOMB, 2));
    EXPECT_EQ(game.mGun.mPieces[0].mKind, KIND_COLOR_BOMB);
}

TEST_F(Bonuses, PlaceBonusSkipsShortSegmentsAndHasABlankEntry)
{
    CGame& game = Game();
    Chain& four = Segment(game, 0, { { 10, 8 }, { 19, 1 }, { 28, 2 }, { 37, 3 } });
    {
        // All four pieces are plain and on the track, so the length of the segment is what rules
        // it out, before a number is drawn.
        ScriptedRandom none {};
        game.PlaceBonus(KIND_BONUS_SLOW);
        EXPECT_EQ(none.Drawn(), 0);
    }
    EXPECT_EQ(four.mPieceList.size(), 4u);
    // One candidate piece (the others are before the start or carry a kind).
    Chain& chain = Segment(game, 1, { { -20, 8 }, { -11, 1 }, { -2, 2 }, { 7, 3 }, { 16, 3 } });
    chain.mHead->mKind = KIND_BONUS_BACK;
    {
        // Five pieces are enough. The piece at 7 is the candidate, and the two runs differ just in
        // their second draw: 0 picks the blank entry and places nothing, while 1 places the bonus.
        ScriptedRandom draws { 0, 0 };
        game.PlaceBonus(KIND_BONUS_SLOW);
        EXPECT_EQ(At(chain, 3)->mKind, KIND_PLAIN);
    }
    {
        ScriptedRandom draws { 0, 1 };
        game.PlaceBonus(KIND_BONUS_SLOW);
        EXPECT_EQ(At(chain, 3)->mKind, KIND_BONUS_SLOW);
        EXPECT_EQ(At(chain, 3)->mBonusLife, 1070u);
    }
    game.PlaceBonus(0);
    gGameMode = MODE_ARCADE;
    {
        ScriptedRandom none {};
        game.PlaceBonus(KIND_BONUS_SLOW);
    }
}

TEST_F(Bonuses, RemoveColorPopsEveryPieceOfTheColourButNeverTheTail)
{
    CGame& game = Game();
    Chain& a = Segment(game, 0, { { 10, 8 }, { 19, 1 }, { 28, 2 }, { 37, 1 } });
    Chain& b = Segment(game, 1, { { 100, 8 }, { 109, 1 }, { 118, 1 } }, 0);
    // The count covers all segments: two pieces from the first and two from the second. The heads
    // of both are among them, so the links must end correctly at the new front piece.
    EXPECT_EQ(game.RemoveColor(1), 4u);
    EXPECT_EQ(LinkedColours(a), (std::vector<uint32_t> { 8, 2 }));
    EXPECT_EQ(LinkedColours(b), (std::vector<uint32_t> { 8 }));
    // Both tails carry the final colour, yet asking for it removes nothing.
    EXPECT_EQ(game.RemoveColor(FINAL_COLOR), 0u);
}

TEST_F(Bonuses, TheFenixGoesForTheFurthestFrontSegment)
{
    Tracks(3, 300);
    CGame& game = Game();
    // The tracks must be rebuilt before the segments are laid, because each piece keeps the
    // address of its track's data and Tracks replaces those.
    Tracks(3, 300);
    // Track 1 of 300 points with its head at 150 ties with track 2's; the
    // earlier slot wins.
    Chain& a = Segment(game, 0, { { 10, 8 }, { 19, 1 } }, 0);
    Chain& b = Segment(game, 2, { { 132, 8 }, { 141, 1 }, { 150, 2 } }, 1);
    Chain& c = Segment(game, 1, { { 141, 8 }, { 150, 2 } }, 2);
    Chain& behind = Segment(game, 3, { { 200, 8 }, { 280, 1 } }, 0);
    // This head, at 280, is the furthest of all, but a segment with another one ahead of it is not
    // a candidate.
    behind.mPrev = &a;
    game.LaunchFenix(KIND_FENIX);
    EXPECT_EQ(game.mFenixTarget, &c);
    ASSERT_EQ(game.mFenixRunners.size(), 1u);
    const Piece& runner = game.mFenixRunners[0];
    EXPECT_EQ(runner.mTrack, 2);
    // The runner starts 4 points short of the end of the 300-point track and has a negative speed,
    // so it travels back towards the chain.
    EXPECT_EQ(runner.mTrackPos, 296.0f);
    EXPECT_EQ(runner.mSpeed, -2.4f);
    EXPECT_EQ(runner.mState, PIECE_PLACED);
    // With the winner of the tie inactive, the other segment at 150 is chosen.
    c.mActive = false;
    game.mFenixRunners.clear();
    game.LaunchFenix(KIND_RECOLOR_FENIX);
    EXPECT_EQ(game.mFenixTarget, &b);
    EXPECT_EQ(game.mFenixRunners[0].mKind, KIND_RECOLOR_FENIX);

    // A head at 0 does not qualify. With one segment inactive and another behind its leader, no
    // target is left, so no runner may appear.
    for (Chain* chain : { &a, &b })
        chain->mHead->mTrackPos = 0;
    game.mFenixRunners.clear();
    game.LaunchFenix(KIND_FENIX);
    EXPECT_EQ(game.mFenixTarget, nullptr);
    EXPECT_TRUE(game.mFenixRunners.empty());
}

TEST_F(Bonuses, ANinjaSplitsIntoFourRockets)
{
    CGame& game = Game();
    Piece ninja;
    ninja.mKind = KIND_NINJA;
    ninja.mColor = 3;
    ninja.mState = PIECE_FLYING;
    // Colour 3 and width 20 differ from the 0 and 36 expected below, so a rocket that inherited
    // either would fail.
    ninja.mWidth = 20;
    game.mShots = { Piece(), ninja };
    game.SplitNinja(1);
    // The ninja's entry gives way to four rockets at indices 1 to 4, while the shot in front of it
    // keeps index 0.
    ASSERT_EQ(game.mShots.size(), 5u);
    const float angles[] = { -2.3f, 0.785f, -0.785f, 2.3f };
    for (size_t i = 1; i < 5; ++i) {
        const Piece& rocket = game.mShots[i];
        const float angle = angles[i - 1];
        EXPECT_EQ(rocket.mKind, KIND_ROCKET);
        EXPECT_EQ(rocket.mColor, 0u);
        EXPECT_EQ(rocket.mDirection, 4);
        EXPECT_EQ(rocket.mWidth, 36.0f);
        EXPECT_EQ(rocket.mAngle, angle);
        // The speed is 8 along the angle, with both parts negated. For 0.785 that is about -5.65
        // in x and -5.66 in y; for 2.3 the cosine is negative, so y becomes about +5.33.
        EXPECT_EQ(rocket.mVelX, std::sin(angle) * -8.0f);
        EXPECT_EQ(rocket.mVelY, std::cos(angle) * -8.0f);
    }
    EXPECT_EQ(Count(SOUND_NINJA), 1);
}
