#include "support/ChildSharedFolder.h"
#include "support/SanitizerAllocator.h"
#include "support/ScopedVariable.h"
#include "support/TempDir.h"
#include "support/game/GameAppTestSupport.h"

#include "framework/app/DemoFileFormat.h"
#include "framework/diagnostics/CrashHandOver.h"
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
#include "platform/audio/AudioSystem.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <semaphore.h>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

// What each way out of the game leaves behind. The normal end and the end
// after a lost display write the settings, the profiles and a recorded demo,
// each once and in that order; a crash writes the demo (ended by a filler
// event) beside its report, and neither the settings nor the profiles; a
// second request to end while one runs writes nothing twice, and once a
// crash is taken every other way out leaves the process to it; a fault on
// the sound card's thread while it mixes, its lock held for good, is seen:
// the crash's window meets the game's window hidden, the pointer given back
// and the sound silent, at the main menu and in play. Each way runs
// the real application, in play, in a child process that notes which file
// each finished replace was for. A crash taken while the allocator's lock is
// held, with the program's symbol map beside it, still ends by its signal
// within seconds, its report written.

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

// A stack that holds nothing but zeros.
alignas(16) uintptr_t gEmptyStack[64];

// A write that faults, as the allocator's own code would on a damaged heap:
// a jump to address 0 from a stack with no caller on it. The report's walk
// of the stack ends at once, so its first part stays as small as the
// allocator's per-thread cache serves without the lock: the steps after it
// run as far as they can without the lock.
ssize_t FaultingWrite(void*, const char*, size_t)
{
    asm volatile("mov %0, %%rsp\n\txor %%ebp, %%ebp\n\tjmp *%1"
                 :
                 : "r"(&gEmptyStack[32]), "r"(uintptr_t { 0 })
                 : "memory");
    return -1;
}

// The time of the fault, noted before it in the child's folder.
const char kFaultTimeFile[] = "fault-time.txt";

int64_t MonotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The C library's malloc_stats prints to stderr while it holds the main
// arena's lock: stderr becomes an unbuffered stream whose first write
// faults. (A sanitizer's allocator prints its figures its own way: the
// fault then comes without the lock.)
void FaultHoldingTheAllocatorLock()
{
    std::ofstream(kFaultTimeFile) << MonotonicNanoseconds();
    cookie_io_functions_t io {};
    io.write = FaultingWrite;
    FILE* stream = fopencookie(nullptr, "w", io);
    setvbuf(stream, nullptr, _IONBF, 0);
    stderr = stream;
    malloc_stats();
    Fault();
}

// The sound card's thread, as SDL's runs the mixer: it faults while it
// mixes, the mixer's lock held for good (a write to address 0, which no
// compiler or sanitizer check turns into something else).
void FaultHoldingTheMixerLock()
{
    AudioDevice* device = GetPlatform().GetAudio().GetDevice();
    if (device == nullptr)
        std::_Exit(96); // the game made no sound device
    device->GetMixer().Mutex().lock();
    asm volatile("movl $1, (%0)" : : "r"(uintptr_t { 0 }) : "memory");
}

// What the crash's window meets as it is started, noted in the child's
// folder: the game's window, the pointer and the sound.
const char kCrashWindowMeets[] = "crash-window-meets.txt";

int NoteWhatTheCrashWindowMeets(const std::vector<std::string>&)
{
    FakePlatform& platform = static_cast<FakePlatform&>(GetPlatform());
    FakeWindowSystem& windows = platform.GetFakeWindows();
    std::ofstream out(kCrashWindowMeets);
    const KolviAppBase* app = gCrashApp;
    out << "game window " << (app != nullptr && app->mHWnd && !app->mHWnd->IsVisible() ? "hidden" : "shown")
        << "\n";
    const std::vector<std::string> calls = windows.GetCalls();
    const bool released = std::find(calls.begin(), calls.end(), "Capture 0") != calls.end();
    out << "pointer " << (released ? "released" : "captured") << "\n";
    out << "sound " << (platform.GetAudio().IsSilenced() ? "silent" : "on") << "\n";
    return 0;
}

