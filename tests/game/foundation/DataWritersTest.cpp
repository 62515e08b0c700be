/*
 * Checks the encoders and savers for levels, text tables, layout tables and the data file header
 * against the loaders and against bytes built by the test fixtures. LevelMaker turns a seed into
 * level content that is encoded, put in a file, loaded and compared field by field by
 * ExpectSameLevel. Other tests give the writers the longest values a field holds and then one too
 * many, which has to end in an error. Encoders fill a string, while savers write a file into a
 * folder that has to exist already.
 */
#include "FileFixtures.h"
#include "WorkFolder.h"

#include "game/foundation/DataWriters.h"
#include "game/foundation/EngineResource.h"
#include "game/foundation/FixedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace Kolvi;
using namespace KolviFixtures;

namespace {

class DataWriters : public KolviTest::WorkFolderTest { };

TextEntry Text(const std::string& key, const std::string& text)
{
    TextEntry entry;
    EXPECT_TRUE(SetFixedText(entry.mKey, key));
    EXPECT_TRUE(SetFixedText(entry.mText, text));
    return entry;
}

LayoutEntry Layout(const std::string& key, int32_t x, const std::string& path)
{
    LayoutEntry entry;
    EXPECT_TRUE(SetFixedText(entry.mKey, key));
    EXPECT_TRUE(SetFixedText(entry.mImagePath, path));
    entry.mAnimMode = LAYOUT_ANIM_BACK_AND_FORTH;
    // Four different numbers, so that two swapped fields would show; x 10 gives 10, 11, 12 and 13.
    entry.mRect = { x, x + 1, x + 2, x + 3 };
    entry.mFrameCount = 4;
    entry.mFramePeriod = 6;
    return entry;
}

// Random level content; counts follow the lists, as the writer writes them.
class LevelMaker {
public:
    // The seed fixes the whole content, so the seed named in a failure's trace is enough to build
    // the same level again.
    explicit LevelMaker(uint32_t seed)
        : mRandom(seed)
    {
    }

