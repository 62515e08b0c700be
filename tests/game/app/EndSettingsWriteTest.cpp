#include "support/ChildSharedFolder.h"
#include "support/ScopedVariable.h"
#include "support/WaitFor.h"
#include "support/WrittenFiles.h"
#include "support/game/GameAppTestSupport.h"

#include "framework/app/AppSettings.h"
#include "framework/widgets/Checkbox.h"
#include "game/screens/OptionsMenu.h"
#include "platform/Message.h"
#include "platform/Process.h"
#include "platform/Win32Codes.h"
#include "platform/posix/FileSettingsStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// The end of a run puts the settings on the disk in one write, the run no
// longer marked in progress beside the end's final values, whichever way it
// comes (the menu's Exit, the window closed, the display server gone). The
// answer to the exit's question about acceleration, asked after that write
// so that a box left open loses nothing, is one write more.
// The game runs on the real settings store, on the disk; the files renamed
// onto settings.ini are counted with inotify.

namespace {

namespace fs = std::filesystem;
using namespace Kolvi;
using namespace KolviTest;

// The store's quiet interval, after which it puts a single change on the
// disk at once (the program's is a second).
constexpr std::chrono::milliseconds kInterval(250);
// The data file's prefix and the product name.
const char kKey[] = "Vorns Project\\Vorns";

enum class End { MenuExit, WindowClosed, LostDisplay };

struct EndCase {
    const char* mName;
    End mEnd;
    // Acceleration ticked in the options and kept at the exit's question.
    bool mAccelerationKept;
    int mWrites;
};

void PrintTo(const EndCase& c, std::ostream* out)
{
    *out << c.mName;
}

const EndCase kEndCases[] = {
    { "MenuExit", End::MenuExit, false, 1 },
    { "WindowClosed", End::WindowClosed, false, 1 },
    { "MenuExitKeepingAcceleration", End::MenuExit, true, 2 },
    { "LostDisplay", End::LostDisplay, false, 1 },
};

// The end's notes: the number of writes onto settings.ini, once what the
// store still held is flushed too.
std::string gNotes;
WrittenFiles* gWritten = nullptr;
std::string gTree;

void NoteTheWrites()
{
    GetPlatform().GetSettings().Flush();
    std::ofstream(gNotes) << gWritten->Seen({ "settings.ini" }).size() << "\n";
}

void NoteTheWritesAndRemoveTheTree()
{
    NoteTheWrites();
    // The process ends without its destructors.
    fs::remove_all(gTree);
}

// The game on the settings file, from its start to the case's end. A quiet
// interval goes by before the end, so that the store writes a single
// change at once.
void RunToTheEnd(const EndCase& c)
{
    CpuRendererGame game;
    GameAppFixture& f = game.f;
    f.Platform().UseSettingsStore(std::make_unique<FileSettingsStore>(kInterval));
    TestGameApp& app = f.StartLoaded();
    ASSERT_EQ(AppSettings::Key(app.mRegistryKey), kKey);
    // The start's values on the disk, as the loading thread puts them.
    GetPlatform().GetSettings().Flush();
    if (c.mAccelerationKept) {
        auto* options = dynamic_cast<COptionsMenu*>(f.ShowStanding(SCREEN_OPTIONS));
        ASSERT_TRUE(options != nullptr && options->mAccelerationBox != nullptr);
        ClickWidget(app, *options->mAccelerationBox);
        ASSERT_TRUE(app.IsHardware3DOn());
        f.Platform().GetFakeMessageBoxes().QueueAnswer(IDYES);
    }
    app.SetMusicVolume(0.37);
    app.SetSfxVolume(0.62);

    WrittenFiles written({ FileSettingsStore::FolderFor(kKey) });
    ASSERT_EQ(written.Watches(), 1);
    gWritten = &written;
    ASSERT_TRUE(WaitForFileToSettle(FileSettingsStore::FileFor(kKey), kInterval + std::chrono::milliseconds(50), 60));
    switch (c.mEnd) {
    case End::MenuExit:
        ASSERT_TRUE(f.ExitThroughTheMenu());
        break;
    case End::WindowClosed:
        app.MainWindowProc({ app.mHWnd->Id(), WM_CLOSE, 0, 0 });
        app.ProcessQueuedMessages(false);
        ASSERT_TRUE(app.mShutdown);
        break;
    case End::LostDisplay:
        gTree = f.mTree.Path();
        AddFatalExitHook(&NoteTheWritesAndRemoveTheTree);
        EndForLostDisplay();
    }
    f.Finish();
    NoteTheWrites();
    gWritten = nullptr;
}

class EndSettingsWrite : public ::testing::TestWithParam<EndCase> { };

} // namespace

TEST_P(EndSettingsWrite, IsOneWriteOfTheFinalValues)
{
    // The child of the lost display starts afresh and finds the parent's
    // folder through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const EndCase& c = GetParam();
    const ChildSharedFolder shared("KOLVI_END_SETTINGS_TEST_FOLDER");
    const ScopedVariable configHome("XDG_CONFIG_HOME", shared.Path() + "/config");
    gNotes = shared.Path() + "/writes.txt";
    if (c.mEnd == End::LostDisplay) {
#if defined(__SANITIZE_THREAD__)
        // The end through the fatal exit leaves the threads it stopped
        // unjoined, by design; races are still reported.
        const char* const tsan = std::getenv("TSAN_OPTIONS");
        const ScopedVariable noLeakReports(
            "TSAN_OPTIONS", std::string(tsan != nullptr ? tsan : "") + " report_thread_leaks=0");
#endif
        EXPECT_EXIT(RunToTheEnd(c), ::testing::ExitedWithCode(1), "");
    } else {
        RunToTheEnd(c);
        ASSERT_FALSE(HasFatalFailure());
    }

    EXPECT_EQ(ReadFileBytes(gNotes), std::to_string(c.mWrites) + "\n");
    const std::string file = ReadFileBytes(FileSettingsStore::FileFor(kKey));
    for (const char* line : { "InProgress=dword:0\n", "MusicVolume=dword:37\n", "SfxVolume=dword:62\n" })
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;
    EXPECT_EQ(file.find("Is3D=dword:1\n") != std::string::npos, c.mAccelerationKept) << file;
}

INSTANTIATE_TEST_SUITE_P(Ends, EndSettingsWrite, ::testing::ValuesIn(kEndCases),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.mName); });