enum class Way { Close, LostDisplay, Crash, CrashHoldingTheAllocatorLock, CrashOnTheSoundThread };
// What else comes while the way out runs.
enum class Then {
    Nothing,
    LostDisplayInTheQuestion, // the display goes while the close asks about acceleration
    CrashInTheQuestion,
    CloseInTheLostDisplayEnd, // a close request as the lost display's end stops the music
    CrashAtTheLostDisplayEnd, // a fault once its writes are done, before the process ends
    // While the crash's report is built (the application asked for its
    // text):
    LostDisplayInTheCrashReport, // another thread finds the display lost
    FatalExitInTheCrashReport, // another thread ends by a fatal error
    CloseInTheCrashReport, // the crash is a worker's, the main thread handles a close
    // The crash is a worker's; the main loop goes on with its updates and
    // the player's moves, sharing no synchronising step with the crash.
    PlayGoesOnInTheCrash,
};

struct ExitCase {
    const char* mName;
    Way mWay;
    Then mThen;
    std::function<bool(int)> mEnds;
    std::vector<std::string> mWrites;
    bool mCrashReport;
    bool mDemoEndsWithFiller;
    // The way is taken at the main menu rather than in play.
    bool mAtTheMainMenu = false;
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
    { "LostDisplayWhileACrashIsReported", Way::Crash, Then::LostDisplayInTheCrashReport,
        ::testing::KilledBySignal(SIGSEGV), { kDemo }, true, true },
    { "FatalExitWhileACrashIsReported", Way::Crash, Then::FatalExitInTheCrashReport,
        ::testing::KilledBySignal(SIGSEGV), { kDemo }, true, true },
    { "CloseWhileACrashIsReported", Way::Crash, Then::CloseInTheCrashReport, ::testing::KilledBySignal(SIGSEGV),
        { kDemo }, true, true },
    { "PlayGoesOnWhileAWorkerCrashes", Way::Crash, Then::PlayGoesOnInTheCrash, ::testing::KilledBySignal(SIGSEGV),
        { kDemo }, true, true },
    // The game's music plays; the crash's window is started.
    { "SoundThreadCrashesAtTheMainMenu", Way::CrashOnTheSoundThread, Then::Nothing,
        ::testing::KilledBySignal(SIGSEGV), { kDemo }, true, true, true },
    { "SoundThreadCrashesInPlay", Way::CrashOnTheSoundThread, Then::Nothing,
        ::testing::KilledBySignal(SIGSEGV), { kDemo }, true, true },
};

const ExitCase kHeapLockedCases[] = {
    { "AtTheMainMenu", Way::CrashHoldingTheAllocatorLock, Then::Nothing, ::testing::KilledBySignal(SIGSEGV), {},
        true, false, true },
    { "InPlay", Way::CrashHoldingTheAllocatorLock, Then::Nothing, ::testing::KilledBySignal(SIGSEGV), {}, true,
        false },
};

