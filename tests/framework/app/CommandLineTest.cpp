/*
 * Checks how a command line is split into items and what those items set in the application, down
 * to the demo files they create names for, delete or play. Text enters either straight through
 * ParseCommandLine or from the fake process's command line through ReadCommandLine, which also
 * drops the program name. The tests on numbered demos use real files and names relative to the
 * current folder, so they first move into a temporary folder. Each fake platform is made before
 * the application that runs on it and therefore outlives it.
 */
#include "AppTestSupport.h"
#include "framework/app/CrashRequest.h"
#include "framework/app/DemoFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Kolvi;
using namespace KolviTest;

namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

// Records every item handed on, then handles it as the base does.
class ParamApp : public TestApp {
public:
    Params mParams;

    void HandleCommandLineParam(const std::string& name, const std::string& value) override
    {
        // Noted before the base acts on it, so the list holds empty and unknown items too, in the
        // order parsed.
        mParams.emplace_back(name, value);
        TestApp::HandleCommandLineParam(name, value);
    }
};

// Runs a test inside a fresh folder holding the given demo files.
class DemoFolder {
public:
    TempDir mDir;
    // Read before the constructor's body changes folder. The destructor's body goes back before
    // mDir is destroyed, so the process is no longer inside the temporary folder by then.
    std::filesystem::path mOld = std::filesystem::current_path();

    DemoFolder() { std::filesystem::current_path(mDir.Path()); }
    ~DemoFolder() { std::filesystem::current_path(mOld); }

    void AddDemos(int first, int last, const std::string& prefix = "kolviapp")
    {
        // Both ends are included: AddDemos(3, 6) writes four files.
        for (int n = first; n <= last; ++n)
            mDir.Write(prefix + std::to_string(n) + ".dmo", "demo");
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(mDir.File(name)); }
};

} // namespace

TEST(CommandLine, ItemsNamesAndValues)
{
    struct Case {
        const char* mText;
        Params mItems;
    };
    // Quotes may enclose the value or the whole item and are dropped, while a blank inside them
    // does not split. The first equals sign parts name from value and later ones vanish, so
    // "-a=b=c" gives "bc".
    const Case cases[] = {
        { "-record", { { "-record", "" } } },
        { "-recnum=3", { { "-recnum", "3" } } },
        { "-demofile=\"a b.dmo\"", { { "-demofile", "a b.dmo" } } },
        { "\"-demofile=a b.dmo\"", { { "-demofile", "a b.dmo" } } },
        // A closing quote ends the item; the blank after it ends an empty one.
        { "-demofile=\"x.dmo\" -play", { { "-demofile", "x.dmo" }, { "", "" }, { "-play", "" } } },
        { "-play  -record", { { "-play", "" }, { "", "" }, { "-record", "" } } },
        { "-a=b=c", { { "-a", "bc" } } },
        { "", {} },
    };
    ScopedFakePlatform platform;
    for (const Case& c : cases) {
        // A new application for each case, so that its list starts empty.
        ParamApp app;
        app.ParseCommandLine(c.mText);
        EXPECT_EQ(app.mParams, c.mItems) << c.mText;
    }
}

TEST(CommandLine, TheProgramNameIsSkipped)
{
    struct Case {
        const char* mLine;
        Params mItems;
    };
    // A quoted program path may hold blanks; an unquoted one ends at the first blank.
    const Case cases[] = {
        { "\"C:\\p.exe\" -record", { { "-record", "" } } },
        { "\"C:\\my games\\p.exe\" -play", { { "-play", "" } } },
        { "C:\\p.exe -record", { { "-record", "" } } },
        { "\"C:\\p.exe -record", {} }, // no closing quote: no arguments
        { "C:\\p.exe", {} },
    };
    for (const Case& c : cases) {
        ScopedFakePlatform platform;
        platform->GetFakeProcess().mCommandLine = c.mLine;
        ParamApp app;
        app.ReadCommandLine();
        // Set even when the line held no arguments.
        EXPECT_TRUE(app.mCmdLineParsed);
        EXPECT_EQ(app.mParams, c.mItems) << c.mLine;
    }
}

