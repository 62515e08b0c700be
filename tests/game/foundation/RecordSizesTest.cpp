/*
 * Pins the encoded size of each kind of record, because a change there would shift everything
 * stored after it in a file. The tests encode default-made values into one string and compare its
 * length with plain numbers. Parts of a level cannot be encoded alone here, so their sizes come
 * from the growth of the whole level when one element is added.
 */
#include "game/foundation/DataRecords.h"
#include "game/foundation/DataWriters.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/Profiles.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Kolvi;

TEST(RecordSizes, DataFileRecords)
{
    std::string bytes;
    EncodeDataFileHeader(DataFileHeader(), bytes);
    EXPECT_EQ(bytes.size(), 624u);
    // The string is emptied between single records, so that each length covers one record only.
    bytes.clear();
    EncodeTextEntry(TextEntry(), bytes);
    EXPECT_EQ(bytes.size(), 150u);
    bytes.clear();
    EncodeLayoutEntry(LayoutEntry(), bytes);
    EXPECT_EQ(bytes.size(), 124u);
    // No clearing is needed before a whole file: the encoder replaces the old 124 bytes, or the
    // length would not be exactly 628.
    EXPECT_TRUE(EncodeDataFile(DataFileHeader(), bytes));
    EXPECT_EQ(bytes.size(), 628u);
    EXPECT_TRUE(EncodeTextTable({ TextEntry(), TextEntry() }, bytes));
    EXPECT_EQ(bytes.size(), 8u + 2 * 150);
    EXPECT_TRUE(EncodeLayoutTable({ LayoutEntry() }, bytes));
    EXPECT_EQ(bytes.size(), 4u + 124);
}

TEST(RecordSizes, PlayerRecords)
{
    std::string bytes;
    EncodePlayerProfile(PlayerProfile(), bytes);
    EXPECT_EQ(bytes.size(), 344u);
    bytes.clear();
    EncodeProfileFileHeader(ProfileFileHeader(), bytes);
    EXPECT_EQ(bytes.size(), 16u);
    bytes.clear();
    EncodeScoreEntry(ScoreEntry(), bytes);
    EXPECT_EQ(bytes.size(), 16u);
}

TEST(RecordSizes, LevelRecords)
{
    std::string bytes;
    ASSERT_TRUE(EncodeLevel(LevelData(), bytes));
    // An empty level takes 872 bytes, with all five variants present even when they hold nothing.
    EXPECT_EQ(bytes.size(), 8u + 5 * 172 + 4);
    const size_t empty = bytes.size();

    struct Case {
        const char* mName;
        size_t mSize;
        std::function<void(LevelData&)> mAdd;
    };
    const Case cases[] = {
        { "decoration", 44, [](LevelData& l) { l.mVariants[4].mDecor.resize(1); } },
        { "spot", 24, [](LevelData& l) { l.mVariants[0].mSpots.resize(1); } },
        { "event", 8, [](LevelData& l) { l.mVariants[2].mEvents.resize(1); } },
        { "track header", 124, [](LevelData& l) { l.mTracks.resize(1); } },
    };
    for (const Case& c : cases) {
        LevelData level;
        c.mAdd(level);
        ASSERT_TRUE(EncodeLevel(level, bytes));
        // The growth must equal the element alone. One decoration gives 872 + 44 = 916 bytes, so
        // adding an element brings no further bytes, such as a new counter.
        EXPECT_EQ(bytes.size() - empty, c.mSize) << c.mName;
    }

    const Case trackCases[] = {
        { "point", 8, [](LevelData& l) { l.mTracks[0].mPoints.resize(1); } },
        { "item", 12, [](LevelData& l) { l.mTracks[0].mItems.resize(1); } },
        { "marker", 20, [](LevelData& l) { l.mTracks[0].mMarkers.resize(1); } },
        { "extra point", 8, [](LevelData& l) { l.mTracks[0].mExtraPoints.resize(1); } },
    };
    for (const Case& c : trackCases) {
        LevelData level;
        // These elements live inside a track, so one has to exist before mAdd runs. Its 124 bytes
        // are subtracted below: with one point, 1004 - 872 - 124 = 8.
        level.mTracks.resize(1);
        c.mAdd(level);
        ASSERT_TRUE(EncodeLevel(level, bytes));
        EXPECT_EQ(bytes.size() - empty - 124, c.mSize) << c.mName;
    }
}
