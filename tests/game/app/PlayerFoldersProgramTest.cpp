#include "ProgramRun.h"
#include "ProgramScreens.h"

#include "support/FilesBelow.h"
#include "support/PathOfLength.h"
#include "support/OtherUser.h"
#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/TestUserFolders.h"
#include "support/XvfbRun.h"
#include "support/game/GameAppTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

// The real program with the folders the player set up: folders that are
// links to the player's own on another disk serve without a word; folders
// the player made read-only keep their modes and their files, the data
// folder's said in one line, and the game plays on; a data folder too long
// for its files' paths is said and not made; Xlib's Compose cache is kept
// in the program's own cache folder. Mode bits mean nothing to root: under
// root the program runs as another user.

namespace {

namespace fs = std::filesystem;
using KolviTest::ProgramRun;

using KolviTest::kProgramRunSeconds;

mode_t FolderMode(const fs::path& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Each entry below a folder (links not followed) with its size and last
// write, sorted.
std::vector<std::string> EntriesBelow(const fs::path& folder)
{
    std::vector<std::string> entries;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        struct stat info { };
        lstat(it->path().c_str(), &info);
        entries.push_back(it->path().lexically_relative(folder).string() + " size " + std::to_string(info.st_size)
            + " written " + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

void WriteBytes(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Sets entry ("NAME=value") in environment, in place of the variable's
// entries there.
void SetVariable(std::vector<std::string>& environment, const std::string& entry)
{
    const std::string name = entry.substr(0, entry.find('=') + 1);
    environment.erase(std::remove_if(environment.begin(), environment.end(),
                          [&name](const std::string& e) { return e.rfind(name, 0) == 0; }),
        environment.end());
    environment.push_back(entry);
}

// A player whose home and XDG folders lie below a folder of the user the
// program runs as, with the program where that user reaches it.
class Player {
public:
    Player()
    {
        if (!mUser.Path().empty()) {
            mRoot = mUser.File("player");
            for (const char* folder : { "home", "config", "data", "cache", "run" })
                fs::create_directories(mRoot + "/" + folder);
            // Under root the build's folder may be closed to the other user.
            if (KolviTest::RunsAsRoot()) {
                KolviTest::CopyProgramFolder(KOLVI_GAME_DATA_DIR, mUser.Beside("program"));
                mProgram = mUser.Beside("program/vorns");
                if (!mUser.OpenToUser(mUser.Beside("program")))
                    mError = "the copy of the program is closed to its user";
            }
        }
    }

    const std::string& Error() const { return mError.empty() ? mUser.Error() : mError; }
    const std::string& Root() const { return mRoot; }
    fs::path Config() const { return KolviTest::GameConfigFolder(mRoot); }
    fs::path Data() const { return KolviTest::GameDataFolder(mRoot); }
    fs::path Cache() const { return KolviTest::GameCacheFolder(mRoot); }
    // A folder beside the player's XDG folders, as on another disk.
    fs::path Disk(const std::string& name) const { return fs::path(mRoot) / "disk" / name; }
    // A folder outside the player's, which the program's user reaches.
    fs::path Beside(const std::string& name) const { return mUser.Beside(name); }
    std::string Said(const std::string& name) const { return KolviTest::ReadFileBytes(mUser.Beside(name)); }

    std::vector<std::string> Headless() const
    {
        std::vector<std::string> environment = KolviTest::UserFolderEnvironment(mRoot);
        environment.insert(environment.end(), { "SDL_VIDEODRIVER=dummy", "SDL_RENDER_DRIVER=software",
                                                  "SDL_AUDIODRIVER=dummy", "VORNS_DEBUG", "XCOMPOSECACHE" });
        return Runtime(environment);
    }

    // The environment with the player's own runtime folder (private, as the
    // program takes it: runs side by side as one user never meet there).
    std::vector<std::string> Runtime(std::vector<std::string> environment) const
    {
        SetVariable(environment, "XDG_RUNTIME_DIR=" + mRoot + "/run");
        return environment;
    }

    // Gives what the test set up to the user the program runs as; modes are
    // set afterwards.
    bool GiveAway() const { return mUser.GiveAway() && chmod((mRoot + "/run").c_str(), 0700) == 0; }

    // Starts the program, waits for its main loop (a termination request is
    // then a close with the exit writes) and ends it so. Its exit status, or
    // -1 when it never ran its main loop; stderr goes to stderrName.
    int StartAndEnd(const std::vector<std::string>& environment, const std::string& stderrName) const
    {
        const std::vector<std::string> command = KolviTest::AsOtherUser({ mProgram });
        ProgramRun run(command[0], std::vector<std::string>(command.begin() + 1, command.end()), environment,
            mUser.Beside(stderrName), mUser.Path());
        if (!run.Started())
            return -1;
        const KolviTest::GroupEnd groupEnd { run.Pid() };
        if (!KolviTest::WaitFor(kProgramRunSeconds, [&run]() {
                return KolviTest::CatchesSignal(run.Pid(), SIGTERM) || !run.Running();
            })
            || !run.Running())
            return -1;
        run.Signal(SIGTERM);
        return run.Wait(kProgramRunSeconds);
    }

private:
    KolviTest::OtherUserFolder mUser;
    std::string mError;
    std::string mRoot;
    std::string mProgram = KOLVI_VORNS_PROGRAM;
};

// The player's files of a run: profiles of a player, high scores' bytes,
// written a day before.
void WritePlayersFiles(const fs::path& data)
{
    WriteBytes(data / "profile.dat", KolviTest::ProfileFileBytes({ KolviTest::MakeProfile("Ann", 2) }, "Ann"));
    WriteBytes(data / "highscore.dat", std::string(12, '\0'));
    for (const char* name : { "profile.dat", "highscore.dat" })
        fs::last_write_time(data / name, fs::file_time_type::clock::now() - std::chrono::hours(24));
}

} // namespace

TEST(PlayerFoldersProgram, FoldersLinkedToThePlayersOwnOnAnotherDiskServeWithoutAWord)
{
    KOLVI_SKIP_WITHOUT_OTHER_USER_FOLDER();
    Player player;
    ASSERT_EQ(player.Error(), "");
    const std::vector<fs::path> links { player.Config(), player.Data(), player.Cache() };
    const std::vector<fs::path> targets { player.Disk("config"), player.Disk("data"), player.Disk("cache") };
    for (size_t i = 0; i < links.size(); ++i) {
        fs::create_directories(targets[i]);
        fs::create_directory_symlink(targets[i], links[i]);
    }
    ASSERT_TRUE(player.GiveAway());
    for (const fs::path& target : targets)
        ASSERT_EQ(chmod(target.c_str(), 0755), 0);

    EXPECT_EQ(player.StartAndEnd(player.Headless(), "stderr.txt"), 0) << player.Said("stderr.txt");
    EXPECT_EQ(player.Said("stderr.txt"), "");
    EXPECT_NE(KolviTest::ReadFileBytes((targets[0] / "settings.ini").string()).find("InProgress=dword:0\n"),
        std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(targets[1] / "profile.dat"));
    EXPECT_TRUE(KolviTest::HoldsFileEndingIn(targets[2] / "data/sound", ".wav"));
    // Xlib's cache folder is the program's own cache folder's, the one the
    // link leads to; no second one beside it.
    EXPECT_TRUE(fs::is_directory(targets[2] / "compose"));
    EXPECT_FALSE(fs::exists(fs::path(player.Root()) / "cache/vorns"));
    for (size_t i = 0; i < links.size(); ++i) {
        EXPECT_TRUE(fs::is_symlink(links[i])) << links[i];
        EXPECT_EQ(FolderMode(targets[i]), 0700u) << targets[i];
    }
}

// A link to another user's folder is no folder of the player's: it is said,
// and the folder there stays as it was.
TEST(PlayerFoldersProgram, ADataFolderLinkedToAnotherUsersFolderIsSaid)
{
    KOLVI_SKIP_WITHOUT_OTHER_USER_FOLDER();
    Player player;
    ASSERT_EQ(player.Error(), "");
    // The root folder's under another user; one of the test's own (closed
    // to the program's user) under root.
    const fs::path others = KolviTest::RunsAsRoot() ? player.Beside("others") : fs::path("/");
    if (KolviTest::RunsAsRoot())
        fs::create_directories(others);
    const mode_t before = FolderMode(others);
    fs::create_directory_symlink(others, player.Data());
    ASSERT_TRUE(player.GiveAway());

    EXPECT_EQ(player.StartAndEnd(player.Headless(), "stderr.txt"), 0) << player.Said("stderr.txt");
    EXPECT_EQ(player.Said("stderr.txt"),
        "The folder for the player's files is not this user's own folder: " + player.Data().string() + "\n");
    EXPECT_EQ(FolderMode(others), before);
}

// The player made the data folder read-only: it keeps the player's bits,
// loses others', is said in one line, and the game plays on and ends
// without writing there; the player's files stay as they were. A folder
// the player can write is closed to others and written.
TEST(PlayerFoldersProgram, ADataFolderMadeReadOnlyKeepsItsModeAndThePlayersFiles)
{
    KOLVI_SKIP_WITHOUT_OTHER_USER_FOLDER();
    struct Case {
        mode_t mMode;
        mode_t mModeAfter;
        bool mSaid;
    };
    const Case cases[] = {
        { 0555, 0500, true },
        { 0550, 0500, true },
        { 0500, 0500, true },
        { 0755, 0700, false },
    };
    for (const Case& c : cases) {
        Player player;
        ASSERT_EQ(player.Error(), "");
        WritePlayersFiles(player.Data());
        ASSERT_TRUE(player.GiveAway());
        ASSERT_EQ(chmod(player.Data().c_str(), c.mMode), 0);
        const std::vector<std::string> before = EntriesBelow(player.Data());

        EXPECT_EQ(player.StartAndEnd(player.Headless(), "stderr.txt"), 0) << c.mMode << player.Said("stderr.txt");
        EXPECT_EQ(FolderMode(player.Data()), c.mModeAfter) << c.mMode;
        if (c.mSaid) {
            EXPECT_EQ(player.Said("stderr.txt"),
                "The folder for the player's files cannot be written (Permission denied): " + player.Data().string()
                    + "\n")
                << c.mMode;
            EXPECT_EQ(EntriesBelow(player.Data()), before) << c.mMode;
            EXPECT_EQ(KolviTest::ReadFileBytes((player.Data() / "profile.dat").string()),
                KolviTest::ProfileFileBytes({ KolviTest::MakeProfile("Ann", 2) }, "Ann"))
                << c.mMode;
        } else {
            EXPECT_EQ(player.Said("stderr.txt"), "") << c.mMode;
            // The end wrote the profiles.
            EXPECT_NE(EntriesBelow(player.Data()), before) << c.mMode;
        }
    }
}

// Settings and cache folders the player made read-only after a first run
// keep their modes and what is in them; the game plays on and ends.
TEST(PlayerFoldersProgram, SettingsAndCacheFoldersMadeReadOnlyKeepTheirModesAndFiles)
{
    KOLVI_SKIP_WITHOUT_OTHER_USER_FOLDER();
    Player player;
    ASSERT_EQ(player.Error(), "");
    ASSERT_TRUE(player.GiveAway());
    ASSERT_EQ(player.StartAndEnd(player.Headless(), "first.txt"), 0) << player.Said("first.txt");
    ASSERT_TRUE(fs::is_regular_file(player.Config() / "settings.ini"));
    ASSERT_TRUE(KolviTest::HoldsFileEndingIn(player.Cache(), ".wav"));
    // What the first run left, without the Compose cache's folder, which an
    // X display fills: the folders as the player then keeps them.
    fs::remove_all(player.Cache() / "compose");
    fs::remove_all(player.Cache() / "data");
    for (const fs::path& folder : { player.Config(), player.Cache() })
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const std::vector<std::string> config = EntriesBelow(player.Config());
    const std::vector<std::string> cache = EntriesBelow(player.Cache());

    EXPECT_EQ(player.StartAndEnd(player.Headless(), "second.txt"), 0) << player.Said("second.txt");
    EXPECT_EQ(player.Said("second.txt"), "");
    EXPECT_EQ(FolderMode(player.Config()), 0500u);
    EXPECT_EQ(FolderMode(player.Cache()), 0500u);
    EXPECT_EQ(EntriesBelow(player.Config()), config);
    EXPECT_EQ(EntriesBelow(player.Cache()), cache);
    EXPECT_TRUE(fs::is_regular_file(player.Data() / "profile.dat"));
}

// The data folder needs room for the longest name the game writes there (a
// saved game's temporary, 71 characters) below it in a path the system
// opens (under PATH_MAX, 4096 bytes). With it the folder serves; without it
// the folder is said and none of it is made, the data home included.
TEST(PlayerFoldersProgram, ADataFolderTooLongForItsFilesPathsIsSaidAndNotMade)
{
    KOLVI_SKIP_WITHOUT_OTHER_USER_FOLDER();
    const size_t kFolderName = std::string("/Vorns Project-Vorns").size();
    // The lengths of the data home.
    for (const size_t length : { size_t(4095 - 1 - 71) - kFolderName, size_t(4024) - kFolderName, size_t(4060) }) {
        Player player;
        ASSERT_EQ(player.Error(), "");
        const std::string home = KolviTest::PathOfLength(player.Root() + "/long", length);
        std::vector<std::string> environment = player.Headless();
        SetVariable(environment, "XDG_DATA_HOME=" + home);
        const std::string data = home + "/Vorns Project-Vorns";
        ASSERT_TRUE(player.GiveAway());

        EXPECT_EQ(player.StartAndEnd(environment, "stderr.txt"), 0) << length << player.Said("stderr.txt");
        if (data.size() <= 4095 - 1 - 71) {
            EXPECT_EQ(player.Said("stderr.txt"), "") << length;
            EXPECT_TRUE(fs::is_regular_file(data + "/profile.dat")) << length;
        } else {
            EXPECT_EQ(player.Said("stderr.txt"),
                "The folder for the player's files cannot be written (File name too long): " + data + "\n")
                << length;
            EXPECT_FALSE(fs::exists(player.Root() + "/long")) << length;
        }
        // The settings went where they go.
        EXPECT_TRUE(fs::is_regular_file(player.Config() / "settings.ini")) << length;
    }
}

// On an X display Xlib parses the locale's Compose table and keeps it in
// the program's own cache folder, not in a folder of its own.
TEST(PlayerFoldersProgram, XlibsComposeCacheIsKeptInTheProgramsOwnCacheFolder)
{
    KOLVI_SKIP_WITHOUT_OTHER_USER_FOLDER();
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    Player player;
    ASSERT_EQ(player.Error(), "");
    ASSERT_TRUE(player.GiveAway());
    KolviTest::XvfbServer server("1024x768x24");
    ASSERT_TRUE(server.IsRunning());
    std::vector<std::string> environment
        = player.Runtime(KolviTest::DisplayEnvironment(server.GetDisplay(), player.Root()));
    // A locale with a Compose table, and no cache the user chose.
    environment.insert(environment.end(), { "LANG=C.UTF-8", "LC_ALL", "XCOMPOSECACHE" });

    EXPECT_EQ(player.StartAndEnd(environment, "stderr.txt"), 0) << player.Said("stderr.txt");
    std::vector<std::string> kept;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(player.Cache() / "compose", error))
        kept.push_back(entry.path().filename().string());
    ASSERT_EQ(kept.size(), 1u) << ::testing::PrintToString(kept);
    EXPECT_EQ(FolderMode(player.Cache() / "compose"), 0700u);
    EXPECT_FALSE(fs::exists(fs::path(player.Root()) / "cache/vorns"));
}
