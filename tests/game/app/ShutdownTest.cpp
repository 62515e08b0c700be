#include "support/game/GameAppTestSupport.h"

#include "game/foundation/BaseMenu.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/FlyerSet.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/Particles.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/PlayGlobals.h"
#include "platform/Message.h"
#include "platform/Win32Codes.h"
#include "support/ChildSharedFolder.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// What the application object leaves behind at exit.

namespace {

using namespace Kolvi;
using namespace KolviTest;

void WriteProfile(const DataTree& tree, uint8_t fullscreen)
{
    PlayerProfile profile = MakeProfile("Ann", 1);
    profile.mFullscreen = fullscreen;
    tree.Write("profile.dat", ProfileFileBytes({ profile }, "Ann"));
}

constexpr size_t kFullscreenByte = 16 + 12; // the file header, then the name

} // namespace

TEST(GameAppShutdown, TheRealWindowModeIsStoredInTheProfile)
{
    struct Case {
        uint8_t mOption;
        bool mWindowedAtExit;
        char mStored;
    };
    for (const Case& c : { Case { 1, true, 0 }, Case { 0, false, 1 }, Case { 1, false, 1 } }) {
        GameAppFixture f;
        WriteProfile(f.mTree, c.mOption);
        TestGameApp& app = f.Start();
        f.Load();
        app.mIsWindowed = c.mWindowedAtExit;
        f.Finish();
        const std::string file = ReadFileBytes(f.mTree.File("profile.dat"));
        ASSERT_GT(file.size(), kFullscreenByte);
        EXPECT_EQ(file[kFullscreenByte], c.mStored) << int(c.mOption);
        EXPECT_FALSE(std::filesystem::exists(f.mTree.File("highscore.dat")));
    }
}

TEST(GameAppShutdown, WithoutAProfileNothingIsStored)
{
    GameAppFixture f;
    TestGameApp& app = f.Start();
    app.mIsWindowed = true;
    f.Finish();
    EXPECT_EQ(gOptionFullscreen, 1);
    EXPECT_FALSE(std::filesystem::exists(f.mTree.File("highscore.dat")));
}

TEST(GameAppShutdown, PlayUrlOpensOnlyThroughTheSafeOpener)
{
    struct Case {
        const char* mFile; // null: none
        std::vector<std::string> mOpened;
    };
    const Case cases[] = {
        { "[InternetShortcut]\r\nURL=https://example.com/play\r\n", { "https://example.com/play" } },
        { nullptr, {} },
        { "[InternetShortcut]\r\nURL=file:///etc/passwd\r\n", {} },
        { "[InternetShortcut]\r\nURL=http://a.b/x; rm -rf /\r\n", {} },
    };
    for (const Case& c : cases) {
        GameAppFixture f;
        if (c.mFile != nullptr)
            f.mTree.Write("play.url", c.mFile);
        f.Start();
        EXPECT_TRUE(f.Platform().GetFakeUrlOpener().mLaunched.empty());
        f.Finish();
        EXPECT_EQ(f.Platform().GetFakeUrlOpener().mLaunched, c.mOpened) << (c.mFile ? c.mFile : "none");
    }
}

TEST(GameAppShutdown, NothingLeftBehindPointsAtTheApplicationsImages)
{
    GameAppFixture f;
    WriteProfile(f.mTree, 1);
    TestGameApp& app = f.Start();
    f.Load();
    app.HideCompanyLogo();
    ASSERT_TRUE(app.ShowScreen(SCREEN_MAIN_MENU, SLIDE_LEFT, -1));
    for (int tick = 0; tick < 200 && app.GetScreen(SCREEN_MAIN_MENU)->mSlideX != 0; ++tick)
        f.Tick();
    // A click pops a vorn of the menu's flock: bursts of the shared images.
    const auto& row = app.GetScreen(SCREEN_MAIN_MENU)->mFlock.mRows.at(0);
    ASSERT_FALSE(row.empty());
    const int x = static_cast<int>(row.front().mX) + 18;
    const int y = static_cast<int>(row.front().mY) + 18;
    app.MainWindowProc({ app.mHWnd->Id(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, y) });
    app.MainWindowProc({ app.mHWnd->Id(), WM_LBUTTONUP, 0, MakeLParam(x, y) });
    app.ProcessQueuedMessages(false);
    ASSERT_EQ(gParticleEffect.mEmitters.size(), 3u);
    // The grey picture of a lost arcade level, as the game keeps it.
    gGreyScreen = app.CopyScreenImage();
    ASSERT_NE(gGreyScreen, nullptr);
    ASSERT_NE(FONT_GENERAL, nullptr);
    // The first level's decorations, of the shared layout's images.
    ASSERT_FALSE(gDecorBack.Empty() && gDecorFront.Empty());

    f.Finish();
    EXPECT_TRUE(gParticleEffect.mEmitters.empty());
    for (const DecorLayer* layer : { &gDecorBack, &gDecorFront, &gPrevDecorBack, &gPrevDecorFront })
        EXPECT_TRUE(layer->Empty());
    EXPECT_EQ(gDecorState.load(), DECOR_UNSET);
    EXPECT_EQ(FONT_GENERAL, nullptr);
    EXPECT_EQ(gMenuFlyers, nullptr);
    EXPECT_EQ(gLeavingVorns, nullptr);
    EXPECT_EQ(gGameFlyers, nullptr);
    // An image of a display that is gone cannot be deleted any more.
    EXPECT_EQ(gGreyScreen, nullptr);
    gGreyScreen = nullptr;
}

