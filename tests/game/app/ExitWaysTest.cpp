#include "support/ChildSharedFolder.h"
#include "support/ScopedVariable.h"
#include "support/TempDir.h"
#include "support/game/GameAppTestSupport.h"

#include "framework/app/DemoFileFormat.h"
#include "framework/diagnostics/CrashHandler.h"
#include "framework/diagnostics/CrashReport.h"
#include "framework/display/D3DInterface.h"
#include "framework/sound/MusicInterface.h"
#include "game/app/GameApp.h"
#include "game/app/RunGame.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/DecorParallax.h"
#include "game/play/PlayGlobals.h"
#include "game/screens/DialogLoading.h"
#include "platform/Message.h"
#include "platform/Win32Codes.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

// What each way out of the game leaves behind. The normal end and the end
// after a lost display write the settings, the profiles and a recorded demo,
// each once and in that order; a crash writes the demo (ended by a filler
// event) beside its report, and neither the settings nor the profiles; a
// second request to end while one runs writes nothing twice. Each way runs
// the real application, in play, in a child process that notes which file
// each finished replace was for.

namespace {

namespace fs = std::filesystem;
using namespace Kolvi;
using namespace KolviTest;

const char kSettings[] = "settings";
const char kProfiles[] = "profile.dat";
const char kDemo[] = "kolviapp.dmo";

// The system's atomic replaces, each finished one noted in a log file by
// the name of the file it replaced, after a "settings" line for each time
// the settings were put on the disk (a flush of the fake store) since the
// last note. Nothing is noted before Begin.
class WriteLog : public AtomicFileOps {
public:
    explicit WriteLog(std::string path)
        : mPath(std::move(path))
        , mSystem(GetAtomicFileOps())
    {
    }

    void Begin()
    {
        mFlushesSeen = Flushes();
        mNoting = true;
    }
    void NoteSettings()
    {
        if (!mNoting)
            return;
        for (const size_t flushes = Flushes(); mFlushesSeen < flushes; ++mFlushesSeen)
            Append(kSettings);
    }

    FILE* CreateTemp(const std::string& target, unsigned permissions, std::string& tempPath) override
    {
        return mSystem.CreateTemp(target, permissions, tempPath);
    }
    bool Write(FILE* file, const void* data, size_t size) override { return mSystem.Write(file, data, size); }
    bool Flush(FILE* file) override { return mSystem.Flush(file); }
    bool Sync(FILE* file) override { return mSystem.Sync(file); }
    bool Close(FILE* file) override { return mSystem.Close(file); }
    bool Rename(const std::string& from, const std::string& to) override
    {
        const bool renamed = mSystem.Rename(from, to);
        if (renamed && mNoting) {
            NoteSettings();
            Append(fs::path(to).filename().string());
        }
        return renamed;
    }
    bool SyncFolder(const std::string& folder) override { return mSystem.SyncFolder(folder); }
    void Remove(const std::string& path) override { mSystem.Remove(path); }

private:
    static size_t Flushes()
    {
        return static_cast<FakePlatform&>(GetPlatform()).GetFakeSettings().FlushThreads().size();
    }
    void Append(const std::string& line) { std::ofstream(mPath, std::ios::app) << line << "\n"; }

