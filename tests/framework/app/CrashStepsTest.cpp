#include "AppTestSupport.h"

#include "platform/Process.h"
#include "platform/Threads.h"
#include "platform/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

// The crash's steps that call the window system (the window hidden, the
// pointer given back) belong to the main thread: a crash on another thread
// has the main thread take them at its next look at its messages, or from
// its wait for a lock that the crashed thread may hold for good, and leaves
// a main thread that does neither alone. The window goes first; then every
// sound goes silent. No step waits for a lock: the thread that crashed
// holds its own for good.

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Music whose volume changes are noted.
class NotingMusic : public MusicInterface {
public:
    std::vector<double> mVolumes;
    void SetVolume(double volume) override { mVolumes.push_back(volume); }
};

// A sound manager that notes the thread each silence came on, and whether
// the game's window was hidden by then.
class NotingSound : public SoundManager {
public:
    explicit NotingSound(Window& window)
        : mWindow(window)
    {
    }
    struct Silenced {
        uint32_t mThread;
        bool mWindowHidden;
        bool operator==(const Silenced&) const = default;
    };
    std::vector<Silenced> mSilences;
    void Silence() override { mSilences.push_back({ CurrentThreadId(), !mWindow.IsVisible() }); }

private:
    Window& mWindow;
};

struct CrashingApp : AppFixture {
    NotingMusic* mMusic = new NotingMusic();
    NotingSound* mSound = nullptr;

    CrashingApp()
    {
        delete mApp->mMusicInterface;
        mApp->mMusicInterface = mMusic;
        delete mApp->mSoundManager;
        mSound = new NotingSound(*mApp->mHWnd);
        mApp->mSoundManager = mSound;
        mApp->mHWnd->Show(SHOW_NORMAL);
        mApp->mMouseIn = true;
        mApp->mCursorNum = 1; // the hand, until the crash
        mApp->ApplyCursor();
        Windows().ClearCalls();
    }

    bool CaptureReleased()
    {
        const std::vector<std::string> calls = Windows().GetCalls();
        return std::find(calls.begin(), calls.end(), "Capture 0") != calls.end();
    }
};

} // namespace

TEST(CrashSteps, ACrashOnAnotherThreadHasTheMainThreadHideTheWindowGiveThePointerBackThenSilenceTheSound)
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
    EXPECT_TRUE(f.CaptureReleased());
    const std::vector<NotingSound::Silenced> silences { { CurrentThreadId(), true } };
    EXPECT_EQ(f.mSound->mSilences, silences);
    // The music's own volume waits for the mixer's lock: it is left alone.
    EXPECT_TRUE(f.mMusic->mVolumes.empty());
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
    EXPECT_FALSE(f.CaptureReleased());
    EXPECT_TRUE(f.mSound->mSilences.empty());
}

namespace {

// A lock of the application's that another thread may hold when it faults:
// the display's (the cursor thread moves the cursor under it, the loading
// thread makes images under it) and the mixer's (the sound card's thread
// mixes under it).
struct HeldLock {
    const char* mName;
    void (*mTake)(TestApp& app);
    void (*mRelease)(TestApp& app);
};

auto& MixerLock()
{
    return GetPlatform().GetAudio().GetDevice()->GetMixer().Mutex();
}

const HeldLock kHeldLocks[] = {
    { "the display's lock", [](TestApp& app) { app.mDDInterface->GetCritSect().Enter(); },
        [](TestApp& app) { app.mDDInterface->GetCritSect().Leave(); } },
    { "the mixer's lock", [](TestApp&) { MixerLock().lock(); }, [](TestApp&) { MixerLock().unlock(); } },
};

// The application with its own display and sound over the fake devices, its
// window up and the hand cursor on.
struct AppWithItsDevices : AppFixture {
    AppWithItsDevices()
        : AppFixture(5000, true)
    {
        mApp->mHWnd->Show(SHOW_NORMAL);
        mApp->mMouseIn = true;
        mApp->mCursorNum = 1;
        mApp->ApplyCursor();
    }
};

} // namespace

// A crash on the main thread while another thread holds each lock, as one
// that faulted there would for good: every step ends while it is held.
TEST(CrashSteps, NoStepWaitsForALockAnotherThreadHolds)
{
    AppWithItsDevices f;
    TestApp& app = *f.mApp;
    std::atomic<bool> held { false };
    std::atomic<bool> stepsEnded { false };
    std::atomic<bool> released { false };
    std::thread holder([&] {
        for (const HeldLock& lock : kHeldLocks)
            lock.mTake(app);
        held = true;
        // Held until the steps end (a bound that is never reached).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!stepsEnded && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        released = true;
        for (const HeldLock& lock : kHeldLocks)
            lock.mRelease(app);
    });
    while (!held)
        std::this_thread::yield();

    app.PrepareForCrash();
    const bool endedWhileHeld = !released;
    stepsEnded = true;
    holder.join();

    EXPECT_TRUE(endedWhileHeld);
    EXPECT_FALSE(app.mHWnd->IsVisible());
    EXPECT_EQ(f.Windows().GetCursor(), app.GetSystemCursor(SYSTEM_CURSOR_ARROW));
    EXPECT_TRUE(GetPlatform().GetAudio().IsSilenced());
}

namespace {

// The child of a death test: a crash on another thread that holds the lock
// asks the main thread for its steps while the main thread waits for that
// lock, which is never released. Says what the steps did and ends with
// status 0 when they were all taken.
[[noreturn]] void CrashWhileTheMainThreadWaitsForTheLock(const HeldLock& lock)
{
    AppWithItsDevices f;
    TestApp& app = *f.mApp;
    std::atomic<bool> held { false };
    std::thread([&] {
        lock.mTake(app);
        held = true;
        ClaimCrash(SIGSEGV);
        app.PrepareForCrash();
        const bool hidden = !app.mHWnd->IsVisible();
        const bool silent = GetPlatform().GetAudio().IsSilenced();
        std::fprintf(stderr, "window %s, sound %s\n", hidden ? "hidden" : "shown", silent ? "silent" : "on");
        std::_Exit(hidden && silent ? 0 : 1);
    }).detach();
    while (!held)
        std::this_thread::yield();
    lock.mTake(app);
    std::_Exit(2); // not reached: the lock is never released
}

} // namespace

TEST(CrashSteps, AMainThreadWaitingForALockTheCrashedThreadHoldsTakesTheStepsFromItsWait)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const HeldLock& lock : kHeldLocks) {
        SCOPED_TRACE(lock.mName);
        EXPECT_EXIT(CrashWhileTheMainThreadWaitsForTheLock(lock), ::testing::ExitedWithCode(0),
            "window hidden, sound silent");
    }
}
