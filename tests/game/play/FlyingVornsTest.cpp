/*
 * Follows flyers through their whole life: launched from a screen edge, released from the grid or
 * spawned at a point, then moved by Update, freed by Hit or by leaving the screen, and saved and
 * read back. A set works in one of two ways: with a slot count it reuses a fixed number of
 * entries, without one it appends and erases. Random choices are scripted, so exact speeds can be
 * compared. Update takes the current tick number, which times the cels, and each call moves a
 * flyer by one step.
 */
#include "ArcadeTestSupport.h"

#include "framework/graphics/MemoryImage.h"
#include "game/foundation/GameImages.h"
#include "game/play/FlyingVorns.h"

#include <cstring>

using namespace Kolvi;
using KolviTest::ScriptedRandom;

namespace {

class Flyers : public KolviTest::ArcadeTest {
protected:
    void SetUp() override
    {
        ArcadeTest::SetUp();
        // The colour table is global and is about to point at images owned by this fixture, so the
        // old entry is kept and put back in TearDown.
        mSaved = gGameImages.mColours[0];
        // The row counts decide when an animation ends: a tumble of three cels takes wing on its
        // third step.
        mTumble.mRows = 3;
        mFlySmall.mRows = 4;
        gGameImages.mColours[0].mTumble = &mTumble;
        gGameImages.mColours[0].mFlySmall = &mFlySmall;
        mSet.mSounds = &mApp;
    }
    void TearDown() override
    {
        gGameImages.mColours[0] = mSaved;
        ArcadeTest::TearDown();
    }

    static Flyer Flying(float x, float y, float vx, uint8_t size = 2)
    {
        Flyer f;
        f.mX = x;
        f.mY = y;
        f.mVelX = vx;
        f.mState = FLYER_FLYING;
        f.mFramePeriod = 4;
        f.mSizeClass = size;
        return f;
    }

    VornColourImages mSaved;
    MemoryImage mTumble;
    MemoryImage mFlySmall;
    FlyingVorns mSet;
};

} // namespace

TEST_F(Flyers, ALaunchFliesItsWayAtATenthToNineTenthsOfAPixel)
{
    struct Case {
        int draw;
        float speed;
        int32_t period;
    };
    // The speed is draw / 110, with 0.1 added to the slow ones: 21 gives about 0.29, yet 22 gives
    // 0.2. Above 0.6 the frame period drops from 4 to 3, so faster flyers beat their wings faster.
    const Case cases[] = {
        { 0, 0.1f, 4 },
        { 21, 21.0f / 110.0f + 0.1f, 4 },
        { 22, 0.2f, 4 },
        { 66, 0.6f, 4 },
        { 67, 67.0f / 110.0f, 3 },
        { 99, 0.9f, 3 },
    };
    for (const Case& c : cases) {
        FlyingVorns set;
        {
            ScriptedRandom draws { c.draw };
            // The sign of the first argument is the direction and its size the size class: -2
            // flies left as class 2, and the 1 used further down flies right as class 1.
            set.Launch(-2, 810, 100, 5);
        }
        ASSERT_EQ(set.mFlyers.size(), 1u);
        const Flyer& f = set.mFlyers[0];
        EXPECT_EQ(f.mVelX, -c.speed) << c.draw;
        EXPECT_EQ(f.mFramePeriod, c.period) << c.draw;
        EXPECT_EQ(f.mSizeClass, 2);
        EXPECT_EQ(f.mX, 810.0f);
        EXPECT_EQ(f.mY, 100.0f);
        EXPECT_EQ(f.mColour, 5);
        EXPECT_EQ(f.mState, FLYER_FLYING);
        EXPECT_EQ(f.mVelY, 0.0f);
    }
    FlyingVorns right;
    ScriptedRandom draws { 50 };
    right.Launch(1, -10, 40, 2);
    EXPECT_EQ(right.mFlyers[0].mVelX, 50.0f / 110.0f);
    EXPECT_EQ(right.mFlyers[0].mSizeClass, 1);
}

