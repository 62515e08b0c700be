#include "ProgramRun.h"
#include "ProgramScreens.h"

#include "game/foundation/GameIds.h"
#include "game/foundation/Profiles.h"

#include "support/FilesBelow.h"
#include "support/PathOfLength.h"
#include "support/OtherUser.h"
#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/TestUserFolders.h"
#include "support/XvfbRun.h"
#include "support/game/GameAppTestSupport.h"
#include "support/x11/XProbe.h"
#include "support/x11/XUser.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

// The real program with the folders the player set up, by the XDG base
// folder rule: a folder that is missing is made the player's alone (0700),
// one that is there keeps the mode the player gave it; folders that are
// links to the player's own on another disk serve without a word; folders
// the player made read-only keep their files, the data folder's said in one
// line, and the game plays on without writing anything below them; a data
// folder too long for its files' paths is said and not made; Xlib's Compose
// cache is kept in the program's own cache folder. Mode bits mean nothing
// to root: under root the program runs as another user.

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

    // Starts the program as the user it runs as; stderr goes to stderrName.
    std::unique_ptr<ProgramRun> Start(
        const std::vector<std::string>& environment, const std::string& stderrName) const
    {
        const std::vector<std::string> command = KolviTest::AsOtherUser({ mProgram });
        return std::make_unique<ProgramRun>(command[0],
            std::vector<std::string>(command.begin() + 1, command.end()), environment,
            mUser.Beside(stderrName), mUser.Path());
    }

    // Starts the program, waits for its main loop (a termination request is
    // then a close with the exit writes) and ends it so. Its exit status, or
    // -1 when it never ran its main loop; stderr goes to stderrName.
    int StartAndEnd(const std::vector<std::string>& environment, const std::string& stderrName) const
    {
        const std::unique_ptr<ProgramRun> run = Start(environment, stderrName);
        if (!run->Started())
            return -1;
        const KolviTest::GroupEnd groupEnd { run->Pid() };
        if (!KolviTest::WaitFor(kProgramRunSeconds,
                [&run]() { return KolviTest::CatchesSignal(run->Pid(), SIGTERM) || !run->Running(); })
            || !run->Running())
            return -1;
        run->Signal(SIGTERM);
        return run->Wait(kProgramRunSeconds);
    }

    // On the display: a player (a new one named Ann first, where newPlayer)
    // plays a little of Adventure's first level, leaves it through the
    // in-game menu's "Quit game" and the quit dialog's "Yes" (which saves the
    // game) and closes the program. Empty when the program went that way and
    // ended with status 0; else the step that did not come, and what the
    // program said.
    std::string PlayAndQuit(const std::string& display, const std::vector<std::string>& environment,
        const std::string& stderrName, bool newPlayer) const
    {
        using KolviTest::GameScreen;
        const std::unique_ptr<ProgramRun> run = Start(environment, stderrName);
        if (!run->Started())
            return "no start";
        const KolviTest::GroupEnd groupEnd { run->Pid() };
        const auto failed
            = [&run](const std::string& step) { return step + "; the program said:\n" + run->Stderr(); };
        KolviTest::XProbe probe(display);
        KolviTest::XUser mouse(display);
        if (!probe.IsOpen() || !mouse.IsOpen())
            return "no connection to the display";
        const unsigned long window = KolviTest::WaitForMenuWindow(probe, *run, kProgramRunSeconds);
        if (window == 0)
            return failed("no main menu");
        if (newPlayer) {
            if (!KolviTest::WaitForScreen(probe, *run, window, GameScreen::Dialog, kProgramRunSeconds))
                return failed("no dialog asks for a name");
            probe.SendKeys(window, { XK_Shift_L, XK_a });
            probe.SendKey(window, XK_n);
            probe.SendKey(window, XK_n);
            probe.SendKey(window, XK_Return);
            if (!KolviTest::WaitForScreen(probe, *run, window, GameScreen::MainMenu, kProgramRunSeconds))
                return failed("the name's dialog stays");
        }
        const std::string notPlaying
            = KolviTest::PlayFirstLevel(probe, mouse, *run, window, kProgramRunSeconds);
        if (!notPlaying.empty())
            return failed(notPlaying);
        for (int shot = 0; shot < 4; ++shot)
            mouse.Click(
                window, (300 + 60 * shot) * probe.ScreenWidth() / 800, 250 * probe.ScreenHeight() / 600);
        if (!KolviTest::ClickUntil(probe, mouse, *run, window, GameScreen::Level, 752, 17,
                GameScreen::GameMenu, kProgramRunSeconds))
            return failed("no in-game menu");
        if (!KolviTest::ClickUntil(probe, mouse, *run, window, GameScreen::GameMenu, 490, 498,
                GameScreen::Dialog, kProgramRunSeconds))
            return failed("no question whether to quit");
        // The save comes before the main menu shows.
        if (!KolviTest::ClickUntil(probe, mouse, *run, window, GameScreen::Dialog, 309, 350,
                GameScreen::MainMenu, kProgramRunSeconds))
            return failed("no main menu after the quit");
        mouse.AskToClose(window);
        const int status = run->Wait(kProgramRunSeconds);
        return status == 0 ? std::string() : failed("the end's status " + std::to_string(status));
    }

