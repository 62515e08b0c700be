#pragma once

// The system platform's window system over SDL: windows, the message pump,
// timers, the mouse and the screen saver.

#include "platform/Clock.h"
#include "platform/Window.h"
#include "platform/sdl/windows/SdlTranslate.h"
#include "platform/sdl/x11/X11ScreenSaver.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Kolvi {

// Windows, messages and pointers over SDL2. SDL video calls happen on the
// thread that runs the pump; other threads only post messages.
class SdlWindowSystem : public WindowSystem {
public:
    explicit SdlWindowSystem(Clock& clock);
    ~SdlWindowSystem() override;

    // Fails where no display can be reached (SdlVideoStart.h).
    bool StartVideo() override;
    std::unique_ptr<Window> CreateWindow(const WindowDesc& desc) override;
    void SetWindowIcon(const uint32_t* pixels, int width, int height) override;
    std::string GetVideoError() override { return mVideoError; }
    PlatformRect GetWorkArea() override;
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
    ScreenSaverState GetScreenSaverState() override;
    bool GetLastInputTime(uint32_t& tick) override;
    void WakePump() override;
    void MainLoopRuns() override;

    bool IsVideoStarted() const { return mVideoStarted; }
    // Thread-safe: the SDL window of the main window while it is on screen,
    // else null. A message box shown without an owner is kept above it.
    void* GetMainNativeWindow();

    // Used by the window and cursor objects.
    void SetTimer(WindowId window, uint32_t id, uint32_t milliseconds);
    void KillTimer(WindowId window, uint32_t id);
    void ForgetWindow(WindowId window);
    void ForgetCursor(Cursor* cursor);
    // True when SDL knows the frame a window manager put around the framed
    // SDL window, which is then the frame windows get; false while it does
    // not (not yet told, or no window manager).
    bool NoteFrame(void* sdlWindow);

private:
    struct TimerInfo;
    static uint32_t TimerCallback(uint32_t interval, void* param);
    void Translate(const SDL_Event& event);
    // The positions of a mouse event over one of the windows made here go
    // onto the picture the window shows, by its pointer mapping.
    void MapPointer(SDL_Event& event);
    // A termination request received since the last look becomes a close
    // request.
    void TranslateTermination();
    void ChooseMainWindow();

    Clock& mClock;
    bool mEventsStarted = false;
    bool mVideoTried = false;
    bool mVideoStarted = false;
    std::string mVideoError;
    uint32_t mTimerEventType = 0;
    uint32_t mWakeEventType = 0;
    SdlTranslateState mState;
    std::deque<Message> mPending;
    std::vector<Message> mScratch;

    std::mutex mPostMutex;
    std::deque<Message> mPosted;
    std::set<WindowId> mTopLevel; // guarded by mPostMutex
    std::set<WindowId> mSdlWindows; // guarded by mPostMutex
    WindowId mNextMessageOnlyId = 0x40000000;

    std::mutex mRegisterMutex;
    std::map<std::string, uint32_t> mRegistered;

    std::map<std::pair<WindowId, uint32_t>, std::unique_ptr<TimerInfo>> mTimers;

    std::atomic<int64_t> mLastMouse { 0 }; // mapped onto the picture
    std::atomic<int64_t> mClientMouse { 0 }; // in the window's own pixels
    std::atomic<WindowId> mMouseWindow { 0 };
    std::atomic<uint32_t> mLastInputTick { 0 };
    std::atomic<bool> mHaveInput { false };

    Cursor* mCurrentCursor = nullptr;
    // Opened on the first question.
    std::unique_ptr<X11ScreenSaver> mScreenSaver;
    FrameSize mKnownFrame;
};

} // namespace Kolvi
