#pragma once

#include "framework/app/KolviAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DisplayInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundInstance.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"
#include "platform/fake/FakePlatform.h"

#include <filesystem>
#include <functional>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

namespace KolviTest {

// A path in this process's own scratch folder, which is made on first use
// below the temporary folder (the test program's own, which goes with it).
inline std::string ScratchPath(const std::string& name)
{
    static const std::string folder = [] {
        const std::filesystem::path path
            = std::filesystem::temp_directory_path() / ("kolvi_app_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder + "/" + name;
}

// Whether another thread finds the lock taken right now.
inline bool HeldElsewhere(Kolvi::CriticalSection& lock)
{
    bool free = false;
    std::thread probe([&] {
        free = lock.TryEnter();
        if (free)
            lock.Leave();
    });
    probe.join();
    return !free;
}

inline std::string Event(const char* kind, uint32_t value)
{
    std::string text(kind);
    text += std::to_string(value);
    return text;
}

// Events in the order they happened: "P@t" a presentation, "S<ms>" a sleep,
// "U@t" a widget update.
struct Trace {
    std::vector<std::string> mEvents;

    void Add(const std::string& event) { mEvents.push_back(event); }
    int Count(char kind) const
    {
        int n = 0;
        for (const std::string& e : mEvents)
            n += e[0] == kind ? 1 : 0;
        return n;
    }
    // Times of the events of one kind ("P" or "U").
    std::vector<uint32_t> Times(char kind) const
    {
        std::vector<uint32_t> times;
        for (const std::string& e : mEvents) {
            if (e[0] == kind)
                times.push_back(static_cast<uint32_t>(std::stoul(e.substr(2))));
        }
        return times;
    }
};

// A display that presents into nothing and records each presentation.
class FakeDisplay : public Kolvi::DisplayInterface {
public:
    Kolvi::FakeClock* mClock = nullptr;
    Trace* mTrace = nullptr;
    Kolvi::MemoryImage mScreen; // not registered with the application
    int mRefreshRate = 100;
    bool mIs3D = false;
    bool mSupported = false;
    bool mRecommended = false;
    bool mRedrawFails = false;
    int mInitResult = 0;
    int mInitCount = 0;
    int mRestoreCount = 0;
    bool mWriteRestoreToStderr = false;
    Kolvi::CriticalSection mLock;

    int Init(Kolvi::Window*, bool) override
    {
        ++mInitCount;
        return mInitResult;
    }
    bool Redraw(const Kolvi::Rect*) override
    {
        if (mTrace != nullptr && mClock != nullptr)
            mTrace->Add(Event("P@", mClock->Now()));
        return !mRedrawFails;
    }
    Kolvi::Image* GetScreenImage() override { return &mScreen; }
    int GetRefreshRate() override { return mRefreshRate; }
    int GetMillisecondsPerFrame() override
    {
        const int rate = mRefreshRate < 60 ? 60 : (mRefreshRate > 100 ? 100 : mRefreshRate);
        return 1000 / rate;
    }
    bool Is3D() override { return mIs3D; }
    void Set3D(bool on) override { mIs3D = on; }
    bool Is3DSupported() override { return mSupported; }
    bool Is3DRecommended() override { return mRecommended; }
    void RestoreDisplayMode() override
    {
        ++mRestoreCount;
        if (mWriteRestoreToStderr)
            fprintf(stderr, "display mode restored\n");
    }
    void FlipToGDISurface() override { }
    void SetScreenInVideoMemory(bool) override { }
    void Remove3DData(Kolvi::MemoryImage*) override { }
    Kolvi::CriticalSection& GetCritSect() override { return mLock; }
    std::string GetErrorText() override { return "error"; }
    std::string GetResultName(int) override { return "RESULT_FAIL"; }
};

// A sound manager that counts what a demo's fast-forward does to the sound.
class CountingSound : public Kolvi::SoundManager {
public:
    int mStopAll = 0;
    std::vector<double> mVolumes;
    void SetVolume(double volume) override { mVolumes.push_back(volume); }
    void StopAllSounds() override { ++mStopAll; }
};

// A widget that records its updates and may cost time and mark itself dirty.
class TraceWidget : public Kolvi::Widget {
public:
    Kolvi::FakeClock* mClock = nullptr;
    Trace* mTrace = nullptr;
    uint32_t mUpdateCost = 0;
    bool mDirtyEachUpdate = true;
    std::vector<std::string> mInput;

    void Update() override
    {
        Widget::Update();
        if (mTrace != nullptr && mClock != nullptr)
            mTrace->Add(Event("U@", mClock->Now()));
        if (mClock != nullptr && mUpdateCost > 0)
            mClock->Advance(mUpdateCost);
        if (mDirtyEachUpdate)
            MarkDirty();
    }
    void KeyDown(int key) override { mInput.push_back("KeyDown " + std::to_string(key)); }
    void KeyUp(int key) override { mInput.push_back("KeyUp " + std::to_string(key)); }
    void KeyChar(char c) override { mInput.push_back(std::string("KeyChar ") + c); }
    void MouseDown(int x, int y, int clickCount) override
    {
        mInput.push_back(
            "MouseDown " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(clickCount));
    }
    void MouseUp(int x, int y, int clickCount) override
    {
        mInput.push_back(
            "MouseUp " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(clickCount));
    }
    void MouseWheel(int delta) override { mInput.push_back("MouseWheel " + std::to_string(delta)); }
};

// The application with a fake display; records what the window procedure
// leaves to the system and the mode switches asked for.
class TestApp : public Kolvi::KolviAppBase {
public:
    FakeDisplay* mFakeDisplay = nullptr; // owned by the application once made
    Kolvi::MusicInterface* mMusicToUse = nullptr; // handed over by MakeMusicInterface
    std::vector<Kolvi::Message> mDefaultProcessed;
    std::vector<bool> mWindowedModeRequests;
    bool mRecordWindowedMode = false;
    std::function<void()> mLoadingBody;
    int mGotFocus = 0;
    int mLostFocus = 0;
    bool mWriteDemoAtExit = false;
    // The application's own display on the fake adapter instead of the fake
    // display.
    bool mUseRealDisplay = false;
    // What reaches the game's cursor; nothing when unset.
    std::function<void(int x, int y)> mOnGameCursorPos;

    TestApp() { mFakeDisplay = new FakeDisplay(); }
    ~TestApp() override
    {
        // A test's recording is not written into the working folder.
        if (!mWriteDemoAtExit)
            mRecordingDemo = false;
        if (mDDInterface != mFakeDisplay)
            delete mFakeDisplay;
        delete mMusicToUse;
    }

    bool SkipChangeDirectory(const std::string&) override { return true; }
    void SetWindowedMode(bool windowed) override
    {
        mWindowedModeRequests.push_back(windowed);
        if (!mRecordWindowedMode)
            KolviAppBase::SetWindowedMode(windowed);
    }
    Kolvi::MusicInterface* MakeMusicInterface(Kolvi::Window* window) override
    {
        if (mMusicToUse == nullptr)
            return KolviAppBase::MakeMusicInterface(window);
        Kolvi::MusicInterface* music = mMusicToUse;
        mMusicToUse = nullptr;
        return music;
    }
    void LoadingThreadProc() override
    {
        if (mLoadingBody)
            mLoadingBody();
    }
    void GotFocus() override { ++mGotFocus; }
    void LostFocus() override { ++mLostFocus; }
    void SetGameCursorPos(int x, int y) override
    {
        if (mOnGameCursorPos)
            mOnGameCursorPos(x, y);
    }

protected:
    int64_t DefaultWindowProc(const Kolvi::Message& message) override
    {
        mDefaultProcessed.push_back(message);
        return KolviAppBase::DefaultWindowProc(message);
    }
    Kolvi::DisplayInterface* MakeDisplay() override
    {
        return mUseRealDisplay ? KolviAppBase::MakeDisplay() : mFakeDisplay;
    }
};

// A fake platform with its clock starting at t0, an application initialised
// on it with a fake display, and one trace widget. Sleeps are traced and move
// the clock on.
class AppFixture {
public:
    Kolvi::ScopedFakePlatform mPlatform;
    Trace mTrace;
    TestApp* mApp = nullptr;
    TraceWidget* mWidget = nullptr;
    std::function<void(uint32_t)> mOnSleep;

    explicit AppFixture(uint32_t t0 = 5000, bool realDisplay = false)
        : mPlatform(t0)
    {
        Kolvi::FakeClock& clock = mPlatform->GetFakeClock();
        clock.SetSleepHandler([this, &clock](uint32_t ms) {
            mTrace.Add(Event("S", ms));
            clock.Advance(ms);
            if (mOnSleep)
                mOnSleep(ms);
        });
        mApp = new TestApp();
        mApp->mUseRealDisplay = realDisplay;
        mApp->mFakeDisplay->mClock = &clock;
        mApp->mFakeDisplay->mTrace = &mTrace;
        mApp->Init();
        mWidget = new TraceWidget();
        mWidget->mClock = &clock;
        mWidget->mTrace = &mTrace;
        mWidget->Resize(0, 0, 100, 100);
        mApp->mWidgetManager->AddWidget(mWidget);
        mApp->mWidgetManager->SetFocus(mWidget);
    }
    ~AppFixture()
    {
        mApp->mLoadingThreadCompleted = true;
        mApp->mWidgetManager->RemoveWidget(mWidget);
        delete mWidget;
        delete mApp;
    }

    Kolvi::FakeClock& Clock() { return mPlatform->GetFakeClock(); }
    Kolvi::FakeWindowSystem& Windows() { return mPlatform->GetFakeWindows(); }
    uint32_t Now() { return Clock().Now(); }
    Kolvi::WindowId MainWindow() { return mApp->mHWnd->Id(); }

    // Runs loop steps until the condition holds or the step budget runs out.
    void RunSteps(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            bool updated = false;
            mApp->PumpStep(updated);
        }
    }
    void RunUntil(const std::function<bool()>& done, int maxSteps = 100000)
    {
        for (int i = 0; i < maxSteps && !done(); ++i) {
            bool updated = false;
            mApp->PumpStep(updated);
        }
    }
    // Sends a message through the window procedure, as the pump does.
    int64_t Send(uint32_t message, uint64_t wParam = 0, int64_t lParam = 0)
    {
        return mApp->MainWindowProc({ MainWindow(), message, wParam, lParam });
    }
};

} // namespace KolviTest
