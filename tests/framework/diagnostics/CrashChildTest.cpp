/*
 * Crashes child processes on purpose and checks from the parent what each leaves behind: the
 * signal that ended it, its crash.txt and small notes it wrote. Every test gives RunChild a fresh
 * folder and a function for the child, which installs the handler, makes its settings and then
 * faults; what stands after the fault does not run. The child's variables are lost to the parent,
 * so values are carried over in files. The fake spawner's callback often writes them: it runs when
 * the crash windows would be started, after the report.
 */
#include "framework/app/CrashRequest.h"
#include "framework/app/DemoFileFormat.h"
#include "framework/app/KolviAppBase.h"
#include "framework/diagnostics/CrashHandOver.h"
#include "framework/diagnostics/CrashHandler.h"
#include "framework/diagnostics/CrashReport.h"
#include "framework/diagnostics/CrashSymbols.h"
#include "platform/fake/FakePlatform.h"

#include "CrashTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

using namespace Kolvi;
using namespace KolviCrashTest;
using KolviTest::ReadFileBytes;
using KolviTest::TempDir;

namespace {

// An application object for the crash: named, with a demo file name.
class CrashApp : public KolviAppBase {
public:
    // Left empty, the crash windows are handed crash.dmo in these tests.
    std::string mUploadName;
    std::string GetCrashUploadFileName() override { return mUploadName; }
};

// The child's common start: the handler installed, no crash window.
void Install()
{
    // Tests that want the crash windows set this to true after Install, which would otherwise turn
    // it off again.
    gShowCrashWindow = false;
    InstallCrashHandler();
}

// Meant to run out of stack: depth only grows from 0, so the early return is not reached, and each
// call takes at least 4096 bytes. The volatile read after the call leaves work to do there, so it
// cannot become a plain tail call.
__attribute__((noinline)) int Recurse(int depth)
{
    volatile char block[4096];
    block[0] = static_cast<char>(depth);
    if (depth < 0)
        return 0;
    return Recurse(depth + 1) + block[0];
}

const char* const kAddressAndThread = " at address #######% in thread %";

// A full 64-bit register.
const std::string kWord = "################";

} // namespace

TEST(CrashChild, FirstLines)
{
    struct Case {
        const char* mWhat;
        std::function<void()> mCrash;
        int mSignal;
        const char* mStart;
    };
    const Case cases[] = {
        { "null write", [] { WriteThroughPointer(nullptr); }, SIGSEGV,
            "Exception: Access Violation (code 0xc0000005)" },
        { "uncaught exception", [] { ThrowPastNoexcept(); }, SIGABRT,
            "Unknown exception: (code 0xe06d7363)" },
        { "division by zero", [] { DivideIntegers(1, 0); }, SIGFPE,
            "Exception: Integer Divide by Zero (code 0xc0000094)" },
        { "abort", [] { abort(); }, SIGABRT, "Unknown exception: (code 0x40000015)" },
        { "stack overflow",
            [] {
                // Soft and hard limit of 1 MiB, set in the child alone: at 4096 bytes or more a
                // call, at most 256 calls use it up.
                rlimit limit { 1 << 20, 1 << 20 };
                setrlimit(RLIMIT_STACK, &limit);
                Recurse(0);
            },
            SIGSEGV, "Exception: Stack Overflow (code 0xc00000fd)" },
    };
    for (const Case& c : cases) {
        TempDir folder;
        const ChildResult result = RunChild(folder.Path(), [&] {
            Install();
            c.mCrash();
        });
        EXPECT_TRUE(result.mSignaled) << c.mWhat;
        EXPECT_EQ(result.mSignal, c.mSignal) << c.mWhat;
        const std::string first = ReportLines(result.mCrashText)[0];
        EXPECT_EQ(first.rfind(c.mStart, 0), 0u) << c.mWhat << ": " << first;
        // The address and the thread differ from run to run, so what follows the fixed start is
        // matched by its shape only.
        EXPECT_TRUE(MatchesShape(first.substr(std::strlen(c.mStart)), kAddressAndThread)) << first;
    }
}

