#include "framework/app/UserFiles.h"
#include "game/foundation/LevelRecords.h"
#include "game/foundation/Profiles.h"
#include "game/play/SavedGameName.h"
#include "platform/AtomicFile.h"
#include "platform/posix/PosixAtomicFileOps.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

// The room the application keeps below the data folder is the longest name
// the game writes there: a data folder that has it takes every file of the
// game, through the temporary each replace writes first.

using namespace Kolvi;

namespace {

namespace fs = std::filesystem;

// The characters a replace's temporary adds to its file's name, as the
// system's writer names it on the disk.
size_t MeasuredTempExtra()
{
    KolviTest::TempDir temp;
    const std::string name = "profile.dat";
    AtomicFileWriter writer(temp.File(name), 0666, &SystemAtomicFileOps());
    size_t extra = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(temp.Path()))
        extra = entry.path().filename().string().size() - name.size();
    writer.Write("x", 1);
    writer.Commit();
    return extra;
}

} // namespace

TEST(DataFolderRoom, IsTheLongestNameTheGameWritesThereWithItsTemporary)
{
    const size_t extra = MeasuredTempExtra();
    EXPECT_EQ(extra, kReplaceTempNameExtra);

    // The longest saved game: its profile entry at its 63 characters, every
    // byte of the name escaped, the numbers as a damaged profile may hold
    // them.
    PlayerProfile profile {};
    std::memset(profile.mName, '.', 10);
    profile.mPass[0] = 1234567890;
    profile.mStage[0] = 1234567890;
    profile.mLevel[0] = 123;
    const std::string entry = SavedGameName(profile, 0);
    ASSERT_EQ(entry.size(), 63u) << entry;
    const std::string savedGame = SavedGamePath(entry);
    EXPECT_EQ(savedGame.rfind("save/", 0), 0u) << savedGame;
    EXPECT_EQ(savedGame.size() + extra, kLongestUserDataName) << savedGame;

    // A level's record, with the largest numbers a name can carry.
    const std::string record = LevelRecordPath("data/levels/adventure/level-2147483648--2147483648.lev");
    EXPECT_EQ(record, "records/adventure/level-2147483648--2147483648.rec");
    EXPECT_LE(record.size() + extra, kLongestUserDataName);

    // The take-over's files and the profiles' kept copies.
    for (const char* name : { "profile.dat.bak", "highscore.dat.bak", ".takeover", "crash.txt" })
        EXPECT_LE(std::strlen(name) + extra, kLongestUserDataName) << name;
}