private:
    KolviTest::OtherUserFolder mUser;
    std::string mError;
    std::string mRoot;
    std::string mProgram = KOLVI_VORNS_PROGRAM;
};

// A player, given to the user the program runs as, with an X server of the
// test's own and the environment on it.
struct PlayerOnADisplay {
    Player mPlayer;
    std::unique_ptr<KolviTest::XvfbServer> mServer;
    std::vector<std::string> mEnvironment;

    // Empty once set up; else what failed.
    std::string SetUp()
    {
        if (!mPlayer.Error().empty())
            return mPlayer.Error();
        if (!mPlayer.GiveAway())
            return "the player's folders cannot be given away";
        mServer = std::make_unique<KolviTest::XvfbServer>("1024x768x24");
        if (!mServer->IsRunning())
            return "no X server";
        mEnvironment = mPlayer.Runtime(KolviTest::DisplayEnvironment(mServer->GetDisplay(), mPlayer.Root()));
        return {};
    }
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

// The profiles' file of one player with that player's adventure marked as
// not started: "Start" then leads to a new game on the first level, as in a
// first game, whose saved game has the same name.
std::string AdventureNotStarted(const std::string& bytes)
{
    if (bytes.size() != Kolvi::kProfileFileHeaderSize + Kolvi::kPlayerProfileSize)
        return bytes;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    Kolvi::PlayerProfile profile = Kolvi::DecodePlayerProfile(data + Kolvi::kProfileFileHeaderSize);
    profile.mModeStarted[Kolvi::MODE_ADVENTURE] = 0;
    std::string changed;
    Kolvi::EncodeProfileFileHeader(Kolvi::DecodeProfileFileHeader(data), changed);
    Kolvi::EncodePlayerProfile(profile, changed);
    return changed;
}

} // namespace

// A folder that is missing is made the player's alone, the folders the game
// makes below it too (the sound cache's); one that is there keeps the mode
// the player gave it, and each is written.
TEST(PlayerFoldersProgram, MissingFoldersAreMadeThePlayersAloneAndThoseThereKeepTheirModes)
{
    KOLVI_SKIP_WITHOUT_OTHER_USER_FOLDER();
    struct Case {
        const char* mName;
        mode_t mData; // each folder's mode before the start; 0: missing
        mode_t mConfig;
        mode_t mCache;
    };
    const Case cases[] = {
        { "missing", 0, 0, 0 },
        { "there", 0755, 0755, 0750 },
    };
    for (const Case& c : cases) {
        Player player;
        ASSERT_EQ(player.Error(), "");
        const std::vector<std::pair<fs::path, mode_t>> folders { { player.Data(), c.mData },
            { player.Config(), c.mConfig }, { player.Cache(), c.mCache } };
        for (const auto& [folder, mode] : folders) {
            if (mode != 0)
                fs::create_directories(folder);
        }
        ASSERT_TRUE(player.GiveAway());
        for (const auto& [folder, mode] : folders) {
            if (mode != 0) {
                ASSERT_EQ(chmod(folder.c_str(), mode), 0) << folder;
            }
        }

        EXPECT_EQ(player.StartAndEnd(player.Headless(), "stderr.txt"), 0)
            << c.mName << player.Said("stderr.txt");
        EXPECT_EQ(player.Said("stderr.txt"), "") << c.mName;
        for (const auto& [folder, mode] : folders)
            EXPECT_EQ(FolderMode(folder), mode != 0 ? mode : 0700u) << c.mName << " " << folder;
        EXPECT_TRUE(fs::is_regular_file(player.Data() / "profile.dat")) << c.mName;
        EXPECT_TRUE(fs::is_regular_file(player.Config() / "settings.ini")) << c.mName;
        EXPECT_TRUE(KolviTest::HoldsFileEndingIn(player.Cache() / "data/sound", ".wav")) << c.mName;
        for (const char* made : { "data", "data/sound" })
            EXPECT_EQ(FolderMode(player.Cache() / made), 0700u) << c.mName << " " << made;
    }
}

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
    const mode_t modes[] = { 0755, 0750, 0755 };
    for (size_t i = 0; i < targets.size(); ++i)
        ASSERT_EQ(chmod(targets[i].c_str(), modes[i]), 0);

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
        EXPECT_EQ(FolderMode(targets[i]), modes[i]) << targets[i];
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

