/*
 * Builds the expected list of image paths by hand and holds it against the paths the application
 * recorded while loading. Each test prepares or removes files in the fixture's tree first and then
 * starts the application, because the files have to be in place before they are read. From there a
 * stage is loaded in one of three ways: directly through LoadStageArt, by the loading pass behind
 * f.Load, or through ChangeStage. The failure cases then read the fatal boxes, the shutdown flag
 * and the image pointers to see how far loading came.
 */
#include "support/game/GameAppTestSupport.h"

#include "framework/graphics/MemoryImage.h"
#include "framework/imagefiles/ImageLib.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/GameGlobals.h"

#include <gtest/gtest.h>

// One stage's art: the files in their order, palettized; optional palms; a
// missing required image.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// The result is compared as a whole vector, so the order here is part of the check: moving a group
// or a name fails the test even when the same files load. Paths carry no extension.
std::vector<std::string> ExpectedStageFiles(int stage)
{
    const std::string folder = "data/images/layer/stage" + std::to_string(stage) + "/";
    std::vector<std::string> files;
    for (int i = 0; i < 3; ++i)
        files.push_back(folder + "layer" + std::to_string(i));
    for (int i = 0; i < 5; ++i)
        files.push_back(folder + "stolb/stolb" + std::to_string(i));
    for (const char* piece : { "ballss", "ballss_1", "h", "h_1", "v", "v_1", "part1", "part1_1", "part2", "part1_2",
             "part3", "part1_3", "part4", "part1_4", "part5", "part1_5", "part6", "part1_6" })
        files.push_back(folder + "el/" + piece);
    for (const char* row : { "horizontal", "vertical", "45", "135" }) {
        // Five images to a tube row: horizontal gives c, l, lt, r, rt and the other three give c,
        // t, tt, b, bt. Four rows make 20 files.
        const std::string base = folder + "el/tube_" + row + "_";
        const bool horizontal = std::string(row) == "horizontal";
        for (const char* part : { "c", horizontal ? "l" : "t", horizontal ? "lt" : "tt", horizontal ? "r" : "b",
                 horizontal ? "rt" : "bt" })
            files.push_back(base + part);
    }
    // File numbers start at 1 while the image array starts at 0, so connector5 belongs to index 4.
    for (int i = 1; i <= 8; ++i)
        files.push_back(folder + "el/connector" + std::to_string(i));
    for (const char* name : { "warning", "deadline", "deadline_connector", "palm_leaf", "palm_leafs_back",
             "palm_leafs_front", "palm_shadow" })
        files.push_back(folder + name);
    return files;
}

bool IsPalettized(Image* image)
{
    // The cast of a null image gives null, so an image that did not load counts as not palettized
    // instead of crashing the test.
    auto* memory = dynamic_cast<MemoryImage*>(image);
    return memory != nullptr && memory->mPaletteIndices != nullptr;
}

} // namespace

TEST(GameAppStageArt, OneStageLoadsInItsOrderAndIsPalettized)
{
    GameAppFixture f;
    // A layer of two colours becomes indices and a palette.
    ImageLib::Image few(64, 16);
    for (int i = 0; i < 64 * 16; ++i)
        few.mPixels[i] = i % 3 == 0 ? 0xFF102030u : 0xFFA0B0C0u;
    ASSERT_TRUE(ImageLib::WritePNG(f.mTree.File("data/images/layer/stage3/layer0.png"), &few));
    TestGameApp& app = f.Start();
    // Forgets what start-up itself loaded, so that the comparison below sees this one call only.
    app.ClearImageLoads();
    ASSERT_TRUE(app.LoadStageArt(3));
    EXPECT_EQ(app.ImageLoads(), ExpectedStageFiles(3));
    // 3 layers, 5 stolb, 18 pieces, 20 tubes, 8 connectors and 3 of the last group make 57; the
    // four palm images are the optional rest.
    EXPECT_EQ(ExpectedStageFiles(3).size(), 57u + 4u);
    EXPECT_TRUE(IsPalettized(app.mStageLayers[3][0]));
    EXPECT_EQ(app.mStageLayers[3][0]->mWidth, 64);
    EXPECT_NE(app.mTrackPieceImages[3][17], nullptr);
    EXPECT_NE(app.mTubeImages[3][3][4], nullptr);
    EXPECT_NE(app.mConnectorImages[3][7], nullptr);
    EXPECT_NE(app.mDeadlineConnectorImages[3], nullptr);
    EXPECT_NE(app.mPalmShadow[3], nullptr);
    app.FreeStageArt(3);
    EXPECT_EQ(app.mStageLayers[3][0], nullptr);
    EXPECT_EQ(app.mTrackPieceImages[3][17], nullptr);
    EXPECT_EQ(app.mPalmShadow[3], nullptr);
}

TEST(GameAppStageArt, AStageWithoutPalmsLoads)
{
    GameAppFixture f;
    for (const char* palm : { "palm_leaf", "palm_leafs_back", "palm_leafs_front", "palm_shadow" })
        f.mTree.Remove(std::string("data/images/layer/stage1/") + palm + ".png");
    TestGameApp& app = f.Start();
    ASSERT_TRUE(app.LoadStageArt(1));
    EXPECT_EQ(app.mPalmLeaf[1], nullptr);
    EXPECT_EQ(app.mPalmShadow[1], nullptr);
    EXPECT_NE(app.mWarningImages[1], nullptr);
    EXPECT_TRUE(f.FatalBoxes().empty());
}

TEST(GameAppStageArt, AMissingRequiredImageStopsTheStartWithItsPath)
{
    GameAppFixture f;
    f.mTree.Remove("data/images/layer/stage0/el/connector5.png");
    TestGameApp& app = f.Start();
    // The loading thread reads the stage art first of all.
    EXPECT_TRUE(f.FatalBoxes().empty());
    f.Load();
    EXPECT_EQ(f.FatalBoxes(), std::vector<std::string>({ "data/images/layer/stage0/el/connector5" }));
    EXPECT_TRUE(app.mShutdownRequested);
    EXPECT_EQ(app.mExitStatus, 1);
    // Loading stops there: the landscape never draws, the logo stays on black.
    EXPECT_FALSE(IsLoadingComplete());
    EXPECT_FALSE(gLoadingCompleteLogo.load());
    EXPECT_EQ(app.mSharedLayout->mCount, 0);
    // What loaded before stays until the exit frees it.
    EXPECT_NE(app.mConnectorImages[0][3], nullptr);
    // 50 files come before connector5 in the order (3 + 5 + 18 + 20 + 4). Index 3 is therefore
    // filled, index 4 is the failure, and the warning image, which follows the connectors, is
    // never reached.
    EXPECT_EQ(app.mConnectorImages[0][4], nullptr);
    EXPECT_EQ(app.mWarningImages[0], nullptr);
}

TEST(GameAppStageArt, AFailedStageChangeStartsNoCrossFade)
{
    GameAppFixture f;
    f.mTree.Remove("data/images/layer/stage4/deadline.png");
    TestGameApp& app = f.Start();
    // The landscape is idle here, so the change reads the art within this call and the failure is
    // visible without a tick.
    app.ChangeStage(4);
    EXPECT_EQ(f.FatalBoxes(), std::vector<std::string>({ "data/images/layer/stage4/deadline" }));
    EXPECT_FALSE(app.mDecor->mFading);
    EXPECT_TRUE(app.mShutdownRequested);
    EXPECT_EQ(app.mStage, 0);
}
