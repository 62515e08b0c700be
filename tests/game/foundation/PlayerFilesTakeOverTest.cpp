#include "WorkFolder.h"

#include "game/foundation/PlayerFilesTakeOver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// The player's files an earlier version kept beside the program, taken over
// into the data folder at the first start that finds none there.

using namespace Kolvi;

namespace {

namespace fs = std::filesystem;

// Every entry below a folder with its bytes ("name: bytes", folders as
// "name/").
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        entries.push_back(entry.is_directory() ? name + "/" : name + ": " + KolviTest::ReadFileBytes(entry.path()));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

class PlayerFilesTakeOver : public KolviTest::WorkFolderTest {
protected:
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        // What an earlier version left beside the program.
        Put("old/profile.dat", "old profiles");
        Put("old/profile.dat.bak", "refused profiles");
        Put("old/highscore.dat", "old scores");
        Put("old/save/Ann1111.sav", "Ann's game");
        Put("old/save/Bo%2E1120.sav", "Bo.'s game");
        Put("old/save/.Ann1111.sav.tmp", "a save cut short");
        Put("old/save/notes.txt", "not a game");
        Put("old/crash.txt", "a report");
        Put("old/kolviapp.dmo", "a recording");
        Put("old/cached/data/sound/a.wav", "a cache");
        Put("old/data/levels/adventure/level1-1.lev", "a level");
        fs::create_directories("new");
    }

    void Age(const std::string& name, int seconds)
    {
        fs::last_write_time(name, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
    }
};

} // namespace

TEST_F(PlayerFilesTakeOver, TheFirstStartCopiesTheProfilesScoresAndSavedGamesAndNothingElse)
{
    const std::vector<std::string> before = Listing("old");
    EXPECT_EQ(TakeOverPlayerFiles("old", "new"), 5);
    EXPECT_EQ(Listing("new"),
        std::vector<std::string>({ "highscore.dat: old scores", "profile.dat.bak: refused profiles",
            "profile.dat: old profiles", "save/", "save/Ann1111.sav: Ann's game",
            "save/Bo%2E1120.sav: Bo.'s game" }));
    EXPECT_EQ(Listing("old"), before) << "copied, never moved";
    // Taken once: the next start finds the player's files and takes none.
    Put("old/profile.dat", "changed beside the program");
    EXPECT_EQ(TakeOverPlayerFiles("old", "new"), 0);
    EXPECT_EQ(Read("new/profile.dat"), "old profiles");
}

TEST_F(PlayerFilesTakeOver, AnyFileOfThePlayersInTheDataFolderMeansThereIsNothingToTake)
{
    for (const char* own : { "profile.dat", "highscore.dat.bak", "save/Cy3111.sav" }) {
        SCOPED_TRACE(own);
        fs::remove_all("new");
        Put(std::string("new/") + own, "the player's own");
        EXPECT_EQ(TakeOverPlayerFiles("old", "new"), 0);
        EXPECT_EQ(Listing("new").size(), std::string(own).find('/') != std::string::npos ? 2u : 1u);
    }
    // Nothing beside the program, or the same folder: nothing to do.
    fs::remove_all("new");
    fs::create_directories("new");
    EXPECT_EQ(TakeOverPlayerFiles("new", "new"), 0);
    EXPECT_EQ(TakeOverPlayerFiles("old", "old"), 0);
    EXPECT_TRUE(Listing("new").empty());
}

// A take-over cut short is finished at the next start, whatever it copied
// already; a file of the data folder that is as new or newer stays.
TEST_F(PlayerFilesTakeOver, ATakeOverCutShortIsFinishedNeverOverANewerFile)
{
    Age("old/profile.dat", 100);
    Age("old/highscore.dat", 100);
    Age("old/save/Ann1111.sav", 100);
    Put("new/.takeover", "");
    Put("new/highscore.dat", "newer scores");
    Put("new/save/Ann1111.sav", "older game");
    Age("new/save/Ann1111.sav", 200);
    EXPECT_EQ(TakeOverPlayerFiles("old", "new"), 4);
    EXPECT_EQ(Read("new/highscore.dat"), "newer scores");
    EXPECT_EQ(Read("new/save/Ann1111.sav"), "Ann's game");
    EXPECT_EQ(Read("new/profile.dat"), "old profiles");
    EXPECT_FALSE(Exists("new/.takeover"));
}

TEST_F(PlayerFilesTakeOver, AFileThatCannotBeCopiedIsTriedAgainAtTheNextStart)
{
    // A file where the saved games' folder goes.
    Put("new/save", "in the way");
    EXPECT_EQ(TakeOverPlayerFiles("old", "new"), 3);
    EXPECT_EQ(Read("new/profile.dat"), "old profiles");
    EXPECT_TRUE(Exists("new/.takeover"));
    fs::remove("new/save");
    EXPECT_EQ(TakeOverPlayerFiles("old", "new"), 2);
    EXPECT_EQ(Read("new/save/Ann1111.sav"), "Ann's game");
    EXPECT_EQ(Read("new/profile.dat"), "old profiles") << "as new as the one taken: kept";
    EXPECT_FALSE(Exists("new/.takeover"));
}
