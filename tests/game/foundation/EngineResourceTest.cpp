/*
 * Checks the reader of the game's data file, its text table and its layout tables, using files
 * built byte by byte in a work folder. Constructing the resource reads the header and then the
 * text table that the header names, while layout tables are loaded later by name. Objects share
 * the global buffer gResourceFile, and gFileError keeps the last error, so tests clear it before
 * an action whose error they check. The later tests cover reuse of the last table, sharing between
 * objects and loading from two threads.
 */
#include "FileFixtures.h"
#include "WorkFolder.h"

#include "game/foundation/EngineResource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

using namespace Kolvi;
using namespace KolviFixtures;

namespace {

class EngineResource : public KolviTest::WorkFolderTest {
protected:
    // Writes the smallest game that loads. The header names the table only as "strings", and the
    // reader adds the data file's folder and ".ddt". An empty list still gives a valid table with
    // count 0.
    void PutGame(const std::vector<std::pair<std::string, std::string>>& texts)
    {
        Put("data/vorns.ddm", MakeDataFile(800, 600, "Vorns", "Deluxe", "Software\\Kolvi\\", "strings"));
        Put("data/strings.ddt", MakeTextTable(texts));
    }

    // A layout table of n entries "e0", "e1", ... with distinct rectangles.
    static std::string Layout(int n, const std::string& tail = "")
    {
        // Entry i has x i, width i + 1, y i + 2 and height i + 3, so "e3" is 6 high and swapped
        // fields show. The tail goes behind the last entry unchanged, to make files whose size is
        // no whole number of entries.
        std::vector<LayoutRecipe> entries;
        for (int i = 0; i < n; ++i)
            entries.push_back(
                { std::string("e").append(std::to_string(i)), 1, i, i + 1, i + 2, i + 3, "", 0, 0 });
        return MakeLayoutTable(entries) + tail;
    }
};

} // namespace

TEST_F(EngineResource, TheHeaderFieldsComeFromTheirFileOffsets)
{
    // Fill each field to its last byte so that an offset one off shows.
    std::string file = MakeDataFile(
        800, 600, std::string(20, 'N'), std::string(41, 'S'), std::string(530, 'K'), std::string(21, 'T'));
    // Magic and two sizes take 12 bytes, then the texts take 21, 42, 531 and 22, which puts them
    // at 12, 33, 75 and 606 and ends the header at 628. Each text is one shorter than its field,
    // leaving the last byte as terminator.
    ASSERT_EQ(file.size(), 628u);
    PatchU32(file, 4, 800);
    EXPECT_EQ(file.substr(12, 1), "N");
    EXPECT_EQ(file.substr(33, 1), "S");
    EXPECT_EQ(file.substr(75, 1), "K");
    EXPECT_EQ(file.substr(606, 1), "T");
    Put("data/vorns.ddm", file);
    CEngineResource resource("data/vorns.ddm");
    EXPECT_TRUE(resource.HasHeader());
    EXPECT_EQ(resource.mHeader.mWidth, 800);
    EXPECT_EQ(resource.mHeader.mHeight, 600);
    EXPECT_EQ(std::string(resource.mHeader.mProductName), std::string(20, 'N'));
    EXPECT_EQ(std::string(resource.mHeader.mSubtitle), std::string(41, 'S'));
    EXPECT_EQ(std::string(resource.mHeader.mKeyPrefix), std::string(530, 'K'));
    EXPECT_EQ(std::string(resource.mHeader.mTextTableName), std::string(21, 'T'));
    EXPECT_STREQ(resource.mDataDir, "data/");
}

TEST_F(EngineResource, TheTextTableLiesBesideTheDataFile)
{
    PutGame({ { "razdel", "." }, { "play", "Play" }, { "play", "second" }, { "quit", "Quit" } });
    CEngineResource resource("data/vorns.ddm");
    // Both "play" entries are kept in the list, and only the lookup prefers the first.
    ASSERT_EQ(resource.mTexts.size(), 4u);
    EXPECT_STREQ(resource.GetText("razdel"), ".");
    EXPECT_STREQ(resource.GetText("play"), "Play") << "a key present twice gives the first text";
    EXPECT_EQ(resource.GetText("Play"), nullptr) << "keys compare exactly";
    EXPECT_EQ(resource.GetText("absent"), nullptr);
    EXPECT_EQ(resource.GetText(nullptr), nullptr);
}