    LevelData Make()
    {
        LevelData level;
        level.mHeaderA = Int();
        level.mHeaderB = Int();
        const uint32_t tracks = Below(4);
        for (int v = 0; v < kLevelVariantCount; ++v) {
            LevelVariant& variant = level.mVariants[v];
            variant.mScoreTarget = Int();
            // Variant 0 alone carries the true number of tracks, since that is the count the
            // reader goes by. The other four get any number, which has to come back unchanged
            // without changing how many tracks are read.
            variant.mTrackCount = v == 0 ? tracks : static_cast<uint32_t>(Int());
            variant.mRackSize = Int();
            variant.mChainLength = Int();
            variant.mBonusInterval = Int();
            variant.mMirrorMode = Int();
            // The full byte range, so a reader or writer that turned a flag into 0 or 1 would be
            // caught.
            for (uint8_t& flag : variant.mColorFlags)
                flag = static_cast<uint8_t>(Below(256));
            for (uint8_t& flag : variant.mBonusFlags)
                flag = static_cast<uint8_t>(Below(256));
            // 31 characters is the most the field holds beside its terminator, so the result needs
            // no check.
            SetFixedText(variant.mNameKey, Word(31));
            SetFixedText(variant.mTipKey, Word(31));
            variant.mDecor.resize(Below(4));
            for (DecorEntry& d : variant.mDecor) {
                SetFixedText(d.mImageKey, Word(31));
                d.mX = Int();
                d.mY = Int();
                d.mBehind = static_cast<uint8_t>(Below(256));
                d.mMirrored = static_cast<uint8_t>(Below(256));
            }
            variant.mSpots.resize(Below(3));
            for (LevelSpot& s : variant.mSpots)
                s = { Float(), Float(), Int(), Int(), Int(), Float() };
            variant.mEvents.resize(Below(4));
            for (LevelEvent& e : variant.mEvents)
                e = { Int(), Int() };
            variant.mDecorCount = static_cast<uint32_t>(variant.mDecor.size());
            variant.mSpotCount = static_cast<uint32_t>(variant.mSpots.size());
            variant.mEventCount = static_cast<uint32_t>(variant.mEvents.size());
        }
        level.mTracks.resize(tracks);
        int index = 0;
        for (TrackData& t : level.mTracks) {
            t.mPoints.resize(Below(40));
            for (TrackPoint& p : t.mPoints)
                p = { Float(), Float() };
            t.mItems.resize(Below(3));
            for (TrackItem& item : t.mItems) {
                for (uint8_t& b : item.mBytes)
                    b = static_cast<uint8_t>(Below(256));
            }
            t.mMarkers.resize(Below(5));
            for (TrackMarker& m : t.mMarkers)
                m = { Float(), Int(), Int(), Int(), static_cast<uint32_t>(Int()) };
            t.mExtraPoints.resize(Below(4));
            for (TrackExtraPoint& x : t.mExtraPoints)
                x = { Int(), Int() };
            t.mPointCount = static_cast<uint32_t>(t.mPoints.size());
            t.mItemCount = static_cast<uint32_t>(t.mItems.size());
            t.mMarkerCount = static_cast<uint32_t>(t.mMarkers.size());
            t.mExtraPointCount = static_cast<uint32_t>(t.mExtraPoints.size());
            // Kept small because it adds to the size of the file; a huge value is refused by
            // EncodeLevel.
            t.mSkipCount = Below(9);
            t.mEndX = Int();
            t.mEndY = Int();
            t.mFirstMark = Float();
            t.mSecondMark = Float();
            t.mBaseSpeed = static_cast<uint32_t>(Int());
            // These are the values a loaded track must show: its position in the list, and a
            // hundredth of the base speed, so 30 gives about 0.3. mSpeed is compared bit by bit,
            // so a formula that rounds differently would fail.
            t.mIndex = index++;
            t.mSpeed = static_cast<float>(t.mBaseSpeed) * 0.01f;
        }
        level.mRecordScore = static_cast<uint32_t>(Int());
        return level;
    }

private:
    // Gives 0 to n - 1; n must not be 0. The slight bias of the remainder does not matter here.
    uint32_t Below(uint32_t n) { return static_cast<uint32_t>(mRandom() % n); }
    // On average one draw in eight is the smallest int and one the largest. The others are shifted
    // right by 0 to 30 bits, which at 30 leaves -2 to 1.
    int32_t Int()
    {
        // Mostly small values, some extremes.
        switch (Below(8)) {
        case 0:
            return std::numeric_limits<int32_t>::min();
        case 1:
            return std::numeric_limits<int32_t>::max();
        default:
            return static_cast<int32_t>(mRandom()) >> Below(31);
        }
    }
    // Finite values only, since EncodeLevel refuses a NaN. Negative zero, the largest float and
    // the smallest denormal each come up about once in six; the rest are whole numbers divided by
    // 4096.
    float Float()
    {
        switch (Below(6)) {
        case 0:
            return -0.0f;
        case 1:
            return std::numeric_limits<float>::max();
        case 2:
            return std::numeric_limits<float>::denorm_min();
        default:
            return static_cast<float>(static_cast<int32_t>(mRandom())) / 4096.0f;
        }
    }
    // The length runs from 0 to longest inclusive. Index 26 is the underscore, so the literal's
    // closing zero at 27 is never picked.
    std::string Word(size_t longest)
    {
        std::string word(Below(static_cast<uint32_t>(longest) + 1), 'a');
        for (char& c : word)
            c = "abcdefghijklmnopqrstuvwxyz_"[Below(27)];
        return word;
    }