TEST_F(Flyers, TheMenuSetMakesTwentySlotsAndDropsSpawnsWhenFull)
{
    FlyingVorns set;
    // This flyer must not survive SetSlotCount: the launch below lands in slot 0 and the other 19
    // slots are free.
    set.mFlyers.push_back(Flying(10, 10, 1));
    set.SetSlotCount(20);
    {
        ScriptedRandom draws { 50 };
        set.Launch(2, -10, 30, 1);
    }
    // The element count of a slot set includes its free slots, so it says nothing about how many
    // flyers are in the air.
    ASSERT_EQ(set.ElementCount(), 20);
    EXPECT_EQ(set.mFlyers[0].mX, -10.0f);
    for (size_t i = 1; i < 20; ++i)
        EXPECT_EQ(set.mFlyers[i].mState, FLYER_FREE);
    {
        ScriptedRandom draws;
        draws.Add(50, 19);
        for (int i = 0; i < 19; ++i)
            set.Launch(2, -10, 40 + i, 1);
    }
    for (const Flyer& f : set.mFlyers)
        EXPECT_EQ(f.mState, FLYER_FLYING);
    {
        ScriptedRandom draws { 50 };
        // The y of 99 marks this launch. It must not turn up in a full set, and once slot 7 is
        // freed the same launch has to land there.
        set.Launch(2, -10, 99, 3);
    }
    EXPECT_EQ(set.ElementCount(), 20);
    for (const Flyer& f : set.mFlyers)
        EXPECT_NE(f.mY, 99.0f);
    set.mFlyers[7].mState = FLYER_FREE;
    {
        ScriptedRandom draws { 50 };
        set.Launch(2, -10, 99, 3);
    }
    EXPECT_EQ(set.mFlyers[7].mY, 99.0f);
}

TEST_F(Flyers, ReleasedPiecesTumbleToTheSideOfTheMiddleTheyAreOn)
{
    Piece pieces[2];
    // 400 still counts as the left half and 401 as the right, so the two pieces part in opposite
    // directions.
    pieces[0].mX = 400;
    pieces[0].mY = 100;
    pieces[0].mColor = 3;
    pieces[1].mX = 401;
    pieces[1].mY = 120;
    pieces[1].mColor = 4;
    Piece* list[2] = { &pieces[0], &pieces[1] };
    {
        // Each piece takes two draws. The same pair, 5 and 6, gives both a sideways speed of 1 and
        // a rise of 2, so only the side differs.
        ScriptedRandom draws { 5, 6, 5, 6 };
        mSet.AddReleased(list, 2);
    }
    ASSERT_EQ(mSet.mFlyers.size(), 2u);
    EXPECT_EQ(mSet.mFlyers[0].mVelX, -1.0f);
    EXPECT_EQ(mSet.mFlyers[1].mVelX, 1.0f);
    for (size_t i = 0; i < 2; ++i) {
        const Flyer& f = mSet.mFlyers[i];
        EXPECT_EQ(f.mVelY, -2.0f);
        EXPECT_EQ(f.mState, FLYER_RELEASED);
        EXPECT_EQ(f.mSizeClass, 3);
        EXPECT_EQ(f.mFramePeriod, 4);
        EXPECT_EQ(f.mX, pieces[i].mX);
        EXPECT_EQ(f.mY, pieces[i].mY);
        EXPECT_EQ(f.mColour, static_cast<int32_t>(pieces[i].mColor));
    }
    // A zero draw keeps the piece's side by sign only.
    {
        ScriptedRandom draws { 0, 0 };
        mSet.AddReleased(list, 1);
    }
    EXPECT_LE(mSet.mFlyers[2].mVelX, 0.0f);
}

TEST_F(Flyers, AReleasedFlyerTumblesThenTakesWingWithoutMoving)
{
    Flyer f;
    f.mX = 100;
    f.mY = 50;
    f.mVelX = -1;
    f.mVelY = -2;
    f.mState = FLYER_RELEASED;
    // Tumbling does not go by this period: the cel steps at ticks 14, 28 and 42, and 14 is no
    // multiple of 4.
    f.mFramePeriod = 4;
    f.mSizeClass = 3;
    mSet.mFlyers.push_back(f);
    mSet.Update(14);
    EXPECT_EQ(mSet.mFlyers[0].mFrame, 1);
    // The upward speed loses 0.2 with each update, from -2 to -1.8 and then -1.6, whether or not
    // the cel steps.
    EXPECT_FLOAT_EQ(mSet.mFlyers[0].mVelY, -1.8f);
    EXPECT_EQ(mSet.mFlyers[0].mX, 99.0f);
    mSet.Update(15);
    EXPECT_EQ(mSet.mFlyers[0].mFrame, 1);
    EXPECT_FLOAT_EQ(mSet.mFlyers[0].mVelY, -1.6f);
    mSet.Update(28);
    EXPECT_EQ(mSet.mFlyers[0].mFrame, 2);
    // The position is kept because the update that changes the state must leave the flyer where it
    // is.
    const float x = mSet.mFlyers[0].mX;
    const float y = mSet.mFlyers[0].mY;
    {
        // Three cel rows: the third step takes wing.
        ScriptedRandom draws { 50, 20 };
        mSet.Update(42);
    }
    const Flyer& flying = mSet.mFlyers[0];
    EXPECT_EQ(flying.mState, FLYER_FLYING);
    EXPECT_EQ(flying.mFrame, 0);
    EXPECT_EQ(flying.mVelX, -1.0f);
    EXPECT_FLOAT_EQ(flying.mClimb, -1.3f);
    EXPECT_EQ(flying.mX, x);
    EXPECT_EQ(flying.mY, y);
    // Flying, it climbs towards its climb speed by 0.4 a tick.
    mSet.mFlyers[0].mVelY = 0;
    mSet.Update(43);
    EXPECT_FLOAT_EQ(mSet.mFlyers[0].mVelY, -0.4f);
}

