#include "ProgramRun.h"

#include "framework/graphics/MemoryImage.h"
#include "framework/imagefiles/ImageLib.h"
#include "game/app/WindowIcon.h"
#include "platform/fake/FakePlatform.h"
#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/XvfbRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

// The installed game as a user meets it: this build installed with
// `cmake --install` into a prefix of its own, the desktop entry's command
// started from another folder on a virtual X server, with a home and XDG
// folders of its own. The entry and the icon name the installed command and
// the window's own icon; the program finds its data in the installed layout,
// runs in the data folder that holds its symbol map, reaches its main loop,
// ends on a termination request with status 0 and leaves the prefix as the
// install made it.

namespace {

namespace fs = std::filesystem;
using KolviTest::ProgramRun;

// Generous: only a hang gets near them; a sanitizer build starts slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kInstalledStartSeconds = 90;
#else
constexpr int kInstalledStartSeconds = 30;
#endif
constexpr int kInstalledEndSeconds = 10;

// Runs a command to its end, what it prints (on stdout too) kept in a file;
// its exit status, -1 when it did not end by itself within the bound.
int RunCommandToEnd(const std::vector<std::string>& command, const std::string& outputFile)
{
    // The shell only sends stdout on: the command's words stay its arguments.
    std::vector<std::string> arguments { "-c", "exec \"$0\" \"$@\" 1>&2" };
    arguments.insert(arguments.end(), command.begin(), command.end());
    ProgramRun run("/bin/sh", arguments, {}, outputFile);
    return run.Started() ? run.Wait(kInstalledStartSeconds) : -1;
}

// Every path below the folder with what it is: a folder, a link and where it
// leads, or a file's size and the time of its last write to the nanosecond.
std::map<std::string, std::string> PrefixListing(const fs::path& folder)
{
    std::map<std::string, std::string> listing;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        struct stat status {};
        const std::string relative = entry.path().lexically_relative(folder).string();
        if (lstat(entry.path().c_str(), &status) != 0) {
            listing[relative] = "gone";
        } else if (S_ISDIR(status.st_mode)) {
            listing[relative] = "folder";
        } else if (S_ISLNK(status.st_mode)) {
            listing[relative] = "link to " + fs::read_symlink(entry.path()).string();
        } else {
            listing[relative] = std::to_string(status.st_size) + " bytes, written "
                + std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
        }
    }
    return listing;
}

// What changed from one listing to the next, one line each; empty when
// nothing did.
std::string ListingChanges(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after)
{
    std::string changes;
    for (const auto& [path, was] : before) {
        const auto now = after.find(path);
        if (now == after.end())
            changes += "removed " + path + "\n";
        else if (now->second != was)
            changes += "changed " + path + ": " + was + " -> " + now->second + "\n";
    }
    for (const auto& [path, is] : after) {
        if (before.count(path) == 0)
            changes += "added " + path + ": " + is + "\n";
    }
    return changes;
}

// The keys of a desktop entry's [Desktop Entry] group.
std::map<std::string, std::string> DesktopEntryKeys(const fs::path& file)
{
    std::map<std::string, std::string> keys;
    std::istringstream lines(KolviTest::ReadFileBytes(file.string()));
    std::string line;
    bool inGroup = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] == '[')
            inGroup = line == "[Desktop Entry]";
        const size_t equals = line.find('=');
        if (inGroup && equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return keys;
}

// Whether the PNG file holds the window's icon drawn at its size; what
// differs otherwise.
std::string DiffersFromWindowIcon(const fs::path& file, int size)
{
    Kolvi::ScopedFakePlatform platform; // the image reader opens through its files axis
    const std::unique_ptr<Kolvi::ImageLib::Image> read(Kolvi::ImageLib::ReadPNG(file.string()));
    if (read == nullptr)
        return "cannot be read";
    if (read->mWidth != size || read->mHeight != size)
        return std::to_string(read->mWidth) + "x" + std::to_string(read->mHeight) + " pixels";
    const std::unique_ptr<Kolvi::MemoryImage> icon = Kolvi::MakeWindowIcon(size);
    const uint32_t* drawn = icon->GetBits();
    for (int i = 0; i < size * size; ++i) {
        if (read->mPixels[i] != drawn[i])
            return "pixel " + std::to_string(i) + " differs";
    }
    return {};
}

} // namespace

