/*
 * Tests LoadLevel, which turns the bytes of a level file into a LevelData. Every test but the last
 * describes a level in a LevelRecipe, has MakeLevel turn it into bytes, and compares what is
 * loaded with the recipe, in some tests after changing single words. The header, five variant
 * blocks with their lists and the tracks follow one another without gaps, so one wrong length
 * shifts everything behind it. The record score is instead found from the end of the file. The
 * variant passed to LoadLevel decides how the tracks are mirrored.
 */
#include "FileFixtures.h"
#include "WorkFolder.h"

#include "game/foundation/LevelData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Kolvi;
using namespace KolviFixtures;

namespace {

// Each point lies 4 further in x and 1 further in y than the one before, so any of them can be
// worked out: with x0 at 100, point 2 is (108, 52). The end marker, speed and marks are fixed
// numbers that the tests look for.
TrackRecipe SimpleTrack(int points, float x0 = 100.0f)
{
    TrackRecipe t;
    for (int i = 0; i < points; ++i)
        t.mPoints.push_back({ x0 + 4.0f * static_cast<float>(i), 50.0f + static_cast<float>(i) });
    t.mEndX = 100;
    t.mEndY = 200;
    t.mBaseSpeed = 25;
    t.mFirstMark = 3.5f;
    t.mSecondMark = 7.25f;
    return t;
}

class LevelFile : public KolviTest::WorkFolderTest {
protected:
    // Every call writes over the same file, so one test can load many forms of a level. The play
    // area is 800 by 600 here; a test of another size calls LoadLevel itself.
    bool LoadBytes(const std::string& bytes, LevelData& level, int variant = 0, bool keepExtra = true)
    {
        Put("level1-1.lev", bytes);
        return LoadLevel("level1-1.lev", &level, variant, 800, 600, keepExtra);
    }
};

} // namespace

TEST_F(LevelFile, FiveEmptyVariantsPutTheFirstTrackAtOffset868)
{
    LevelRecipe recipe;
    recipe.mTracks.push_back(SimpleTrack(3));
    const std::string bytes = MakeLevel(recipe);
    // 868 is 8 header bytes and five variant blocks of 172. The track adds 124 fixed bytes and 8
    // for each point, and the last 4 are the record score.
    ASSERT_EQ(bytes.size(), 868u + 124 + 3 * 8 + 4);
    LevelData level;
    ASSERT_TRUE(LoadBytes(bytes, level));
    EXPECT_EQ(level.mHeaderA, 7);
    EXPECT_EQ(level.mHeaderB, 9);
    ASSERT_EQ(level.mTracks.size(), 1u);
    const TrackData& track = level.mTracks[0];
    EXPECT_EQ(track.mPointCount, 3u);
    ASSERT_EQ(track.mPoints.size(), 3u);
    EXPECT_EQ(track.mPoints[2].mX, 108.0f);
    EXPECT_EQ(track.mPoints[2].mY, 52.0f);
    EXPECT_EQ(track.mFirstMark, 3.5f);
    EXPECT_EQ(track.mSecondMark, 7.25f);
    EXPECT_EQ(track.mBaseSpeed, 25u);
    EXPECT_EQ(track.mSpeed, 0.25f);
    EXPECT_EQ(track.mIndex, 0);

    // The word at 868 is the first track's point count.
    std::string patched = bytes;
    // The third point's bytes are then left over before the score, which does not make the load
    // fail.
    PatchU32(patched, 868, 2);
    LevelData other;
    ASSERT_TRUE(LoadBytes(patched, other));
    EXPECT_EQ(other.mTracks[0].mPoints.size(), 2u);
}

