/*
 * Starts real programs through the POSIX spawner and checks what comes back: the bytes they write
 * to the file named by the second argument, and the exit status, or -1 where there is none to
 * give. The signal test changes this process's own signal handling, so it has to put that back
 * before it can fail. The last test checks the fake, which starts nothing real and only keeps its
 * calls.
 */
#include "platform/fake/FakeProgramSpawner.h"
#include "platform/posix/PosixProgramSpawner.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>

using namespace Kolvi;

TEST(ProgramSpawner, ArgumentsReachTheProgramAsTheyAre)
{
    KolviTest::TempDir folder;
    const std::string out = folder.File("out.txt");
    // No shell reads the items: quotes, semicolons and "$(...)" stay text.
    const char* argv[] = { "printf", "%s|%s|%s", "a b", "x;rm -rf /;$(id)", "'\"", nullptr };
    PosixProgramSpawner spawner;
    EXPECT_EQ(spawner.SpawnAndWait(argv, out.c_str()), 0);
    EXPECT_EQ(KolviTest::ReadFileBytes(out), "a b|x;rm -rf /;$(id)|'\"");
}

TEST(ProgramSpawner, ExitStatusAndFailures)
{
    PosixProgramSpawner spawner;
    const char* fails[] = { "false", nullptr };
    EXPECT_EQ(spawner.SpawnAndWait(fails, nullptr), 1);
    const char* missing[] = { "/nonexistent/program", nullptr };
    EXPECT_EQ(spawner.SpawnAndWait(missing, nullptr), -1);
    const char* killed[] = { "sh", "-c", "kill -9 $$", nullptr };
    // Death by a signal leaves no exit status, so it gives -1, not the 128 + 9 a shell would
    // report.
    EXPECT_EQ(spawner.SpawnAndWait(killed, nullptr), -1);
    const char* none[] = { nullptr };
    EXPECT_EQ(spawner.SpawnAndWait(none, nullptr), -1);
    const char* echo[] = { "true", nullptr };
    // "true" itself exits with 0, so this -1 comes from the output file, whose folder does not
    // exist.
    EXPECT_EQ(spawner.SpawnAndWait(echo, "/nonexistent/folder/out.txt"), -1);
}

// The program ignores the signals a failed write raises (SIGPIPE, SIGXFSZ);
// what it starts gets each one's default back (an ignored signal would stay
// ignored across exec).
TEST(ProgramSpawner, AChildGetsTheWriteSignalsAtTheirDefaultsBack)
{
    for (const int signal : { SIGPIPE, SIGXFSZ }) {
        SCOPED_TRACE(strsignal(signal));
        KolviTest::TempDir folder;
        const std::string out = folder.File("status.txt");
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction before = {};
        ASSERT_EQ(sigaction(signal, &ignore, &before), 0);
        const char* argv[] = { "grep", "^SigIgn:", "/proc/self/status", nullptr };
        PosixProgramSpawner spawner;
        const int status = spawner.SpawnAndWait(argv, out.c_str());
        // Restored before the assertions: an ASSERT leaves the test at once, and later tests would
        // run with the signal still ignored.
        sigaction(signal, &before, nullptr);
        ASSERT_EQ(status, 0);
        const std::string line = KolviTest::ReadFileBytes(out);
        ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
        const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
        // The mask has signal n at bit n - 1: SIGPIPE, 13, is bit 12, or 0x1000.
        EXPECT_EQ(ignored & (1ull << (signal - 1)), 0u) << line;
    }
}

TEST(ProgramSpawner, FakeRecordsTheVector)
{
    FakeProgramSpawner spawner;
    spawner.mExitCode = 3;
    const char* argv[] = { "vorns", "--crash-window", "/tmp/x", nullptr };
    EXPECT_EQ(spawner.SpawnAndWait(argv, nullptr), 3);
    ASSERT_EQ(spawner.mCalls.size(), 1u);
    EXPECT_EQ(spawner.mCalls[0], (std::vector<std::string> { "vorns", "--crash-window", "/tmp/x" }));
}