// Waits (at most seconds) until the thread of this process waits for good
// in pause, as a way out that leaves the process to a crash does; false
// when it does not.
bool WaitUntilPaused(long thread, int seconds)
{
    const std::string file = "/proc/self/task/" + std::to_string(thread) + "/syscall";
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (ReadFileBytes(file).rfind(std::to_string(SYS_pause) + " ", 0) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Another thread of the child, made before the game starts, that takes a
// way out when the crash's report asks the application for its text.
sem_t gOtherWayGo;
std::atomic<long> gOtherWayThread { 0 };
// Set once a worker's crash asks the application for its text.
std::atomic<bool> gCrashReportAsks { false };

void StartOtherWay(Then then)
{
    sem_init(&gOtherWayGo, 0, 0);
    std::thread([then] {
        gOtherWayThread = syscall(SYS_gettid);
        while (sem_wait(&gOtherWayGo) != 0) { }
        if (then == Then::LostDisplayInTheCrashReport)
            EndForLostDisplay();
        FatalExit(3);
    }).detach();
}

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

    MusicInterface* MakeMusicInterface(Window* window) override
    {
        // The game's own music, which plays through the mixer.
        if (mCase.mWay == Way::CrashOnTheSoundThread)
            return GameApp::MakeMusicInterface(window);
        auto* music = new SilentMusic();
        if (mCase.mThen == Then::CloseInTheLostDisplayEnd)
            music->mOnStopAll = [this]() { Shutdown(); };
        return music;
    }

    bool Update() override
    {
        if (mLoaded && !mWayTaken)
            StepTowardsPlay();
        else if (mWayTaken && mCase.mThen == Then::PlayGoesOnInTheCrash)
            MovePointer();
        return GameApp::Update();
    }

    // One frame in nine on the way to play: what a way out writes does not
    // hang on the frames, and each costs far more under the sanitizers.
    bool Draw() override
    {
        if (!mWayTaken && mUpdateCount % 9 != 0) {
            mHasPendingDraw = false;
            return false;
        }
        return GameApp::Draw();
    }

    // Asked by the crash's report, on the crashing thread.
    std::string GetCrashInfoText() override
    {
        switch (mCase.mThen) {
        case Then::LostDisplayInTheCrashReport:
        case Then::FatalExitInTheCrashReport:
            sem_post(&gOtherWayGo);
            WaitUntilPaused(gOtherWayThread, 5);
            break;
        case Then::CloseInTheCrashReport:
            gCrashReportAsks = true;
            WaitUntilPaused(static_cast<long>(mPrimaryThreadId), 5);
            break;
        default:
            break;
        }
        return GameApp::GetCrashInfoText();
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
                if (mCase.mAtTheMainMenu) {
                    TakeWay();
                    return;
                }
                ChangeScreen(SLIDE_LEFT, SCREEN_GAME, SCREEN_MAIN_MENU, -1);
                mGameAsked = true;
            }
            return;
        }
        // The level has started and the loading dialog has gone.
        if (gCurrentGame == nullptr || gLoadingDialogPhase != 2 || ++mUpdatesInPlay < 50)
            return;
        TakeWay();
    }

    void TakeWay()
    {
        mWayTaken = true;
        mLog.Begin();
        switch (mCase.mWay) {
        case Way::Close:
            Close();
            break;
        case Way::LostDisplay:
            EndForLostDisplay();
        case Way::Crash:
            if (mCase.mThen == Then::PlayGoesOnInTheCrash) {
                std::thread(Fault).detach();
                break;
            }
            if (mCase.mThen != Then::CloseInTheCrashReport) {
                Fault();
                break;
            }
            // A worker's crash; the close comes once its report is built.
            std::thread(Fault).detach();
            while (!gCrashReportAsks)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Close();
            break;
        case Way::CrashHoldingTheAllocatorLock:
            FaultHoldingTheAllocatorLock();
            break;
        case Way::CrashOnTheSoundThread:
            std::thread(FaultHoldingTheMixerLock).detach();
            break;
        }
    }

    void Close() { static_cast<FakePlatform&>(GetPlatform()).GetFakeWindows().Script({ mHWnd->Id(), WM_CLOSE, 0, 0 }); }

    // The player's pointer goes back and forth over the play field, a move
    // each update: every update records an event.
    void MovePointer()
    {
        const int x = 200 + mUpdateCount % 50 * 4;
        static_cast<FakePlatform&>(GetPlatform()).GetFakeWindows().Script(
            { mHWnd->Id(), WM_MOUSEMOVE, 0, MakeLParam(x, 300) });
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
    gShowCrashWindow = c.mWay == Way::CrashOnTheSoundThread;
    if (gShowCrashWindow) {
        SetCrashDisplayOverride(1);
        platform->GetFakeSpawner().mOnSpawn = NoteWhatTheCrashWindowMeets;
    }
    InstallCrashHandler();
    if (c.mThen == Then::LostDisplayInTheCrashReport || c.mThen == Then::FatalExitInTheCrashReport)
        StartOtherWay(c.mThen);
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

// The case's way out in a child, which ends as the case says. The child
// starts afresh and finds the parent's folder through the environment.
void ExpectWayOut(const ExitCase& c, const std::string& folder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#if defined(__SANITIZE_THREAD__)
    // The ends through the fatal exit leave the threads they stopped
    // unjoined, by design; races are still reported.
    const char* const tsan = std::getenv("TSAN_OPTIONS");
    const ScopedVariable noLeakReports(
        "TSAN_OPTIONS", std::string(tsan != nullptr ? tsan : "") + " report_thread_leaks=0");
#endif
    EXPECT_EXIT(RunWay(c, folder), c.mEnds, "");
}

class GameAppExitWays : public ::testing::TestWithParam<ExitCase> { };

} // namespace