TEST(CommandLine, AQuotedProgramPathThenRecord)
{
    ScopedFakePlatform platform;
    platform->GetFakeProcess().mCommandLine = "\"C:\\p.exe\" -record";
    TestApp app;
    app.ReadCommandLine();
    EXPECT_TRUE(app.mRecordingDemo);
    EXPECT_FALSE(app.mPlayingDemo);
    // The unnumbered name stands when no item names a file.
    EXPECT_EQ(app.mDemoFileName, "kolviapp.dmo");
}

TEST(CommandLine, InitReadsTheCommandLine)
{
    ScopedFakePlatform platform;
    platform->GetFakeProcess().mCommandLine = "/opt/vorns/vorns -screensaver";
    TestApp app;
    app.Init();
    EXPECT_TRUE(app.mCmdLineParsed);
    EXPECT_TRUE(app.mIsScreenSaver);
    // Number 11 shows no pointer at all.
    EXPECT_EQ(app.mCursorNum, 11);
}

TEST(CommandLine, PlayRecordAndDemoFile)
{
    ScopedFakePlatform platform;
    TestApp app;
    // Each of the two items switches the other off, so the later one wins.
    app.ParseCommandLine("-record -play");
    EXPECT_TRUE(app.mPlayingDemo);
    EXPECT_FALSE(app.mRecordingDemo);
    app.ParseCommandLine("-record -demofile=\"my demos/a b.dmo\" -Play -unknown=1");
    EXPECT_TRUE(app.mRecordingDemo);
    EXPECT_FALSE(app.mPlayingDemo); // names are case-sensitive
    EXPECT_EQ(app.mDemoFileName, "my demos/a b.dmo");
}

TEST(CommandLine, RecnumDeletesTheOldestOnceEnoughExistAndRecordsTheNext)
{
    ScopedFakePlatform platform;
    DemoFolder folder;
    folder.AddDemos(1, 7);
    TestApp app;
    // Set beforehand to show that -recnum ends playback as well as starting the recording.
    app.mPlayingDemo = true;
    // Seven files are more than the three asked for, yet a single one goes, the lowest number. The
    // new recording takes the highest number plus one: 7 + 1 = 8.
    app.ParseCommandLine("-recnum=3");
    EXPECT_FALSE(folder.Exists("kolviapp1.dmo"));
    for (int n = 2; n <= 7; ++n)
        EXPECT_TRUE(folder.Exists("kolviapp" + std::to_string(n) + ".dmo")) << n;
    EXPECT_EQ(app.mDemoFileName, "kolviapp8.dmo");
    EXPECT_TRUE(app.mRecordingDemo);
    EXPECT_FALSE(app.mPlayingDemo);
}

TEST(CommandLine, RecnumKeepsFiveByDefault)
{
    ScopedFakePlatform platform;
    {
        DemoFolder folder;
        // Numbering follows the highest file, not the count: four files ending at 6 give 7.
        folder.AddDemos(3, 6); // four files: below five, nothing goes
        TestApp app;
        app.ParseCommandLine("-recnum");
        EXPECT_TRUE(folder.Exists("kolviapp3.dmo"));
        EXPECT_EQ(app.mDemoFileName, "kolviapp7.dmo");
    }
    {
        DemoFolder folder;
        folder.AddDemos(3, 7);
        TestApp app;
        // A negative count falls back to five. Files 3 to 7 are just five, so number 3 goes and
        // the next is 8.
        app.ParseCommandLine("-recnum=-2");
        EXPECT_FALSE(folder.Exists("kolviapp3.dmo"));
        EXPECT_EQ(app.mDemoFileName, "kolviapp8.dmo");
    }
    {
        DemoFolder folder;
        TestApp app;
        // With no files the numbering starts at 1.
        app.ParseCommandLine("-recnum=2");
        EXPECT_EQ(app.mDemoFileName, "kolviapp1.dmo");
    }
}

