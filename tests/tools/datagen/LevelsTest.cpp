/*
 * Checks the levels and maps that the generator makes, in part by saving a level and loading it
 * back through the game's own reader. End markers are compared after that round trip in five
 * mirrorings, while marker shapes, straight stretches, chain lengths and map places are read
 * straight from the generated data. Several tests walk stages 1 to 5 with levels 1 to 10, so a
 * broken rule shows up wherever it occurs and not in a single sample.
 */
#include "game/foundation/DataWriters.h"
#include "support/TempDir.h"
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Levels.h"
#include "tools/datagen/Tracks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace Kolvi;
using namespace Kolvi::Datagen;
using KolviTest::TempDir;

namespace {

// The level as the game reads it with one variant's mirroring.
LevelData Read(const LevelData& level, int variant)
{
    TempDir temp;
    const std::string path = temp.File("level.lev");
    // EXPECT is used because gtest's ASSERT macros need a function that returns void; after a
    // failure the helper still returns whatever was read.
    EXPECT_TRUE(SaveLevel(path, level));
    LevelData read;
    EXPECT_TRUE(LoadLevel(path.c_str(), &read, variant, 800, 600, false));
    return read;
}

// The tube units the game draws for a marker's length.
int TubeUnits(uint32_t length, int unit)
{
    // Keeps the result at one or more: for length 10 and unit 45 the rounding below would give 0.
    if (length <= static_cast<uint32_t>(unit))
        return 1;
    const double f = static_cast<double>(length) / unit;
    // Rounds to the nearest count, with an exact half going down, but an exact multiple gets one
    // more. With unit 45, length 100 (2.22) gives 2, 120 (2.67) gives 3, and 90 (exactly 2) gives
    // 3.
    return std::ceil(f) - f >= 0.5 ? static_cast<int>(std::floor(f)) : static_cast<int>(std::floor(f)) + 1;
}

} // namespace

// The file holds the last point plus (5, 5): after the reader's mirroring
// and its (-75, -65) shift the marker picture's point (70, 60) is the end.
TEST(Levels, TheEyeMarkersPointIsOnTheTracksEndInEveryMirroring)
{
    const LevelData level = MakeLevel(GameModeId::ADVENTURE, 2, 4);
    for (int variant = 0; variant < 5; ++variant) {
        const LevelData read = Read(level, variant);
        for (const TrackData& track : read.mTracks) {
            // The file's +5 and the reader's -75 leave the marker 70 left of the end, and +5 with
            // -65 leaves it 60 above. The tolerance admits a coordinate rounded to a whole number.
            EXPECT_NEAR(track.mEndX + 70, track.mPoints.back().mX, 0.51f) << variant;
            EXPECT_NEAR(track.mEndY + 60, track.mPoints.back().mY, 0.51f) << variant;
        }
    }
}

// A tube's marker says how many units the game draws; the stretch they and
// the marked stretch cover lies on one straight line of the track.
TEST(Levels, TubesAndStraightPiecesLieOnStraightsOfTheirDirection)
{
    int tubes = 0, straights = 0;
    for (int file = 1; file <= 5; ++file)
        for (int level = 1; level <= 10; ++level)
            for (const TrackData& track : MakeLevel(GameModeId::ADVENTURE, file, level).mTracks)
                for (size_t m = 0; m < track.mMarkers.size(); ++m) {
                    const TrackMarker& marker = track.mMarkers[m];
                    const size_t start = static_cast<size_t>(marker.mStart);
                    // A stretch runs up to and including the next marker's first point; the last
                    // marker's runs to the track's second-to-last point.
                    size_t end = m + 1 < track.mMarkers.size() ? static_cast<size_t>(track.mMarkers[m + 1].mStart)
                                                               : track.mPoints.size() - 2;
                    if (marker.mShape >= 18) {
                        static const int units[] = { 46, 44, 45, 45 };
                        const int n = TubeUnits(marker.mLength, units[marker.mShape - 18]);
                        EXPECT_GE(n, 1);
                        // A tube is held to its line for 12 points per unit plus 7, or up to the
                        // next marker if that comes first. Two units starting at point 100 reach
                        // point 131.
                        end = std::min(end, start + 12 * n + 7);
                        ++tubes;
                    } else if (marker.mShape == 1 || marker.mShape == 5) {
                        ++straights;
                    } else {
                        // Other shapes, such as 0, promise no direction, so their points are not
                        // compared.
                        continue;
                    }
                    const TrackPoint& a = track.mPoints[start];
                    for (size_t i = start; i <= end; ++i) {
                        const TrackPoint& p = track.mPoints[i];
                        switch (marker.mShape) {
                        case 1:
                        case 18:
                            EXPECT_NEAR(p.mX, a.mX, 0.01f) << file << "-" << level << " " << i;
                            break;
                        case 5:
                        case 19:
                            EXPECT_NEAR(p.mY, a.mY, 0.01f) << file << "-" << level << " " << i;
                            break;
                        case 20: // down-left or up-right
                            // On this diagonal x falls as much as y grows, so the sum stays: (100,
                            // 100) and (90, 110) both give 200. For shape 21 the difference stays
                            // instead.
                            EXPECT_NEAR(p.mX + p.mY, a.mX + a.mY, 0.1f) << file << "-" << level << " " << i;
                            break;
                        default: // 21: down-right or up-left
                            EXPECT_NEAR(p.mX - p.mY, a.mX - a.mY, 0.1f) << file << "-" << level << " " << i;
                            break;
                        }
                    }
                }
    // Without these tallies the test would also pass if no marker reached the comparisons.
    EXPECT_GT(tubes, 20);
    EXPECT_GT(straights, 20);
}