TEST_F(Flyers, LeavingFlyersAreRemovedOrFreeTheirSlot)
{
    // Appended set: the leaver goes and the one behind waits a tick.
    mSet.mFlyers = { Flying(821, 10, 1), Flying(500, 10, 1), Flying(-21, 10, -1) };
    mSet.Update(1);
    ASSERT_EQ(mSet.mFlyers.size(), 2u);
    EXPECT_EQ(mSet.mFlyers[0].mX, 500.0f);
    mSet.Update(2);
    EXPECT_EQ(mSet.mFlyers[0].mX, 501.0f);
    ASSERT_EQ(mSet.mFlyers.size(), 1u);
    // 820 itself has not left.
    mSet.mFlyers = { Flying(819, 10, 1) };
    mSet.Update(3);
    EXPECT_EQ(mSet.mFlyers.size(), 1u);

    // Slot set: the slot is freed, and the flyer still moves this tick.
    FlyingVorns slots;
    // A slot set keeps its length, so a leaver is marked free in place and the indices of the
    // others do not change.
    slots.SetSlotCount(2);
    slots.mFlyers = { Flying(821, 10, 1), Flying(500, 10, 1) };
    slots.Update(1);
    ASSERT_EQ(slots.mFlyers.size(), 2u);
    EXPECT_EQ(slots.mFlyers[0].mState, FLYER_FREE);
    EXPECT_EQ(slots.mFlyers[0].mX, 822.0f);
    EXPECT_EQ(slots.mFlyers[1].mX, 501.0f);
}

TEST_F(Flyers, HitsReachSixteenPixelsForTheSmallAndTwoFlyersCanBeHitAtOnce)
{
    struct Case {
        float distance;
        uint8_t size;
        bool hit;
    };
    // The reach includes its bound: 16 for class 1 and 22 for classes 2 and 3. Class 0 is not hit
    // even at distance 1.
    const Case cases[] = {
        { 16, 1, true }, { 17, 1, false }, { 22, 2, true }, { 23, 3, false }, { 22, 3, true }, { 1, 0, false },
    };
    for (const Case& c : cases) {
        FlyingVorns set;
        set.mSounds = &mApp;
        set.mFlyers = { Flying(100, 100, 1, c.size) };
        const float point[2] = { 100.0f + c.distance, 100.0f };
        EXPECT_EQ(set.Hit(point, false), c.hit) << c.distance << " " << static_cast<int>(c.size);
        EXPECT_EQ(set.mFlyers[0].mState, c.hit ? FLYER_FREE : FLYER_FLYING);
    }

    // The hits in the loop above have already played sounds, which would spoil the count below.
    mApp.mSounds.clear();
    mSet.mFlyers = { Flying(100, 100, 1), Flying(110, 100, -1), Flying(300, 100, 1) };
    const float point[2] = { 105, 100 };
    EXPECT_TRUE(mSet.Hit(point, false));
    EXPECT_EQ(mSet.mFlyers[0].mState, FLYER_FREE);
    EXPECT_EQ(mSet.mFlyers[1].mState, FLYER_FREE);
    EXPECT_EQ(mSet.mFlyers[2].mState, FLYER_FLYING);
    // Which of the three sounds plays is left open; only their sum is fixed, one for each flyer
    // hit.
    EXPECT_EQ(Count(SOUND_SL0_0) + Count(SOUND_SL0_1) + Count(SOUND_SL0_2), 2);
    // The two freed flyers are still in the list but no longer count, and the third is 195 pixels
    // away.
    EXPECT_FALSE(mSet.Hit(point, false));
}

