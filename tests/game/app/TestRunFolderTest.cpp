#include "ProgramRun.h"

#include "framework/app/AppTestSupport.h"
#include "support/OtherUser.h"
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
// its own, and so do the user folders the program gave itself. Where the
// tests run as root, another user reaches the folders its tests make for
// that user, also where the temporary folder given is closed to others
// (private, 0700, as a user's own is): the run's temporary folder is then
// made in a place every user passes, and removed with the rest; where no
// such place is, those tests skip and say why.

namespace {

namespace fs = std::filesystem;

constexpr char kRunFolderHelper[] = "KOLVI_RUN_FOLDER_HELPER";
// The file a helper names its temporary folder in, and what it did.
constexpr char kRunFolderReport[] = "KOLVI_RUN_FOLDER_REPORT";
constexpr int kRunFolderSeconds = 60;

std::vector<std::string> RunFolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

void Report(const std::string& line)
{
    std::ofstream(std::getenv(kRunFolderReport), std::ios::app) << line << "\n";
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

// Run only as the child of the test below: a folder of another user's, which
// that user writes in and runs a program of its own from.
TEST(RunFolderHelper, ReachesAFolderOfAnotherUser)
{
    if (std::getenv(kRunFolderHelper) == nullptr)
        GTEST_SKIP() << "runs only as a child of the run folder test";
    Report("temporary folder " + fs::temp_directory_path().string());
    const std::string why = KolviTest::OtherUserCannotReach();
    if (!why.empty())
        Report("skipped: " + why);
    KOLVI_SKIP_WITHOUT_OTHER_USER_FOLDER();
    const KolviTest::OtherUserFolder user;
    ASSERT_EQ(user.Error(), "");
    ASSERT_TRUE(user.GiveAway());
    const std::string shell = user.Beside("sh");
    fs::copy_file("/bin/sh", shell);
    ASSERT_TRUE(user.OpenToUser(shell));
    const std::vector<std::string> command
        = KolviTest::AsOtherUser({ shell, "-c", "echo mine > \"$0\"", user.File("written") });
    KolviTest::ProgramRun run(command.front(), std::vector<std::string>(command.begin() + 1, command.end()),
        {}, user.Beside("stderr.txt"));
    ASSERT_TRUE(run.Started());
    ASSERT_EQ(run.Wait(kRunFolderSeconds), 0) << run.Stderr();
    EXPECT_EQ(KolviTest::ReadFileBytes(user.File("written")), "mine\n");
    Report("reached");
}

TEST(RunFolder, ATestProgramLeavesTheTemporaryFolderAsItFoundItAndAnotherUserReachesItsFolders)
{
    struct Case {
        const char* mName;
        mode_t mMode; // of the temporary folder given
        bool mOpenPlace; // a place every user passes is there
    };
    const Case cases[] = {
        { "shared", 01777, true },
        { "private", 0700, true },
        { "private, and no place every user passes", 0700, false },
    };
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        const KolviTest::TempDir temp;
        ASSERT_EQ(chmod(temp.Path().c_str(), 0711), 0);
        const std::string given = temp.File("tmp");
        const std::string open = temp.File("open");
        for (const std::string& folder : { given, open })
            fs::create_directory(folder);
        ASSERT_EQ(chmod(given.c_str(), c.mMode), 0);
        ASSERT_EQ(chmod(open.c_str(), c.mOpenPlace ? 01777 : 0700), 0);
        // As ctest starts a test program: with no folders of a parent's. Its
        // output, where a helper may say it skipped, is not this test's.
        KolviTest::ProgramRun run("/bin/sh",
            { "-c", "exec \"$0\" \"$@\" > /dev/null", self, "--gtest_filter=RunFolderHelper.*" },
            { std::string(kRunFolderHelper) + "=1",
                std::string(kRunFolderReport) + "=" + temp.File("report.txt"),
                "KOLVI_TEST_OPEN_PLACES=" + open, "TMPDIR=" + given, "KOLVI_TEST_USER_FOLDERS" },
            temp.File("stderr.txt"));
        ASSERT_TRUE(run.Started());
        EXPECT_EQ(run.Wait(kRunFolderSeconds), 0) << run.Stderr();
        EXPECT_EQ(RunFolderEntries(given), std::vector<std::string>()) << run.Stderr();
        EXPECT_EQ(RunFolderEntries(open), std::vector<std::string>()) << run.Stderr();

        const std::string report = KolviTest::ReadFileBytes(temp.File("report.txt"));
        // Where the helpers' temporary folder was: the one given, unless
        // another user could not reach it there.
        const bool moved = KolviTest::RunsAsRoot() && c.mMode == 0700 && c.mOpenPlace;
        const std::string at = (moved ? open : given) + "/kolvi-run-";
        EXPECT_EQ(report.rfind("temporary folder " + at, 0), 0u) << report;
        if (KolviTest::RunsAsRoot() && c.mMode == 0700 && !c.mOpenPlace)
            EXPECT_NE(report.find("\nskipped: other users cannot pass " + given
                          + ", and no folder every user passes "
                            "took the test run's temporary folder (other users cannot pass "
                          + open + ")\n"),
                std::string::npos)
                << report;
        else
            EXPECT_NE(report.find("\nreached\n"), std::string::npos) << report;
    }
}
