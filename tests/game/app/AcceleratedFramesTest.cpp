#include "platform/system/SystemPlatform.h"
#include "support/SurfacePicture.h"
#include "support/TempDir.h"
#include "support/game/GameAppTestSupport.h"

#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/DecorParallax.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameOptions.h"
#include "game/play/Game.h"
#include "game/play/PlayGlobals.h"
#include "platform/Platform.h"
#include "platform/gfx/DDScreen.h"
#include "platform/gfx/DDSurface.h"
#include "platform/sdl/d3d/SdlDirect3D.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

// The game's real application object on SDL's dummy video driver and
// software renderer, with acceleration switched on as a player switches it:
// frames of the main menu and of adventure level 1-1 in play are drawn by the
// renderer alone, neither reading the 3D target back into memory nor taking
// it up whole again, in a window (32-bit) and full screen (16-bit). The
// screen shows what the target holds.

namespace {

using namespace Kolvi;
using namespace KolviTest;

// The 3D library the system platform installed, with its counts.
SdlD3DSystem& SystemD3D()
{
    return dynamic_cast<SdlD3DSystem&>(GetD3DSystem());
}

struct DisplayCase {
    const char* mName;
    bool mFullScreen;
    int mBitCount; // of the frames the screen shows
};

void PrintTo(const DisplayCase& display, std::ostream* out)
{
    *out << display.mName;
}

const DisplayCase kCases[] = {
    { "Window32", false, 32 },
    { "FullScreen16", true, 16 },
};

// Sets an environment variable for its lifetime and puts back the old value.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value)
        : mName(name)
    {
        const char* old = std::getenv(name);
        mHad = old != nullptr;
        if (mHad)
            mOld = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (mHad)
            setenv(mName, mOld.c_str(), 1);
        else
            unsetenv(mName);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* mName;
    bool mHad = false;
    std::string mOld;
};

class AcceleratedFrames : public ::testing::TestWithParam<DisplayCase> {
protected:
    TempDir mHome; // settings, the player's files and the single-instance lock
    ScopedEnvironment mConfig { "XDG_CONFIG_HOME", mHome.Path() };
    ScopedEnvironment mData { "XDG_DATA_HOME", mHome.Path() };
    ScopedEnvironment mRuntime { "XDG_RUNTIME_DIR", mHome.Path() };
    std::unique_ptr<Platform> mPlatform = CreateSystemPlatform();
    DataTree mTree;
    std::unique_ptr<ScopedWorkingFolder> mFolder;
    std::unique_ptr<TestGameApp> mApp;

    void SetUp() override
    {
        chmod(mHome.Path().c_str(), 0700);
        InstallPlatform(mPlatform.get());
        KolviTest::ResetGameGlobals();
        PlayerProfile profile = MakeProfile("bench", 1);
        profile.mFullscreen = GetParam().mFullScreen ? 1 : 0;
        WritePlayerFile("profile.dat", ProfileFileBytes({ profile }, "bench"));
        mFolder = std::make_unique<ScopedWorkingFolder>(mTree.Path());
        mApp = std::make_unique<TestGameApp>();
        // The data tree is the program's folder.
        mApp->mProgramFolderSet = true;
        mApp->Init();
        ASSERT_TRUE(mApp->mInitialized);
        // The player switches acceleration on (the software renderer's own
        // test would not).
        mApp->Set3DAcceleration(true, true);
        ASSERT_TRUE(mApp->IsHardware3DOn());
        mApp->LoadingThreadProc();
    }

    void TearDown() override
    {
        if (mApp) {
            mApp->mLoadingThreadCompleted = true;
            // No question about keeping acceleration at the end.
            mApp->mUserChanged3DSetting = false;
        }
        mApp.reset();
        mFolder.reset();
        KolviTest::ResetGameGlobals();
        InstallPlatform(nullptr);
    }

    DDInterface& Display() { return *static_cast<DDInterface*>(mApp->mDDInterface); }

    // Runs updates until holds() (false when more than limit updates pass);
    // only the frames looked at are drawn.
    bool RunUntil(const std::function<bool()>& holds, int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (holds())
                return true;
            mApp->UpdateTick();
        }
        return holds();
    }

