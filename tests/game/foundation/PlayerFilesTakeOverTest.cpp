#include "WorkFolder.h"

#include "game/foundation/PlayerFilesTakeOver.h"
#include "platform/AtomicFile.h"
#include "platform/fake/FaultyFileOps.h"
#include "platform/posix/PosixAtomicFileOps.h"
#include "support/FilesBelow.h"
#include "support/OtherUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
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

std::string Described(const TakeOverResult& result)
{
    return "copied " + std::to_string(result.mCopied) + " of " + std::to_string(result.mTried) + ", "
        + std::to_string(result.mWaiting) + " waiting";
}

// Takes "old" over into "new" in a child process: as another user where
// this test runs as root (support/OtherUser.h), and with files longer than
// fileLimit bytes (0: any) failing to be written (EFBIG), as a full disk
// fails them. What it did and its notice, a line each; or why the child
// failed.
std::string TakeOverInAChild(size_t fileLimit)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        if (!KolviTest::BecomeOtherUser())
            _exit(2);
        if (fileLimit > 0) {
            // Past the limit a write fails instead of ending the process.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit { fileLimit, fileLimit };
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                _exit(3);
        }
        const TakeOverResult result = TakeOverPlayerFiles("old", "new");
        const std::string text = Described(result) + "\n" + WaitingFilesNotice("old", "new", result);
        const bool written = write(pipeFds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(written ? 0 : 4);
    }
    close(pipeFds[1]);
    std::string text;
    char block[512];
    for (ssize_t got; (got = read(pipeFds[0], block, sizeof(block))) != 0;) {
        if (got > 0)
            text.append(block, static_cast<size_t>(got));
        else if (errno != EINTR)
            break;
    }
    close(pipeFds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child failed: " + std::to_string(status);
    return text;
}

// A disk with room for so many bytes: a write past it fails, as a full
// disk's does, and a temporary that is removed gives its room back.
class DiskWithRoom : public AtomicFileOps {
public:
    explicit DiskWithRoom(size_t room)
        : mRoom(room)
    {
        SetAtomicFileOps(this);
    }
    ~DiskWithRoom() override { SetAtomicFileOps(nullptr); }

    FILE* CreateTemp(const std::string& target, unsigned permissions, std::string& tempPath) override
    {
        FILE* file = System().CreateTemp(target, permissions, tempPath);
        if (file != nullptr)
            mPaths[file] = tempPath;
        return file;
    }
    bool Write(FILE* file, const void* data, size_t size) override
    {
        if (mUsed + size > mRoom)
            return false;
        mUsed += size;
        mBytes[mPaths[file]] += size;
        return System().Write(file, data, size);
    }
    bool Flush(FILE* file) override { return System().Flush(file); }
    bool Sync(FILE* file) override { return System().Sync(file); }
    bool Close(FILE* file) override
    {
        mPaths.erase(file);
        return System().Close(file);
    }
    bool Rename(const std::string& from, const std::string& to) override { return System().Rename(from, to); }
    bool SyncFolder(const std::string& folder) override { return System().SyncFolder(folder); }
    void Remove(const std::string& path) override
    {
        mUsed -= mBytes[path];
        mBytes.erase(path);
        System().Remove(path);
    }

private:
    static AtomicFileOps& System() { return SystemAtomicFileOps(); }

    size_t mRoom;
    size_t mUsed = 0;
    std::map<FILE*, std::string> mPaths;
    std::map<std::string, size_t> mBytes;
};

class PlayerFilesTakeOver : public KolviTest::WorkFolderTest {
protected:
    void SetUp() override
    {
        WorkFolderTest::SetUp();
        PutEarlierFiles();
    }