TEST(GameAppShutdown, ARefusedProfileFileIsMovedAsideOrLeftAsItWas)
{
    const std::string refused("\x01\0\0\0Ann", 7); // shorter than the header
    for (const bool renameFails : { false, true }) {
        SCOPED_TRACE(renameFails ? "the rename fails" : "the rename works");
        GameAppFixture f;
        f.mTree.Write("profile.dat", refused);
        f.Start();
        f.Load();
        FakeFiles& files = f.Platform().GetFakeFiles();
        if (renameFails)
            files.FailAt(FakeFiles::FILES_RENAME);
        f.Finish();
        EXPECT_EQ(files.GetCalls().back(), "Rename profile.dat profile.dat.bak");
        if (renameFails) {
            EXPECT_EQ(ReadFileBytes(f.mTree.File("profile.dat")), refused);
            EXPECT_FALSE(std::filesystem::exists(f.mTree.File("profile.dat.bak")));
        } else {
            EXPECT_EQ(ReadFileBytes(f.mTree.File("profile.dat.bak")), refused);
            EXPECT_NE(ReadFileBytes(f.mTree.File("profile.dat")), refused);
        }
    }
}

namespace {

// The folder where the child below notes what the application's settings
// hold at its end and copies the profile file, for the parent to read.
std::string gLostDisplayNotes;

void NoteTheEnd()
{
    int inProgress = -1;
    if (gAppBase != nullptr)
        gAppBase->ReadRegistryInt("InProgress", inProgress);
    std::FILE* file = std::fopen((gLostDisplayNotes + "/settings.txt").c_str(), "w");
    if (file != nullptr) {
        std::fprintf(file, "InProgress=%d\n", inProgress);
        std::fclose(file);
    }
    // The working folder is the fixture's program folder.
    std::filesystem::copy_file("profile.dat", gLostDisplayNotes + "/profile.dat");
}

} // namespace

// The display server goes away under the running game: the window system
// ends it from inside its display library. What closing the window writes
// is written (the profile with the window mode the run ended in, the
// settings with the run no longer in progress), the process ends with
// status 1 and one line on stderr.
TEST(GameAppShutdown, ALostDisplayEndsTheRunWithItsExitWrites)
{
    // The child starts afresh and finds the parent's folder through the
    // environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildSharedFolder shared("KOLVI_LOST_DISPLAY_TEST_FOLDER");
    const std::string& folder = shared.Path();
    gLostDisplayNotes = folder;
    GameAppFixture f;
    WriteProfile(f.mTree, 1);
    EXPECT_EXIT(
        {
            TestGameApp& app = f.Start();
            f.Load();
            app.mIsWindowed = true;
            AddFatalExitHook(&NoteTheEnd);
            EndForLostDisplay();
        },
        ::testing::ExitedWithCode(1), "^The connection to the display server was lost: the program ends.\n$");
    const std::string file = ReadFileBytes(folder + "/profile.dat");
    ASSERT_GT(file.size(), kFullscreenByte);
    EXPECT_EQ(file[kFullscreenByte], 0);
    EXPECT_EQ(ReadFileBytes(folder + "/settings.txt"), "InProgress=0\n");
}