TEST_F(EngineResource, ADataPathWithoutAFolderReadsTheWorkingFolder)
{
    Put("vorns.ddm", MakeDataFile(640, 480, "V", "S", "K", "strings"));
    Put("strings.ddt", MakeTextTable({ { "key", "text" } }));
    CEngineResource resource("vorns.ddm");
    // Without a separator the folder is empty, so the table path is plain "strings.ddt" and not
    // "/strings.ddt".
    EXPECT_STREQ(resource.mDataDir, "");
    EXPECT_STREQ(resource.GetText("key"), "text");
}

TEST_F(EngineResource, ABackslashSeparatesTheFolderWhenThereIsNoSlash)
{
    PutGame({ { "key", "text" } });
    CEngineResource resource("data\\vorns.ddm");
    // The separator is kept as it was given and the table name is appended to it, so opening a
    // file has to accept the backslash form as well.
    EXPECT_STREQ(resource.mDataDir, "data\\");
    EXPECT_STREQ(resource.GetText("key"), "text");
}

TEST_F(EngineResource, AMissingDataFileLeavesAZeroHeaderAndNoTexts)
{
    // The error is global and would otherwise still hold what an earlier test left there.
    gFileError = 0;
    CEngineResource resource("data/vorns.ddm");
    EXPECT_EQ(gFileError.load(), FILE_ERROR_OPEN);
    EXPECT_FALSE(resource.HasHeader());
    EXPECT_EQ(resource.mHeader.mWidth, 0);
    EXPECT_EQ(resource.mHeader.mHeight, 0);
    EXPECT_STREQ(resource.mHeader.mProductName, "");
    EXPECT_STREQ(resource.mHeader.mTextTableName, "");
    EXPECT_EQ(resource.GetText("razdel"), nullptr);
}

TEST_F(EngineResource, AWrongMagicFailsWithTheMagicError)
{
    std::string file = MakeDataFile(800, 600, "Vorns", "S", "K", "strings");
    // Changes the magic from "VORN" to "VORM" and leaves the rest valid. The text table on disk is
    // good too, so a missing text shows that reading stopped at the header.
    file[3] = 'M';
    Put("data/vorns.ddm", file);
    Put("data/strings.ddt", MakeTextTable({ { "key", "text" } }));
    gFileError = 0;
    CEngineResource resource("data/vorns.ddm");
    EXPECT_EQ(gFileError.load(), FILE_ERROR_MAGIC);
    EXPECT_FALSE(resource.HasHeader());
    EXPECT_EQ(resource.mHeader.mWidth, 0);
    EXPECT_EQ(resource.GetText("key"), nullptr);
}

TEST_F(EngineResource, ADataFileShorterThanItsHeaderIsRefused)
{
    const std::string full = MakeDataFile(800, 600, "Vorns", "S", "K", "strings");
    // One byte less than the full 628. The width lies well inside the bytes that are present, so a
    // 0 shows that a partly read header is not kept.
    Put("data/vorns.ddm", full.substr(0, 627));
    Put("data/strings.ddt", MakeTextTable({ { "key", "text" } }));
    CEngineResource resource("data/vorns.ddm");
    EXPECT_FALSE(resource.HasHeader());
    EXPECT_EQ(resource.mHeader.mWidth, 0);
    EXPECT_EQ(resource.GetText("key"), nullptr);
}