    std::string mPath;
    AtomicFileOps& mSystem;
    std::atomic<bool> mNoting { false };
    size_t mFlushesSeen = 0;
};

WriteLog* gLog = nullptr;

void NoteSettingsAtTheEnd()
{
    if (gLog != nullptr)
        gLog->NoteSettings();
}

void Fault()
{
    raise(SIGSEGV);
}

enum class Way { Close, LostDisplay, Crash };
// What else comes while the way out runs.
enum class Then {
    Nothing,
    LostDisplayInTheQuestion, // the display goes while the close asks about acceleration
    CrashInTheQuestion,
    CloseInTheLostDisplayEnd, // a close request as the lost display's end stops the music
    CrashAtTheLostDisplayEnd, // a fault once its writes are done, before the process ends
};

struct ExitCase {
    const char* mName;
    Way mWay;
    Then mThen;
    std::function<bool(int)> mEnds;
    std::vector<std::string> mWrites;
    bool mCrashReport;
    bool mDemoEndsWithFiller;
};

void PrintTo(const ExitCase& c, std::ostream* out)
{
    *out << c.mName;
}

const std::vector<std::string> kEveryFile { kSettings, kProfiles, kDemo };

const ExitCase kExitCases[] = {
    { "CloseInPlay", Way::Close, Then::Nothing, ::testing::ExitedWithCode(0), kEveryFile, false, false },
    { "LostDisplayInPlay", Way::LostDisplay, Then::Nothing, ::testing::ExitedWithCode(1), kEveryFile, false,
        false },
    { "CrashInPlay", Way::Crash, Then::Nothing, ::testing::KilledBySignal(SIGSEGV), { kDemo }, true, true },
    { "LostDisplayWhileTheCloseAsks", Way::Close, Then::LostDisplayInTheQuestion, ::testing::ExitedWithCode(1),
        kEveryFile, false, false },
    { "CrashWhileTheCloseAsks", Way::Close, Then::CrashInTheQuestion, ::testing::KilledBySignal(SIGSEGV),
        kEveryFile, true, true },
    { "CloseWhileTheLostDisplayEnds", Way::LostDisplay, Then::CloseInTheLostDisplayEnd,
        ::testing::ExitedWithCode(1), kEveryFile, false, false },
    { "CrashAsTheLostDisplayEnds", Way::LostDisplay, Then::CrashAtTheLostDisplayEnd,
        ::testing::KilledBySignal(SIGSEGV), kEveryFile, true, false },
};

// Music that plays nothing; stopping it can stand for a close request that
// arrives at that moment.
class SilentMusic : public MusicInterface {
public:
    std::function<void()> mOnStopAll;
    void StopAllMusic() override
    {
        if (mOnStopAll)
            mOnStopAll();
    }
};

// The game, recording a demo, brought from its start to a level in play,
// where it takes the case's way out.
class WayOutApp : public GameApp {
public:
    WayOutApp(const ExitCase& c, WriteLog& log)
        : mCase(c)
        , mLog(log)
    {
    }

    MusicInterface* MakeMusicInterface(Window*) override
    {
        auto* music = new SilentMusic();
        if (mCase.mThen == Then::CloseInTheLostDisplayEnd)
            music->mOnStopAll = [this]() { Shutdown(); };
        return music;
    }

    bool Update() override
    {
        if (mLoaded && !mWayTaken)
            StepTowardsPlay();
        return GameApp::Update();
    }

private:
    void StepTowardsPlay()
    {
        // A game that never reaches play ends the child with a status of
        // its own.
        if (++mUpdatesLoaded > 30000)
            std::_Exit(97);
        if (!mGameAsked) {
            CBaseMenu* menu = GetScreen(SCREEN_MAIN_MENU);
            if (menu != nullptr && menu->mSlideX == 0 && !mDecor->IsBusy()) {
                ChangeScreen(SLIDE_LEFT, SCREEN_GAME, SCREEN_MAIN_MENU, -1);
                mGameAsked = true;
            }
            return;
        }
        // The level has started and the loading dialog has gone.
        if (gCurrentGame == nullptr || gLoadingDialogPhase != 2 || ++mUpdatesInPlay < 50)
            return;
        mWayTaken = true;
        mLog.Begin();
        switch (mCase.mWay) {
        case Way::Close:
            static_cast<FakePlatform&>(GetPlatform()).GetFakeWindows().Script({ mHWnd->Id(), WM_CLOSE, 0, 0 });
            break;
        case Way::LostDisplay:
            EndForLostDisplay();
        case Way::Crash:
            Fault();
            break;
        }
    }