    std::mt19937 mRandom;
};

// Needed because == takes -0.0f and 0.0f for equal, and EXPECT_FLOAT_EQ, with its tolerance of 4
// units in the last place, would take the smallest denormal for zero.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// List sizes are asserted before the loops, which index both levels by the length of the first. A
// failed ASSERT leaves only this function, so the caller has to look for failures itself.
void ExpectSameLevel(const LevelData& a, const LevelData& b)
{
    EXPECT_EQ(a.mHeaderA, b.mHeaderA);
    EXPECT_EQ(a.mHeaderB, b.mHeaderB);
    EXPECT_EQ(a.mRecordScore, b.mRecordScore);
    for (int v = 0; v < kLevelVariantCount; ++v) {
        SCOPED_TRACE(v);
        const LevelVariant& x = a.mVariants[v];
        const LevelVariant& y = b.mVariants[v];
        EXPECT_EQ(x.mScoreTarget, y.mScoreTarget);
        EXPECT_EQ(x.mTrackCount, y.mTrackCount);
        EXPECT_EQ(x.mRackSize, y.mRackSize);
        EXPECT_EQ(x.mChainLength, y.mChainLength);
        EXPECT_EQ(x.mBonusInterval, y.mBonusInterval);
        EXPECT_EQ(x.mMirrorMode, y.mMirrorMode);
        EXPECT_EQ(x.mDecorCount, y.mDecorCount);
        EXPECT_EQ(x.mSpotCount, y.mSpotCount);
        EXPECT_EQ(x.mEventCount, y.mEventCount);
        EXPECT_EQ(0, std::memcmp(x.mColorFlags, y.mColorFlags, sizeof(x.mColorFlags)));
        EXPECT_EQ(0, std::memcmp(x.mBonusFlags, y.mBonusFlags, sizeof(x.mBonusFlags)));
        EXPECT_STREQ(x.mNameKey, y.mNameKey);
        EXPECT_STREQ(x.mTipKey, y.mTipKey);
        ASSERT_EQ(x.mDecor.size(), y.mDecor.size());
        for (size_t i = 0; i < x.mDecor.size(); ++i) {
            EXPECT_STREQ(x.mDecor[i].mImageKey, y.mDecor[i].mImageKey);
            EXPECT_EQ(x.mDecor[i].mX, y.mDecor[i].mX);
            EXPECT_EQ(x.mDecor[i].mY, y.mDecor[i].mY);
            EXPECT_EQ(x.mDecor[i].mBehind, y.mDecor[i].mBehind);
            EXPECT_EQ(x.mDecor[i].mMirrored, y.mDecor[i].mMirrored);
        }
        ASSERT_EQ(x.mSpots.size(), y.mSpots.size());
        for (size_t i = 0; i < x.mSpots.size(); ++i) {
            EXPECT_TRUE(SameBits(x.mSpots[i].mVelocityX, y.mSpots[i].mVelocityX));
            EXPECT_TRUE(SameBits(x.mSpots[i].mVelocityY, y.mSpots[i].mVelocityY));
            EXPECT_EQ(x.mSpots[i].mX, y.mSpots[i].mX);
            EXPECT_EQ(x.mSpots[i].mY, y.mSpots[i].mY);
            EXPECT_EQ(x.mSpots[i].mUnused, y.mSpots[i].mUnused);
            EXPECT_TRUE(SameBits(x.mSpots[i].mAngle, y.mSpots[i].mAngle));
        }
        ASSERT_EQ(x.mEvents.size(), y.mEvents.size());
        for (size_t i = 0; i < x.mEvents.size(); ++i) {
            EXPECT_EQ(x.mEvents[i].mX, y.mEvents[i].mX);
            EXPECT_EQ(x.mEvents[i].mY, y.mEvents[i].mY);
        }
    }
    ASSERT_EQ(a.mTracks.size(), b.mTracks.size());
    for (size_t t = 0; t < a.mTracks.size(); ++t) {
        SCOPED_TRACE(t);
        const TrackData& x = a.mTracks[t];
        const TrackData& y = b.mTracks[t];
        EXPECT_EQ(x.mPointCount, y.mPointCount);
        EXPECT_EQ(x.mItemCount, y.mItemCount);
        EXPECT_EQ(x.mMarkerCount, y.mMarkerCount);
        EXPECT_EQ(x.mExtraPointCount, y.mExtraPointCount);
        EXPECT_EQ(x.mSkipCount, y.mSkipCount);
        EXPECT_EQ(x.mEndX, y.mEndX);
        EXPECT_EQ(x.mEndY, y.mEndY);
        EXPECT_TRUE(SameBits(x.mFirstMark, y.mFirstMark));
        EXPECT_TRUE(SameBits(x.mSecondMark, y.mSecondMark));
        EXPECT_EQ(x.mBaseSpeed, y.mBaseSpeed);
        EXPECT_TRUE(SameBits(x.mSpeed, y.mSpeed));
        EXPECT_EQ(x.mIndex, y.mIndex);
        ASSERT_EQ(x.mPoints.size(), y.mPoints.size());
        for (size_t i = 0; i < x.mPoints.size(); ++i) {
            EXPECT_TRUE(SameBits(x.mPoints[i].mX, y.mPoints[i].mX));
            EXPECT_TRUE(SameBits(x.mPoints[i].mY, y.mPoints[i].mY));
        }
        ASSERT_EQ(x.mItems.size(), y.mItems.size());
        for (size_t i = 0; i < x.mItems.size(); ++i)
            EXPECT_EQ(0, std::memcmp(x.mItems[i].mBytes, y.mItems[i].mBytes, sizeof(x.mItems[i].mBytes)));
        ASSERT_EQ(x.mMarkers.size(), y.mMarkers.size());
        for (size_t i = 0; i < x.mMarkers.size(); ++i) {
            EXPECT_TRUE(SameBits(x.mMarkers[i].mStart, y.mMarkers[i].mStart));
            EXPECT_EQ(x.mMarkers[i].mShape, y.mMarkers[i].mShape);
            EXPECT_EQ(x.mMarkers[i].mConnector, y.mMarkers[i].mConnector);
            EXPECT_EQ(x.mMarkers[i].mAlternate, y.mMarkers[i].mAlternate);
            EXPECT_EQ(x.mMarkers[i].mLength, y.mMarkers[i].mLength);
        }
        ASSERT_EQ(x.mExtraPoints.size(), y.mExtraPoints.size());
        for (size_t i = 0; i < x.mExtraPoints.size(); ++i) {
            EXPECT_EQ(x.mExtraPoints[i].mX, y.mExtraPoints[i].mX);
            EXPECT_EQ(x.mExtraPoints[i].mY, y.mExtraPoints[i].mY);
        }
    }
}

} // namespace