TEST_F(LevelFile, VariantBlocksCarryTheirDecorationsSpotsAndEvents)
{
    LevelRecipe recipe;
    // The last three numbers say how many decorations, spots and events the variant has. Variant 3
    // lies behind the lists of variant 0, so it only reads right if those were passed over
    // exactly.
    recipe.mVariants[0] = { 5000, 0, 4, "level_name", "tip_one", 2, 1, 3 };
    recipe.mVariants[3] = { 9000, 1, 5, "other_name", "tip_two", 1, 2, 0 };
    recipe.mTracks = { SimpleTrack(4), SimpleTrack(5, 200.0f) };
    LevelData level;
    ASSERT_TRUE(LoadBytes(MakeLevel(recipe), level));
    const LevelVariant& v0 = level.mVariants[0];
    EXPECT_EQ(v0.mScoreTarget, 5000);
    EXPECT_EQ(v0.mTrackCount, 2u);
    EXPECT_EQ(v0.mRackSize, 4);
    EXPECT_EQ(v0.mChainLength, 12);
    EXPECT_EQ(v0.mBonusInterval, 300);
    EXPECT_STREQ(v0.mNameKey, "level_name");
    EXPECT_STREQ(v0.mTipKey, "tip_one");
    EXPECT_EQ(v0.mColorFlags[0], 1);
    EXPECT_EQ(v0.mColorFlags[2], 0);
    EXPECT_EQ(v0.mColorFlags[6], 1);
    EXPECT_EQ(v0.mBonusFlags[15], 1);
    ASSERT_EQ(v0.mDecor.size(), 2u);
    EXPECT_STREQ(v0.mDecor[1].mImageKey, "decor1");
    EXPECT_EQ(v0.mDecor[1].mX, 1);
    EXPECT_EQ(v0.mDecor[1].mY, 2);
    EXPECT_EQ(v0.mDecor[1].mBehind, 1);
    EXPECT_EQ(v0.mDecor[1].mMirrored, 1);
    ASSERT_EQ(v0.mSpots.size(), 1u);
    ASSERT_EQ(v0.mEvents.size(), 3u);
    EXPECT_EQ(v0.mEvents[2].mX, 102);
    EXPECT_EQ(v0.mEvents[2].mY, 202);
    // The load asked for variant 0, yet the others are filled in as well.
    const LevelVariant& v3 = level.mVariants[3];
    EXPECT_EQ(v3.mScoreTarget, 9000);
    ASSERT_EQ(v3.mSpots.size(), 2u);
    EXPECT_EQ(v3.mSpots[1].mVelocityX, 1.0f);
    EXPECT_EQ(v3.mSpots[1].mVelocityY, -1.0f);
    EXPECT_EQ(v3.mSpots[1].mX, 10);
    EXPECT_EQ(v3.mSpots[1].mY, 20);
    EXPECT_EQ(v3.mSpots[1].mAngle, 0.5f);
    ASSERT_EQ(level.mTracks.size(), 2u);
    EXPECT_EQ(level.mTracks[1].mIndex, 1);
    EXPECT_EQ(level.mTracks[1].mPoints[0].mX, 200.0f);
}

TEST_F(LevelFile, MirroringFlipsPointsAndEndMarkers)
{
    struct Case {
        int32_t mMode;
        float mX, mY; // the point (100, 50)
        int32_t mEndX, mEndY; // the end marker (100, 200)
    };
    // Flipped points are 800 - 100 = 700 in x and 600 - 80 - 50 = 470 in y. The end marker is
    // moved by -75 and -65 even without mirroring, giving 25 and 135; flipped it is 800 - 100 + 10
    // - 75 = 635 and 600 - 200 - 70 - 65 = 265. Mode 3 does both, and the unknown modes 7 and -1
    // do nothing.
    const Case cases[] = {
        { 0, 100.0f, 50.0f, 25, 135 },
        { 1, 700.0f, 50.0f, 635, 135 },
        { 2, 100.0f, 470.0f, 25, 265 },
        { 3, 700.0f, 470.0f, 635, 265 },
        { 7, 100.0f, 50.0f, 25, 135 },
        { -1, 100.0f, 50.0f, 25, 135 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mMode);
        LevelRecipe recipe;
        // Only variant 2 gets the mode, so the load has to take it from the variant it was asked
        // for.
        recipe.mVariants[2].mMirrorMode = c.mMode;
        recipe.mTracks.push_back(SimpleTrack(2));
        LevelData level;
        ASSERT_TRUE(LoadBytes(MakeLevel(recipe), level, 2));
        EXPECT_EQ(level.mTracks[0].mPoints[0].mX, c.mX);
        EXPECT_EQ(level.mTracks[0].mPoints[0].mY, c.mY);
        EXPECT_EQ(level.mTracks[0].mEndX, c.mEndX);
        EXPECT_EQ(level.mTracks[0].mEndY, c.mEndY);
        LevelData plain;
        ASSERT_TRUE(LoadBytes(MakeLevel(recipe), plain, 0));
        EXPECT_EQ(plain.mTracks[0].mPoints[0].mX, 100.0f) << "variant 0 does not mirror";
    }
}

TEST_F(LevelFile, MirroringTakesThePlayAreaSize)
{
    LevelRecipe recipe;
    recipe.mVariants[0].mMirrorMode = 3;
    recipe.mTracks.push_back(SimpleTrack(2));
    recipe.mTracks[0].mPoints[0] = { 0.25f, 10.5f };
    Put("l.lev", MakeLevel(recipe));
    LevelData level;
    ASSERT_TRUE(LoadLevel("l.lev", &level, 0, 1024, 768, false));
    // The same sums with the other size: 1024 - 0.25 and 768 - 80 - 10.5. These fractions are
    // exact in a float, so a rounded point would be noticed.
    EXPECT_EQ(level.mTracks[0].mPoints[0].mX, 1023.75f);
    EXPECT_EQ(level.mTracks[0].mPoints[0].mY, 677.5f);
    EXPECT_EQ(level.mTracks[0].mEndX, 1024 - 100 + 10 - 75);
    EXPECT_EQ(level.mTracks[0].mEndY, 768 - 200 - 70 - 65);
}