TEST(CrashChild, ReportShape)
{
    TempDir folder;
    const ChildResult result = RunChild(folder.Path(), [] {
        Install();
        WriteThroughPointer(nullptr);
    });
    ASSERT_TRUE(result.mSignaled);
    const std::vector<std::string> lines = ReportLines(result.mCrashText);
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[1], "Module: test_framework_diagnostics");
    // Section and offset, not a name, because no map lies in the child's folder.
    EXPECT_TRUE(MatchesShape(lines[2], "Logical Address: ####:########"));
    EXPECT_EQ(lines[3], "");
    // The stack, its empty line, the registers, the system.
    size_t i = 4;
    while (i < lines.size() && lines[i].rfind("RAX:", 0) != 0)
        ++i;
    ASSERT_LT(i + 6, lines.size());
    EXPECT_GT(i, 6u) << "a stack of at least one frame";
    EXPECT_EQ(lines[i - 1], "");
    EXPECT_TRUE(MatchesShape(lines[i],
        "RAX:" + kWord + " RBX:" + kWord + " RCX:" + kWord + " RDX:" + kWord + " RSI:" + kWord + " RDI:" + kWord));
    EXPECT_TRUE(MatchesShape(lines[i + 1], "RIP:" + kWord + " RSP:" + kWord + "  RBP:" + kWord));
    EXPECT_TRUE(MatchesShape(lines[i + 2], "CS:#### SS:#### DS:0000 ES:0000 FS:#### GS:####"));
    EXPECT_TRUE(MatchesShape(lines[i + 3], "Flags:########"));
    EXPECT_EQ(lines[i + 4], "");
    EXPECT_EQ(lines[i + 5].rfind("OS Ver: Linux ", 0), 0u);
    // Without an application the report ends there; the file adds one line end.
    EXPECT_EQ(lines.size(), i + 8);
    // Two line ends close the text, the report's and the file's. ReportLines makes them the empty
    // entries i + 6 and i + 7, hence the count of i + 8.
    EXPECT_EQ(result.mCrashText.substr(result.mCrashText.size() - 4), "\r\n\r\n");
    EXPECT_EQ(result.mCrashText.find("Product:"), std::string::npos);
}

TEST(CrashChild, CrashRequestWritesTheSameReport)
{
    TempDir folder;
    const ChildResult result = RunChild(folder.Path(), [] {
        ScopedFakePlatform platform;
        Install();
        CrashApp app;
        app.HandleCommandLineParam("-crash", "");
    });
    EXPECT_TRUE(result.mSignaled);
    EXPECT_EQ(result.mSignal, SIGSEGV);
    EXPECT_EQ(result.mCrashText.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u)
        << result.mCrashText;
    EXPECT_NE(result.mCrashText.find("\r\nLogical Address: "), std::string::npos);
    EXPECT_NE(result.mCrashText.find("\r\nRIP:"), std::string::npos);
}

TEST(CrashChild, ApplicationTextAndDemo)
{
    struct Case {
        std::string mUploadName;
        std::string mDemoFile;
    };
    // The upload name changes only what the crash windows are handed: in both cases the demo
    // itself is written to crash.dmo, which is what the parent reads below.
    for (const Case& c : { Case { "", "crash.dmo" }, Case { "x.bin", "x.bin" } }) {
        TempDir folder;
        const ChildResult result = RunChild(folder.Path(), [&] {
            ScopedFakePlatform platform;
            Install();
            CrashApp app;
            app.mProductName = "Vorns";
            app.mProductVersion = "0.1.0";
            app.mUploadName = c.mUploadName;
            app.mDemoFileName = "crash.dmo";
            app.mRecordingDemo = true;
            app.mUpdateCount = 1234;
            // What the crash windows would be handed, and the demo's state
            // at that point, go to a file of the child's.
            gShowCrashWindow = true;
            SetCrashDisplayOverride(1);
            platform->GetFakeSpawner().mOnSpawn = [&](const std::vector<std::string>&) {
                std::ofstream out("handed.txt");
                out << gCrashDemoFile << "|" << gUploadDemo << "|" << app.mRecordingDemo << app.mPlayingDemo
                    << app.mCrashed;
                return 0;
            };
            WriteThroughPointer(nullptr);
        });
        EXPECT_TRUE(result.mSignaled);
        EXPECT_NE(result.mCrashText.find("\r\n\r\nProduct: Vorns\r\nVersion: 0.1.0\r\nTime Loaded: "),
            std::string::npos)
            << result.mCrashText;
        // Field by field: the name handed over, then gUploadDemo as 1, then 001 for recording off,
        // playing off and crashed set. So the recording has already been ended when the windows
        // start.
        EXPECT_EQ(ReadFileBytes(folder.File("handed.txt")), c.mDemoFile + "|1|001");

        const std::string demo = ReadFileBytes(folder.File("crash.dmo"));
        DemoFileContents contents;
        std::string error;
        ASSERT_TRUE(ParseDemoFile(
            reinterpret_cast<const uint8_t*>(demo.data()), demo.size(), nullptr, contents, error))
            << error;
        const std::vector<std::string> events = ListDemoStream(contents.mStream);
        ASSERT_FALSE(events.empty());
        // The demo closes with a filler event at the update the application had reached, 1234.
        EXPECT_EQ(events.back(), "1234: Filler");
    }
}

