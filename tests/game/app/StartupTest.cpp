/*
 * Puts globals, a profile or a data file into a chosen state, then constructs or starts the
 * application and checks what it took over. Make only constructs, which is enough for the header's
 * values; Start goes on through initialization, and Load runs the loading work that start-up
 * leaves for later. The option globals are shared by the whole process, so tests set them before
 * the start to values the start has to change. A fatal start-up surfaces as a FakeExit exception
 * carrying the exit code, next to a recorded fatal box.
 */
#include "support/game/GameAppTestSupport.h"

#include "framework/raster/RasterFillTable.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/DecorParallax.h"
#include "game/app/RunGame.h"
#include "game/foundation/DataWriters.h"
#include "game/foundation/DecorLayer.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/Profiles.h"

#include "platform/fake/FakeDirect3D.h"
#include "platform/gfx/DDAdapter.h"

#include <gtest/gtest.h>

#include <cstring>

// Construction and start-up of the application object: what the data file's
// header and the profile give it, and the fatal start-ups.

namespace {

using namespace Kolvi;
using namespace KolviTest;

PlayerProfile Profile(const char* name, int adventureStage)
{
    PlayerProfile profile = MakeProfile(name, adventureStage);
    profile.mFullscreen = 0;
    profile.mAcceleration = 0;
    profile.mMusicVolume = 0.25f;
    profile.mSoundVolume = 0.75f;
    return profile;
}

// Encodes a header as the bytes of a data file. The sizes go in unchecked, which lets a test ask
// for a width of 0. The strings are copied with strcpy and have to fit the header's arrays with
// their terminator.
std::string HeaderFile(const char* name, const char* subtitle, const char* prefix, int width, int height)
{
    DataFileHeader header;
    header.mWidth = width;
    header.mHeight = height;
    std::strcpy(header.mProductName, name);
    std::strcpy(header.mSubtitle, subtitle);
    std::strcpy(header.mKeyPrefix, prefix);
    std::strcpy(header.mTextTableName, "vorns");
    std::string bytes;
    EncodeDataFile(header, bytes);
    return bytes;
}

bool StartsWith(const std::string& text, const std::string& start)
{
    // compare clamps the count to the text's length, so a text shorter than the start compares
    // unequal and does not throw.
    return text.compare(0, start.size(), start) == 0;
}

} // namespace

TEST(GameAppStart, FirstRunWithoutProfileTakesTheDefaults)
{
    GameAppFixture f;
    // These four are the opposite of, or at least different from, what is expected below; a start
    // that left them alone would fail.
    gOptionFullscreen = 0;
    gOptionCustomCursor = 0;
    gOptionAcceleration = 1;
    gGameMode = 2;
    TestGameApp& app = f.Start();
    EXPECT_EQ(app.mStage, 0);
    EXPECT_EQ(gOptionFullscreen, 1);
    EXPECT_EQ(gOptionCustomCursor, 1);
    // The fake display has no 3D device: the 3D test fails and a new player
    // starts without acceleration.
    EXPECT_FALSE(app.IsHardware3DOn());
    EXPECT_EQ(gOptionAcceleration, 0);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.5);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.7);
    EXPECT_EQ(gGameMode, 0);
    // One mode was set. Across these tests the first character is 1 in the run with fullscreen off
    // and the second is 1 in the run with acceleration on.
    EXPECT_EQ(app.mScreenModes, std::vector<std::string>({ "000" }));
    EXPECT_EQ(app.mExitStatus, 0);
    EXPECT_TRUE(f.FatalBoxes().empty());
    // Start-up ends with the company logo in front of the landscape.
    ASSERT_NE(app.mCompanyLogoScreen, nullptr);
    ASSERT_NE(app.mDecor, nullptr);
    EXPECT_EQ(app.mWidgetManager->mWidgets.front(), static_cast<Widget*>(app.mDecor));
    f.Load();
    EXPECT_TRUE(IsLoadingComplete());
    // With no profile there is no level to decorate, so loading completes without building
    // decorations.
    EXPECT_EQ(gDecorState.load(), DECOR_UNSET);
    EXPECT_TRUE(gDecorFront.Empty());
}