    // What an earlier version left beside the program (in "old"), and a data
    // folder ("new") with nothing in it.
    void PutEarlierFiles()
    {
        fs::remove_all("old");
        fs::remove_all("new");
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
    EXPECT_EQ(TakeOverPlayerFiles("old", "new").mCopied, 5);
    EXPECT_EQ(Listing("new"),
        std::vector<std::string>({ "highscore.dat: old scores", "profile.dat.bak: refused profiles",
            "profile.dat: old profiles", "save/", "save/Ann1111.sav: Ann's game",
            "save/Bo%2E1120.sav: Bo.'s game" }));
    EXPECT_EQ(Listing("old"), before) << "copied, never moved";
    // Taken once: the next start finds the player's files and takes none.
    Put("old/profile.dat", "changed beside the program");
    EXPECT_EQ(TakeOverPlayerFiles("old", "new").mCopied, 0);
    EXPECT_EQ(Read("new/profile.dat"), "old profiles");
}

TEST_F(PlayerFilesTakeOver, AnyFileOfThePlayersInTheDataFolderMeansThereIsNothingToTake)
{
    for (const char* own : { "profile.dat", "highscore.dat.bak", "save/Cy3111.sav" }) {
        SCOPED_TRACE(own);
        fs::remove_all("new");
        Put(std::string("new/") + own, "the player's own");
        EXPECT_EQ(TakeOverPlayerFiles("old", "new").mCopied, 0);
        EXPECT_EQ(Listing("new").size(), std::string(own).find('/') != std::string::npos ? 2u : 1u);
    }
    // Nothing beside the program, or the same folder: nothing to do.
    fs::remove_all("new");
    fs::create_directories("new");
    EXPECT_EQ(TakeOverPlayerFiles("new", "new").mCopied, 0);
    EXPECT_EQ(TakeOverPlayerFiles("old", "old").mCopied, 0);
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
    EXPECT_EQ(TakeOverPlayerFiles("old", "new").mCopied, 4);
    EXPECT_EQ(Read("new/highscore.dat"), "newer scores");
    EXPECT_EQ(Read("new/save/Ann1111.sav"), "Ann's game");
    EXPECT_EQ(Read("new/profile.dat"), "old profiles");
    EXPECT_FALSE(Exists("new/.takeover"));
}

TEST_F(PlayerFilesTakeOver, AFileThatCannotBeCopiedIsTriedAgainAtTheNextStart)
{
    // A file where the saved games' folder goes.
    Put("new/save", "in the way");
    EXPECT_EQ(TakeOverPlayerFiles("old", "new").mCopied, 3);
    EXPECT_EQ(Read("new/profile.dat"), "old profiles");
    EXPECT_TRUE(Exists("new/.takeover"));
    fs::remove("new/save");
    EXPECT_EQ(TakeOverPlayerFiles("old", "new").mCopied, 2);
    EXPECT_EQ(Read("new/save/Ann1111.sav"), "Ann's game");
    EXPECT_EQ(Read("new/profile.dat"), "old profiles") << "as new as the one taken: kept";
    EXPECT_FALSE(Exists("new/.takeover"));
}

// Only the program folder's own regular files are taken: not what a link
// there points at, nor a pipe or a folder under a player file's name. Such a
// file counts as taken, so the take-over ends with the rest, and a score
// file the player then removes stays removed at the next start.
TEST_F(PlayerFilesTakeOver, WhatIsNotTheProgramFoldersOwnRegularFileIsNotTakenAndCountsAsTaken)
{
    const std::vector<std::string> all
        = { "highscore.dat: old scores", "profile.dat.bak: refused profiles", "profile.dat: old profiles",
              "save/", "save/Ann1111.sav: Ann's game", "save/Bo%2E1120.sav: Bo.'s game" };
    const auto without = [&all](std::initializer_list<const char*> left) {
        std::vector<std::string> entries;
        for (const std::string& entry : all) {
            if (std::none_of(left.begin(), left.end(), [&](const char* name) { return entry == name; }))
                entries.push_back(entry);
        }
        return entries;
    };
    const struct {
        const char* mName;
        std::function<void()> mChange; // to what PutEarlierFiles left in "old"
        std::vector<std::string> mTaken;
    } cases[] = {
        { "the profiles' file a link to a file elsewhere",
            [] {
                fs::remove("old/profile.dat");
                fs::create_symlink(fs::absolute("elsewhere/passwd"), "old/profile.dat");
            },
            without({ "profile.dat: old profiles" }) },
        { "the scores' file a link to a file of the same folder",
            [] {
                fs::remove("old/highscore.dat");
                fs::create_symlink("profile.dat", "old/highscore.dat");
            },
            without({ "highscore.dat: old scores" }) },
        { "a saved game a link to a file elsewhere",
            [] { fs::create_symlink(fs::absolute("elsewhere/passwd"), "old/save/Cy1111.sav"); }, all },
        { "the saved games' folder a link to a folder elsewhere",
            [] {
                fs::rename("old/save", "elsewhere/save");
                fs::create_directory_symlink(fs::absolute("elsewhere/save"), "old/save");
            },
            without({ "save/Ann1111.sav: Ann's game", "save/Bo%2E1120.sav: Bo.'s game" }) },
        { "a saved game a pipe", [] { ASSERT_EQ(mkfifo("old/save/Dee1111.sav", 0600), 0); }, all },
        { "the scores' file a folder",
            [] {
                fs::remove("old/highscore.dat");
                fs::create_directories("old/highscore.dat/inside");
            },
            without({ "highscore.dat: old scores" }) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        PutEarlierFiles();
        fs::remove_all("elsewhere");
        Put("elsewhere/passwd", "root:x:0:0");
        c.mChange();
        const TakeOverResult first = TakeOverPlayerFiles("old", "new");
        EXPECT_EQ(first.mWaiting, 0);
        EXPECT_EQ(first.mCopied, static_cast<int>(c.mTaken.size()) - 1);
        EXPECT_EQ(Listing("new"), c.mTaken) << "nothing else, and no mark left";
        // The player removes the scores: an answer the next start keeps.
        fs::remove("new/highscore.dat");
        const TakeOverResult next = TakeOverPlayerFiles("old", "new");
        EXPECT_EQ(Described(next), "copied 0 of 0, 0 waiting");
        EXPECT_FALSE(Exists("new/highscore.dat"));
    }
}

// A saved game nobody but its owner may read (the take-over runs as another
// user where the test runs as root) counts as taken: the take-over ends, and
// the next start takes nothing again.
TEST_F(PlayerFilesTakeOver, AFileThatCannotBeReadCountsAsTakenAndTheNextStartTakesNothingAgain)
{
    ASSERT_TRUE(KolviTest::GiveToOtherUser(mTemp.Path()));
    ASSERT_EQ(chmod("old/save/Ann1111.sav", 0), 0);
    EXPECT_EQ(TakeOverInAChild(0), "copied 4 of 5, 0 waiting\n");
    EXPECT_EQ(Listing("new"),
        std::vector<std::string>({ "highscore.dat: old scores", "profile.dat.bak: refused profiles",
            "profile.dat: old profiles", "save/", "save/Bo%2E1120.sav: Bo.'s game" }));
    fs::remove("new/highscore.dat");
    EXPECT_EQ(TakeOverInAChild(0), "copied 0 of 0, 0 waiting\n");
    EXPECT_FALSE(Exists("new/highscore.dat"));
}

// A disk too full for the saved games (each one larger than the files the
// process may write): the take-over copies what fits, says where the rest
// waits, and the next start with room takes those, and only those.
TEST_F(PlayerFilesTakeOver, FilesThatFindNoRoomWaitAndTheNextStartWithRoomTakesOnlyThose)
{
    KOLVI_SKIP_WITHOUT_OTHER_USER_FOLDER();
    const std::string longGame(3000, 'a');
    Put("old/save/Ann1111.sav", longGame);
    Put("old/save/Bo%2E1120.sav", longGame);
    ASSERT_TRUE(KolviTest::GiveToOtherUser(mTemp.Path()));
    const std::string from = fs::canonical("old").string();
    EXPECT_EQ(TakeOverInAChild(1024),
        "copied 3 of 5, 2 waiting\nThe player's files an earlier version left in " + from
            + " could not all be copied into new (2 of 5 wait there); the next start tries again");
    EXPECT_EQ(KolviTest::FilesBelow("new"),
        std::vector<std::string>({ ".takeover", "highscore.dat", "profile.dat", "profile.dat.bak" }));
    EXPECT_EQ(Read("new/.takeover"), "save/Ann1111.sav\nsave/Bo%2E1120.sav\n");

    // The player removes the scores meanwhile; the next start has room.
    fs::remove("new/highscore.dat");
    const TakeOverResult next = TakeOverPlayerFiles("old", "new");
    EXPECT_EQ(Described(next), "copied 2 of 2, 0 waiting");
    EXPECT_EQ(WaitingFilesNotice("old", "new", next), "");
    EXPECT_EQ(KolviTest::FilesBelow("new"),
        std::vector<std::string>(
            { "profile.dat", "profile.dat.bak", "save/Ann1111.sav", "save/Bo%2E1120.sav" }));
    EXPECT_TRUE(Read("new/save/Ann1111.sav") == longGame && Read("new/save/Bo%2E1120.sav") == longGame);
}

// A take-over killed mid-pass (the process gone after the profiles and the
// scores were copied, before the first saved game): the mark names what
// still waits, so the next start takes only those, and the scores the
// player removed meanwhile stay removed.
TEST_F(PlayerFilesTakeOver, ATakeOverKilledMidPassTakesOnlyWhatStillWaitsAtTheNextStart)
{
    // The system's file operations, with the process killed as the first
    // saved game's copy begins.
    class KilledAtTheFirstGame : public FaultyFileOps {
    public:
        FILE* CreateTemp(const std::string& target, unsigned permissions, std::string& tempPath) override
        {
            if (target.size() >= 16 && target.compare(target.size() - 16, 16, "save/Ann1111.sav") == 0)
                raise(SIGKILL);
            return FaultyFileOps::CreateTemp(target, permissions, tempPath);
        }
    };
    const pid_t child = fork();
    if (child == 0) {
        KilledAtTheFirstGame killed;
        SetAtomicFileOps(&killed);
        TakeOverPlayerFiles("old", "new");
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(KolviTest::FilesBelow("new"),
        std::vector<std::string>({ ".takeover", "highscore.dat", "profile.dat" }));
    EXPECT_EQ(Read("new/.takeover"), "save/Ann1111.sav\nsave/Bo%2E1120.sav\nprofile.dat.bak\n");

    fs::remove("new/highscore.dat");
    EXPECT_EQ(Described(TakeOverPlayerFiles("old", "new")), "copied 3 of 3, 0 waiting");
    EXPECT_EQ(KolviTest::FilesBelow("new"),
        std::vector<std::string>(
            { "profile.dat", "profile.dat.bak", "save/Ann1111.sav", "save/Bo%2E1120.sav" }));
}

// The files that make the player known go first: a disk with room for them
// but not for every saved game greets the player by name.
TEST_F(PlayerFilesTakeOver, ADiskWithLittleRoomTakesTheProfilesAndScoresBeforeTheSavedGames)
{
    Put("old/profile.dat", std::string(400, 'p'));
    Put("old/highscore.dat", std::string(200, 'h'));
    Put("old/save/Ann1111.sav", std::string(1000, 'a'));
    Put("old/save/Bo%2E1120.sav", std::string(1000, 'b'));
    TakeOverResult result;
    {
        DiskWithRoom disk(1500);
        result = TakeOverPlayerFiles("old", "new");
    }
    EXPECT_EQ(Described(result), "copied 3 of 5, 2 waiting");
    EXPECT_EQ(KolviTest::FilesBelow("new"),
        std::vector<std::string>({ ".takeover", "highscore.dat", "profile.dat", "profile.dat.bak" }));
    EXPECT_EQ(Read("new/profile.dat").size(), 400u);
    EXPECT_EQ(Read("new/.takeover"), "save/Ann1111.sav\nsave/Bo%2E1120.sav\n");
    // No room for the mark's shorter list: it stays as it was, and names
    // more; what it names that the data folder has is kept. A mark left
    // empty (as an earlier build cut short left it) names every file; the
    // disk has room for its lists after the profiles and the scores (66 and
    // 52 bytes) and for Ann's game, and then for nothing.
    Put("new/.takeover", "");
    {
        DiskWithRoom disk(66 + 52 + 1000);
        result = TakeOverPlayerFiles("old", "new");
    }
    EXPECT_EQ(Described(result), "copied 1 of 5, 1 waiting");
    EXPECT_EQ(Read("new/.takeover"), "save/Ann1111.sav\nsave/Bo%2E1120.sav\nprofile.dat.bak\n");
    result = TakeOverPlayerFiles("old", "new");
    EXPECT_EQ(Described(result), "copied 1 of 3, 0 waiting");
    EXPECT_FALSE(Exists("new/.takeover"));
    EXPECT_EQ(Read("new/save/Bo%2E1120.sav").size(), 1000u);
}

// Not even the mark can be made: nothing is taken, and everything waits.
TEST_F(PlayerFilesTakeOver, NoRoomForTheMarkTakesNothingAndEverythingWaits)
{
    FaultyFileOps faulty;
    faulty.FailAt(FaultyFileOps::STEP_CREATE);
    SetAtomicFileOps(&faulty);
    const TakeOverResult result = TakeOverPlayerFiles("old", "new");
    SetAtomicFileOps(nullptr);
    EXPECT_EQ(Described(result), "copied 0 of 5, 5 waiting");
    EXPECT_TRUE(Listing("new").empty());
    EXPECT_EQ(Described(TakeOverPlayerFiles("old", "new")), "copied 5 of 5, 0 waiting");
}

// The mark is a file of the data folder: only the names of the program
// folder's player files it lists count, and one that lists none of them
// (or that this program cannot have written) leaves nothing to take.
TEST_F(PlayerFilesTakeOver, TheMarkNamesOnlyThePlayerFilesOfTheProgramsFolder)
{
    const struct {
        const char* mName;
        std::string mMark;
        int64_t mSize; // the mark made this long with a hole; 0: as it is
        std::vector<std::string> mTaken;
    } cases[] = {
        { "empty: everything waits", "", 0,
            { "highscore.dat", "profile.dat", "profile.dat.bak", "save/Ann1111.sav", "save/Bo%2E1120.sav" } },
        { "two names", "save/Bo%2E1120.sav\nprofile.dat\n", 0, { "profile.dat", "save/Bo%2E1120.sav" } },
        { "no final line end", "highscore.dat", 0, { "highscore.dat" } },
        { "names of no player file there",
            "../old/profile.dat\n/etc/passwd\nsave/../profile.dat\nsave/"
            "notes.txt\n.takeover\nPROFILE.DAT\n\n",
            0, {} },
        { "longer than any list", "profile.dat\n", 2 << 20,
            { "highscore.dat", "profile.dat", "profile.dat.bak", "save/Ann1111.sav", "save/Bo%2E1120.sav" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        PutEarlierFiles();
        if (c.mSize > 0)
            PutSparse("new/.takeover", c.mMark, c.mSize);
        else
            Put("new/.takeover", c.mMark);
        const TakeOverResult result = TakeOverPlayerFiles("old", "new");
        EXPECT_EQ(result.mCopied, static_cast<int>(c.mTaken.size()));
        EXPECT_EQ(result.mWaiting, 0);
        EXPECT_EQ(KolviTest::FilesBelow("new"), c.mTaken) << "and the mark gone";
    }
}