TEST(CrashChild, NoDemoWithoutRecording)
{
    TempDir folder;
    RunChild(folder.Path(), [&] {
        ScopedFakePlatform platform;
        Install();
        CrashApp app;
        // Only the name is set and mRecordingDemo is left alone: a file name by itself must not
        // make the crash write a demo.
        app.mDemoFileName = "crash.dmo";
        gShowCrashWindow = true;
        SetCrashDisplayOverride(1);
        platform->GetFakeSpawner().mOnSpawn = [&](const std::vector<std::string>&) {
            // The brackets tell an empty name from a callback that did not run, which would leave
            // no text at all.
            std::ofstream("handed.txt") << "[" << gCrashDemoFile << "]" << gUploadDemo;
            return 0;
        };
        WriteThroughPointer(nullptr);
    });
    EXPECT_EQ(ReadFileBytes(folder.File("handed.txt")), "[]0");
    EXPECT_FALSE(std::filesystem::exists(folder.File("crash.dmo")));
}

TEST(CrashChild, NamesAndLinesFromTheProgramsMap)
{
    const std::string map = ReadFileBytes(ProgramMapPath());
    ASSERT_FALSE(map.empty()) << "the build writes the map beside the test program";
    TempDir folder;
    folder.Write("program.map", map);
    const ChildResult result = RunChild(folder.Path(), [] {
        ScopedFakePlatform platform;
        Install();
        gShowCrashWindow = true;
        SetCrashDisplayOverride(1);
        platform->GetFakeSpawner().mOnSpawn = [](const std::vector<std::string>&) {
            // The unresolved text lives in the child's memory only, so it is saved here, once the
            // report is made.
            std::ofstream("clipboard.txt", std::ios::binary) << LatestCrashReport().mUnresolved;
            return 0;
        };
        WriteThroughPointer(nullptr);
    });
    ASSERT_TRUE(result.mSignaled);
    const std::vector<std::string> lines = ReportLines(result.mCrashText);
    ASSERT_GT(lines.size(), 4u);
    EXPECT_TRUE((lines[2] == "Logical Address: KolviCrashTest::WriteThroughPointer(int*)"
        || MatchesShape(lines[2], "Logical Address: KolviCrashTest::WriteThroughPointer(int*)+0x%")))
        << lines[2];
    EXPECT_TRUE(MatchesShape(lines[3], "    *CrashTestSupport.cpp line % +0x%"))
        << lines[3];
    // The clipboard's text keeps section:offset.
    const std::vector<std::string> clipboard = ReportLines(ReadFileBytes(folder.File("clipboard.txt")));
    ASSERT_GT(clipboard.size(), 3u);
    EXPECT_TRUE(MatchesShape(clipboard[2], "Logical Address: ####:########"));
    EXPECT_EQ(clipboard[0], lines[0]);
}

TEST(CrashChild, WithoutSymbolsTheFramePointerWalkAndNoNames)
{
    const std::string map = ReadFileBytes(ProgramMapPath());
    ASSERT_FALSE(map.empty());
    TempDir folder;
    folder.Write("program.map", map);
    const ChildResult result = RunChild(folder.Path(), [] {
        Install();
        // The map is in the folder again, so the missing names come from this setting and not from
        // a missing map.
        SetImageHlpFailure(true);
        WriteThroughPointer(nullptr);
    });
    ASSERT_TRUE(result.mSignaled);
    const std::vector<std::string> lines = ReportLines(result.mCrashText);
    ASSERT_GT(lines.size(), 5u);
    EXPECT_TRUE(MatchesShape(lines[2], "Logical Address: ####:########"));
    // Frame-pointer lines: pc, two blanks, frame, two blanks, section:offset.
    EXPECT_TRUE(MatchesShape(lines[4], "#######%  #######%  ####:######## test_framework_diagnostics"))
        << lines[4];
    EXPECT_EQ(result.mCrashText.find("Params:"), std::string::npos);
}