TEST(GameAppStart, ANewPlayerGetsAccelerationOnlyWhereTheThreeDTestSwitchesItOn)
{
    struct Case {
        const char* mCard;
        uint8_t mAcceleration;
    };
    // A card the test recommends, and a renderer that draws on the CPU.
    for (const Case& c : { Case { "NVIDIA GeForce2 MX", 1 }, Case { "llvmpipe (LLVM 15.0.6, 256 bits)", 0 } }) {
        FakeD3DSystem d3d;
        d3d.GetConfig().mRasterize = true;
        // Installed before the fixture is made and, by reverse destruction, removed only after the
        // fixture is gone.
        ScopedD3DSystem installed(&d3d);
        GameAppFixture f;
        // The card has to be described before Start, since the 3D test runs during it.
        DDAdapterConfig& config = f.Platform().GetGraphics().GetConfig();
        config.mIdentifier.mDescription = c.mCard;
        config.mVideoMemory = 64u << 20;
        // Starts from the wrong answer: 0 where the card should switch acceleration on, 1 where it
        // should not.
        gOptionAcceleration = 1 - c.mAcceleration;
        TestGameApp& app = f.Start();
        EXPECT_EQ(gOptionAcceleration, c.mAcceleration) << c.mCard;
        EXPECT_EQ(app.IsHardware3DOn(), c.mAcceleration == 1) << c.mCard;
        EXPECT_EQ(app.mScreenModes, std::vector<std::string>({ c.mAcceleration == 1 ? "010" : "000" })) << c.mCard;
        EXPECT_TRUE(f.FatalBoxes().empty()) << c.mCard;
    }
}

TEST(GameAppStart, ProfileOnAdventureStageThreeStartsOnStageTwoArt)
{
    GameAppFixture f;
    f.mTree.Write("profile.dat", ProfileFileBytes({ Profile("Ann", 3) }, "Ann"));
    TestGameApp& app = f.Start();
    // The profile counts stages from 1 and the art from 0, so a stored 3 becomes 2.
    EXPECT_EQ(app.mStage, 2);
    EXPECT_EQ(gOptionFullscreen, 0);
    EXPECT_EQ(gOptionAcceleration, 0);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.25);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.75);
    EXPECT_EQ(app.mScreenModes, std::vector<std::string>({ "100" }));
    // Counts the stage images loaded so far and checks on the way that each comes from stage2. It
    // reads the growing list anew at each call, so the count before loading and the one after can
    // be compared.
    auto stageLoads = [&app]() {
        int loads = 0;
        for (const std::string& path : app.ImageLoads()) {
            if (StartsWith(path, "data/images/layer/")) {
                ++loads;
                EXPECT_TRUE(StartsWith(path, "data/images/layer/stage2/")) << path;
            }
        }
        return loads;
    };
    // The first frame needs none of the stage art: the loading thread reads
    // it, first of all, while the company logo shows on black.
    EXPECT_EQ(stageLoads(), 0);
    EXPECT_EQ(app.mStageLayers[2][0], nullptr);
    ASSERT_NE(app.mDecor, nullptr);
    f.Load();
    // The full set of one stage, palms included; a second stage loaded beside it would raise the
    // count.
    EXPECT_EQ(stageLoads(), 61);
    EXPECT_NE(app.mStageLayers[2][0], nullptr);
    EXPECT_TRUE(IsLoadingComplete());
}

TEST(GameAppStart, DamagedProfileValuesStartOnTheFirstStageAndStayStored)
{
    for (int stored : { 0, 6, -1, 1000 }) {
        GameAppFixture f;
        // The stored current name matches none: the first profile is current.
        f.mTree.Write("profile.dat", ProfileFileBytes({ Profile("Bo", stored), Profile("Cy", 2) }, "Nobody"));
        TestGameApp& app = f.Start();
        // A bad number is not pulled to the nearest stage: 6 would be index 5, and it too gives 0.
        EXPECT_EQ(app.mStage, 0) << stored;
        ASSERT_TRUE(HasCurrentProfile());
        EXPECT_STREQ(gCurrentProfile->mName, "Bo");
        // The fallback applies to the running application only; the profile keeps the number it
        // was read with.
        EXPECT_EQ(gCurrentProfile->mStage[MODE_ADVENTURE], stored);
    }
}

