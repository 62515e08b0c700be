#include "ProgramRun.h"

#include "framework/app/AppTestSupport.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A test program leaves the temporary folder it was given as it found it:
// what its tests made there goes with the program's end, also what a test
// that ended before its clean-up left, or a child that was killed before
// its own, and so do the user folders the program gave itself.

namespace {

namespace fs = std::filesystem;

constexpr char kRunFolderHelper[] = "KOLVI_RUN_FOLDER_HELPER";
constexpr int kRunFolderSeconds = 60;

std::vector<std::string> RunFolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

// Run only as the child of the test below: leaves behind what careless
// tests would.
TEST(RunFolderHelper, LeavesThingsBehind)
{
    if (std::getenv(kRunFolderHelper) == nullptr)
        GTEST_SKIP() << "runs only as a child of the run folder test";
    // An application test's scratch file.
    std::ofstream(KolviTest::ScratchPath("scratch.txt")) << "scratch";
    // A folder that a test made and never removed, with a folder in it
    // that the test took the owner's rights from.
    const fs::path left = fs::temp_directory_path() / "left-behind";
    fs::create_directories(left / "closed/inner");
    std::ofstream(left / "closed/inner/file.txt") << "file";
    ASSERT_EQ(chmod((left / "closed").c_str(), 0500), 0);
    // A child killed while its folder is still there.
    const std::string ready = (left / "child.txt").string();
    const pid_t child = fork();
    if (child == 0) {
        const KolviTest::TempDir own;
        std::ofstream(ready) << own.Path();
        for (;;)
            pause();
    }
    ASSERT_GT(child, 0);
    const bool made = KolviTest::WaitFor(kRunFolderSeconds, [&]() { return !KolviTest::ReadFileBytes(ready).empty(); });
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(made);
    EXPECT_TRUE(fs::is_directory(KolviTest::ReadFileBytes(ready)));
}

TEST(RunFolder, ATestProgramLeavesTheTemporaryFolderAsItFoundIt)
{
    const KolviTest::TempDir temp;
    const std::string outer = temp.File("tmp");
    fs::create_directory(outer);
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    // As ctest starts a test program: with no folders of a parent's.
    KolviTest::ProgramRun run(self, { "--gtest_filter=RunFolderHelper.LeavesThingsBehind" },
        { std::string(kRunFolderHelper) + "=1", "TMPDIR=" + outer, "KOLVI_TEST_USER_FOLDERS" },
        temp.File("stderr.txt"));
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(kRunFolderSeconds), 0) << run.Stderr();
    EXPECT_EQ(RunFolderEntries(outer), std::vector<std::string>()) << run.Stderr();
}
