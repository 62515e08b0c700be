/*
 * Checks how a player's level records are named, read and updated, using real files below a
 * temporary folder. A level's name is turned into a record path below the data folder. Reading
 * takes that record file when it holds exactly four bytes and otherwise returns the record passed
 * in, while an update writes the file only for a score that beats the record. The data folder is a
 * setting that outlives a single test, so each test sets it before its first call and TearDown
 * clears it again.
 */
#include "FileFixtures.h"
#include "WorkFolder.h"

#include "game/foundation/LevelData.h"
#include "game/foundation/LevelRecords.h"
#include "platform/UserFilePaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

// The player's level records: kept in files of their own in the data
// folder, never in the program's level files, whose own record still
// counts where the player has none.

using namespace Kolvi;
using namespace KolviFixtures;

namespace {

class LevelRecords : public KolviTest::WorkFolderTest {
protected:
    void TearDown() override
    {
        // Cleared before the base class tears down, so that no later test finds its data folder in
        // this test's work folder.
        SetUserFileFolder(USER_FOLDER_DATA, "", true);
        WorkFolderTest::TearDown();
    }

    // A level file whose own record (its last four bytes) is record.
    std::string PutLevel(const std::string& name, uint32_t record)
    {
        LevelRecipe recipe;
        TrackRecipe track;
        track.mPoints = { { 100.0f, 50.0f }, { 104.0f, 51.0f } };
        recipe.mTracks.push_back(track);
        recipe.mRecordScore = record;
        return Put(name, MakeLevel(recipe));
    }
};

} // namespace

TEST_F(LevelRecords, EachLevelFileNameHasARecordFileBelowTheRecordFolder)
{
    struct Case {
        const char* mLevel;
        const char* mRecord; // with the folder "/data/Vorns"
    };
    // The leading "data/levels/" is dropped and ".lev" becomes ".rec"; any other ending stays and
    // gets ".rec" added, so x.bin gives x.bin.rec. An empty result means refused: absolute names,
    // "." or ".." parts, empty parts, backslashes, line ends and names without a file part.
    const Case cases[] = {
        { "data/levels/adventure/level3-2.lev", "/data/Vorns/records/adventure/level3-2.rec" },
        { "data/levels/action/level12-10.lev", "/data/Vorns/records/action/level12-10.rec" },
        { "l.lev", "/data/Vorns/records/l.rec" },
        { "other/x.bin", "/data/Vorns/records/other/x.bin.rec" },
        { "/data/levels/adventure/level1-1.lev", "" },
        { "data/levels/../../x.lev", "" },
        { "../x.lev", "" },
        { "a/./b.lev", "" },
        { "a//b.lev", "" },
        { "a\\b.lev", "" },
        { "a\nb.lev", "" },
        { "data/levels/", "" },
        { "", "" },
    };
    SetUserFileFolder(USER_FOLDER_DATA, "/data/Vorns", true);
    for (const Case& c : cases)
        EXPECT_EQ(LevelRecordPath(c.mLevel), c.mRecord) << c.mLevel;
    EXPECT_EQ(LevelRecordPath(nullptr), "");
    // With no data folder set the path is relative and has no leading slash.
    SetUserFileFolder(USER_FOLDER_DATA, "", true);
    EXPECT_EQ(LevelRecordPath("data/levels/arcade/level1-1.lev"), "records/arcade/level1-1.rec");
}