// Each level makes two round trips: as drawn, loaded as variant seed % 5, and again with variant 0
// unmirrored and loaded. Both loads go into the same object, so the second also has to replace
// what the first left.
TEST_F(DataWriters, RandomLevelsComeBackFieldForField)
{
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        LevelMaker maker(seed);
        const LevelData written = maker.Make();
        std::string bytes;
        std::string error;
        ASSERT_TRUE(EncodeLevel(written, bytes, &error)) << error;
        // A fresh name each time: rewriting one file would wait for the disk.
        const std::string name = std::to_string(seed) + ".lev";
        Put(name, bytes);
        LevelData read;
        const int variant = static_cast<int>(seed % 5);
        ASSERT_TRUE(LoadLevel(name.c_str(), &read, variant, 800, 600, true));
        const int32_t mode = written.mVariants[variant].mMirrorMode;
        // Mirror modes 1 to 3 change the level as it is loaded, so it no longer equals what was
        // written. Any other value, the extremes included, must leave it as it was.
        if (mode < 1 || mode > 3)
            ExpectSameLevel(written, read);
        // Makes sure that each seed gets a full comparison, whatever mode was drawn above.
        LevelData plain = written;
        plain.mVariants[0].mMirrorMode = 0;
        ASSERT_TRUE(EncodeLevel(plain, bytes, &error)) << error;
        Put("plain" + name, bytes);
        ASSERT_TRUE(LoadLevel(("plain" + name).c_str(), &read, 0, 800, 600, true));
        ExpectSameLevel(plain, read);
        // Stops at the first bad seed, since failures in ExpectSameLevel do not end this loop and
        // could repeat for 300 seeds.
        if (HasFatalFailure() || HasNonfatalFailure())
            break;
    }
}