// The player made the data folder read-only: it keeps its mode, is said in
// one line, and the game plays on and ends without writing there; the
// player's files stay as they were.
TEST(PlayerFoldersProgram, ADataFolderMadeReadOnlyKeepsItsModeAndThePlayersFiles)
{
    KOLVI_SKIP_WITHOUT_OTHER_USER_FOLDER();
    for (const mode_t mode : { 0555u, 0550u, 0500u }) {
        Player player;
        ASSERT_EQ(player.Error(), "");
        WritePlayersFiles(player.Data());
        ASSERT_TRUE(player.GiveAway());
        ASSERT_EQ(chmod(player.Data().c_str(), mode), 0);
        const std::vector<std::string> before = EntriesBelow(player.Data());

        EXPECT_EQ(player.StartAndEnd(player.Headless(), "stderr.txt"), 0)
            << mode << player.Said("stderr.txt");
        EXPECT_EQ(FolderMode(player.Data()), mode);
        EXPECT_EQ(player.Said("stderr.txt"),
            "The folder for the player's files cannot be written (Permission denied): "
                + player.Data().string() + "\n")
            << mode;
        EXPECT_EQ(EntriesBelow(player.Data()), before) << mode;
        EXPECT_EQ(KolviTest::ReadFileBytes((player.Data() / "profile.dat").string()),
            KolviTest::ProfileFileBytes({ KolviTest::MakeProfile("Ann", 2) }, "Ann"))
            << mode;
    }
}

// A player's game below a data folder the player made read-only (not the
// folders inside it): the game plays, "Quit game" saves nothing, and the end
// writes nothing; everything below the folder stays as it was, the saved
// game byte for byte. The first run, into a missing data folder, makes it
// and its "save" folder the player's alone.
TEST(PlayerFoldersProgram, AGameQuitBelowADataFolderMadeReadOnlyLeavesEverythingThereAsItWas)
{
    KOLVI_SKIP_WITHOUT_OTHER_USER_FOLDER();
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    PlayerOnADisplay on;
    ASSERT_EQ(on.SetUp(), "");
    const Player& player = on.mPlayer;
    const std::string display = on.mServer->GetDisplay();

    ASSERT_EQ(player.PlayAndQuit(display, on.mEnvironment, "first.txt", true), "");
    EXPECT_EQ(player.Said("first.txt"), "");
    EXPECT_EQ(FolderMode(player.Data()), 0700u);
    EXPECT_EQ(FolderMode(player.Data() / "save"), 0700u);
    const std::vector<std::string> saved = KolviTest::FilesBelow(player.Data() / "save");
    ASSERT_EQ(saved.size(), 1u) << ::testing::PrintToString(saved);
    const fs::path game = player.Data() / "save" / saved[0];
    const std::string gameBytes = KolviTest::ReadFileBytes(game.string());
    ASSERT_GT(gameBytes.size(), 4u);

    // The next time the player starts Adventure anew: the same level, and
    // the same saved game's name.
    const fs::path profiles = player.Data() / "profile.dat";
    const std::string bytes = KolviTest::ReadFileBytes(profiles.string());
    ASSERT_NE(AdventureNotStarted(bytes), bytes);
    std::ofstream(profiles, std::ios::binary | std::ios::trunc) << AdventureNotStarted(bytes);
    ASSERT_EQ(chmod(player.Data().c_str(), 0555), 0);
    const std::vector<std::string> before = EntriesBelow(player.Data());

    ASSERT_EQ(player.PlayAndQuit(display, on.mEnvironment, "second.txt", false), "");
    EXPECT_EQ(player.Said("second.txt"),
        "The folder for the player's files cannot be written (Permission denied): " + player.Data().string()
            + "\n");
    EXPECT_EQ(EntriesBelow(player.Data()), before);
    EXPECT_TRUE(KolviTest::ReadFileBytes(game.string()) == gameBytes) << "the saved game was written";
    EXPECT_EQ(FolderMode(player.Data()), 0555u);
    EXPECT_EQ(FolderMode(player.Data() / "save"), 0700u);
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
    EXPECT_EQ(FolderMode(player.Config()), 0555u);
    EXPECT_EQ(FolderMode(player.Cache()), 0555u);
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
    PlayerOnADisplay on;
    ASSERT_EQ(on.SetUp(), "");
    const Player& player = on.mPlayer;
    std::vector<std::string> environment = on.mEnvironment;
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