    // Frames of nine updates each; the read-backs and whole uploads they
    // cost.
    void Frames(int count, int& readBacks, int& uploads)
    {
        const int readBefore = SystemD3D().GetCounts().mReadBacks;
        const int uploadBefore = SystemD3D().GetCounts().mWholeUploads;
        for (int frame = 0; frame < count; ++frame) {
            for (int i = 0; i < 9; ++i)
                mApp->UpdateTick();
            mApp->mWidgetManager->MarkSubtreeDirty();
            ASSERT_TRUE(mApp->Draw());
        }
        readBacks = SystemD3D().GetCounts().mReadBacks - readBefore;
        uploads = SystemD3D().GetCounts().mWholeUploads - uploadBefore;
    }

    // The screen shows the draw surface's picture, pixel for pixel.
    void ExpectScreenShowsTheFrame()
    {
        KolviTest::SurfacePicture picture;
        ASSERT_TRUE(KolviTest::ReadSurfaceArgb(Display().mDrawSurface, picture));
        const std::vector<uint32_t>& frame = picture.mArgb;
        const int bits = picture.mBitCount;
        EXPECT_EQ(bits, GetParam().mBitCount);
        std::vector<uint32_t> shown;
        int width = 0;
        int height = 0;
        DDScreen* screen = mPlatform->GetGraphics().GetCurrentScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->ReadBack(shown, width, height));
        // Full screen fills a desktop of the same proportions: each pixel of
        // the frame is looked for under its centre.
        ASSERT_EQ(width * picture.mHeight, height * picture.mWidth);
        int differ = 0;
        for (int y = 0; y < picture.mHeight; ++y) {
            for (int x = 0; x < picture.mWidth; ++x) {
                const int sx = (2 * x + 1) * width / (2 * picture.mWidth);
                const int sy = (2 * y + 1) * height / (2 * picture.mHeight);
                const uint32_t a = shown[static_cast<size_t>(sy) * width + sx];
                const uint32_t b = frame[static_cast<size_t>(y) * picture.mWidth + x];
                // The screen widens narrow channels its own way; what matters
                // is that both are the same surface values.
                const int worst = bits == 32 ? 0 : 8;
                for (int shift = 0; shift <= 16; shift += 8) {
                    const int d
                        = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
                    if (d > worst || d < -worst) {
                        ++differ;
                        break;
                    }
                }
            }
        }
        EXPECT_EQ(differ, 0);
    }
};

} // namespace

TEST_P(AcceleratedFrames, MenusAndPlayStayInTheRenderer)
{
    // The logos, then the main menu in place.
    ASSERT_TRUE(RunUntil(
        [this]() { return mApp->GetScreen(SCREEN_MAIN_MENU) != nullptr && !mApp->mDecor->IsBusy(); }, 3000));
    int readBacks = -1;
    int uploads = -1;
    Frames(3, readBacks, uploads); // the first frames make the textures
    Frames(10, readBacks, uploads);
    EXPECT_EQ(readBacks, 0) << "main menu";
    EXPECT_EQ(uploads, 0) << "main menu";
    // The other screens of the menus, each slid in from the main menu.
    for (ScreenId screen : { SCREEN_OPTIONS, SCREEN_PLAYER, SCREEN_SCORES, SCREEN_HELP, SCREEN_MAP }) {
        mApp->ChangeScreen(SLIDE_LEFT, screen, SCREEN_MAIN_MENU, -1);
        ASSERT_TRUE(RunUntil([this]() { return !mApp->mDecor->IsBusy(); }, 1000)) << screen;
        Frames(2, readBacks, uploads);
        Frames(5, readBacks, uploads);
        EXPECT_EQ(readBacks, 0) << "screen " << screen;
        EXPECT_EQ(uploads, 0) << "screen " << screen;
        mApp->ChangeScreen(SLIDE_RIGHT, SCREEN_MAIN_MENU, screen, -1);
        ASSERT_TRUE(RunUntil([this]() { return !mApp->mDecor->IsBusy(); }, 1000)) << screen;
    }

    // Adventure 1-1 in play, the chains rolling in.
    gGameMode = MODE_ADVENTURE;
    mApp->ChangeScreen(SLIDE_LEFT, SCREEN_GAME, SCREEN_MAIN_MENU, -1);
    ASSERT_TRUE(RunUntil([this]() { return gCurrentGame != nullptr && !mApp->mDecor->IsBusy(); }, 3000));
    RunUntil([]() { return false; }, 600);
    Frames(3, readBacks, uploads);
    Frames(20, readBacks, uploads);
    EXPECT_EQ(readBacks, 0) << "play";
    EXPECT_EQ(uploads, 0) << "play";
    ExpectScreenShowsTheFrame();
}

INSTANTIATE_TEST_SUITE_P(Displays, AcceleratedFrames, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<DisplayCase>& info) { return std::string(info.param.mName); });