TEST_F(EngineResource, TextTableCountsAreChecked)
{
    struct Case {
        const char* mName;
        std::string mFile;
        bool mLoads;
        size_t mEntries;
    };
    // Each text entry is 150 bytes, so a count of 3 needs 450 while only 300 follow. The whole
    // table is refused, not cut to the two entries that fit.
    std::string twoPromisesThree = MakeTextTable({ { "a", "1" }, { "b", "2" } });
    PatchU32(twoPromisesThree, 4, 3);
    std::string negative = MakeTextTable({ { "a", "1" } });
    PatchU32(negative, 4, 0xFFFFFFFF);
    // The largest signed count times 150 does not fit 32 bits, so a size check done in that width
    // could wrap and let the table pass. The patch before it makes the count -1.
    std::string huge = MakeTextTable({ { "a", "1" } });
    PatchU32(huge, 4, 0x7FFFFFFF);
    const Case cases[] = {
        { "count 0", MakeTextTable({}), true, 0 },
        { "count 0 with bytes behind", MakeTextTable({}) + "junk", true, 0 },
        { "two entries and a tail", MakeTextTable({ { "a", "1" }, { "b", "2" } }) + "xx", true, 2 },
        { "count promises more", twoPromisesThree, false, 0 },
        { "negative count", negative, false, 0 },
        { "huge count", huge, false, 0 },
        { "no count", "VORN", false, 0 },
    };
    Put("data/vorns.ddm", MakeDataFile(800, 600, "V", "S", "K", "strings"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Put("data/strings.ddt", c.mFile);
        CEngineResource resource("data/vorns.ddm");
        EXPECT_TRUE(resource.HasHeader());
        // The constructor has already read this table once. Loading it again gives a result to
        // check, and the unchanged size shows that a second load replaces the entries and does not
        // append to them.
        EXPECT_EQ(resource.LoadTextTable("strings"), c.mLoads);
        EXPECT_EQ(resource.mTexts.size(), c.mEntries);
    }
}

TEST_F(EngineResource, TextFieldsWithoutTheirTerminatorEndInsideTheirBounds)
{
    Put("data/vorns.ddm", MakeDataFile(800, 600, "V", "S", "K", "strings"));
    // The 150 bytes are exactly one entry, a 21 byte key and a 129 byte text, without a single
    // zero. The reader has to give up the last byte of each field as terminator, which leaves 20
    // and 128 characters. Otherwise the key would run on into the text.
    Put("data/strings.ddt", Bytes().Raw("VORN").I32(1).Raw(std::string(150, 'x')).Str());
    CEngineResource resource("data/vorns.ddm");
    ASSERT_EQ(resource.mTexts.size(), 1u);
    EXPECT_EQ(std::string(resource.mTexts[0].mKey), std::string(20, 'x'));
    EXPECT_EQ(std::string(resource.mTexts[0].mText), std::string(128, 'x'));
}

TEST_F(EngineResource, LayoutEntryCountsFollowTheFileSize)
{
    PutGame({});
    CEngineResource resource("data/vorns.ddm");
    struct Case {
        std::string mFile;
        int32_t mCount;
    };
    // A layout table stores no count: it is the size behind the four magic bytes divided by 124,
    // rounded down and limited to 401. Tails of 10 or 123 bytes are therefore dropped, and 402
    // entries give 401.
    const Case cases[] = {
        { "VORN", 0 },
        { Layout(3, std::string(10, '\x7F')), 3 },
        { Layout(1, std::string(123, '\0')), 1 },
        { Layout(401), 401 },
        { Layout(402), 401 },
    };
    int table = 0;
    for (const Case& c : cases) {
        // The last table is reused by name, so each case needs a new name or it would see the
        // entries of the case before.
        const std::string name = std::string("t").append(std::to_string(table++));
        Put("data/" + name + ".ddi", c.mFile);
        // A value no case expects, so that the count of 0 for the bare magic has to be written by
        // the loader. That case also returns a pointer that is not null.
        int32_t count = -5;
        const LayoutEntry* first = resource.LoadLayoutTable(name.c_str(), count);
        ASSERT_NE(first, nullptr) << name;
        EXPECT_EQ(count, c.mCount) << name;
        // With count 0 there is no last entry, and the index would be -1.
        if (count > 0) {
            EXPECT_STREQ(first[count - 1].mKey, std::string("e").append(std::to_string(count - 1)).c_str());
        }
    }
}

TEST_F(EngineResource, AnEntryKeepsTheTablesRectangleOrder)
{
    PutGame({});
    // The second entry overfills its fields: 30 characters are cut to the 24 byte key and 80 to
    // the 68 byte path, with no terminator in the file. The reader keeps 23 and 67.
    Put("data/main.ddi",
        MakeLayoutTable({ { "btn_small", 2, 10, 20, 30, 40, "images/btn.png", 3, 5 },
            { std::string(30, 'k'), 1, 0, 0, 0, 0, std::string(80, 'p'), 0, 0 } }));
    CEngineResource resource("data/vorns.ddm");
    int32_t count = 0;
    const LayoutEntry* entries = resource.LoadLayoutTable("main", count);
    ASSERT_NE(entries, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(entries[0].mKey, "btn_small");
    EXPECT_EQ(entries[0].mAnimMode, LAYOUT_ANIM_LOOP);
    EXPECT_EQ(entries[0].mRect.mX, 10);
    EXPECT_EQ(entries[0].mRect.mWidth, 20);
    EXPECT_EQ(entries[0].mRect.mY, 30);
    EXPECT_EQ(entries[0].mRect.mHeight, 40);
    EXPECT_STREQ(entries[0].mImagePath, "images/btn.png");
    EXPECT_EQ(entries[0].mFrameCount, 3);
    EXPECT_EQ(entries[0].mFramePeriod, 5);
    EXPECT_EQ(std::string(entries[1].mKey), std::string(23, 'k'));
    EXPECT_EQ(std::string(entries[1].mImagePath), std::string(67, 'p'));
}

TEST_F(EngineResource, TheLastTableReadIsReused)
{
    PutGame({});
    Put("data/main.ddi", Layout(2));
    Put("data/options.ddi", Layout(3));
    CEngineResource resource("data/vorns.ddm");
    int32_t count = 0;

    // The open counter only grows, so each step compares against a fresh starting value.
    int32_t before = FileOpenCount();
    ASSERT_NE(resource.LoadLayoutTable("main", count), nullptr);
    ASSERT_NE(resource.LoadLayoutTable("main", count), nullptr);
    EXPECT_EQ(FileOpenCount() - before, 1);
    EXPECT_EQ(count, 2);

    // Only one table is held at a time: "main" is still there, "options" takes its place, and
    // "main" has to be read again.
    before = FileOpenCount();
    ASSERT_NE(resource.LoadLayoutTable("main", count), nullptr);
    ASSERT_NE(resource.LoadLayoutTable("options", count), nullptr);
    EXPECT_EQ(count, 3);
    ASSERT_NE(resource.LoadLayoutTable("main", count), nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(FileOpenCount() - before, 2) << "main was still loaded; options and main again are read";

    before = FileOpenCount();
    resource.LoadLayoutTable("other", count);
    resource.LoadLayoutTable("main", count);
    resource.LoadLayoutTable("options", count);
    resource.LoadLayoutTable("main", count);
    EXPECT_EQ(FileOpenCount() - before, 3);
}

TEST_F(EngineResource, AMissingOrBadLayoutTableGivesNullAndKeepsTheCount)
{
    PutGame({});
    std::string bad = Layout(2);
    bad[0] = 'X';
    Put("data/bad.ddi", bad);
    CEngineResource resource("data/vorns.ddm");
    // The count keeps its old value on failure, so a caller must test the pointer and not the
    // count.
    int32_t count = 77;
    gFileError = 0;
    EXPECT_EQ(resource.LoadLayoutTable("missing", count), nullptr);
    EXPECT_EQ(gFileError.load(), FILE_ERROR_OPEN);
    EXPECT_EQ(resource.LoadLayoutTable("bad", count), nullptr);
    EXPECT_EQ(gFileError.load(), FILE_ERROR_MAGIC);
    EXPECT_EQ(count, 77);
    gFileError = 0;
    // The folder adds 5 characters and the extension 4, so a name of 60 makes a path of 69.
    EXPECT_EQ(resource.LoadLayoutTable(std::string(60, 'n').c_str(), count), nullptr);
    EXPECT_EQ(gFileError.load(), FILE_ERROR_OPEN) << "a path over 63 characters fails to open";
}

TEST_F(EngineResource, TheCopyingFormCopiesTheEntries)
{
    PutGame({});
    Put("data/main.ddi", Layout(4));
    CEngineResource resource("data/vorns.ddm");
    std::vector<LayoutEntry> entries;
    ASSERT_TRUE(resource.LoadLayoutTable("main", entries));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_STREQ(entries[3].mKey, "e3");
    EXPECT_EQ(entries[3].mRect.mHeight, 6);
    // A failed load leaves the vector as it was, here with the four entries of "main", so only the
    // return value tells of the failure.
    EXPECT_FALSE(resource.LoadLayoutTable("missing", entries));
    EXPECT_EQ(entries.size(), 4u);
}

TEST_F(EngineResource, TheResourceBufferLivesWithTheObject)
{
    PutGame({ { "a", "b" } });
    {
        CEngineResource resource("data/vorns.ddm");
        ASSERT_NE(gResourceFile, nullptr);
        EXPECT_STREQ(gResourceFile->mName, "data/strings.ddt") << "the text table stays loaded";
        EXPECT_NE(gResourceFile->mData, nullptr);
    }
    EXPECT_EQ(gResourceFile, nullptr);
}

TEST_F(EngineResource, TwoObjectsShareTheBufferWithoutStaleEntries)
{
    PutGame({ { "a", "b" } });
    Put("data/main.ddi", Layout(2));
    Put("data/options.ddi", Layout(5));
    CEngineResource first("data/vorns.ddm");
    int32_t count = 0;
    ASSERT_NE(first.LoadLayoutTable("main", count), nullptr);
    {
        // The second object puts another table into the buffer that the first one last filled with
        // "main", and is then destroyed. Afterwards the first must neither take the leftover for
        // its own table nor find the buffer gone.
        CEngineResource second("data/vorns.ddm");
        ASSERT_NE(second.LoadLayoutTable("options", count), nullptr);
        EXPECT_EQ(count, 5);
    }
    ASSERT_NE(gResourceFile, nullptr) << "the buffer lives while one object does";
    ASSERT_NE(first.LoadLayoutTable("options", count), nullptr);
    EXPECT_EQ(count, 5);
    ASSERT_NE(first.LoadLayoutTable("main", count), nullptr);
    EXPECT_EQ(count, 2);
    // The texts were taken into the object when it was built, so table loads that overwrite the
    // buffer do not disturb them.
    EXPECT_STREQ(first.GetText("a"), "b");
}

TEST_F(EngineResource, TwoThreadsLoadingTablesEachGetTheirOwn)
{
    PutGame({});
    Put("data/game.ddi", Layout(7));
    Put("data/main.ddi", Layout(3));
    Put("data/options.ddi", Layout(5));
    CEngineResource resource("data/vorns.ddm");
    std::atomic<int> wrong { 0 };
    // The size is compared before the last key is read, so back() is not called on an empty
    // vector. The last key must be "e" and the size less one, for example "e6" for seven entries,
    // which shows a table mixed with another.
    auto load = [&](const char* first, size_t firstCount, const char* second, size_t secondCount) {
        for (int i = 0; i < 300; ++i) {
            std::vector<LayoutEntry> entries;
            const bool even = i % 2 == 0;
            if (!resource.LoadLayoutTable(even ? first : second, entries)
                || entries.size() != (even ? firstCount : secondCount)
                || std::string(entries.back().mKey)
                    != std::string("e").append(std::to_string(entries.size() - 1)))
                ++wrong;
        }
    };
    // One thread keeps asking for "game" while the other alternates "main" and "options", so the
    // held table keeps changing under both. The vectors belong to each thread, wrong is atomic
    // because both may raise it, and it is checked only after the join.
    std::thread loading(load, "game", 7, "game", 7);
    load("main", 3, "options", 5);
    loading.join();
    EXPECT_EQ(wrong.load(), 0);
}