TEST(GameAppStart, ConstructionTakesTheHeader)
{
    GameAppFixture f;
    f.mTree.Write("data/vorns.ddm", HeaderFile("Vorns", "Sample", "Soft\\", 800, 600));
    // A value the constructor has to replace. The fill table is emptied for the same reason,
    // through references so that the entries themselves are cleared.
    gCursorKind = 9;
    for (RasterFillFunction& entry : gRasterFillTable)
        entry = nullptr;
    TestGameApp& app = f.Make();
    EXPECT_EQ(app.mTitle, "Vorns - Sample");
    EXPECT_EQ(app.mProductName, "Vorns");
    EXPECT_EQ(app.mProductVersion, "Sample");
    // The key is prefix and product name joined as they are; the separator comes from the prefix.
    EXPECT_EQ(app.mRegistryKey, "Soft\\Vorns");
    EXPECT_EQ(app.mWidth, 800);
    EXPECT_EQ(app.mHeight, 600);
    EXPECT_EQ(gCursorKind, 3);
    EXPECT_FALSE(app.mDebugKeysOn);
    EXPECT_TRUE(app.mAutoEnable3D);
    for (RasterFillFunction entry : gRasterFillTable)
        EXPECT_NE(entry, nullptr);
    // Nothing shown before Init.
    EXPECT_FALSE(app.mHWnd);
}

TEST(GameAppStart, AnUnreadableDataFileEndsBeforeAnyWindowWithStatusOne)
{
    // An empty file, one of three bytes, one of twelve bytes that are mostly zero, and two
    // complete headers whose size is out of range: a width of 0 and a height of 100000.
    const std::vector<std::string> files = { "", "VOR", "VORN" + std::string(8, '\0'),
        HeaderFile("Vorns", "Sample", "Soft\\", 0, 600), HeaderFile("Vorns", "Sample", "Soft\\", 800, 100000) };
    // Runs one round past the list: with five contents, round 5 is the file that does not exist.
    for (size_t i = 0; i <= files.size(); ++i) {
        GameAppFixture f;
        if (i == files.size())
            f.mTree.Remove("data/vorns.ddm");
        else
            f.mTree.Write("data/vorns.ddm", files[i]);
        TestGameApp& app = f.Make();
        // Stays -1 if Init returns normally, so a start that wrongly succeeds differs from an exit
        // with any status the test expects.
        int code = -1;
        try {
            app.Init();
        } catch (const FakeExit& exit) {
            code = exit.mCode;
        }
        EXPECT_EQ(code, 1) << i;
        EXPECT_EQ(app.mExitStatus, 1);
        EXPECT_FALSE(app.mHWnd) << i;
        ASSERT_EQ(f.FatalBoxes().size(), 1u) << i;
        EXPECT_NE(f.FatalBoxes()[0].find("data/vorns.ddm"), std::string::npos) << f.FatalBoxes()[0];
    }
}

TEST(GameAppStart, FrameworkStartExitsEndWithStatusOne)
{
    // The manifest that cannot be read, and a "Loading" group without its
    // start sound.
    for (int kind = 0; kind < 2; ++kind) {
        GameAppFixture f;
        if (kind == 0)
            f.mTree.Remove("data/data.xml");
        else
            f.mTree.Write("data/data.xml",
                "<ResourceManifest><Resources id=\"Loading\"></Resources><Resources id=\"Game\"></Resources>"
                "</ResourceManifest>");
        int code = -1;
        try {
            // The exception leaves Start before it can return an application, so only the exit
            // code and the fixture's boxes can be checked.
            f.Start();
        } catch (const FakeExit& exit) {
            code = exit.mCode;
        }
        EXPECT_EQ(code, 1) << kind;
        EXPECT_EQ(f.FatalBoxes().size(), 1u) << kind;
    }
}

TEST(GameAppStart, TheEntryChangesToTheProgramFolderBeforeTheDataIsRead)
{
    GameAppFixture f;
    // Without its data file the run ends soon after construction, which is all this test needs.
    f.mTree.Remove("data/vorns.ddm");
    RunGameOptions options;
    options.mProgramFolder = "/games/vorns";
    std::string folderAtConstruction;
    options.mMakeApp = [&]() {
        // Noted from inside the factory: this shows that the folder had changed before the
        // application existed, which a look after RunGame could not.
        folderAtConstruction = f.Platform().GetFakeProcess().mWorkingFolder;
        return std::make_unique<TestGameApp>();
    };
    int code = -1;
    try {
        RunGame(options);
    } catch (const FakeExit& exit) {
        code = exit.mCode;
    }
    EXPECT_EQ(code, 1);
    EXPECT_EQ(folderAtConstruction, "/games/vorns");
    // Without a folder of its own the program file's folder is taken.
    RunGameOptions plain;
    plain.mMakeApp = [] { return std::make_unique<TestGameApp>(); };
    // This run ends in the same exit; only the folder it left behind matters.
    try {
        RunGame(plain);
    } catch (const FakeExit&) {
    }
    EXPECT_EQ(f.Platform().GetFakeProcess().mWorkingFolder, "/opt/vorns");
}
