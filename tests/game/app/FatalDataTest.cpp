#include "support/game/GameAppTestSupport.h"

#include "ProgramRun.h"

#include "game/app/RunGame.h"
#include "game/foundation/GameGlobals.h"
#include "support/TempDir.h"
#include "support/TestUserFolders.h"
#include "support/XvfbRun.h"
#include "support/x11/XProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The whole program run from its entry on a data tree that lacks one of the
// first stage's pictures, or holds one that cannot be read: one fatal box
// naming the file, no landscape ever drawn, status 1.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// Notes whether the landscape ever existed while the program ran.
class WatchedGameApp : public TestGameApp {
public:
    explicit WatchedGameApp(bool& sawLandscape)
        : mSawLandscape(sawLandscape)
    {
    }
    void Start() override
    {
        Watch();
        TestGameApp::Start();
        Watch();
    }
    bool Update() override
    {
        Watch();
        return TestGameApp::Update();
    }
    void Shutdown() override
    {
        Watch();
        TestGameApp::Shutdown();
    }

private:
    // The landscape draws nothing before loading is complete.
    void Watch() { mSawLandscape = mSawLandscape || (mDecor != nullptr && IsLoadingComplete()); }
    bool& mSawLandscape;
};

struct BrokenFile {
    const char* mFile; // below data/images/layer/stage0/
    bool mGarbage; // replaced by bytes no reader takes; else removed
};

class FatalData : public ::testing::TestWithParam<BrokenFile> { };

} // namespace

TEST_P(FatalData, AFirstStagePictureTheProgramCannotLoadEndsItWithThePath)
{
    GameAppFixture f;
    const std::string file = std::string("data/images/layer/stage0/") + GetParam().mFile;
    if (GetParam().mGarbage)
        f.mTree.Write(file, "\x89PNG\r\n\x1a\nnot a picture");
    else
        f.mTree.Remove(file);
    bool sawLandscape = false;
    RunGameOptions options;
    options.mProgramFolder = f.mTree.Path();
    options.mMakeApp = [&sawLandscape]() { return std::make_unique<WatchedGameApp>(sawLandscape); };
    EXPECT_EQ(RunGame(options), 1);
    EXPECT_FALSE(sawLandscape);
    // The box names the picture as the game asks for it, without its extension.
    EXPECT_EQ(f.FatalBoxes(), std::vector<std::string>({ file.substr(0, file.size() - 4) }));
    EXPECT_EQ(f.Platform().GetFakeMessageBoxes().mShown.size(), 1u);
}

// The first file the stage loads, and one late in its order that is there
// but no picture.
INSTANTIATE_TEST_SUITE_P(Pictures, FatalData,
    ::testing::Values(BrokenFile { "layer0.png", false }, BrokenFile { "el/connector1.png", true }),
    [](const ::testing::TestParamInfo<BrokenFile>& info) {
        return std::string(info.param.mGarbage ? "Unreadable" : "Missing") + std::to_string(info.index);
    });

// The built program run on a copy of its folder with one data file broken:
// the fatal error is said once, the program ends with status 1, and the end
// is no crash (no report, no crash window's status).

namespace {

namespace fs = std::filesystem;
using KolviTest::ProgramRun;

// Only a program that hangs gets near it: the end by a signal too takes
// seconds on a busy machine (each of the program's threads must run to go).
constexpr int kFatalSeconds = KolviTest::kProgramRunSeconds;

struct FatalFile {
    const char* mName; // of the test case
    const char* mFile; // below the program's folder
    const char* mBytes; // written in its place; null: removed
    const char* mSays; // part of the one fatal line on stderr
};

void PrintTo(const FatalFile& file, std::ostream* out)
{
    *out << file.mName;
}

const FatalFile kFatalFiles[] = {
    { "ManifestMissing", "data/data.xml", nullptr, "FATAL ERROR: Resource file not found: data/data.xml" },
    { "ManifestDamaged", "data/data.xml", "<?xml version=\"1.0\"?>\n<ResourceManifest>\n  <Resources id=",
        "FATAL ERROR: " },
    { "LoadingGroupSoundMissing", "data/sound/start_game.ogg", nullptr, "FATAL ERROR: " },
    { "MainDataFileDamaged", "data/vorns.ddm", "VORN\x01", "FATAL ERROR: Cannot read the main data file" },
    { "GameLayoutMissing", "data/game.ddi", nullptr, "FATAL ERROR: Cannot read the layout table" },
    { "GameFontMissing", "data/fonts/general", nullptr, "FATAL ERROR: " },
    { "StagePictureMissing", "data/images/layer/stage0/layer0.png", nullptr,
        "FATAL ERROR: data/images/layer/stage0/layer0" },
};

// The program (a copy: it finds its folder through its own file) beside a
// data tree of links to the built one, in real folders, so that one file
// can be changed.
void MirrorProgramFolder(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to / "data");
    fs::copy_file(from / "vorns", to / "vorns");
    for (auto it = fs::recursive_directory_iterator(from / "data"); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path target = to / it->path().lexically_relative(from);
        if (it->is_directory())
            fs::create_directories(target);
        else
            fs::create_symlink(it->path(), target);
    }
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class FatalProgram : public ::testing::TestWithParam<FatalFile> { };

} // namespace