TEST(Install, TheInstalledProgramRunsFromAnyFolderAndLeavesItsPrefixAsInstalled)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is missing";
    KolviTest::TempDir dir;
    const fs::path prefix = fs::path(dir.Path()) / "prefix";
    ASSERT_EQ(RunCommandToEnd({ KOLVI_CMAKE_COMMAND, "--install", KOLVI_BUILD_DIR, "--prefix", prefix.string() },
                  dir.File("install.txt")),
        0)
        << KolviTest::ReadFileBytes(dir.File("install.txt"));
    const fs::path share = prefix / KOLVI_INSTALL_DATAROOTDIR;
    const fs::path dataFolder = prefix / KOLVI_INSTALL_GAME_DATADIR;

    // The desktop entry names the installed command and the installed icon.
    const fs::path entryFile = share / "applications/vorns.desktop";
    const std::string validator = KolviTest::FindInPath("desktop-file-validate");
    EXPECT_FALSE(validator.empty()) << "desktop-file-validate is missing (scripts/install-deps.sh installs it)";
    if (!validator.empty()) {
        EXPECT_EQ(RunCommandToEnd({ validator, entryFile.string() }, dir.File("validate.txt")), 0);
        EXPECT_EQ(KolviTest::ReadFileBytes(dir.File("validate.txt")), "");
    }
    std::map<std::string, std::string> entry = DesktopEntryKeys(entryFile);
    EXPECT_EQ(entry["Type"], "Application");
    EXPECT_EQ(entry["Terminal"], "false");
    EXPECT_EQ(entry["Categories"], "Game;ArcadeGame;");
    const std::string command = entry["Exec"];
    EXPECT_EQ(entry["TryExec"], command);
    const fs::path program = prefix / KOLVI_INSTALL_BINDIR / command;
    ASSERT_TRUE(!command.empty() && fs::is_regular_file(program)) << "Exec=" << command;
    const std::string icon = entry["Icon"];
    std::set<int> iconSizes;
    for (const fs::directory_entry& sizeFolder : fs::directory_iterator(share / "icons/hicolor")) {
        const std::string name = sizeFolder.path().filename().string();
        int size = 0;
        std::sscanf(name.c_str(), "%d", &size);
        ASSERT_EQ(name, std::to_string(size) + "x" + std::to_string(size));
        const fs::path png = sizeFolder.path() / "apps" / (icon + ".png");
        EXPECT_EQ(DiffersFromWindowIcon(png, size), "") << png;
        iconSizes.insert(size);
    }
    // From a menu's 16 pixels to a launcher's 256.
    EXPECT_EQ(iconSizes, (std::set<int> { 16, 24, 32, 48, 64, 128, 256 }));
    EXPECT_TRUE(fs::exists(share / "icons/hicolor/48x48/apps" / (icon + ".png"))) << "Icon=" << icon;

    // The program from another folder, in folders of its own.
    const std::map<std::string, std::string> installed = PrefixListing(prefix);
    KolviTest::XvfbServer server("1024x768x24");
    ASSERT_TRUE(server.IsRunning());
    const fs::path user = fs::path(dir.Path()) / "user";
    const fs::path elsewhere = fs::path(dir.Path()) / "elsewhere";
    for (const char* folder : { "home", "data", "cache", "config" })
        fs::create_directories(user / folder);
    fs::create_directories(elsewhere);
    // The runtime folder must be private, or the single-instance guard would
    // meet whatever other copy runs on the machine in the shared one.
    fs::permissions(user, fs::perms::owner_all);
    std::vector<std::string> environment = KolviTest::DisplayEnvironment(server.GetDisplay(), user.string());
    environment.insert(environment.end(),
        { "HOME=" + (user / "home").string(), "XDG_CONFIG_HOME=" + (user / "config").string(),
            "XDG_DATA_HOME=" + (user / "data").string(), "XDG_CACHE_HOME=" + (user / "cache").string() });
    ProgramRun run(program.string(), {}, environment, dir.File("stderr.txt"), elsewhere.string());
    ASSERT_TRUE(run.Started());
    // Once the main loop runs, the program handles a termination request.
    KolviTest::WaitFor(
        kInstalledStartSeconds, [&]() { return KolviTest::CatchesSignal(run.Pid(), SIGTERM) || !run.Running(); });
    ASSERT_TRUE(run.Running()) << "the program ended before its main loop\n" << run.Stderr();
    ASSERT_TRUE(KolviTest::CatchesSignal(run.Pid(), SIGTERM)) << "no main loop\n" << run.Stderr();
    // It runs in the installed data folder, where the crash report finds the map.
    const fs::path folder = fs::read_symlink("/proc/" + std::to_string(run.Pid()) + "/cwd");
    EXPECT_EQ(folder, fs::canonical(dataFolder));
    std::vector<std::string> maps;
    for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
        if (file.path().extension() == ".map")
            maps.push_back(file.path().filename().string());
    }
    EXPECT_EQ(maps, std::vector<std::string> { "vorns.map" });

    ASSERT_TRUE(run.Signal(SIGTERM));
    EXPECT_EQ(run.Wait(kInstalledEndSeconds), 0) << run.Stderr();
    EXPECT_EQ(run.Stderr().find("FATAL ERROR"), std::string::npos) << run.Stderr();
    EXPECT_EQ(ListingChanges(installed, PrefixListing(prefix)), "");
}