TEST(Levels, EveryStageHasLevelsWithStraightPiecesAndTubesOfAllFourKinds)
{
    for (int file = 1; file <= 5; ++file) {
        std::set<int> shapes;
        for (int level = 1; level <= 10; ++level)
            for (const TrackData& track : MakeLevel(GameModeId::ADVENTURE, file, level).mTracks)
                for (const TrackMarker& marker : track.mMarkers)
                    shapes.insert(marker.mShape);
        // Shapes are pooled over a stage's ten levels, so each must turn up somewhere in the
        // stage, not in every level.
        for (int shape : { 0, 1, 5, 18, 19, 20, 21 })
            EXPECT_EQ(shapes.count(shape), 1u) << "file " << file << " shape " << shape;
    }
}

TEST(Levels, AdventureAndActionShareTheirTracksArcadeHasNoSpotsOrCoins)
{
    const LevelData adventure = MakeLevel(GameModeId::ADVENTURE, 3, 5);
    const LevelData action = MakeLevel(GameModeId::ACTION, 3, 5);
    ASSERT_EQ(adventure.mTracks.size(), action.mTracks.size());
    EXPECT_EQ(adventure.mTracks[0].mPoints.size(), action.mTracks[0].mPoints.size());
    const LevelData arcade = MakeLevel(GameModeId::ARCADE, 3, 5);
    for (const LevelVariant& v : arcade.mVariants) {
        EXPECT_TRUE(v.mSpots.empty());
        EXPECT_TRUE(v.mEvents.empty());
        // Both bounds are inclusive and hold for each variant of the level.
        EXPECT_GE(v.mChainLength, 9);
        EXPECT_LE(v.mChainLength, 17);
    }
}

// Page p puts piece k in slot T[p][k]; stage s lies in slot s - 1.
TEST(Maps, EachPageDrawsEachStageWhereTheTableSays)
{
    // Expected places come from the catalogue, so the test repeats no coordinates; the key must
    // exist in the table, since the result is dereferenced.
    auto piece = [](const char* key) { return FindEntry(*FindTable("game"), key)->mRect; };
    const LayoutRect pageOneStageOne = MapStageSlot(1, 1);
    EXPECT_EQ(pageOneStageOne.mX, piece("map4").mX);
    EXPECT_EQ(pageOneStageOne.mY, piece("map4").mY);
    const LayoutRect pageThreeStageTwo = MapStageSlot(3, 2);
    EXPECT_EQ(pageThreeStageTwo.mX, piece("map5").mX);
    EXPECT_EQ(pageThreeStageTwo.mY, piece("map5").mY);
    const LevelData map = MakeMap(2);
    // Stops the test here on a wrong count, before the first track is indexed.
    ASSERT_EQ(map.mTracks.size(), 1u);
    EXPECT_EQ(map.mTracks[0].mExtraPoints.size(), 50u);
}
