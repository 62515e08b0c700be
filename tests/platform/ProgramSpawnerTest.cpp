#include "platform/fake/FakeProgramSpawner.h"
#include "platform/posix/PosixProgramSpawner.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(spawner.SpawnAndWait(killed, nullptr), -1);
    const char* none[] = { nullptr };
    EXPECT_EQ(spawner.SpawnAndWait(none, nullptr), -1);
    const char* echo[] = { "true", nullptr };
    EXPECT_EQ(spawner.SpawnAndWait(echo, "/nonexistent/folder/out.txt"), -1);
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
