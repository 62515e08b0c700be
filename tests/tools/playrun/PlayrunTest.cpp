#include "platform/posix/PosixProgramSpawner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The tool run as a user runs it: a file it cannot use ends it with status 1
// and a line that names the file, never an abort.

namespace {

struct PlayrunResult {
    int mStatus = -1; // -1: it did not exit by itself (a signal, an abort)
    std::string mOutput; // stdout and stderr
};

PlayrunResult RunPlayrun(const KolviTest::TempDir& temp, const std::vector<std::string>& arguments)
{
    // Through the shell, for its stderr; exec keeps an abort an abort.
    std::string command = "cd '" + temp.Path() + "' && exec " KOLVI_PLAYRUN_PROGRAM;
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    command += " 2>&1";
    const char* argv[] = { "/bin/sh", "-c", command.c_str(), nullptr };
    const std::string output = temp.File("output.txt");
    Kolvi::PosixProgramSpawner spawner;
    PlayrunResult run;
    run.mStatus = spawner.SpawnAndWait(argv, output.c_str());
    run.mOutput = KolviTest::ReadFileBytes(output);
    return run;
}

} // namespace

TEST(Playrun, AFileItCannotUseEndsWithStatusOneAndNamesIt)
{
    struct Case {
        const char* mName;
        std::vector<std::string> mArguments;
        const char* mSays;
    };
    const Case cases[] = {
        { "MissingLevel", { "missing.lev", "adventure", "1", "script.txt", "10" },
            "vorns-playrun: missing.lev: not a readable level file\n" },
        { "LevelIsAFolder", { "folder", "adventure", "1", "script.txt", "10" },
            "vorns-playrun: folder: not a readable level file\n" },
        { "MissingScript", { "missing.lev", "adventure", "1", "none.txt", "10" },
            "vorns-playrun: none.txt: cannot be read\n" },
        { "MissingScenario", { "--scenario", "none.scenario" }, "vorns-playrun: none.scenario: cannot be read\n" },
    };
    for (const Case& c : cases) {
        KolviTest::TempDir temp;
        temp.Write("script.txt", "");
        temp.Write("folder/file", "x");
        const PlayrunResult run = RunPlayrun(temp, c.mArguments);
        EXPECT_EQ(run.mStatus, 1) << c.mName << ": " << run.mOutput;
        EXPECT_EQ(run.mOutput, c.mSays) << c.mName;
    }
}

TEST(Playrun, AScenarioPlaysToItsEnd)
{
    KolviTest::TempDir temp;
    const PlayrunResult run = RunPlayrun(temp, { "--scenario", KOLVI_TEST_SOURCE_DIR "/tests/game/play/goldens/action.scenario" });
    EXPECT_EQ(run.mStatus, 0) << run.mOutput;
    EXPECT_NE(run.mOutput.find("playing at 0, stopped at 3500\n"), std::string::npos) << run.mOutput;
}