TEST_F(Flyers, AHitInTheGameScoresThreeHundred)
{
    CGame& game = Arcade();
    mSet.mFlyers = { Flying(100, 100, 1) };
    mSet.mFlyers[0].mColour = 6;
    // The popup is placed from this point and not from the flyer at (100, 100), with the fractions
    // cut: 103 - 60 = 43 across and 98 down.
    const float point[2] = { 103.7f, 98.2f };
    EXPECT_TRUE(mSet.Hit(point, true));
    EXPECT_EQ(game.mLevelScore, 300.0f);
    const ScorePopup* popup = nullptr;
    for (const ScorePopup& p : game.mPopups.mEntries)
        if (p.mActive)
            popup = &p;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->mFirstLine, "300");
    EXPECT_EQ(popup->mX, 103 - 60);
    EXPECT_EQ(popup->mY, 98);
    EXPECT_EQ(popup->mColour, 6);
}

TEST_F(Flyers, DriftSpeedsUpTheLargerFlyers)
{
    // Class 1 keeps its speed. Classes 2 and 3 gain 0.005 in the direction they fly, and a flyer
    // standing still counts as flying right.
    mSet.mFlyers = { Flying(0, 0, 1, 1), Flying(0, 0, 1, 2), Flying(0, 0, -1, 3), Flying(0, 0, 0, 2) };
    mSet.Drift();
    EXPECT_EQ(mSet.mFlyers[0].mVelX, 1.0f);
    EXPECT_EQ(mSet.mFlyers[1].mVelX, 1.005f);
    EXPECT_EQ(mSet.mFlyers[2].mVelX, -1.005f);
    EXPECT_EQ(mSet.mFlyers[3].mVelX, 0.005f);
}

TEST_F(Flyers, ADecorativeVornRisesThenFliesOffSlowly)
{
    const float point[2] = { 50, 60 };
    mSet.SpawnAt(point, 4, 1);
    // The reference stays good because the updates below add no flyer that could make the vector
    // move its storage.
    const Flyer& f = mSet.mFlyers[0];
    // The flyer appears 20 right of and 3 below the point given.
    EXPECT_EQ(f.mX, 70.0f);
    EXPECT_EQ(f.mY, 63.0f);
    EXPECT_EQ(f.mVelX, -0.3f);
    EXPECT_EQ(f.mState, FLYER_TAKING_OFF);
    EXPECT_EQ(f.mSizeClass, 3);
    mSet.Update(1);
    EXPECT_FLOAT_EQ(f.mY, 62.9f);
    // While taking off it only rises, 0.1 per update; the sideways speed is already set but first
    // moves x at tick 61, to 69.7.
    EXPECT_EQ(f.mX, 70.0f);
    mSet.Update(30);
    mSet.Update(60);
    EXPECT_EQ(f.mState, FLYER_LEAVING);
    EXPECT_EQ(f.mVelX, -0.3f);
    EXPECT_EQ(f.mVelY, 0.0f);
    EXPECT_EQ(f.mFrame, 0);
    mSet.Update(61);
    EXPECT_FLOAT_EQ(f.mX, 69.7f);
}

