#include "AppTestSupport.h"

#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

// The crash's steps that call the window system (the window hidden, the
// pointer shown) belong to the main thread: a crash on another thread has
// the main thread take them at its next look at its messages, and leaves a
// main thread that does not look alone.

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Music whose volume changes are noted with the thread that made them.
class ThreadNotingMusic : public MusicInterface {
public:
    std::vector<double> mVolumes;
    std::vector<uint32_t> mThreads;
    void SetVolume(double volume) override
    {
        mVolumes.push_back(volume);
        mThreads.push_back(CurrentThreadId());
    }
};

struct CrashingApp : AppFixture {
    ThreadNotingMusic* mMusic = new ThreadNotingMusic();

    CrashingApp()
    {
        delete mApp->mMusicInterface;
        mApp->mMusicInterface = mMusic;
        mApp->mHWnd->Show(SHOW_NORMAL);
        mApp->mMouseIn = true;
        mApp->mCursorNum = 1; // the hand, until the crash
        mApp->ApplyCursor();
    }
    ~CrashingApp()
    {
        delete mApp->mMusicInterface;
        mApp->mMusicInterface = nullptr;
    }
};

} // namespace

TEST(CrashSteps, ACrashOnAnotherThreadHasTheMainThreadHideTheWindowAndShowTheArrow)
{
    CrashingApp f;
    TestApp& app = *f.mApp;
    ASSERT_NE(f.Windows().GetCursor(), app.GetSystemCursor(SYSTEM_CURSOR_ARROW));
    std::atomic<bool> prepared { false };
    std::thread crashing([&] {
        app.PrepareForCrash();
        prepared = true;
    });
    // The main loop's steps, as long as the crash takes (a bound that is
    // never reached).
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!prepared && std::chrono::steady_clock::now() < giveUp)
        f.RunSteps(1);
    crashing.join();

    EXPECT_TRUE(app.mCrashed);
    EXPECT_FALSE(app.mHWnd->IsVisible());
    EXPECT_EQ(f.Windows().GetCursor(), app.GetSystemCursor(SYSTEM_CURSOR_ARROW));
    EXPECT_EQ(f.mMusic->mVolumes, std::vector<double> { 0.0 });
    EXPECT_EQ(f.mMusic->mThreads, std::vector<uint32_t> { CurrentThreadId() });
}

TEST(CrashSteps, AMainThreadThatDoesNotLookAtItsMessagesIsLeftAlone)
{
    CrashingApp f;
    TestApp& app = *f.mApp;
    Cursor* const hand = f.Windows().GetCursor();
    // The main thread waits for the crash's thread, which waits for it in
    // vain until its bound.
    std::thread([&app] { app.PrepareForCrash(); }).join();

    EXPECT_TRUE(app.mCrashed);
    EXPECT_TRUE(app.mHWnd->IsVisible());
    EXPECT_EQ(f.Windows().GetCursor(), hand);
    EXPECT_TRUE(f.mMusic->mVolumes.empty());
}