TEST(CommandLine, PlaynumCountsBackFromTheNewest)
{
    ScopedFakePlatform platform;
    DemoFolder folder;
    folder.AddDemos(1, 8);
    // The newest file is number 1 in this count, so 5 gives 8 - 5 + 1 = 4. A missing or negative
    // count is taken as 1.
    for (const auto& [item, file] :
        std::vector<std::pair<std::string, std::string>> { { "-playnum=2", "kolviapp7.dmo" },
            { "-playnum=1", "kolviapp8.dmo" }, { "-playnum", "kolviapp8.dmo" },
            { "-playnum=-4", "kolviapp8.dmo" }, { "-playnum=5", "kolviapp4.dmo" } }) {
        TestApp app;
        app.mRecordingDemo = true;
        app.ParseCommandLine(item);
        EXPECT_EQ(app.mDemoFileName, file) << item;
        EXPECT_TRUE(app.mPlayingDemo);
        EXPECT_FALSE(app.mRecordingDemo);
    }
    // Unlike -recnum, choosing a file to play deletes nothing.
    for (int n = 1; n <= 8; ++n)
        EXPECT_TRUE(folder.Exists("kolviapp" + std::to_string(n) + ".dmo")) << n;
}

TEST(DemoFiles, OnlyPrefixNumberDmoNamesCount)
{
    ScopedFakePlatform platform;
    DemoFolder folder;
    folder.AddDemos(2, 4);
    folder.mDir.Write("kolviappx.dmo", "");
    folder.mDir.Write("kolviapp9.txt", "");
    folder.mDir.Write("kolviapp12a.dmo", "");
    folder.mDir.Write("other50.dmo", "");
    folder.mDir.Write("kolviapp99999999999.dmo", ""); // too long a number
    // A folder is passed over although its name fits; otherwise 40 would be the highest number.
    std::filesystem::create_directory(folder.mDir.File("kolviapp40.dmo"));
    // The limit of three is reached, but with the last argument false nothing is deleted.
    EXPECT_EQ(ScanDemoFileNumbers("kolviapp", 3, false), 4);
    EXPECT_TRUE(folder.Exists("kolviapp2.dmo"));
    EXPECT_EQ(ScanDemoFileNumbers("kolviapp", 4, true), 4); // three files: kept
    EXPECT_TRUE(folder.Exists("kolviapp2.dmo"));
    // Three files reach the limit of three, so the lowest goes; the result is still the highest
    // number.
    EXPECT_EQ(ScanDemoFileNumbers("kolviapp", 3, true), 4);
    EXPECT_FALSE(folder.Exists("kolviapp2.dmo"));
    EXPECT_TRUE(folder.Exists("kolviapp40.dmo"));
    // 0 means that no file matched.
    EXPECT_EQ(ScanDemoFileNumbers("none", 1, true), 0);
}

TEST(DemoFiles, APrefixWithAFolder)
{
    ScopedFakePlatform platform;
    TempDir dir;
    dir.Write("demos/rec10.dmo", "");
    dir.Write("demos/rec11.dmo", "");
    // The prefix may use backslashes. Two files exceed the limit of one, and again only the lowest
    // is deleted.
    EXPECT_EQ(ScanDemoFileNumbers(dir.Path() + "\\demos\\rec", 1, true), 11);
    EXPECT_FALSE(std::filesystem::exists(dir.File("demos/rec10.dmo")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("demos/rec11.dmo")));
}

TEST(CommandLine, CrashHandsOverToTheCrashHandler)
{
    ScopedFakePlatform platform;
    TestApp app;
    app.ParseCommandLine("-crash");
    const auto& lines = platform->GetFakeProcess().mDebugLines;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "Crash requested, but no crash handler is installed\r\n");

    int reports = 0;
    SetCrashRequestHandler([&]() { ++reports; });
    // The handler returns here, and the -record before it has still taken effect.
    app.ParseCommandLine("-record -crash");
    // The handler outlives this test unless it is removed, and it refers to the local counter.
    SetCrashRequestHandler(nullptr);
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(app.mRecordingDemo);
}
