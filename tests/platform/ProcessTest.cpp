#include "EnvironmentOverride.h"

#include "platform/Process.h"
#include "platform/posix/PosixProcess.h"
#include "support/ChildSharedFolder.h"
#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace Kolvi;
using KolviTest::EnvironmentOverride;
using KolviTest::ReadFileBytes;
using KolviTest::TempDir;

TEST(Paths, BackslashesBecomeSlashes)
{
    EXPECT_EQ(NativePath("save\\ab1000.sav"), "save/ab1000.sav");
    EXPECT_EQ(NativePath("cached\\data/sound\\x.wav"), "cached/data/sound/x.wav");
    EXPECT_EQ(FolderOf("C:\\games/vorns\\vorns.exe"), "C:\\games/vorns");
    EXPECT_EQ(FolderOf("/opt/vorns/bin\\x"), "/opt/vorns/bin");
    EXPECT_EQ(FolderOf("vorns"), "");
}

TEST(Paths, OpenFileTakesGamePaths)
{
    TempDir temp;
    temp.Write("save/slot.sav", "VORN");
    FILE* file = OpenFile(temp.Path() + "\\save\\slot.sav", "rb");
    ASSERT_NE(file, nullptr);
    char bytes[4] = {};
    EXPECT_EQ(fread(bytes, 1, 4, file), 4u);
    fclose(file);
    EXPECT_EQ(std::string(bytes, 4), "VORN");
}

TEST(PosixProcess, ProgramPathAndWorkingFolder)
{
    PosixProcess process;
    const std::string path = process.ProgramPath();
    EXPECT_EQ(path.substr(path.size() - 13), "test_platform");
    EXPECT_EQ(path[0], '/');

    TempDir temp;
    const std::string before = std::filesystem::current_path().string();
    ASSERT_TRUE(process.ChangeWorkingFolder(temp.Path()));
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(temp.Path()));
    ASSERT_TRUE(process.ChangeWorkingFolder(before));
    EXPECT_FALSE(process.ChangeWorkingFolder(temp.File("missing")));
    EXPECT_FALSE(process.ChangeWorkingFolder(""));
}

TEST(PosixProcess, CommandLineStartsWithTheProgramName)
{
    PosixProcess process;
    const std::string text = process.CommandLine();
    const std::string first = text.substr(0, text.find(' '));
    EXPECT_NE(first.find("test_platform"), std::string::npos) << text;
}

TEST(Process, JoinCommandLineQuotesItemsWithBlanks)
{
    EXPECT_EQ(JoinCommandLine({ "/opt/my game/vorns", "-record", "-demofile=a b.dmo", "" }),
        "\"/opt/my game/vorns\" -record \"-demofile=a b.dmo\" \"\"");
    EXPECT_EQ(JoinCommandLine({}), "");
}

