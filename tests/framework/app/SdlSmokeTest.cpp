#include "framework/app/KolviAppBase.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"
#include "platform/system/SystemPlatform.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>

using namespace Kolvi;

namespace {

// The real application on the system platform (SDL's dummy video driver in
// tests): a widget asks for the window to close after a few hundred updates.
class SmokeApp : public KolviAppBase {
public:
    std::atomic<int> mLoadingRuns { 0 };

    bool SkipChangeDirectory(const std::string&) override { return true; }
    void LoadingThreadProc() override
    {
        mNumLoadingThreadTasks = 3;
        for (int i = 0; i < 3; ++i)
            ++mCompletedLoadingThreadTasks;
        ++mLoadingRuns;
    }
};

class Closer : public Widget {
public:
    int mCloseAt = 300;
    bool mPosted = false;

    void Update() override
    {
        Widget::Update();
        MarkDirty();
        if (!mPosted && mUpdateCount >= mCloseAt && gAppBase->mLoaded) {
            mPosted = true;
            GetPlatform().GetWindows().PostMessage({ gAppBase->mHWnd->Id(), WM_CLOSE, 0, 0 });
        }
    }
};

} // namespace

TEST(SdlSmoke, TheApplicationRunsAndShutsDownCleanly)
{
    // Installed for the rest of the program, as the program's main does.
    InstallSystemPlatform();
    auto* app = new SmokeApp();
    app->mOnlyAllowOneCopyToRun = false;
    app->mUpdateMultiplier = 4.0; // 2.5 ms updates keep the run short
    app->Init();
    ASSERT_TRUE(app->mInitialized);
    ASSERT_TRUE(app->mHWnd);

    auto* closer = new Closer();
    closer->Resize(0, 0, 50, 50);
    app->mWidgetManager->AddWidget(closer);
    app->Start();

    EXPECT_TRUE(app->mShutdown);
    EXPECT_TRUE(app->mDemoCloseSeen);
    EXPECT_GE(closer->mUpdateCount, 300);
    EXPECT_EQ(app->mLoadingRuns, 1);
    EXPECT_TRUE(app->mLoaded);
    EXPECT_EQ(app->GetLoadingProgress(), 1.0);
    EXPECT_GT(app->mDrawCount, 0);

    app->mWidgetManager->RemoveWidget(closer);
    delete closer;
    delete app;
    EXPECT_EQ(gAppBase, nullptr);
}

// A sound driver that cannot open: the application starts with a silent
// sound manager and runs as before.
TEST(SdlSmoke, WithoutASoundDeviceTheApplicationRunsSilently)
{
    // Installed for the rest of the program, as the program's main does.
    InstallSystemPlatform();
    const char* old = getenv("SDL_AUDIODRIVER");
    const std::string saved = old != nullptr ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto* app = new SmokeApp();
    app->mOnlyAllowOneCopyToRun = false;
    app->mUpdateMultiplier = 4.0;
    app->Init();
    ASSERT_TRUE(app->mInitialized);
    ASSERT_NE(app->mSoundManager, nullptr);
    EXPECT_FALSE(app->mSoundManager->Initialized());
    auto* closer = new Closer();
    closer->mCloseAt = 30;
    closer->Resize(0, 0, 50, 50);
    app->mWidgetManager->AddWidget(closer);
    app->PlaySoundEffect(0);
    app->Start();
    EXPECT_TRUE(app->mShutdown);
    EXPECT_GE(closer->mUpdateCount, 30);
    app->mWidgetManager->RemoveWidget(closer);
    delete closer;
    delete app;
    if (old != nullptr)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}