TEST(CrashChild, DisplayStartsTheCrashWindowModeOnly)
{
    struct Case {
        bool mShow;
        int mDisplay;
        bool mStarted;
    };
    // Both the wish for a window and a display are needed: each of the first two cases lacks one
    // of them.
    for (const Case& c : { Case { false, 1, false }, Case { true, 0, false }, Case { true, 1, true } }) {
        TempDir folder;
        const ChildResult result = RunChild(folder.Path(), [&] {
            ScopedFakePlatform platform;
            Install();
            gShowCrashWindow = c.mShow;
            SetCrashDisplayOverride(c.mDisplay);
            platform->GetFakeSpawner().mOnSpawn = [](const std::vector<std::string>& argv) {
                std::ofstream out("argv.txt");
                for (const std::string& item : argv)
                    out << item << "\n";
                return 0;
            };
            WriteThroughPointer(nullptr);
        });
        EXPECT_TRUE(result.mSignaled);
        EXPECT_FALSE(result.mCrashText.empty());
        const std::string argv = ReadFileBytes(folder.File("argv.txt"));
        // A missing argv.txt reads as an empty string, which here means that nothing was started.
        EXPECT_EQ(!argv.empty(), c.mStarted);
        if (c.mStarted) {
            // The shape covers the whole text, so exactly three arguments are passed: the program,
            // the mode and the hand-over folder.
            EXPECT_TRUE(MatchesShape(argv,
                "/*/test_framework_diagnostics\n--crash-window\n" + HandOverParent() + "/vorns-crash-*\n"))
                << argv;
        }
    }
}

namespace {

enum class Preparation {
    Returns,
    Hangs, // as a call into a display that does not answer
    Faults, // a second fault on the crashing thread
    DividesByZero, // another kind of second fault
};

// An application whose preparation notes whether the report is on the disk
// by then, and then does its work, waits for ever or faults.
class PreparingApp : public CrashApp {
public:
    Preparation mPreparation = Preparation::Returns;
    void PrepareForCrash() override
    {
        // The temporary stream is closed at the end of the statement, so the note is in the file
        // before the switch hangs or faults.
        std::ofstream("prepared.txt")
            << (ReadFileBytes("crash.txt").rfind("Exception: ", 0) == 0 ? "after" : "before")
            << " the report";
        switch (mPreparation) {
        case Preparation::Returns:
            break;
        case Preparation::Hangs:
            // pause returns after a handled signal, so the loop is what makes the wait endless;
            // only a limit from outside ends it.
            for (;;)
                pause();
        case Preparation::Faults:
            WriteThroughPointer(nullptr);
            break;
        case Preparation::DividesByZero:
            DivideIntegers(1, 0);
            break;
        }
        // Of the four preparations, only Returns gets here.
        CrashApp::PrepareForCrash();
    }
};

} // namespace

TEST(CrashChild, TheReportIsWrittenBeforeThePreparationWhichIsCutShortWhenItHangsOrFaults)
{
    struct Case {
        const char* mWhat;
        Preparation mPreparation;
        bool mWindows; // the crash windows are started
        int mSignal; // the process ends by
    };
    // The crash path goes from the report to the preparation to the windows, so windows.txt shows
    // whether the preparation came to its end.
    const Case cases[] = {
        { "a preparation that returns", Preparation::Returns, true, SIGSEGV },
        { "a preparation that hangs", Preparation::Hangs, false, SIGSEGV },
        // A second fault ends the process at once by its own signal.
        { "a preparation that faults", Preparation::Faults, false, SIGSEGV },
        { "a preparation that divides by zero", Preparation::DividesByZero, false, SIGFPE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        TempDir folder;
        const ChildResult result = RunChild(
            folder.Path(),
            [&] {
                ScopedFakePlatform platform;
                Install();
                // Low enough for the crash path to cut a hanging preparation short before
                // RunChild's own limit does, which would set mTimedOut.
                SetCrashPrepareLimit(500);
                PreparingApp app;
                app.mPreparation = c.mPreparation;
                gShowCrashWindow = true;
                SetCrashDisplayOverride(1);
                platform->GetFakeSpawner().mOnSpawn = [](const std::vector<std::string>&) {
                    std::ofstream("windows.txt") << "started";
                    return 0;
                };
                WriteThroughPointer(nullptr);
            },
            20);
        EXPECT_FALSE(result.mTimedOut);
        EXPECT_TRUE(result.mSignaled) << "exit status " << result.mExitCode;
        // The signal tells which fault ended the process: after a hang it is the first one's, and
        // in the last case SIGFPE proves that the second did it. With Faults both are SIGSEGV, so
        // there only the missing windows.txt shows the cut.
        EXPECT_EQ(result.mSignal, c.mSignal);
        // Even when a second fault ends the process, the text still describes the first one.
        EXPECT_EQ(result.mCrashText.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u)
            << result.mCrashText;
        EXPECT_EQ(ReadFileBytes(folder.File("prepared.txt")), "after the report");
        EXPECT_EQ(std::filesystem::exists(folder.File("windows.txt")), c.mWindows);
    }
}
