/*
 * Tests the three high-score tables, indexed by mode: placing a score, keeping the tables in
 * highscore.dat and printing numbers in digit groups. A score travels from the current profile
 * through AddHighScore into its table, and the file is saved in the same call. When loading
 * refuses a file, or finds more in it than its counts name, the next save first moves it to
 * highscore.dat.bak. The tables, the profiles and the separator are globals, so the fixture resets
 * them around each test.
 */
#include "FileFixtures.h"
#include "WorkFolder.h"

#include "game/foundation/GameOptions.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/Profiles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Kolvi;
using namespace KolviFixtures;

namespace {

using Table = std::vector<std::pair<std::string, int32_t>>;

class HighScores : public KolviTest::WorkFolderTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the score file is looked up by a relative name and
        // must be sought in the test's own folder.
        WorkFolderTest::SetUp();
        LoadProfiles();
        gProfileHeader = ProfileFileHeader();
        CreateProfile("Player");
        LoadHighScores();
    }
    void TearDown() override
    {
        gProfiles.clear();
        // Clearing the list makes the old iterator invalid, so the end is taken anew; it also
        // means that no profile is current.
        gCurrentProfile = gProfiles.end();
        gProfileHeader = ProfileFileHeader();
        gHighScores.assign(3, HighScoreTable());
        // DigitGroups changes the separator, and the comma is put back here even if that test
        // stops early.
        std::strcpy(gDigitSeparator, ",");
        WorkFolderTest::TearDown();
    }

    // Fills a table in memory only, in the order given, without sorting or saving. The names count
    // up from old0, so a test can tell which earlier entry stands where.
    static void Fill(int mode, const std::vector<int32_t>& scores)
    {
        gHighScores[mode].clear();
        for (size_t i = 0; i < scores.size(); ++i) {
            ScoreEntry entry;
            std::snprintf(entry.mName, sizeof(entry.mName), "old%d", static_cast<int>(i % 100));
            entry.mScore = scores[i];
            gHighScores[mode].push_back(entry);
        }
    }
    // AddHighScore takes no score; it reads the current profile's own for that mode, so a profile
    // must be current here. The answer is the place counted from 1, or 0 when nothing was entered.
    static int32_t Add(int mode, int32_t score)
    {
        gCurrentProfile->mScore[mode] = score;
        return AddHighScore(mode);
    }
    static std::vector<int32_t> Scores(int mode)
    {
        std::vector<int32_t> scores;
        for (const ScoreEntry& e : gHighScores[mode])
            scores.push_back(e.mScore);
        return scores;
    }
    static std::string Format(int32_t value, int32_t size = 32)
    {
        char out[64];
        // With this filling, a missing closing zero would show as # characters after the digits.
        std::memset(out, '#', sizeof(out));
        FormatDigitGroups(value, out, size);
        return std::string(out, std::strlen(out));
    }
};

} // namespace

TEST_F(HighScores, TiesGoBelowAndTheTableIsPaddedToTen)
{
    Fill(1, { 500, 300, 300, 100 });
    // The new 300 goes below both equal scores at places 2 and 3, so it takes place 4 and the 100
    // moves to 5. Five entries with score 0 and no name then fill the table up to ten.
    EXPECT_EQ(Add(1, 300), 4);
    EXPECT_EQ(Scores(1), (std::vector<int32_t> { 500, 300, 300, 300, 100, 0, 0, 0, 0, 0 }));
    EXPECT_STREQ(gHighScores[1][3].mName, "Player");
    EXPECT_STREQ(gHighScores[1][2].mName, "old2");
    EXPECT_STREQ(gHighScores[1][9].mName, "");
    EXPECT_TRUE(gHighScores[0].empty());
}

