/*
 * Tests how a crash's window inputs reach a second run of the program: they are written to a
 * private folder, the folder's path is passed after `--crash-window`, and the mode reads them
 * back, calls the runner and removes the folder. No process is started for the hand-over itself:
 * the fake spawner calls `mOnSpawn` instead, and since the folder lives only that long, the tests
 * look at it from inside the callback. The runner and `TMPDIR` are process-wide, so tests that
 * change them must put them back.
 */
#include "framework/diagnostics/CrashHandOver.h"
#include "framework/diagnostics/CrashWindowMode.h"
#include "platform/fake/FakePlatform.h"

#include "support/ScopedVariable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>

using namespace Kolvi;

namespace {

// The texts differ from one another, so two members swapped on the way would show in `ExpectSame`.
CrashWindowInputs SampleInputs()
{
    CrashWindowInputs inputs;
    inputs.mTitle = "Exception at 0010:00000123";
    inputs.mReport = "Exception: Access Violation\r\nLogical Address: Foo+0x3\r\n";
    inputs.mClipboardText = "Exception: Access Violation\r\nLogical Address: 0010:00000123\r\n";
    inputs.mAllowReportSubmit = false;
    inputs.mReportHost = "reports.example:8080";
    inputs.mCrashMessage = "Oh no";
    inputs.mSubmitPrompt = "Tell us";
    inputs.mConnectFailedText = "No server";
    inputs.mHasApp = true;
    inputs.mProductName = "Vorns";
    inputs.mProductVersion = "0.1.0";
    // Values that would break a simple text format: a colon inside a value, a line break, and a
    // pair with both parts empty, which must still come back as a pair.
    inputs.mFields = { { "level", "3:7" }, { "notes", "two\nlines" }, { "", "" } };
    inputs.mDemoFile = "crash.dmo";
    inputs.mUploadDemo = true;
    return inputs;
}

// Compares member by member with EXPECT, so one run names each member that was lost. A member
// added to the inputs needs a line here and a value in `SampleInputs`, or its loss goes unnoticed.
void ExpectSame(const CrashWindowInputs& a, const CrashWindowInputs& b)
{
    EXPECT_EQ(a.mTitle, b.mTitle);
    EXPECT_EQ(a.mReport, b.mReport);
    EXPECT_EQ(a.mClipboardText, b.mClipboardText);
    EXPECT_EQ(a.mAllowReportSubmit, b.mAllowReportSubmit);
    EXPECT_EQ(a.mReportHost, b.mReportHost);
    EXPECT_EQ(a.mCrashMessage, b.mCrashMessage);
    EXPECT_EQ(a.mSubmitPrompt, b.mSubmitPrompt);
    EXPECT_EQ(a.mConnectFailedText, b.mConnectFailedText);
    EXPECT_EQ(a.mHasApp, b.mHasApp);
    EXPECT_EQ(a.mProductName, b.mProductName);
    EXPECT_EQ(a.mProductVersion, b.mProductVersion);
    EXPECT_EQ(a.mFields, b.mFields);
    EXPECT_EQ(a.mDemoFile, b.mDemoFile);
    EXPECT_EQ(a.mUploadDemo, b.mUploadDemo);
}

// A copy kept outside the runner, as the test compares it after `RunCrashWindowMode` has returned.
CrashWindowInputs gRunnerSaw;
// The 7 differs from the codes the mode gives by itself in these tests (0, 1 and -1), so seeing it
// proves that the runner's result is passed on.
int RecordingRunner(const CrashWindowInputs& inputs)
{
    gRunnerSaw = inputs;
    return 7;
}

} // namespace