TEST_F(LevelRecords, ABeatenRecordGoesToThePlayersFileAndTheLevelFileStaysAsItWas)
{
    SetUserFileFolder(USER_FOLDER_DATA, mTemp.File("player"), true);
    const std::string level = PutLevel("data/levels/adventure/level1-1.lev", 1000);
    const std::string bytes = Read(level);
    LevelData loaded;
    ASSERT_TRUE(LoadLevel(level.c_str(), &loaded, 0, 800, 600, false));
    ASSERT_EQ(loaded.mRecordScore, 1000u);
    EXPECT_EQ(ReadLevelRecord(level.c_str(), loaded.mRecordScore), 1000u) << "no record of the player's yet";

    // A score must be higher than the record: 1000 only equals it and 999 is below. Neither call
    // may even create the records folder.
    EXPECT_FALSE(UpdateLevelRecord(level.c_str(), &loaded, 1000));
    EXPECT_FALSE(UpdateLevelRecord(level.c_str(), &loaded, 999));
    EXPECT_FALSE(Exists("player/records"));

    EXPECT_TRUE(UpdateLevelRecord(level.c_str(), &loaded, 0x01020304));
    // The file is the score alone, lowest byte first: 0x01020304 is stored as 04 03 02 01.
    EXPECT_EQ(Read("player/records/adventure/level1-1.rec"), std::string("\x04\x03\x02\x01", 4));
    // The folders it made are the player's alone.
    for (const char* folder : { "player/records", "player/records/adventure" }) {
        struct stat info { };
        ASSERT_EQ(stat(mTemp.File(folder).c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
    EXPECT_EQ(Read(level), bytes);
    EXPECT_EQ(loaded.mRecordScore, 1000u) << "the level in memory keeps its record";
    EXPECT_EQ(ReadLevelRecord(level.c_str(), loaded.mRecordScore), 0x01020304u);

    // As a signed number 0x80000000 would be negative and lose against 0x7FFFFFFF.
    loaded.mRecordScore = 0x7FFFFFFF;
    EXPECT_TRUE(UpdateLevelRecord(level.c_str(), &loaded, 0x80000000)) << "scores compare unsigned";
    // The fallback is 0 here, so the value can only have come from the record file.
    EXPECT_EQ(ReadLevelRecord(level.c_str(), 0), 0x80000000u);
    EXPECT_EQ(Read(level), bytes);
}

TEST_F(LevelRecords, ARecordFileThatHoldsNoFourBytesLeavesTheLevelsOwn)
{
    SetUserFileFolder(USER_FOLDER_DATA, mTemp.File("player"), true);
    const char* level = "data/levels/arcade/level2-3.lev";
    const std::string record = "player/records/arcade/level2-3.rec";
    EXPECT_EQ(ReadLevelRecord(level, 77), 77u);
    // Lengths of 0, 3 and 5 bytes: a file that is too long is ignored just like one that is too
    // short.
    for (const std::string& held : { std::string(), std::string("abc"), std::string("abcde") }) {
        Put(record, held);
        EXPECT_EQ(ReadLevelRecord(level, 77), 77u) << held.size() << " bytes";
    }
    // The file has to go first, since a folder of the same name cannot be made while it exists.
    std::filesystem::remove(mTemp.File(record));
    std::filesystem::create_directories(mTemp.File(record));
    EXPECT_EQ(ReadLevelRecord(level, 77), 77u) << "a folder";
    // A level name that has no record path also falls back to the record passed in.
    EXPECT_EQ(ReadLevelRecord("/abs.lev", 77), 77u);
}

TEST_F(LevelRecords, ARecordThatCannotBeWrittenKeepsTheOldOne)
{
    // A file where the records' folder should be: nothing can be made there.
    SetUserFileFolder(USER_FOLDER_DATA, mTemp.File("player"), true);
    Put("player/records", "not a folder");
    LevelData level;
    // The score 6 beats this 5, so the refusals below come from the path, the missing level or the
    // folder, not from the comparison.
    level.mRecordScore = 5;
    EXPECT_FALSE(UpdateLevelRecord("data/levels/adventure/level1-1.lev", &level, 6));
    EXPECT_EQ(Read("player/records"), "not a folder");
    EXPECT_FALSE(UpdateLevelRecord("../escape.lev", &level, 6));
    EXPECT_FALSE(UpdateLevelRecord("data/levels/adventure/level1-1.lev", nullptr, 6));

    // A data folder that may not be written (the player made it read-only):
    // its record stays, read, and nothing is made below it.
    Put("kept/records/adventure/level1-1.rec", std::string("\x05\0\0\0", 4));
    SetUserFileFolder(USER_FOLDER_DATA, mTemp.File("kept"), false);
    EXPECT_EQ(ReadLevelRecord("data/levels/adventure/level1-1.lev", 0), 5u);
    EXPECT_FALSE(UpdateLevelRecord("data/levels/adventure/level1-1.lev", &level, 6));
    // This level has no record yet, so a write would have to create the arcade folder first.
    EXPECT_FALSE(UpdateLevelRecord("data/levels/arcade/level1-1.lev", &level, 6));
    // The explicit length keeps the three zero bytes, which would otherwise end the string after
    // the first byte.
    EXPECT_EQ(Read("kept/records/adventure/level1-1.rec"), std::string("\x05\0\0\0", 4));
    EXPECT_FALSE(Exists("kept/records/arcade"));
}