    const ExitCase& mCase;
    WriteLog& mLog;
    bool mGameAsked = false;
    bool mWayTaken = false;
    int mUpdatesLoaded = 0;
    int mUpdatesInPlay = 0;
};

// The data, and one player, in the folder the child runs in.
void PrepareProgramFolder(const std::string& folder)
{
    const fs::path data = fs::path(folder) / "data";
    if (!fs::exists(data))
        fs::create_directory_symlink(fs::path(BaseDataTree()) / "data", data);
    std::ofstream(fs::path(folder) / kProfiles, std::ios::binary)
        << ProfileFileBytes({ MakeProfile("Ann", 1) }, "Ann");
}

// The child: the game over the fake platform in folder, recording, with the
// crash handler installed. Never returns.
[[noreturn]] void RunWay(const ExitCase& c, const std::string& folder)
{
    ScopedWorkingFolder here(folder);
    KolviTest::ResetGameGlobals();
    ScopedFakePlatform platform;
    platform->GetFakeProcess().mCommandLine = "/opt/vorns/vorns -record";
    WriteLog log(folder + "/writes.txt");
    SetAtomicFileOps(&log);
    gLog = &log;
    AddFatalExitHook(&NoteSettingsAtTheEnd);
    if (c.mThen == Then::CrashAtTheLostDisplayEnd)
        AddFatalExitHook(&Fault);
    gShowCrashWindow = false;
    InstallCrashHandler();
    if (c.mThen == Then::LostDisplayInTheQuestion || c.mThen == Then::CrashInTheQuestion) {
        // The close asks whether to keep acceleration on.
        gD3DSetRenderTargetFailed = true;
        const bool lost = c.mThen == Then::LostDisplayInTheQuestion;
        platform->GetFakeMessageBoxes().SetAnswerer(
            [lost](const std::string&, const std::string& caption, uint32_t) {
                if (caption.find("Hardware Acceleration") != std::string::npos) {
                    if (lost)
                        EndForLostDisplay();
                    Fault();
                }
                return IDYES;
            });
    }
    RunGameOptions options;
    options.mProgramFolder = folder;
    options.mMakeApp = [&c, &log]() { return std::make_unique<WayOutApp>(c, log); };
    const int status = RunGame(options);
    log.NoteSettings();
    std::_Exit(status);
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The last event of a demo file, or what is wrong with it.
std::string LastDemoEvent(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    DemoFileContents contents;
    std::string error;
    if (!ParseDemoFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr, contents, error))
        return "unreadable: " + error;
    const std::vector<std::string> events = ListDemoStream(contents.mStream);
    return events.empty() ? "no event" : events.back();
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class GameAppExitWays : public ::testing::TestWithParam<ExitCase> { };

} // namespace

TEST_P(GameAppExitWays, WriteEachFileOnceInOneOrder)
{
    // The child starts afresh and finds the parent's folder through the
    // environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ExitCase& c = GetParam();
    const ChildSharedFolder shared("KOLVI_EXIT_WAYS_TEST_FOLDER");
    const std::string& folder = shared.Path();
    PrepareProgramFolder(folder);
#if defined(__SANITIZE_THREAD__)
    // The ends through the fatal exit leave the threads they stopped
    // unjoined, by design; races are still reported.
    const char* const tsan = std::getenv("TSAN_OPTIONS");
    const ScopedVariable noLeakReports(
        "TSAN_OPTIONS", std::string(tsan != nullptr ? tsan : "") + " report_thread_leaks=0");
#endif

    EXPECT_EXIT(RunWay(c, folder), c.mEnds, "");
    EXPECT_EQ(Lines(ReadFileBytes(folder + "/writes.txt")), c.mWrites);
    EXPECT_EQ(fs::exists(folder + "/crash.txt"), c.mCrashReport);
    const std::string last = LastDemoEvent(folder + "/" + kDemo);
    EXPECT_EQ(EndsWith(last, ": Filler"), c.mDemoEndsWithFiller) << last;
    EXPECT_EQ(last.rfind("unreadable", 0), std::string::npos) << last;
}

INSTANTIATE_TEST_SUITE_P(Ways, GameAppExitWays, ::testing::ValuesIn(kExitCases),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.mName); });