// The fixture's bytes are loaded and encoded again, and the result must equal them once the parts
// the reader drops are zeroed. A mistake made alike in writer and reader, which the round trips
// cannot see, would show here.
TEST_F(DataWriters, ALevelIsWrittenByteForByteAsTheFixturesBuildIt)
{
    LevelRecipe recipe;
    recipe.mVariants[0] = { 5000, 0, 4, "level_name", "tip_one", 2, 1, 3 };
    TrackRecipe track;
    track.mPoints = { { 1.5f, 2.5f }, { 3.0f, 4.0f } };
    track.mMarkers = { { 0.5f, 2, 1, 0, 16 } };
    track.mExtraPoints = { { 7, 8 } };
    track.mEndX = 300;
    track.mEndY = 400;
    track.mBaseSpeed = 30;
    recipe.mTracks = { track };
    recipe.mRecordScore = 77;
    Put("fixture.lev", MakeLevel(recipe));
    LevelData level;
    ASSERT_TRUE(LoadLevel("fixture.lev", &level, 0, 800, 600, true));

    std::string written;
    ASSERT_TRUE(EncodeLevel(level, written));
    std::string expected = MakeLevel(recipe);
    // The fixture fills what the reader skips; the writer writes zeros there.
    for (int v = 0; v < 5; ++v) {
        // A variant record is 172 bytes, the first one after an 8 byte header. Variant 0 is
        // followed by its lists, 2 * 44 + 24 + 3 * 8 = 136 bytes, so variant 1 starts at 8 + 172 +
        // 136 = 316. The 48 bytes from 124 on fill the record to its end.
        const size_t variant = 8 + 172 * static_cast<size_t>(v) + (v > 0 ? 2 * 44 + 24 + 3 * 8 : 0);
        std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(variant + 124), 48, '\0');
    }
    // The last 2 bytes of each 44 byte decor entry, at 222 and 266: a 32 byte key, two 4 byte
    // numbers and two flags use up 42.
    for (size_t i = 0; i < 2; ++i)
        std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(8 + 172 + 42 + 44 * i), 2, '\0');
    const size_t trackAt = 8 + 5 * 172 + 2 * 44 + 24 + 3 * 8;
    PatchU32(expected, trackAt + 28, 0);
    std::fill_n(expected.begin() + static_cast<std::ptrdiff_t>(trackAt + 44), 80, '\0');
    EXPECT_EQ(written, expected);
}

TEST_F(DataWriters, AFileThatCannotBeWrittenIsReported)
{
    std::string error;
    EXPECT_FALSE(SaveDataFile("no/such/folder/vorns.ddm", DataFileHeader(), &error));
    EXPECT_EQ(error, "cannot write \"no/such/folder/vorns.ddm\"");
}