TEST(CrashDisplay, Rule)
{
    struct Case {
        const char* mDriver;
        const char* mDisplay;
        const char* mWayland;
        bool mAvailable;
    };
    // A driver without a screen decides first: "dummy" and "offscreen" say no even with a display
    // set. Otherwise either display variable is enough, and an empty one counts as unset.
    const Case cases[] = {
        { nullptr, ":0", nullptr, true },
        { "x11", ":0", nullptr, true },
        { nullptr, nullptr, "wayland-0", true },
        { "dummy", ":0", nullptr, false },
        { "offscreen", ":0", "wayland-0", false },
        { nullptr, nullptr, nullptr, false },
        { nullptr, "", "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashDisplayAvailableFor(c.mDriver, c.mDisplay, c.mWayland), c.mAvailable)
            << (c.mDriver ? c.mDriver : "-") << " " << (c.mDisplay ? c.mDisplay : "-");
    // The test programs run under the dummy driver.
    SetCrashDisplayOverride(-1);
    EXPECT_FALSE(CrashDisplayAvailable());
}

TEST(CrashHandOver, PrivateFolderHoldsEveryInput)
{
    ScopedFakePlatform platform;
    std::string folder;
    unsigned mode = 0;
    CrashWindowInputs seen;
    bool read = false;
    // Runs while `HandOverToCrashWindows` is still at work. It only records what it sees: ASSERT
    // cannot be used in a function that returns a value, so the checks follow after the call.
    platform->GetFakeSpawner().mOnSpawn = [&](const std::vector<std::string>& argv) {
        folder = argv.at(2);
        struct stat info;
        // The mask drops the file type and keeps the permission bits along with the set-id and
        // sticky bits, so 0700 means that nothing else is set either.
        if (stat(folder.c_str(), &info) == 0)
            mode = info.st_mode & 07777;
        read = ReadCrashWindowInputs(folder, seen);
        return 0;
    };
    ASSERT_TRUE(HandOverToCrashWindows(SampleInputs()));
    ASSERT_EQ(platform->GetFakeSpawner().mCalls.size(), 1u);
    const std::vector<std::string>& argv = platform->GetFakeSpawner().mCalls[0];
    ASSERT_EQ(argv.size(), 3u);
    // The program started is this test program itself: the crash windows are another run of the
    // same executable.
    EXPECT_EQ(std::filesystem::path(argv[0]).filename(), "test_framework_diagnostics");
    EXPECT_EQ(argv[1], "--crash-window");
    EXPECT_EQ(mode, 0700u);
    ASSERT_TRUE(read);
    ExpectSame(seen, SampleInputs());
    // The folder is gone once the crash windows have ended.
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(CrashHandOver, TheFolderIsRemovedWhereTheModeDidNotAndNoOtherFolderWithItsName)
{
    struct Case {
        const char* mWhat;
        bool mModeRemoves; // as the crash-window mode does at its end
        bool mNameTaken; // another folder gets the name meanwhile
    };
    const Case cases[] = {
        { "the mode did not get to it", false, false },
        { "the mode removed it", true, false },
        { "the mode removed it and another folder took its name", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        ScopedFakePlatform platform;
        std::string folder;
        platform->GetFakeSpawner().mOnSpawn = [&](const std::vector<std::string>& argv) {
            folder = argv.at(2);
            if (c.mModeRemoves)
                RemoveCrashWindowInputs(folder);
            if (c.mNameTaken) {
                std::filesystem::create_directory(folder);
                // The file has a name the hand-over itself uses, so a clean-up that went by known
                // file names inside the folder would remove it and be noticed.
                std::ofstream(folder + "/" + kCrashWindowShownFile) << "another's";
            }
            return 0;
        };
        ASSERT_TRUE(HandOverToCrashWindows(SampleInputs()));
        // With an empty name the paths below would point into the root directory, so the test
        // stops here if the callback never ran.
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(std::filesystem::exists(folder + "/" + kCrashWindowShownFile), c.mNameTaken);
        EXPECT_EQ(std::filesystem::exists(folder), c.mNameTaken);
        // Removes the other folder, which the hand-over rightly left; in the first two cases there
        // is nothing left to remove.
        std::filesystem::remove_all(folder);
    }
}

TEST(CrashWindowMode, ReadsItsInputsAndRunsTheRunner)
{
    KolviTest::TempDir parent;
    std::string program = "vorns";
    std::string option = "--crash-window";
    std::string path = parent.File("hand-over");
    // Laid out as `main` gets it, with a null at the end. The pointers lead into the strings
    // above, which must outlive the calls and keep their storage.
    char* argv[] = { program.data(), option.data(), path.data(), nullptr };
    // Until the crash windows exist, the mode ends at once. Either way the
    // folder goes with the mode's end: the program that started it needs
    // nothing of it then.
    ASSERT_TRUE(std::filesystem::create_directory(path));
    ASSERT_TRUE(WriteCrashWindowInputs(path, SampleInputs()));
    EXPECT_EQ(RunCrashWindowMode(3, argv), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
    // `create_directory` gives false for a folder that exists, so this also depends on the first
    // run having removed it.
    ASSERT_TRUE(std::filesystem::create_directory(path));
    ASSERT_TRUE(WriteCrashWindowInputs(path, SampleInputs()));
    SetCrashWindowRunner(RecordingRunner);
    EXPECT_EQ(RunCrashWindowMode(3, argv), 7);
    // The runner outlives the test, so it is taken back before anything else can run it.
    SetCrashWindowRunner(nullptr);
    ExpectSame(gRunnerSaw, SampleInputs());
    EXPECT_FALSE(std::filesystem::exists(path));
    // Not asked for, or asked for without readable inputs.
    EXPECT_EQ(RunCrashWindowMode(1, argv), -1);
    std::string other = "-crash";
    char* otherArgv[] = { program.data(), other.data(), nullptr };
    EXPECT_EQ(RunCrashWindowMode(2, otherArgv), -1);
    // The same arguments with a count of 2, so the folder's path is not seen: the mode was asked
    // for but has no folder, which gives 1 and not -1.
    EXPECT_EQ(RunCrashWindowMode(2, argv), 1);
    KolviTest::TempDir empty;
    std::string emptyPath = empty.Path();
    char* emptyArgv[] = { program.data(), option.data(), emptyPath.data(), nullptr };
    EXPECT_EQ(RunCrashWindowMode(3, emptyArgv), 1);
    // A folder the mode cannot read is none of its own: it stays.
    EXPECT_TRUE(std::filesystem::exists(emptyPath));
}

TEST(CrashWindowInputs, DamagedFieldsAreRefused)
{
    // Counts that do not fit what follows: "5:ab" promises more than two characters, "x:1" has no
    // number, "3:abc" stops after one text, "3:abc4:" lacks the second, and the last count is far
    // beyond the data.
    for (const char* fields : { "5:ab", "x:1", "3:abc", "3:abc4:", "99999999999:a" }) {
        KolviTest::TempDir folder;
        ASSERT_TRUE(WriteCrashWindowInputs(folder.Path(), SampleInputs()));
        // Only this file is replaced in an otherwise complete set, so a refusal can come from
        // nothing else.
        folder.Write("fields", fields);
        CrashWindowInputs inputs;
        EXPECT_FALSE(ReadCrashWindowInputs(folder.Path(), inputs)) << fields;
    }
    KolviTest::TempDir folder;
    ASSERT_TRUE(WriteCrashWindowInputs(folder.Path(), SampleInputs()));
    folder.Write("upload-demo", "yes");
    CrashWindowInputs inputs;
    EXPECT_FALSE(ReadCrashWindowInputs(folder.Path(), inputs));
}

TEST(CrashHandOver, TheFolderIsMadeUnderTMPDIRWhereItCanBe)
{
    KolviTest::TempDir temp;
    const std::string missing = temp.File("missing");
    const std::string tooLong = "/" + std::string(5000, 'd');
    struct Case {
        const char* mWhat;
        std::optional<std::string> mTemp; // TMPDIR; unset without
        size_t mSize; // of the folder's buffer
        std::string mParent; // empty: none is made
    };
    // The name adds "/vorns-crash-" (13 characters), six more that vary, and the ending zero: 20
    // bytes beyond the parent. With 19 the folder falls back to /tmp, which needs 24 in all; a
    // buffer of 19 is too small even for that.
    const Case cases[] = {
        { "unset", std::nullopt, 4096, "/tmp" },
        { "empty", "", 4096, "/tmp" },
        { "a folder", temp.Path(), 4096, temp.Path() },
        { "a folder with a final slash", temp.Path() + "//", 4096, temp.Path() },
        { "a folder that is not there", missing, 4096, "/tmp" },
        { "longer than the buffer", tooLong, 4096, "/tmp" },
        { "the folder's name just fits", temp.Path(), temp.Path().size() + 20, temp.Path() },
        { "one short of the folder's name", temp.Path(), temp.Path().size() + 19, "/tmp" },
        { "not even under /tmp", temp.Path(), 19, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        const KolviTest::ScopedVariable variable("TMPDIR", c.mTemp.value_or(""));
        if (!c.mTemp)
            unsetenv("TMPDIR");
        // Longer than the size passed on and filled with a mark that is not zero, so the ending
        // zero found below is one the call wrote. Had it been written past `c.mSize`, the length
        // check would fail.
        std::string folder(c.mSize + 16, '#');
        const bool made = MakeCrashHandOverFolder(folder.data(), c.mSize);
        EXPECT_EQ(made, !c.mParent.empty());
        if (!made)
            continue;
        folder.resize(folder.find('\0'));
        // The last six characters differ from run to run, so only what comes before them is
        // compared. For the final slashes this also shows that they were dropped.
        EXPECT_EQ(folder.substr(0, folder.size() - 6), c.mParent + "/vorns-crash-");
        EXPECT_LT(folder.size(), c.mSize);
        struct stat info;
        ASSERT_EQ(stat(folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        std::filesystem::remove(folder);
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(CrashHandOver, TheWindowsAreHandedTheFolderUnderTMPDIR)
{
    KolviTest::TempDir temp;
    const KolviTest::ScopedVariable variable("TMPDIR", temp.Path());
    ScopedFakePlatform platform;
    bool there = false;
    platform->GetFakeSpawner().mOnSpawn = [&](const std::vector<std::string>& argv) {
        // Checked during the spawn, as the folder must already exist when the windows are started;
        // after the call only its absence can be seen.
        there = std::filesystem::path(argv.at(2)).parent_path() == temp.Path()
            && std::filesystem::is_directory(argv.at(2));
        return 0;
    };
    ASSERT_TRUE(HandOverToCrashWindows(SampleInputs()));
    EXPECT_TRUE(there);
    EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}
