/*
 * Records one scripted run of the application and plays its demo back under several conditions,
 * expecting the same state after every update. Each run is a fresh process: RunChild forks and
 * starts this same program with only ReplayHelper.Run selected, the settings pass through the
 * environment, and the helper turns them back into a ReplayRun. What comes back is the exit status
 * and the digest file, which CompareDigests checks line by line against the recorded one.
 */
#include "ReplayHarness.h"

#include "framework/app/DemoFileFormat.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Kolvi;
using namespace KolviTest;

namespace {

const char* const kHelperVariable = "KOLVI_REPLAY_HELPER";

// The child's settings travel in the environment, one variable each.
void SetChildEnvironment(const ReplayRun& run)
{
    setenv(kHelperVariable, "1", 1);
    setenv("KOLVI_REPLAY_ARGS", run.mArguments.c_str(), 1);
    setenv("KOLVI_REPLAY_DIGEST", run.mDigestPath.c_str(), 1);
    setenv("KOLVI_REPLAY_LOADING", std::to_string(run.mLoadingMs).c_str(), 1);
    setenv("KOLVI_REPLAY_SCRIPTED", run.mScripted ? "1" : "0", 1);
    setenv("KOLVI_REPLAY_ZERO", run.mTypeZero ? "1" : "0", 1);
    setenv("KOLVI_REPLAY_CLIPBOARD", run.mClipboard.c_str(), 1);
    setenv("KOLVI_REPLAY_COUNTER", run.mStoreCounter ? "1" : "0", 1);
}

// The names must match those in SetChildEnvironment. A variable that is not set reads as empty
// text, so its flag is false and the loading time is 0, not the struct's default of 500.
ReplayRun RunFromEnvironment()
{
    auto text = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    ReplayRun run;
    run.mArguments = text("KOLVI_REPLAY_ARGS");
    run.mDigestPath = text("KOLVI_REPLAY_DIGEST");
    run.mLoadingMs = std::atoi(text("KOLVI_REPLAY_LOADING").c_str());
    run.mScripted = text("KOLVI_REPLAY_SCRIPTED") == "1";
    run.mTypeZero = text("KOLVI_REPLAY_ZERO") == "1";
    run.mClipboard = text("KOLVI_REPLAY_CLIPBOARD");
    run.mStoreCounter = text("KOLVI_REPLAY_COUNTER") == "1";
    return run;
}

// Runs the test program again as one child run (fresh globals); its exit
// status, -1 when it did not end within a minute.
int RunChild(const ReplayRun& run)
{
    const pid_t child = fork();
    if (child == 0) {
        // Set after the fork, so the test's own environment stays as it was and one run's settings
        // do not reach the next.
        SetChildEnvironment(run);
        execl("/proc/self/exe", "test_framework_app_replay", "--gtest_filter=ReplayHelper.Run", nullptr);
        // Reached only when execl fails. _Exit leaves without running the exit handlers or
        // flushing the output buffers copied from the parent.
        std::_Exit(127);
    }
    if (child < 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child is still running, so the loop can watch the
    // deadline.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            // Collects the killed child, which would otherwise stay behind as a zombie.
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal has no exit status and counts as -1, so a crash fails the test
    // too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> Lines(const std::string& path)
{
    std::istringstream in(ReadFileBytes(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Empty when the digests agree; else the first update where they differ and
// the stream's events around it.
std::string CompareDigests(const std::string& expectedPath, const std::string& actualPath, const std::string& demo)
{
    const std::vector<std::string> expected = Lines(expectedPath);
    const std::vector<std::string> actual = Lines(actualPath);
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i])
        ++i;
    // Both must be used up: a digest that merely stops early is a difference as well, shown as
    // "(none)" on its side.
    if (i == expected.size() && i == actual.size())
        return std::string();
    std::string report = "first difference at line " + std::to_string(i + 1) + "\n  recorded: "
        + (i < expected.size() ? expected[i] : "(none)") + "\n  replayed: " + (i < actual.size() ? actual[i] : "(none)")
        + "\n";
    // A line starts with its update number and atoi stops at the space, so "57 random=..." gives
    // 57. When the recording has no such line, the line index stands in.
    const int update = i < expected.size() ? std::atoi(expected[i].c_str()) : static_cast<int>(i);
    const std::string bytes = ReadFileBytes(demo);
    DemoFileContents contents;
    std::string error;
    ParseDemoFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr, contents, error);
    report += "events around update " + std::to_string(update) + ":\n";
    for (const std::string& line : ListDemoStream(contents.mStream)) {
        const int at = std::atoi(line.c_str());
        // For update 57 this lists the events of updates 54 to 58.
        if (at >= update - 3 && at <= update + 1)
            report += "  " + line + "\n";
    }
    return report;
}

} // namespace

// The child's part: runs only when started by the replay test.
TEST(ReplayHelper, Run)
{
    if (std::getenv(kHelperVariable) == nullptr)
        GTEST_SKIP() << "runs only as a child of the replay test";
    // _Exit below flushes nothing, so the output is flushed by hand before and after the run.
    // Leaving that way makes the run's own code the exit status, in place of the test framework's
    // result.
    std::fflush(stdout);
    const int code = RunReplayChild(RunFromEnvironment());
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

TEST(Replay, ARecordedRunPlaysBackToTheSameStates)
{
    TempDir dir;
    const std::string demo = dir.File("run.dmo");

    ReplayRun record;
    record.mArguments = "-record -demofile=" + demo;
    record.mDigestPath = dir.File("record.txt");
    record.mLoadingMs = 500;
    record.mClipboard = " pasted";
    // The stored 5 and the script's two F2 presses make the 7 expected below. The playbacks start
    // without the value, so they can reach 7 only from what the demo holds.
    record.mStoreCounter = true;
    ASSERT_EQ(RunChild(record), 0);
    const std::vector<std::string> recorded = Lines(record.mDigestPath);
    // The script closes the application at update 260; a run that ended much sooner would leave
    // little to compare.
    ASSERT_GE(recorded.size(), 250u);
    // The run did what its script asked.
    const std::string& last = recorded.back();
    EXPECT_NE(last.find("edit='Hello pasted'"), std::string::npos) << last;
    EXPECT_NE(last.find("counter=7"), std::string::npos) << last;
    // The number drawn is not known beforehand, only that a click must have replaced the initial
    // -1.
    EXPECT_EQ(last.find("drawn=-1"), std::string::npos) << last;

    struct Play {
        const char* mName;
        bool mTypeZero;
        int mLoadingMs;
    };
    // The digest includes the loaded flag, so with loading times of 0 or 1700 instead of the
    // recorded 500 it must still change at the same update.
    const Play plays[] = { { "plain", false, 500 }, { "fast-forward", true, 500 }, { "slow loading", false, 1700 },
        { "quick loading", false, 0 } };
    for (const Play& play : plays) {
        ReplayRun run;
        run.mArguments = "-play -demofile=" + demo;
        run.mDigestPath = dir.File(std::string(play.mName) + ".txt");
        run.mScripted = false;
        run.mTypeZero = play.mTypeZero;
        run.mLoadingMs = play.mLoadingMs;
        // Differs from the recorded clipboard on purpose: the edit field matches only if the
        // pasted text comes from the demo.
        run.mClipboard = "not this";
        ASSERT_EQ(RunChild(run), 0) << play.mName;
        const std::string difference = CompareDigests(record.mDigestPath, run.mDigestPath, demo);
        EXPECT_EQ(difference, "") << play.mName;
    }
}