TEST(PosixProcess, DebugOutputOnlyWhenAskedFor)
{
    PosixProcess process;
    {
        EnvironmentOverride debug("VORNS_DEBUG", "1");
        ::testing::internal::CaptureStderr();
        process.DebugOutput("Resource Loading Time: 12\r\n");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Resource Loading Time: 12\r\n");
    }
    unsetenv("VORNS_DEBUG");
    ::testing::internal::CaptureStderr();
    process.DebugOutput("dropped\r\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

namespace {
std::string gHookFile;
void WriteHookMark()
{
    FILE* f = fopen(gHookFile.c_str(), "a");
    if (f != nullptr) {
        fputs("hook\n", f);
        fclose(f);
    }
}
} // namespace

TEST(FatalExit, EndsTheProcessWhileAnotherThreadRunsAndFlushesOutput)
{
    // The child starts afresh (a fork of a process whose earlier tests left
    // threads behind may not start threads of its own under a thread
    // checker) and finds the parent's folder through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const KolviTest::ChildSharedFolder shared("KOLVI_FATAL_EXIT_TEST_FOLDER");
    const std::string& folder = shared.Path();
    const std::string out = folder + "/out.txt";
    gHookFile = folder + "/hook.txt";
    EXPECT_EXIT(
        {
            AddFatalExitHook(&WriteHookMark);
            std::atomic<bool> started { false };
            std::thread busy([&]() {
                started = true;
                for (;;)
                    std::this_thread::yield();
            });
            while (!started)
                std::this_thread::yield();
            FILE* f = fopen(out.c_str(), "w");
            setvbuf(f, nullptr, _IOFBF, 1 << 16);
            fputs("buffered line\n", f); // still in the stdio buffer
            FatalExit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(ReadFileBytes(out), "buffered line\n");
    EXPECT_EQ(ReadFileBytes(gHookFile), "hook\n");
}

// Once a crash is claimed, the other ways out end nothing themselves: on
// another thread they wait for the crash's own end, on the crashing thread
// they end by the crash's signal at once. Nothing of the fatal exit's runs.
TEST(LeaveProcessToCrash, TheOtherWaysOutWaitForTheCrashOrEndByItsSignal)
{
    struct Case {
        const char* mWhat;
        bool mSameThread; // the way out is taken on the crashing thread
        std::function<void()> mWayOut;
    };
    const Case cases[] = {
        { "a fatal exit on another thread", false, [] { FatalExit(3); } },
        { "the normal exit on another thread", false, [] { PosixProcess().Exit(0); } },
        { "a fatal exit on the crashing thread", true, [] { FatalExit(3); } },
        { "the normal exit on the crashing thread", true, [] { PosixProcess().Exit(0); } },
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        TempDir temp;
        gHookFile = temp.File("hook.txt");
        EXPECT_EXIT(
            {
                AddFatalExitHook(&WriteHookMark);
                if (c.mSameThread) {
                    ClaimCrash(SIGBUS);
                    c.mWayOut();
                }
                // The way out is asked for once the crash is claimed; the
                // crash's own end comes once the way out waits for it.
                std::atomic<bool> claimed { false };
                std::atomic<bool> asked { false };
                const int wayOut = static_cast<int>(syscall(SYS_gettid));
                std::thread([&claimed, &asked, wayOut] {
                    ClaimCrash(SIGBUS);
                    claimed = true;
                    KolviTest::WaitFor(60, [&]() { return asked && KolviTest::ThreadState(getpid(), wayOut) == 'S'; });
                    EndProcessBySignal(SIGBUS);
                }).detach();
                while (!claimed)
                    std::this_thread::yield();
                asked = true;
                c.mWayOut();
            },
            ::testing::KilledBySignal(SIGBUS), "")
            << c.mWhat;
        EXPECT_EQ(ReadFileBytes(gHookFile), "") << c.mWhat;
    }
}

namespace {

std::string gLostDisplayMarks;

void MarkLostDisplay(const char* mark)
{
    FILE* f = fopen(gLostDisplayMarks.c_str(), "a");
    if (f != nullptr) {
        fputs(mark, f);
        fclose(f);
    }
}

void MarkExitHandlers()
{
    MarkLostDisplay("exit handlers\n");
}

} // namespace

// The window system found its display gone: one line on stderr, the
// application's handler once, status 1, and never the exit handlers (nor
// static destructors), whatever the handler does.
TEST(EndForLostDisplay, EndsWithStatusOneThroughTheHandlerOnce)
{
    struct Case {
        const char* mWhat;
        DisplayLostHandler mHandler;
        const char* mMarks;
    };
    const Case cases[] = {
        { "no handler", nullptr, "" },
        { "a handler that returns",
            [] { MarkLostDisplay(IsDisplayLost() ? "handler, display lost\n" : "handler\n"); },
            "handler, display lost\n" },
        // Its end meets the display again: it cannot go on.
        { "a handler that comes back",
            [] {
                MarkLostDisplay("handler\n");
                EndForLostDisplay();
            },
            "handler\n" },
    };
    for (const Case& c : cases) {
        TempDir temp;
        gLostDisplayMarks = temp.File("marks.txt");
        EXPECT_EXIT(
            {
                std::atexit(MarkExitHandlers);
                SetDisplayLostHandler(c.mHandler);
                EndForLostDisplay();
            },
            ::testing::ExitedWithCode(1),
            "^The connection to the display server was lost: the program ends.\n$")
            << c.mWhat;
        EXPECT_EQ(ReadFileBytes(gLostDisplayMarks), c.mMarks) << c.mWhat;
    }
}
