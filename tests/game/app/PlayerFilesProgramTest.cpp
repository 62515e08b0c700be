#include "ProgramRun.h"
#include "ProgramScreens.h"

#include "game/foundation/HighScores.h"
#include "game/foundation/Profiles.h"
#include "support/FilesBelow.h"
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
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

// Where the real program keeps its user's files: the player's files, the
// recordings and the crash report in the user's data folder, the sound
// cache in the cache folder, the settings in the configuration folder. The
// program's own folder (the build's, in these tests) is only read, and the
// files an earlier version kept there are taken over at the first start.

namespace {

namespace fs = std::filesystem;
using KolviTest::ProgramRun;

// Bounds that only tell a hang from a slow machine.
constexpr int kUserFilesSeconds = KolviTest::kProgramRunSeconds;

// Every entry below a folder with its kind, size and last write, sorted;
// a linked folder (the tests' program folder links the build's data) is
// listed through.
std::vector<std::string> Listing(const fs::path& folder)
{
    std::vector<std::string> entries;
    for (const fs::directory_entry& entry :
        fs::recursive_directory_iterator(folder, fs::directory_options::follow_directory_symlink)) {
        struct stat info { };
        lstat(entry.path().c_str(), &info);
        entries.push_back(entry.path().lexically_relative(folder).string() + " mode " + std::to_string(info.st_mode)
            + " size " + std::to_string(info.st_size) + " written " + std::to_string(info.st_mtim.tv_sec) + "."
            + std::to_string(info.st_mtim.tv_nsec));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

mode_t ModeOf(const fs::path& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// A user whose home and XDG folders lie below a path far longer than the 63
// characters the game's file names once had room for.
struct User {
    KolviTest::TempDir mDir;
    std::string mRoot = mDir.Path() + "/" + std::string(100, 'u');

    fs::path Data() const { return KolviTest::GameDataFolder(mRoot); }
    fs::path Cache() const { return KolviTest::GameCacheFolder(mRoot); }
    std::string Settings() const { return KolviTest::GameConfigFolder(mRoot) + "/settings.ini"; }
    std::string StderrFile(const std::string& name) const { return mDir.File(name); }
    std::vector<std::string> Headless() const
    {
        std::vector<std::string> env = KolviTest::UserFolderEnvironment(mRoot);
        env.insert(env.end(), { "XDG_RUNTIME_DIR=" + mDir.Path(), "SDL_VIDEODRIVER=dummy",
                                  "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy", "VORNS_DEBUG" });
        return env;
    }
};

// A headless start that runs to its main loop and is then ended by a
// termination request, with its exit writes: its exit status, or -1 when
// it never ran its main loop.
int StartAndEnd(const std::string& program, const std::vector<std::string>& arguments, const User& user,
    const std::vector<std::string>& environment, const std::string& stderrName,
    const std::function<bool()>& beforeTheEnd = nullptr)
{
    ProgramRun run(program, arguments, environment, user.StderrFile(stderrName), user.mDir.Path());
    if (!run.Started() || !KolviTest::WaitForMainLoop(run, user.Settings(), kUserFilesSeconds))
        return -1;
    if (beforeTheEnd && !KolviTest::WaitFor(kUserFilesSeconds, beforeTheEnd))
        return -1;
    run.Signal(SIGTERM);
    return run.Wait(kUserFilesSeconds);
}

// A copy of the program beside its data (links to the build's), as an
// earlier version's folder with a player's files in it.
fs::path ProgramCopy(const fs::path& folder)
{
    fs::create_directories(folder);
    for (const char* name : { "vorns", "vorns.map" })
        fs::copy_file(fs::path(KOLVI_GAME_DATA_DIR) / name, folder / name);
    fs::create_directory_symlink(fs::path(KOLVI_GAME_DATA_DIR) / "data", folder / "data");
    return folder / "vorns";
}

std::string HighScoreBytes(const char* name, int32_t score)
{
    std::string bytes;
    for (const int32_t count : { 1, 0, 0 })
        bytes.append(reinterpret_cast<const char*>(&count), 4);
    Kolvi::ScoreEntry entry;
    std::snprintf(entry.mName, sizeof(entry.mName), "%s", name);
    entry.mScore = score;
    Kolvi::EncodeScoreEntry(entry, bytes);
    return bytes;
}

// The current player's name in a profiles' file.
std::string CurrentPlayer(const fs::path& file)
{
    const std::string bytes = KolviTest::ReadFileBytes(file.string());
    if (bytes.size() < Kolvi::kProfileFileHeaderSize)
        return "(no profiles: " + std::to_string(bytes.size()) + " bytes)";
    return Kolvi::DecodeProfileFileHeader(reinterpret_cast<const uint8_t*>(bytes.data())).mCurrentName;
}

void Write(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

} // namespace

// The program's folder every test of the program runs from: a start (which
// writes the sound cache) and its end (which writes the settings, the
// profiles and the recorded demo) leave it as it was.
TEST(PlayerFilesProgram, ARunFromTheBuildWritesNothingBesideTheProgramAndEachFileInItsUserFolder)
{
    const fs::path folder = KOLVI_GAME_DATA_DIR;
    const std::vector<std::string> before = Listing(folder);
    User user;
    EXPECT_EQ(StartAndEnd(KOLVI_VORNS_PROGRAM, { "-record" }, user, user.Headless(), "stderr.txt",
                  [&user]() { return KolviTest::HoldsFileEndingIn(user.Cache(), ".wav"); }),
        0)
        << KolviTest::ReadFileBytes(user.StderrFile("stderr.txt"));
    EXPECT_EQ(Listing(folder), before);
    EXPECT_EQ(ModeOf(user.Data()), 0700u);
    EXPECT_EQ(KolviTest::FilesBelow(user.Data()), std::vector<std::string>({ "kolviapp.dmo", "profile.dat" }));
    EXPECT_NE(KolviTest::ReadFileBytes(user.Settings()).find("InProgress=dword:0\n"), std::string::npos);
    EXPECT_TRUE(KolviTest::HoldsFileEndingIn(user.Cache() / "data/sound", ".wav"));
    EXPECT_EQ(KolviTest::ReadFileBytes(user.StderrFile("stderr.txt")), "");
}

// A player's whole way through the program on a display: a new player
// names themself, plays a little of a level, leaves it through the quit
// dialog (which saves the game) and closes the program; a recorded start
// then crashes. The program's folder stays as it was; every file is in the
// player's folders.
TEST(PlayerFilesProgram, ANewPlayersGameExitAndCrashLeaveTheProgramsFolderAsItWas)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    User user;
    const fs::path folder = user.mDir.File("vorns");
    KolviTest::CopyProgramFolder(KOLVI_GAME_DATA_DIR, folder);
    const std::vector<std::string> before = Listing(folder);

    {
        KolviTest::XvfbServer server("1024x768x24");
        ASSERT_TRUE(server.IsRunning());
        ProgramRun run((folder / "vorns").string(), {}, KolviTest::DisplayEnvironment(server.GetDisplay(), user.mRoot),
            user.StderrFile("play.txt"), user.mDir.Path());
        ASSERT_TRUE(run.Started());
        const KolviTest::GroupEnd groupEnd { run.Pid() };
        const auto said = [&run]() { return "\nthe program said:\n" + run.Stderr(); };
        KolviTest::XProbe probe(server.GetDisplay());
        KolviTest::XUser mouse(server.GetDisplay());
        ASSERT_TRUE(probe.IsOpen() && mouse.IsOpen());
        // A new player's first start is full screen: the game's points
        // scaled onto the screen's.
        const unsigned long window = KolviTest::WaitForMenuWindow(probe, run, kUserFilesSeconds);
        ASSERT_NE(window, 0u) << "no main menu" << said();
        using KolviTest::GameScreen;

        // The name the main menu asks a new player for, typed once its
        // dialog is up; taken once the dialog has gone (the profile is
        // written at the end).
        ASSERT_TRUE(KolviTest::WaitForScreen(probe, run, window, GameScreen::Dialog, kUserFilesSeconds))
            << "no dialog asks for a name" << said();
        probe.SendKeys(window, { XK_Shift_L, XK_a });
        probe.SendKey(window, XK_n);
        probe.SendKey(window, XK_n);
        probe.SendKey(window, XK_Return);
        ASSERT_TRUE(KolviTest::WaitForScreen(probe, run, window, GameScreen::MainMenu, kUserFilesSeconds))
            << "the name's dialog stays" << said();

        // A level, then a few shots.
        const std::string notPlaying = KolviTest::PlayFirstLevel(probe, mouse, run, window, kUserFilesSeconds);
        ASSERT_EQ(notPlaying, "") << said();
        const auto click = [&](int x, int y) {
            mouse.Click(window, x * probe.ScreenWidth() / 800, y * probe.ScreenHeight() / 600);
        };
        for (int shot = 0; shot < 4; ++shot)
            click(300 + 60 * shot, 250);

        // The in-game menu (its button, once the level's start lets it),
        // its "Quit game" and the quit dialog's "Yes", which saves the game
        // and leads back to the main menu.
        ASSERT_TRUE(KolviTest::ClickUntil(
            probe, mouse, run, window, GameScreen::Level, 752, 17, GameScreen::GameMenu, kUserFilesSeconds))
            << "no in-game menu" << said();
        ASSERT_TRUE(KolviTest::ClickUntil(
            probe, mouse, run, window, GameScreen::GameMenu, 490, 498, GameScreen::Dialog, kUserFilesSeconds))
            << "no question whether to quit" << said();
        ASSERT_TRUE(KolviTest::ClickUntil(
            probe, mouse, run, window, GameScreen::Dialog, 309, 350, GameScreen::MainMenu, kUserFilesSeconds))
            << "no main menu after the quit" << said();
        ASSERT_TRUE(KolviTest::WaitFor(kUserFilesSeconds,
            [&]() { return KolviTest::HoldsFileEndingIn(user.Data() / "save", ".sav") || !run.Running(); })
            && run.Running())
            << "no saved game" << said();

        mouse.AskToClose(window);
        EXPECT_EQ(run.Wait(kUserFilesSeconds), 0) << said();
    }
    // No score yet, so no high scores.
    const std::vector<std::string> played = KolviTest::FilesBelow(user.Data());
    ASSERT_EQ(played.size(), 2u) << ::testing::PrintToString(played);
    EXPECT_EQ(played[0], "profile.dat");
    EXPECT_EQ(played[1].rfind("save/Ann", 0), 0u) << played[1];
    EXPECT_EQ(CurrentPlayer(user.Data() / "profile.dat"), "Ann");

    // A recorded start that crashes: the report and the demo go with the
    // player's files.
    {
        ProgramRun run((folder / "vorns").string(), { "-record" }, user.Headless(), user.StderrFile("crashed.txt"),
            user.mDir.Path());
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(KolviTest::WaitForMainLoop(run, user.Settings(), kUserFilesSeconds)) << run.Stderr();
        ASSERT_TRUE(run.Signal(SIGSEGV));
        EXPECT_EQ(run.Wait(kUserFilesSeconds), -1) << run.Stderr();
        EXPECT_EQ(run.EndSignal(), SIGSEGV) << run.Stderr();
    }
    EXPECT_EQ(KolviTest::ReadFileBytes((user.Data() / "crash.txt").string()).rfind("Exception: ", 0), 0u);
    EXPECT_TRUE(fs::exists(user.Data() / "kolviapp.dmo"));
    EXPECT_EQ(Listing(folder), before);
    EXPECT_TRUE(KolviTest::HoldsFileEndingIn(user.Cache(), ".wav"));
    EXPECT_TRUE(fs::exists(user.Settings()));
}

// An earlier version's player files beside the program are copied into the
// data folder at the first start that finds none there, and stay beside the
// program as they were; a data folder with a player's own files takes none.
TEST(PlayerFilesProgram, AnEarlierVersionsFilesAreTakenOverAtTheFirstStartNeverOverThePlayersOwn)
{
    KolviTest::TempDir dir;
    const fs::path folder = dir.File("vorns");
    const std::string program = ProgramCopy(folder).string();
    Kolvi::PlayerProfile old = KolviTest::MakeProfile("Old", 1);
    Write(folder / "profile.dat", KolviTest::ProfileFileBytes({ old }, "Old"));
    Write(folder / "profile.dat.bak", "an older, refused profiles' file");
    Write(folder / "highscore.dat", HighScoreBytes("Old", 5000));
    Write(folder / "save/Old0111.sav", "Old's saved game");
    const std::vector<std::string> before = Listing(folder);

    User fresh;
    EXPECT_EQ(StartAndEnd(program, {}, fresh, fresh.Headless(), "fresh.txt"), 0)
        << KolviTest::ReadFileBytes(fresh.StderrFile("fresh.txt"));
    EXPECT_EQ(CurrentPlayer(fresh.Data() / "profile.dat"), "Old");
    EXPECT_EQ(KolviTest::ReadFileBytes((fresh.Data() / "highscore.dat").string()), HighScoreBytes("Old", 5000));
    EXPECT_EQ(KolviTest::ReadFileBytes((fresh.Data() / "profile.dat.bak").string()), "an older, refused profiles' file");
    EXPECT_EQ(KolviTest::ReadFileBytes((fresh.Data() / "save/Old0111.sav").string()), "Old's saved game");
    EXPECT_EQ(Listing(folder), before);

    // A player who already plays this version: their files stay theirs,
    // older or newer than those beside the program.
    User playing;
    Kolvi::PlayerProfile own = KolviTest::MakeProfile("New", 1);
    Write(playing.Data() / "profile.dat", KolviTest::ProfileFileBytes({ own }, "New"));
    fs::last_write_time(playing.Data() / "profile.dat", fs::file_time_type::clock::now() - std::chrono::hours(24));
    EXPECT_EQ(StartAndEnd(program, {}, playing, playing.Headless(), "playing.txt"), 0)
        << KolviTest::ReadFileBytes(playing.StderrFile("playing.txt"));
    EXPECT_EQ(CurrentPlayer(playing.Data() / "profile.dat"), "New");
    EXPECT_EQ(KolviTest::FilesBelow(playing.Data()), std::vector<std::string>({ "profile.dat" }));
    EXPECT_EQ(Listing(folder), before);
}

// A data folder that cannot be made is said once on stderr, naming it; the
// game still starts, runs and ends normally.
TEST(PlayerFilesProgram, ADataFolderThatCannotBeMadeIsSaidOnceAndTheGameStillRunsAndEnds)
{
    User user;
    // A file where the data folder's parent should be: no one can make it.
    Write(user.mDir.File("in-the-way"), "a file");
    std::vector<std::string> environment = user.Headless();
    for (std::string& entry : environment) {
        if (entry.rfind("XDG_DATA_HOME=", 0) == 0)
            entry = "XDG_DATA_HOME=" + user.mDir.File("in-the-way");
    }
    EXPECT_EQ(StartAndEnd(KOLVI_VORNS_PROGRAM, {}, user, environment, "stderr.txt"), 0)
        << KolviTest::ReadFileBytes(user.StderrFile("stderr.txt"));
    EXPECT_EQ(KolviTest::ReadFileBytes(user.StderrFile("stderr.txt")),
        "The folder for the player's files cannot be made (Not a directory): " + user.mDir.File("in-the-way")
            + "/Vorns Project-Vorns\n");
    EXPECT_EQ(KolviTest::ReadFileBytes(user.mDir.File("in-the-way")), "a file");
    EXPECT_NE(KolviTest::ReadFileBytes(user.Settings()).find("InProgress=dword:0\n"), std::string::npos);
}