TEST_F(Flyers, TheSavedBlockHoldsTheHeaderAndFortyBytesAFlyer)
{
    EXPECT_EQ(mSet.SavedSize(), 0);
    mSet.mSpawnX = 1.5f;
    mSet.mSpawnY = -2.0f;
    mSet.mSpawnColour = 7;
    mSet.mSlotCount = 0;
    mSet.mFlyers = { Flying(10, 20, -0.5f, 3), Flying(30, 40, 0.25f, 1) };
    mSet.mFlyers[1].mClimb = -1.25f;
    mSet.mFlyers[1].mFrame = 2;
    mSet.mFlyers[1].mColour = 6;
    // 16 bytes of header and two records of 40. Asking for the size also stores it in mSavedSize.
    ASSERT_EQ(mSet.SavedSize(), 96);
    EXPECT_EQ(mSet.mSavedSize, 96);
    // The filler makes a byte that Write leaves out visible; the padding after the size class is
    // expected to be zero, not 0xEE.
    std::vector<uint8_t> block(96, 0xEE);
    mSet.Write(block.data());
    const auto word = [&block](size_t at) {
        uint32_t v = 0;
        // Copying the bytes avoids reading the block through a pointer of another type. The
        // constants below are the bit patterns of 32-bit IEEE floats.
        std::memcpy(&v, &block[at], 4);
        return v;
    };
    EXPECT_EQ(word(0), 0x3FC00000u); // 1.5
    EXPECT_EQ(word(4), 0xC0000000u); // -2
    EXPECT_EQ(word(8), 7u);
    EXPECT_EQ(word(12), 0u);
    EXPECT_EQ(word(16), 0x41200000u); // x 10
    EXPECT_EQ(word(24), 0xBF000000u); // vx -0.5
    EXPECT_EQ(word(16 + 20), 1u); // state
    EXPECT_EQ(word(16 + 28), 4u); // frame period
    EXPECT_EQ(block[16 + 36], 3);
    EXPECT_EQ(block[16 + 37], 0);
    EXPECT_EQ(block[16 + 39], 0);
    // The second record starts at 16 + 40 = 56. Climb, frame and colour lie 16, 24 and 32 bytes
    // into a record.
    EXPECT_EQ(word(56 + 16), 0xBFA00000u); // climb -1.25
    EXPECT_EQ(word(56 + 24), 2u);
    EXPECT_EQ(word(56 + 32), 6u);

    FlyingVorns back;
    back.Read(block.data(), 96);
    ASSERT_EQ(back.mFlyers.size(), 2u);
    EXPECT_EQ(back.mSpawnX, 1.5f);
    EXPECT_EQ(back.mSpawnColour, 7);
    EXPECT_EQ(back.mFlyers[1].mClimb, -1.25f);
    EXPECT_EQ(back.mFlyers[1].mColour, 6);
    EXPECT_EQ(back.mFlyers[0].mSizeClass, 3);
    EXPECT_EQ(back.mFlyers[0].mVelX, -0.5f);
}

TEST_F(Flyers, ABadBlockIsReadAsWholeRecordsOnly)
{
    mSet.mFlyers = { Flying(10, 20, 1), Flying(30, 40, 1), Flying(50, 60, 1) };
    std::vector<uint8_t> block(static_cast<size_t>(mSet.SavedSize()));
    mSet.Write(block.data());
    FlyingVorns back;
    // 90 bytes hold two records of 40; the 10 bytes left over are dropped and do not become a
    // half-filled third flyer.
    back.Read(block.data(), 16 + 90);
    ASSERT_EQ(back.mFlyers.size(), 2u);
    EXPECT_EQ(back.mFlyers[1].mX, 30.0f);
    // Shorter than its header: nothing changes.
    back.Read(block.data(), 15);
    EXPECT_EQ(back.mFlyers.size(), 2u);
    // A header alone is a valid, empty set, so unlike the 15-byte block it replaces the flyers
    // already there.
    back.Read(block.data(), 16);
    EXPECT_TRUE(back.mFlyers.empty());
    // A slot count no set has is read as none; a zero frame period steps
    // every tick instead of dividing by zero.
    block[12] = 0xFF;
    block[13] = 0xFF;
    // This clears the low byte of the first record's frame period, which was 4, and so makes the
    // whole value zero.
    block[16 + 28] = 0;
    back.Read(block.data(), 16 + 40);
    EXPECT_EQ(back.mSlotCount, 0);
    back.Update(3);
    EXPECT_EQ(back.mFlyers[0].mFrame, 1);
}

TEST_F(Flyers, TheGridHandsReleasedPiecesToTheGameFlyers)
{
    // The global only borrows the fixture's set, so it is cleared at the end of the test, before
    // the set is destroyed.
    gGameFlyers = &mSet;
    CGame& game = Arcade();
    Grid(game, { "0........", "33.......", "15......." }, 2);
    // Right of (1, 1): the three of colour 3 burst and row 0 loses its hold.
    Piece shot = Shot(3, 126, 187);
    Stick(shot);
    EXPECT_TRUE(game.AttachShotToGrid(1, 1, shot));
    // The flyers are the 1 and the 5 of the last string, in that order. The burst pieces of colour
    // 3 do not become flyers.
    ASSERT_EQ(mSet.mFlyers.size(), 2u);
    EXPECT_EQ(mSet.mFlyers[0].mState, FLYER_RELEASED);
    EXPECT_EQ(mSet.mFlyers[0].mColour, 1);
    EXPECT_EQ(mSet.mFlyers[1].mColour, 5);
    gGameFlyers = nullptr;
}
