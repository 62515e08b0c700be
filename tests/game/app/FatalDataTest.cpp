#include "support/game/GameAppTestSupport.h"

#include "game/app/RunGame.h"
#include "game/foundation/GameGlobals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The whole program run from its entry on a data tree that lacks one of the
// first stage's pictures, or holds one that cannot be read: one fatal box
// naming the file, no landscape ever drawn, status 1.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// Notes whether the landscape ever existed while the program ran.
class WatchedGameApp : public TestGameApp {
public:
    explicit WatchedGameApp(bool& sawLandscape)
        : mSawLandscape(sawLandscape)
    {
    }
    void Start() override
    {
        Watch();
        TestGameApp::Start();
        Watch();
    }
    bool Update() override
    {
        Watch();
        return TestGameApp::Update();
    }
    void Shutdown() override
    {
        Watch();
        TestGameApp::Shutdown();
    }

private:
    // The landscape draws nothing before loading is complete.
    void Watch() { mSawLandscape = mSawLandscape || (mDecor != nullptr && IsLoadingComplete()); }
    bool& mSawLandscape;
};

struct BrokenFile {
    const char* mFile; // below data/images/layer/stage0/
    bool mGarbage; // replaced by bytes no reader takes; else removed
};

class FatalData : public ::testing::TestWithParam<BrokenFile> { };

} // namespace

TEST_P(FatalData, AFirstStagePictureTheProgramCannotLoadEndsItWithThePath)
{
    GameAppFixture f;
    const std::string file = std::string("data/images/layer/stage0/") + GetParam().mFile;
    if (GetParam().mGarbage)
        f.mTree.Write(file, "\x89PNG\r\n\x1a\nnot a picture");
    else
        f.mTree.Remove(file);
    bool sawLandscape = false;
    RunGameOptions options;
    options.mProgramFolder = f.mTree.Path();
    options.mMakeApp = [&sawLandscape]() { return std::make_unique<WatchedGameApp>(sawLandscape); };
    EXPECT_EQ(RunGame(options), 1);
    EXPECT_FALSE(sawLandscape);
    // The box names the picture as the game asks for it, without its extension.
    EXPECT_EQ(f.FatalBoxes(), std::vector<std::string>({ file.substr(0, file.size() - 4) }));
    EXPECT_EQ(f.Platform().GetFakeMessageBoxes().mShown.size(), 1u);
}

// The first file the stage loads, and one late in its order that is there
// but no picture.
INSTANTIATE_TEST_SUITE_P(Pictures, FatalData,
    ::testing::Values(BrokenFile { "layer0.png", false }, BrokenFile { "el/connector1.png", true }),
    [](const ::testing::TestParamInfo<BrokenFile>& info) {
        return std::string(info.param.mGarbage ? "Unreadable" : "Missing") + std::to_string(info.index);
    });