TEST_F(DataWriters, WrittenFilesReadBackThroughTheirReaders)
{
    // Brings the data folder into being, as SaveDataFile fails when its folder is missing.
    Put("data/.keep", "");
    DataFileHeader header;
    header.mWidth = 800;
    header.mHeight = 600;
    SetFixedText(header.mProductName, std::string(20, 'n'));
    SetFixedText(header.mSubtitle, "Deluxe");
    SetFixedText(header.mKeyPrefix, std::string(530, 'k'));
    SetFixedText(header.mTextTableName, "strings");
    std::string error;
    ASSERT_TRUE(SaveDataFile("data/vorns.ddm", header, &error)) << error;
    EXPECT_EQ(Read("data/vorns.ddm"),
        MakeDataFile(800, 600, std::string(20, 'n'), "Deluxe", std::string(530, 'k'), "strings"));

    // 20 and 128 characters are the longest key and text the writer accepts.
    const std::vector<TextEntry> texts
        = { Text("razdel", "."), Text(std::string(20, 'k'), std::string(128, 't')), Text("empty", "") };
    ASSERT_TRUE(SaveTextTable("data/strings.ddt", texts, &error)) << error;
    EXPECT_EQ(Read("data/strings.ddt"),
        MakeTextTable(
            { { "razdel", "." }, { std::string(20, 'k'), std::string(128, 't') }, { "empty", "" } }));

    std::vector<LayoutEntry> layout;
    // 401 entries and 67 character paths are the most the writer accepts; empty paths alternate
    // with full ones, so leftovers from a neighbour would show.
    for (int i = 0; i < 401; ++i)
        layout.push_back(Layout("key" + std::to_string(i), i, i % 2 ? std::string(67, 'p') : ""));
    ASSERT_TRUE(SaveLayoutTable("data/main.ddi", layout, &error)) << error;

    // The constructor reads the header and then the text table the header names, so both files
    // have to be written first. The layout is read later, on request and by its bare name.
    CEngineResource resource("data/vorns.ddm");
    ASSERT_TRUE(resource.HasHeader());
    EXPECT_EQ(resource.mHeader.mWidth, 800);
    EXPECT_EQ(std::string(resource.mHeader.mProductName), std::string(20, 'n'));
    EXPECT_EQ(std::string(resource.mHeader.mKeyPrefix), std::string(530, 'k'));
    ASSERT_EQ(resource.mTexts.size(), 3u);
    EXPECT_STREQ(resource.GetText("razdel"), ".");
    EXPECT_EQ(std::string(resource.GetText(std::string(20, 'k').c_str())), std::string(128, 't'));
    std::vector<LayoutEntry> read;
    ASSERT_TRUE(resource.LoadLayoutTable("main", read));
    ASSERT_EQ(read.size(), 401u);
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_STREQ(read[i].mKey, layout[i].mKey);
        EXPECT_STREQ(read[i].mImagePath, layout[i].mImagePath);
        EXPECT_EQ(read[i].mAnimMode, layout[i].mAnimMode);
        EXPECT_EQ(read[i].mRect.mX, layout[i].mRect.mX);
        EXPECT_EQ(read[i].mRect.mWidth, layout[i].mRect.mWidth);
        EXPECT_EQ(read[i].mRect.mY, layout[i].mRect.mY);
        EXPECT_EQ(read[i].mRect.mHeight, layout[i].mRect.mHeight);
        EXPECT_EQ(read[i].mFrameCount, 4);
        EXPECT_EQ(read[i].mFramePeriod, 6);
    }
}

