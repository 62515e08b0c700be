#include "platform/Process.h"
#include "platform/posix/PosixClock.h"
#include "platform/sdl/windows/SdlWindowSystem.h"
#include "support/ProcessList.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/XvfbRun.h"
#include "support/x11/XProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// The X server goes away under a program whose window system runs on it,
// and under a copy of the program forked to hold a connection of its own
// (as SDL's message box is): the program ends through its lost-display
// handler with status 1, the copy ends at once, and neither runs the exit
// handlers and static destructors of the program. The test runs this
// program again on a virtual X server of its own in a helper mode, and
// ends the server under it; it is skipped where Xvfb is missing.

namespace {

using namespace Kolvi;

const char kLossHelperVariable[] = "KOLVI_X11_LOSS_HELPER";
const char kLossFolderVariable[] = "KOLVI_X11_LOSS_FOLDER";

std::string gLossNotes;

void NoteLoss(const std::string& line)
{
    std::FILE* file = std::fopen(gLossNotes.c_str(), "a");
    if (file != nullptr) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

void NoteLossExitHandlers()
{
    NoteLoss(std::to_string(getpid()) + " ran the exit handlers");
}

void NoteLossHandler()
{
    NoteLoss(std::string("the program's handler ran") + (IsDisplayLost() ? " with the display lost" : ""));
}

// The program: its window system up on the server, a forked copy that waits
// on a connection of its own, and the program waiting on its events.
int RunLossHelper()
{
    const char* folder = std::getenv(kLossFolderVariable);
    if (folder == nullptr)
        return 2;
    gLossNotes = std::string(folder) + "/notes.txt";
    PosixClock clock;
    static SdlWindowSystem windows(clock);
    if (!windows.StartVideo())
        return 3;
    SetDisplayLostHandler(NoteLossHandler);
    std::atexit(NoteLossExitHandlers);
    const pid_t copy = fork();
    if (copy == 0) {
        // The copy's connection is its own, as SDL's box opens one; it asks
        // the server something every 50 ms.
        KolviTest::XProbe own;
        std::ofstream(std::string(folder) + "/copy.txt") << getpid();
        NoteLoss(own.IsOpen() ? "the copy waits" : "the copy has no connection");
        for (;;) {
            own.FindWindow("nothing");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    WindowDesc desc;
    desc.mKind = WINDOW_KIND_FRAMED;
    desc.mTitle = "program";
    desc.mWidth = 100;
    desc.mHeight = 100;
    std::unique_ptr<Window> window = windows.CreateWindow(desc);
    NoteLoss(window ? "the program waits" : "the program has no window");
    Message message;
    for (;;) {
        while (windows.PeekMessage(message)) { }
        windows.WaitMessage(100);
    }
}

const KolviTest::HelperMode gLossHelperMode(kLossHelperVariable, RunLossHelper);

bool NotesHold(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Whether a process lives (a zombie has ended).
bool ProcessLives(int pid)
{
    const std::string stat = KolviTest::ProcFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

} // namespace

TEST(X11ConnectionLossXvfb, TheProgramEndsThroughItsHandlerAndItsForkedCopyAtOnce)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    KolviTest::TempDir folder;
    const std::string notes = folder.File("notes.txt");
    KolviTest::XvfbServer server("640x480x24");
    ASSERT_TRUE(server.IsRunning());
    KolviTest::HelperOptions options;
    options.mEnvironment = { std::string(kLossFolderVariable) + "=" + folder.Path() };
    KolviTest::HelperRun helper(kLossHelperVariable, server.GetDisplay(), options);
    ASSERT_TRUE(helper.IsStarted());

    int code = 0;
    const bool waiting = KolviTest::WaitFor(60, [&]() {
        const std::string seen = KolviTest::ReadFileBytes(notes);
        return (NotesHold(seen, "the program waits\n") && NotesHold(seen, "the copy waits\n"))
            || helper.HasEnded(code);
    });
    ASSERT_TRUE(waiting && !helper.HasEnded(code)) << KolviTest::ReadFileBytes(notes);
    const int copy = std::atoi(KolviTest::ReadFileBytes(folder.File("copy.txt")).c_str());
    ASSERT_GT(copy, 0);

    server.Stop();
    EXPECT_TRUE(KolviTest::WaitFor(10, [&]() { return helper.HasEnded(code) && !ProcessLives(copy); }))
        << "still running: " << (helper.HasEnded(code) ? "" : "the program ")
        << (ProcessLives(copy) ? "the copy" : "");
    EXPECT_EQ(code, 1);
    // Only the program's own handler ran, once; no exit handler anywhere.
    const std::string seen = KolviTest::ReadFileBytes(notes);
    EXPECT_TRUE(NotesHold(seen, "the program's handler ran with the display lost\n")) << seen;
    EXPECT_EQ(seen.find("the program's handler ran"), seen.rfind("the program's handler ran")) << seen;
    EXPECT_FALSE(NotesHold(seen, "ran the exit handlers")) << seen;
}