TEST_F(HighScores, PlacesAndRefusals)
{
    struct Case {
        const char* mName;
        std::vector<int32_t> mBefore;
        int32_t mScore;
        int32_t mPlace;
        std::vector<int32_t> mAfter;
    };
    const std::vector<int32_t> full = { 100, 90, 80, 70, 60, 50, 40, 30, 20, 10 };
    // In a full table 11 pushes out the 10, but another 10 would stand below it at place 11 and is
    // refused. A score of 0 is refused even by an empty table, while -5 is entered. Padding comes
    // only with an insert before an existing entry: 100 appended to three scores leaves four.
    const Case cases[] = {
        { "full table, equal to the lowest", full, 10, 0, full },
        { "full table, below all", full, 5, 0, full },
        { "full table, above the lowest", full, 11, 10, { 100, 90, 80, 70, 60, 50, 40, 30, 20, 11 } },
        { "full table, top", full, 1000, 1, { 1000, 100, 90, 80, 70, 60, 50, 40, 30, 20 } },
        { "score 0", { 500 }, 0, 0, { 500 } },
        { "score 0 on an empty table", {}, 0, 0, {} },
        { "empty table", {}, 7, 1, { 7 } },
        { "appended", { 900, 800, 700 }, 100, 4, { 900, 800, 700, 100 } },
        { "negative below a zero", { 0 }, -5, 2, { 0, -5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Fill(2, c.mBefore);
        EXPECT_EQ(Add(2, c.mScore), c.mPlace);
        EXPECT_EQ(Scores(2), c.mAfter);
    }
}

TEST_F(HighScores, NoCurrentProfileEntersNothing)
{
    gCurrentProfile = gProfiles.end();
    // The end iterator must not be followed, so the missing profile has to be noticed before its
    // score or name is read.
    EXPECT_EQ(AddHighScore(0), 0);
    EXPECT_TRUE(gHighScores[0].empty());
    EXPECT_EQ(AddHighScore(3), 0);
}

TEST_F(HighScores, AnEntrySavesTheFileAtOnce)
{
    Fill(0, { 50 });
    Fill(2, { 70, 60 });
    EXPECT_EQ(Add(0, 60), 1);
    Table first = { { "Player", 60 }, { "old0", 50 } };
    first.resize(10); // an insert pads the table to ten
    // The padding is counted and written like real entries, while the two tables that got nothing
    // new keep their lengths of 0 and 2.
    const std::string expected = MakeScoreFile({ first, {}, { { "old0", 70 }, { "old1", 60 } } });
    EXPECT_EQ(Read("highscore.dat"), expected);
    ASSERT_TRUE(LoadHighScores());
    EXPECT_EQ(Scores(0), (std::vector<int32_t> { 60, 50, 0, 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_TRUE(gHighScores[1].empty());
    EXPECT_EQ(Scores(2), (std::vector<int32_t> { 70, 60 }));
    EXPECT_STREQ(gHighScores[0][0].mName, "Player");
}

TEST_F(HighScores, TheFileIsReadTableByTable)
{
    // The counts 1, 2 and 0 tell where one table ends and the next begins. Bytes after the last
    // counted entry do not make the load fail.
    Put("highscore.dat", MakeScoreFile({ { { "a", 3 } }, { { "b", 2 }, { "c", 1 } }, {} }) + "tail");
    ASSERT_TRUE(LoadHighScores());
    EXPECT_EQ(Scores(0), (std::vector<int32_t> { 3 }));
    EXPECT_EQ(Scores(1), (std::vector<int32_t> { 2, 1 }));
    EXPECT_STREQ(gHighScores[1][1].mName, "c");
    EXPECT_TRUE(gHighScores[2].empty());
}

TEST_F(HighScores, RefusedFilesAreKeptAsABackup)
{
    struct Case {
        const char* mName;
        std::string mBytes;
    };
    std::string promisesMore = MakeScoreFile({ { { "a", 3 } }, { { "b", 2 } }, {} });
    // The file starts with three 32-bit counts at offsets 0, 4 and 8. This one promises an entry
    // for the last table that the file does not hold.
    PatchU32(promisesMore, 8, 1);
    std::string negative = MakeScoreFile({ { { "a", 3 } }, {}, {} });
    // Read as a signed number this is -2147483648.
    PatchU32(negative, 4, 0x80000000);
    std::string overflow = MakeScoreFile({ {}, {}, {} });
    // Each count fits a signed 32-bit number but their sum, 6442450941, does not, so the needed
    // size has to be worked out in a wider type.
    PatchU32(overflow, 0, 0x7FFFFFFF);
    PatchU32(overflow, 4, 0x7FFFFFFF);
    PatchU32(overflow, 8, 0x7FFFFFFF);
    // The last case has 6 of the 12 bytes the counts take. Its length is given because the string
    // contains zero bytes.
    const Case cases[] = {
        { "counts promise more", promisesMore },
        { "negative count", negative },
        { "counts that overflow 32 bits", overflow },
        { "shorter than the counts", std::string("\1\0\0\0\1\0", 6) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Put("highscore.dat", c.mBytes);
        // A backup left by the case before must go, so that the one found below can only come from
        // this round.
        std::remove("highscore.dat.bak");
        EXPECT_FALSE(LoadHighScores());
        for (const HighScoreTable& table : gHighScores)
            EXPECT_TRUE(table.empty());
        // The first save after the refusal moves the bad file aside and then writes a new one
        // holding just this entry.
        EXPECT_EQ(Add(1, 10), 1);
        EXPECT_EQ(Read("highscore.dat.bak"), c.mBytes);
        EXPECT_EQ(Read("highscore.dat"), MakeScoreFile({ {}, { { "Player", 10 } }, {} }));
    }
}

TEST_F(HighScores, AFileHoldingMoreThanItsCountsIsKeptAsABackupAndItsCountedEntriesRead)
{
    struct Case {
        const char* mName;
        std::string mBytes;
        std::vector<int32_t> mScores[3]; // the entries the counts name
        bool mKept; // moved aside by the next save
    };
    // The last table's count 2 read as 0, the first's 3 as 1.
    std::string lastLost = MakeScoreFile({ { { "a", 9 } }, {}, { { "b", 8 }, { "c", 7 } } });
    // Both entries of the last table are now uncounted: the load succeeds with a alone, yet b and
    // c must not be lost from the disk.
    PatchU32(lastLost, 8, 0);
    std::string firstLost = MakeScoreFile({ { { "a", 9 }, { "b", 8 }, { "c", 7 } }, {}, {} });
    PatchU32(firstLost, 0, 1);
    const std::string exact = MakeScoreFile({ { { "a", 9 } }, {}, { { "b", 8 } } });
    const Case cases[] = {
        { "a count 2 read as 0", lastLost, { { 9 }, {}, {} }, true },
        { "a count 3 read as 1", firstLost, { { 9 }, {}, {} }, true },
        { "a part of an entry after the last", exact + std::string("\1\2\3", 3), { { 9 }, {}, { 8 } }, true },
        { "exactly its entries", exact, { { 9 }, {}, { 8 } }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Put("highscore.dat", c.mBytes);
        std::remove("highscore.dat.bak");
        ASSERT_TRUE(LoadHighScores());
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(Scores(m), c.mScores[m]) << m;
        EXPECT_EQ(Add(1, 10), 1);
        EXPECT_EQ(Scores(1), std::vector<int32_t> { 10 });
        if (c.mKept) {
            EXPECT_EQ(Read("highscore.dat.bak"), c.mBytes);
            // This second save meets a file the game has just written. Moving that one aside too
            // would overwrite the only copy of the uncounted entries.
            EXPECT_EQ(Add(1, 5), 2);
            EXPECT_EQ(Read("highscore.dat.bak"), c.mBytes) << "a later save leaves the backup";
        } else {
            EXPECT_FALSE(Exists("highscore.dat.bak"));
        }
    }
}

TEST_F(HighScores, AFileLargerThanAnyOfOursIsNeitherReadNorCopied)
{
    const std::string good = MakeScoreFile({ { { "a", 3 } }, {}, {} });
    // The bytes at the front are a good file, so only the size can be the reason for refusing it.
    PutSparse("highscore.dat", good, kMaxHighScoreFileSize + 1);
    // A rename keeps the inode and a copy gets a new one, so equal numbers prove a move.
    const ino_t original = InodeOf("highscore.dat");
    EXPECT_FALSE(LoadHighScores());
    EXPECT_TRUE(gHighScores[0].empty());
    EXPECT_EQ(Add(1, 10), 1);
    EXPECT_EQ(InodeOf("highscore.dat.bak"), original) << "moved aside, not copied";
    EXPECT_EQ(Read("highscore.dat"), MakeScoreFile({ {}, { { "Player", 10 } }, {} }));
    // A file of the largest size is read.
    PutSparse("highscore.dat", good, kMaxHighScoreFileSize);
    // The limit itself is allowed, and the filler after the one counted entry does not stop the
    // load.
    ASSERT_TRUE(LoadHighScores());
    EXPECT_EQ(Scores(0), (std::vector<int32_t> { 3 }));
}

TEST_F(HighScores, AMissingFileGivesEmptyTablesAndIsCreatedByTheFirstEntry)
{
    // A missing file is reported as false but leaves three usable tables, and there is nothing to
    // back up.
    EXPECT_FALSE(LoadHighScores());
    EXPECT_EQ(gHighScores.size(), 3u);
    EXPECT_EQ(Add(0, 5), 1);
    EXPECT_EQ(Read("highscore.dat"), MakeScoreFile({ { { "Player", 5 } }, {}, {} }));
    EXPECT_FALSE(Exists("highscore.dat.bak"));
}

TEST_F(HighScores, DigitGroups)
{
    // Groups are counted from the right and the minus sign is no digit, so -123 gets no separator.
    // The lowest number has no positive counterpart in 32 bits, so it cannot simply be negated; it
    // is written as a subtraction because 2147483648 does not fit an int.
    const std::pair<int32_t, const char*> cases[] = { { 0, "0" }, { 100, "100" }, { 999, "999" },
        { 1000, "1,000" }, { 123456, "123,456" }, { 1234567, "1,234,567" }, { -1, "-1" }, { -123, "-123" },
        { -1234, "-1,234" }, { -123456, "-123,456" }, { 2147483647, "2,147,483,647" },
        { -2147483647 - 1, "-2,147,483,648" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(Format(value), text) << value;
    std::strcpy(gDigitSeparator, ".");
    EXPECT_EQ(Format(1234567), "1.234.567");
    gDigitSeparator[0] = '\0';
    EXPECT_EQ(Format(1234567), "1234567");
}

TEST_F(HighScores, DigitGroupsAreCutToTheBuffer)
{
    char out[8];
    std::memset(out, '#', sizeof(out));
    // The size includes the closing zero. The full text 1,234 needs 6 bytes, so 4 leave room for
    // 1,2 and the zero.
    FormatDigitGroups(1234, out, 4);
    EXPECT_EQ(std::string(out, 4), std::string("1,2\0", 4));
    EXPECT_EQ(out[4], '#') << "nothing past the buffer";
    std::memset(out, '#', sizeof(out));
    FormatDigitGroups(1234, out, 1);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[1], '#');
    // With no room at all, not even the closing zero may be written; a null buffer is passed over
    // even with a size of 10.
    FormatDigitGroups(1234, out, 0);
    EXPECT_EQ(out[1], '#');
    FormatDigitGroups(1234, nullptr, 10);
}