TEST_F(LevelFile, MarkerShapeCodesSwapInModesOneAndTwo)
{
    const int32_t shapes[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 19, 20, 21 };
    // Codes 2 to 8 become 10 minus the code, which leaves 5 as it is, and 20 and 21 change places.
    // The codes 0, 1, 9 and 19 beside these ranges must stay.
    const int32_t swapped[] = { 0, 1, 8, 7, 6, 5, 4, 3, 2, 9, 19, 21, 20 };
    for (int32_t mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        LevelRecipe recipe;
        recipe.mVariants[1].mMirrorMode = mode;
        TrackRecipe track = SimpleTrack(2);
        for (int32_t shape : shapes)
            track.mMarkers.push_back({ 1.5f, shape, 3, 1, 40 });
        recipe.mTracks.push_back(track);
        LevelData level;
        ASSERT_TRUE(LoadBytes(MakeLevel(recipe), level, 1));
        const std::vector<TrackMarker>& markers = level.mTracks[0].mMarkers;
        ASSERT_EQ(markers.size(), std::size(shapes));
        for (size_t i = 0; i < markers.size(); ++i) {
            // Mode 3 flips both ways, and the second swap undoes the first: 2 becomes 8 and then 2
            // again.
            const bool swaps = mode == 1 || mode == 2;
            EXPECT_EQ(markers[i].mShape, swaps ? swapped[i] : shapes[i]) << "shape " << shapes[i];
            EXPECT_EQ(markers[i].mStart, 1.5f);
            EXPECT_EQ(markers[i].mConnector, 3);
            EXPECT_EQ(markers[i].mAlternate, 1);
            EXPECT_EQ(markers[i].mLength, 40u);
        }
    }
}

TEST_F(LevelFile, SkippedExtraPointsLeaveTheFollowingTracksInPlace)
{
    LevelRecipe recipe;
    TrackRecipe first = SimpleTrack(3);
    first.mItems = 2;
    first.mMarkers.push_back({ 0.0f, 1, 0, 0, 0 });
    first.mExtraPoints = { { 1, 2 }, { 3, 4 }, { 5, 6 } };
    // 13 is no multiple of four, so a skip rounded to whole words would miss the next track.
    first.mSkip = 13;
    recipe.mTracks = { first, SimpleTrack(4, 300.0f) };
    recipe.mRecordScore = 4242;
    for (bool keep : { true, false }) {
        SCOPED_TRACE(keep);
        LevelData level;
        ASSERT_TRUE(LoadBytes(MakeLevel(recipe), level, 0, keep));
        ASSERT_EQ(level.mTracks.size(), 2u);
        // The count from the file is kept even when the points themselves are dropped, so it must
        // not be used as the size of mExtraPoints.
        EXPECT_EQ(level.mTracks[0].mExtraPointCount, 3u);
        EXPECT_EQ(level.mTracks[0].mExtraPoints.size(), keep ? 3u : 0u);
        if (keep) {
            EXPECT_EQ(level.mTracks[0].mExtraPoints[2].mX, 5);
            EXPECT_EQ(level.mTracks[0].mExtraPoints[2].mY, 6);
        }
        ASSERT_EQ(level.mTracks[0].mItems.size(), 2u);
        EXPECT_EQ(level.mTracks[0].mItems[1].mBytes[11], 0x11);
        ASSERT_EQ(level.mTracks[1].mPoints.size(), 4u);
        // 300 + 3 * 4: the second track is found only if the items, marker, extra points and
        // skipped bytes before it were all measured correctly.
        EXPECT_EQ(level.mTracks[1].mPoints[3].mX, 312.0f);
        EXPECT_EQ(level.mRecordScore, 4242u);
    }
}

TEST_F(LevelFile, TheRecordScoreIsTheLastFourBytes)
{
    LevelRecipe recipe;
    recipe.mTracks.push_back(SimpleTrack(2));
    // These bytes lie between the last track and the score, so reading on from the last track
    // would give a wrong number.
    recipe.mBeforeScore = "garbage before the score";
    // The top bit is set, so the score has to stay unsigned.
    recipe.mRecordScore = 0xFEDCBA98;
    LevelData level;
    ASSERT_TRUE(LoadBytes(MakeLevel(recipe), level));
    EXPECT_EQ(level.mRecordScore, 0xFEDCBA98u);
}