TEST_P(GameAppExitWays, WriteEachFileOnceInOneOrder)
{
    const ExitCase& c = GetParam();
    const ChildSharedFolder shared("KOLVI_EXIT_WAYS_TEST_FOLDER");
    const std::string& folder = shared.Path();
    PrepareProgramFolder(folder);

    ExpectWayOut(c, folder);
    EXPECT_EQ(Lines(ReadFileBytes(folder + "/writes.txt")), c.mWrites);
    EXPECT_EQ(fs::exists(folder + "/crash.txt"), c.mCrashReport);
    const std::string last = LastDemoEvent(folder + "/" + kDemo);
    EXPECT_EQ(EndsWith(last, ": Filler"), c.mDemoEndsWithFiller) << last;
    EXPECT_EQ(last.rfind("unreadable", 0), std::string::npos) << last;
    // A fault on the sound card's thread while it mixes, its lock held for
    // good: by the time the crash's window starts, the main thread has
    // hidden the game's window, given the pointer back and silenced the
    // sound. Its steps wait for no lock, and it takes them even from its own
    // wait for the mixer's lock: the crash does not go on after waiting for
    // them in vain.
    if (c.mWay == Way::CrashOnTheSoundThread) {
        EXPECT_EQ(ReadFileBytes(folder + "/" + kCrashWindowMeets),
            "game window hidden\npointer released\nsound silent\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, GameAppExitWays, ::testing::ValuesIn(kExitCases),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.mName); });

class GameAppHeapLockedCrash : public ::testing::TestWithParam<ExitCase> { };

TEST_P(GameAppHeapLockedCrash, EndsByItsSignalWithinTenSecondsWithItsReport)
{
#if defined(KOLVI_SANITIZER_ALLOCATOR)
    GTEST_SKIP() << "a sanitizer's allocator takes no lock of the C library's";
#endif
    const ExitCase& c = GetParam();
    const ChildSharedFolder shared("KOLVI_EXIT_WAYS_TEST_FOLDER");
    const std::string& folder = shared.Path();
    PrepareProgramFolder(folder);
    // The symbol map beside the program, as the game ships with it: the
    // crash reads it for the report's names.
    const fs::path map = fs::path(folder) / "vorns.map";
    if (!fs::exists(map))
        fs::create_symlink(fs::path(KOLVI_GAME_DATA_DIR) / "vorns.map", map);

    ExpectWayOut(c, folder);
    const int64_t ended = MonotonicNanoseconds();
    const std::string faulted = ReadFileBytes(folder + "/" + kFaultTimeFile);
    const std::string report = ReadFileBytes(folder + "/crash.txt");
    ASSERT_FALSE(faulted.empty());
    EXPECT_LT(ended - std::stoll(faulted), int64_t { 10 } * 1000000000) << report;
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u) << report;
}

INSTANTIATE_TEST_SUITE_P(Stages, GameAppHeapLockedCrash, ::testing::ValuesIn(kHeapLockedCases),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.mName); });
