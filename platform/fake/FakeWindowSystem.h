#pragma once

#include "platform/Window.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Kolvi {

class FakeWindowSystem;

// A window that only remembers what was done to it.
class FakeWindow : public Window {
public:
    FakeWindow(FakeWindowSystem& system, WindowId id, const WindowDesc& desc);
    ~FakeWindow() override;

    WindowId Id() const override { return mId; }
    WindowKind Kind() const override { return mDesc.mKind; }
    void Show(ShowCommand command) override;
    void SetClientPosition(int x, int y) override;
    PlatformPoint GetNormalClientPosition() override { return mPosition; }
    PlatformPoint GetClientSize() override { return { mDesc.mWidth, mDesc.mHeight }; }
    bool IsMinimized() override { return mMinimized; }
    bool IsVisible() override { return mVisible; }
    void Raise() override;
    void SetTitle(const std::string& title) override;
    void SetTimer(uint32_t id, uint32_t milliseconds) override;
    void KillTimer(uint32_t id) override;

    const WindowDesc& GetDesc() const { return mDesc; }

    // State a test may read or set.
    PlatformPoint mPosition;
    bool mVisible = false;
    bool mMinimized = false;
    int mRaiseCount = 0;
    IconPixels mIcon; // the system's icon from the window's making on
    std::map<uint32_t, uint32_t> mTimers;

private:
    FakeWindowSystem& mSystem;
    WindowId mId;
    WindowDesc mDesc;
};

// Windows and messages for tests: messages are scripted, every call is
// written to a log ("Show 1 normal", "Capture 1", ...), and whatever the
// system would report is a field the test sets.
class FakeWindowSystem : public WindowSystem {
public:
    bool StartVideo() override;
    std::unique_ptr<Window> CreateWindow(const WindowDesc& desc) override;
    void SetWindowIcon(const uint32_t* pixels, int width, int height) override;
    std::string GetVideoError() override { return mVideoAvailable ? std::string() : "no display in this test"; }
    PlatformRect GetWorkArea() override { return mWorkArea; }
    FrameSize GetFrameSize(WindowKind kind) override;
    PlatformPoint GetFullScreenClientSize() override;

    bool PeekMessage(Message& out) override;
    void WaitMessage(uint32_t timeoutMs) override;
    void PostMessage(const Message& message) override;
    void PostToAllWindows(uint32_t message, uint64_t wParam, int64_t lParam) override;
    uint32_t RegisterMessage(const std::string& name) override;
    int64_t DefaultProc(const Message& message) override;

    void CaptureMouse(bool capture) override;
    PlatformPoint GetLastMousePosition() override;
    bool IsMouseOverClient(const Window& window) override;

    std::unique_ptr<Cursor> CreateSystemCursor(SystemCursor shape) override;
    std::unique_ptr<Cursor> CreateMonochromeCursor(
        const uint8_t* andMask, const uint8_t* xorMask, int width, int height, int hotX, int hotY) override;
    std::unique_ptr<Cursor> CreateColorCursor(
        const uint32_t* pixels, int width, int height, int hotX, int hotY) override;
    void SetCursor(Cursor* cursor) override;
    Cursor* GetCursor() override { return mCurrentCursor; }

    void SetScreenSaverAllowed(bool allowed) override;
    ScreenSaverState GetScreenSaverState() override { return mScreenSaver; }
    bool GetLastInputTime(uint32_t& tick) override;
    void WakePump() override;

    // How many times WakePump was called.
    int GetWakeCount();
    // Appends a message for the pump to deliver (any thread).
    void Script(const Message& message);
    size_t PendingMessages();
    std::vector<std::string> GetCalls();
    void ClearCalls();
    std::vector<Message> GetPosted();
    FakeWindow* FindWindow(WindowId id);
    void Log(const std::string& call);
    void ForgetWindow(WindowId id);
    void ForgetCursor(Cursor* cursor);

    // What the fake system reports.
    bool mVideoAvailable = true;
    bool mCursorsAvailable = true; // false: every cursor comes back null, as headless
    bool mWaitBlocks = false; // WaitMessage waits (real time) for a post
    PlatformRect mWorkArea { 0, 0, 1024, 738 };
    FrameSize mFrame { 3, 22, 3, 3 };
    PlatformPoint mMousePosition;
    WindowId mMouseWindow = 0;
    bool mCaptured = false;
    bool mCursorShown = true;
    bool mScreenSaverAllowed = true;
    ScreenSaverState mScreenSaver;
    bool mHaveInput = false;
    uint32_t mLastInputTick = 0;
    // The icon each on-screen window carried as it was made, in order.
    std::vector<IconPixels> mIconsAtMaking;

private:
    std::mutex mMutex;
    std::condition_variable mArrived;
    std::deque<Message> mQueue;
    bool mWoken = false;
    int mWakeCount = 0;
    std::vector<Message> mPosted;
    std::vector<std::string> mCalls;
    std::map<WindowId, FakeWindow*> mWindows;
    std::map<std::string, uint32_t> mRegistered;
    WindowId mNextId = 1;
    Cursor* mCurrentCursor = nullptr;
};

} // namespace Kolvi