TEST_F(LevelFile, BaseSpeedsAreHundredthsOfAPoint)
{
    const std::pair<uint32_t, float> cases[] = { { 25, 0.25f }, { 0, 0.0f }, { 100, 1.0f }, { 7, 0.07f } };
    for (const auto& [base, speed] : cases) {
        LevelRecipe recipe;
        recipe.mTracks.push_back(SimpleTrack(2));
        recipe.mTracks[0].mBaseSpeed = base;
        LevelData level;
        ASSERT_TRUE(LoadBytes(MakeLevel(recipe), level));
        // Compared exactly with the product, because a division by 100 may round to a neighbouring
        // float. The next check allows for such rounding against the decimal.
        EXPECT_EQ(level.mTracks[0].mSpeed, static_cast<float>(base) * 0.01f);
        EXPECT_FLOAT_EQ(level.mTracks[0].mSpeed, speed);
    }
}

TEST_F(LevelFile, DamagedFilesFailAndLeaveTheLevelUnchanged)
{
    LevelRecipe recipe;
    recipe.mVariants[0].mDecor = 1;
    recipe.mTracks = { SimpleTrack(3), SimpleTrack(2) };
    const std::string good = MakeLevel(recipe);
    // The one decoration of variant 0 takes 44 bytes and moves the first track from 868 to 912.
    const size_t firstTrack = 868 + 44;

    struct Case {
        const char* mName;
        std::string mBytes;
        int mVariant;
    };
    std::vector<Case> cases;
    // Each call damages one word in a fresh copy. Offsets count from 8, where variant 0 starts, or
    // from the first track, whose points start 124 bytes in; 124 + 8 is therefore the x of its
    // second point.
    auto patched = [&](size_t offset, uint32_t value) {
        std::string bytes = good;
        PatchU32(bytes, offset, value);
        return bytes;
    };
    cases.push_back({ "variant 5", good, 5 });
    cases.push_back({ "variant -1", good, -1 });
    cases.push_back({ "point count past the end", patched(firstTrack, 1000), 0 });
    cases.push_back({ "point count 2^32 - 1", patched(firstTrack, 0xFFFFFFFF), 0 });
    // At 44 bytes each, this many decorations come to more than 32 bits can hold, so the check
    // against the file's end must not wrap.
    cases.push_back({ "decoration count past the end", patched(8 + 24, 0x10000000), 0 });
    cases.push_back({ "event count past the end", patched(8 + 172 * 0 + 32, 0xFFFFFFFF), 0 });
    // Only two tracks are stored, so a third would have to start in the 4 bytes of the record
    // score.
    cases.push_back({ "track count past the end", patched(8 + 4, 3), 0 });
    cases.push_back({ "skip past the end", patched(firstTrack + 16, 0x7FFFFFFF), 0 });
    cases.push_back({ "extra points past the end", patched(firstTrack + 12, 0x20000000), 0 });
    // The bit patterns of a NaN and, in the next case, of infinity. All lengths are right here, so
    // the numbers themselves must be checked.
    cases.push_back({ "NaN point", patched(firstTrack + 124 + 8, 0x7FC00000), 0 });
    cases.push_back({ "infinite threshold", patched(firstTrack + 32, 0x7F800000), 0 });
    cases.push_back({ "cut inside the variants", good.substr(0, 500), 0 });
    cases.push_back({ "cut inside a track", good.substr(0, firstTrack + 100), 0 });
    cases.push_back({ "empty file", "", 0 });

    LevelData level;
    // The level is filled once and must still hold these two tracks after each failure. LoadLevel
    // may therefore change it only when the whole file has been accepted.
    ASSERT_TRUE(LoadBytes(good, level));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        EXPECT_FALSE(LoadBytes(c.mBytes, level, c.mVariant, true));
        ASSERT_EQ(level.mTracks.size(), 2u);
        EXPECT_EQ(level.mTracks[0].mPoints.size(), 3u);
        EXPECT_STREQ(level.mVariants[0].mDecor[0].mImageKey, "decor0");
    }
    EXPECT_FALSE(LoadLevel("missing.lev", &level, 0, 800, 600, false));
    EXPECT_EQ(level.mTracks.size(), 2u);
    EXPECT_FALSE(LoadLevel("level1-1.lev", nullptr, 0, 800, 600, false));
}

TEST_F(LevelFile, ANewLevelDataIsEmpty)
{
    // Plain numbers would hold leftover memory without initial values, so a level that was not
    // loaded yet must already read as zero.
    LevelData level;
    EXPECT_TRUE(level.mTracks.empty());
    EXPECT_EQ(level.mRecordScore, 0u);
    for (const LevelVariant& v : level.mVariants) {
        EXPECT_TRUE(v.mDecor.empty());
        EXPECT_EQ(v.mTrackCount, 0u);
        EXPECT_STREQ(v.mNameKey, "");
    }
}
