#include "support/game/GameAppTestSupport.h"

#include "game/foundation/GameOptions.h"
#include "game/foundation/Profiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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