// Filling a whole array leaves no room for the terminator, so the text is one character too long:
// 42 in the subtitle, where 41 is the most. The entry count is tested from both sides, with 402
// refused and 401 accepted.
TEST_F(DataWriters, EachWriterRefusesWhatItsReaderCouldNotHold)
{
    std::string bytes;
    std::string error;

    DataFileHeader header;
    std::memset(header.mSubtitle, 's', sizeof(header.mSubtitle));
    EXPECT_FALSE(EncodeDataFile(header, bytes, &error));
    EXPECT_NE(error.find("longer than 41 characters"), std::string::npos) << error;

    TextEntry longKey;
    std::memset(longKey.mKey, 'k', sizeof(longKey.mKey));
    EXPECT_FALSE(EncodeTextTable({ longKey }, bytes, &error));
    EXPECT_NE(error.find("text key"), std::string::npos) << error;
    EXPECT_NE(error.find("20 characters"), std::string::npos) << error;
    TextEntry longText;
    std::memset(longText.mText, 't', sizeof(longText.mText));
    EXPECT_FALSE(SaveTextTable("t.ddt", { longText }, &error));
    EXPECT_NE(error.find("128 characters"), std::string::npos) << error;
    EXPECT_FALSE(Exists("t.ddt"));

    LayoutEntry layoutKey;
    std::memset(layoutKey.mKey, 'k', sizeof(layoutKey.mKey));
    EXPECT_FALSE(EncodeLayoutTable({ layoutKey }, bytes, &error));
    EXPECT_NE(error.find("23 characters"), std::string::npos) << error;
    LayoutEntry layoutPath;
    std::memset(layoutPath.mImagePath, 'p', sizeof(layoutPath.mImagePath));
    EXPECT_FALSE(EncodeLayoutTable({ layoutPath }, bytes, &error));
    EXPECT_NE(error.find("67 characters"), std::string::npos) << error;
    EXPECT_FALSE(EncodeLayoutTable(std::vector<LayoutEntry>(402), bytes, &error));
    EXPECT_NE(error.find("402 layout entries"), std::string::npos) << error;
    EXPECT_TRUE(EncodeLayoutTable(std::vector<LayoutEntry>(401), bytes, &error));

    LevelData level;
    std::memset(level.mVariants[2].mTipKey, 'k', sizeof(level.mVariants[2].mTipKey));
    EXPECT_FALSE(SaveLevel("l.lev", level, &error));
    EXPECT_NE(error.find("31 characters"), std::string::npos) << error;
    EXPECT_FALSE(Exists("l.lev"));
    // Starts afresh so that the next refusal cannot come from the earlier fault.
    level = LevelData();
    level.mVariants[1].mDecor.resize(1);
    std::memset(level.mVariants[1].mDecor[0].mImageKey, 'd', 32);
    EXPECT_FALSE(EncodeLevel(level, bytes, &error));
    level = LevelData();
    level.mTracks.resize(1);
    level.mTracks[0].mPoints.push_back({ 0.0f, std::numeric_limits<float>::quiet_NaN() });
    EXPECT_FALSE(EncodeLevel(level, bytes, &error));
    EXPECT_NE(error.find("not a finite number"), std::string::npos) << error;
    level.mTracks[0].mPoints[0].mY = 0.0f;
    // 0x7FFFFFF0 is 16 below 2 GB, and the header and variants already take 868 bytes, so the
    // total goes over. The NaN is replaced first, to leave the size as the only reason to refuse.
    level.mTracks[0].mSkipCount = 0x7FFFFFF0;
    EXPECT_FALSE(EncodeLevel(level, bytes, &error));
    EXPECT_NE(error.find("2 GB"), std::string::npos) << error;
    level.mTracks[0].mSkipCount = 3;
    EXPECT_TRUE(EncodeLevel(level, bytes, &error));
}

TEST_F(DataWriters, EndMarkersComeBackWhereTheyWere)
{
    LevelData level;
    level.mTracks.resize(1);
    level.mTracks[0].mEndX = -2147483647 - 1;
    level.mTracks[0].mEndY = 2147483647;
    std::string error;
    ASSERT_TRUE(SaveLevel("edge.lev", level, &error)) << error;
    LevelData read;
    ASSERT_TRUE(LoadLevel("edge.lev", &read, 0, 800, 600, false));
    EXPECT_EQ(read.mTracks[0].mEndX, level.mTracks[0].mEndX);
    EXPECT_EQ(read.mTracks[0].mEndY, level.mTracks[0].mEndY);
    const std::string bytes = Read("edge.lev");
    // The file stores x 75 higher and y 65 higher. 2147483647 + 65 wraps to -2147483648 + 64, and
    // the reader has to wrap back the same way. With empty variants the track starts at 8 + 5 *
    // 172 = 868, and the pair lies 20 bytes in.
    EXPECT_EQ(bytes.substr(868 + 20, 8), Bytes().I32(-2147483647 - 1 + 75).I32(-2147483648 + 64).Str());
}