TEST_P(FatalProgram, SaysTheErrorOnceAndEndsWithStatusOneWithoutACrash)
{
    const FatalFile& broken = GetParam();
    KolviTest::TempDir dir;
    const fs::path folder = fs::path(dir.Path()) / "vorns";
    MirrorProgramFolder(KOLVI_GAME_DATA_DIR, folder);
    const fs::path file = folder / broken.mFile;
    ASSERT_TRUE(fs::is_symlink(file)) << file;
    fs::remove(file);
    if (broken.mBytes != nullptr)
        std::ofstream(file, std::ios::binary) << broken.mBytes;

    std::vector<std::string> environment = KolviTest::UserFolderEnvironment(dir.Path());
    environment.insert(environment.end(), { "XDG_RUNTIME_DIR=" + dir.Path(), "SDL_VIDEODRIVER=dummy",
        "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy", "VORNS_DEBUG" });
    ProgramRun run((folder / "vorns").string(), {}, environment, dir.File("stderr.txt"), dir.Path());
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(kFatalSeconds), 1) << run.Stderr();
    const std::string said = run.Stderr();
    EXPECT_EQ(CountOf(said, "FATAL ERROR"), 1u) << said;
    EXPECT_NE(said.find(broken.mSays), std::string::npos) << said;
    const fs::path report = fs::path(KolviTest::GameDataFolder(dir.Path())) / "crash.txt";
    EXPECT_FALSE(fs::exists(report)) << KolviTest::ReadFileBytes(report.string());
}

INSTANTIATE_TEST_SUITE_P(DataFiles, FatalProgram, ::testing::ValuesIn(kFatalFiles),
    [](const ::testing::TestParamInfo<FatalFile>& info) { return std::string(info.param.mName); });

// On a display, the fatal error's box is up and waits for the player; a
// termination request ends the program all the same, by the signal (its
// main loop never ran to read it), and takes the box with it.
TEST(FatalProgramOnADisplay, ATerminationRequestEndsItWhileTheFatalBoxIsUp)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    KolviTest::XvfbServer server("1024x768x24");
    ASSERT_TRUE(server.IsRunning());
    KolviTest::TempDir dir;
    const fs::path folder = fs::path(dir.Path()) / "vorns";
    MirrorProgramFolder(KOLVI_GAME_DATA_DIR, folder);
    fs::remove(folder / "data/data.xml");

    ProgramRun run((folder / "vorns").string(), {}, KolviTest::DisplayEnvironment(server.GetDisplay(), dir.Path()),
        dir.File("stderr.txt"), dir.Path());
    ASSERT_TRUE(run.Started());

    KolviTest::XProbe probe(server.GetDisplay());
    ASSERT_TRUE(probe.IsOpen());
    // The box is drawn with its text: SDL's own where the server has the
    // fonts it wants, else the program's.
    std::string problem = "no window titled \"FATAL ERROR\"";
    const bool shown = KolviTest::WaitFor(kFatalSeconds, [&]() {
        const unsigned long box = probe.FindWindow("FATAL ERROR");
        if (box != 0)
            problem = KolviTest::CheckTextWindowDrawn(probe, box, 200, 60, 100);
        return (box != 0 && problem.empty()) || !run.Running();
    });
    ASSERT_TRUE(shown && run.Running()) << problem << "\n" << run.Stderr();

    ASSERT_TRUE(run.Signal(SIGTERM));
    EXPECT_EQ(run.Wait(kFatalSeconds), -1) << run.Stderr();
    EXPECT_EQ(run.EndSignal(), SIGTERM) << "9: it did not end within " << kFatalSeconds << " s\n"
                                        << run.Stderr();
    EXPECT_EQ(CountOf(run.Stderr(), "FATAL ERROR: Resource file not found: data/data.xml"), 1u) << run.Stderr();
    EXPECT_TRUE(KolviTest::WaitFor(kFatalSeconds, [&]() { return probe.FindWindow("FATAL ERROR") == 0; }));
    EXPECT_FALSE(fs::exists(fs::path(KolviTest::GameDataFolder(dir.Path())) / "crash.txt"));
}
