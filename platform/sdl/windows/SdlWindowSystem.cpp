// SDL windows and the message pump: events translated into messages and
// queued with posted ones and timers, the mouse mapped onto the picture, and
// SDL started with the hints and guards the program needs.

#include "platform/sdl/windows/SdlWindowSystem.h"

#include "platform/TextEncoding.h"
#include "platform/Win32Codes.h"
#include "platform/posix/TerminationSignals.h"
#include "platform/sdl/windows/SdlSessionBus.h"
#include "platform/sdl/windows/SdlVideoStart.h"
#include "platform/sdl/windows/SdlWindowIcon.h"
#include "platform/sdl/x11/X11ComposeCache.h"
#include "platform/sdl/x11/X11ConnectionLoss.h"
#include "platform/sdl/x11/X11SendErrors.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace Kolvi {

struct SdlWindowSystem::TimerInfo {
    SdlWindowSystem* mSystem = nullptr;
    WindowId mWindow = 0;
    uint32_t mId = 0;
    SDL_TimerID mTimer = 0;
    // A timer message is waiting in the queue: no second one is pushed, as
    // Windows never piles up timer messages either.
    std::atomic<bool> mPending { false };
};

namespace {

// SDL gives a new timer to its timer thread under a spin lock of its own,
// which a thread checker does not see: the timer's record is handed over
// under this lock as well, so that the callback's reads of it are seen to
// follow its making. Static: its storage is never written, unlike a lock
// made with the record.
std::mutex gTimerHandOver;

class MessageOnlyWindow : public Window {
public:
    MessageOnlyWindow(SdlWindowSystem& system, WindowId id)
        : mSystem(system)
        , mId(id)
    {
    }
    ~MessageOnlyWindow() override { mSystem.ForgetWindow(mId); }

    WindowId Id() const override { return mId; }
    WindowKind Kind() const override { return WINDOW_KIND_MESSAGE_ONLY; }
    void Show(ShowCommand) override { }
    void SetClientPosition(int, int) override { }
    PlatformPoint GetNormalClientPosition() override { return {}; }
    PlatformPoint GetClientSize() override { return {}; }
    bool IsMinimized() override { return false; }
    bool IsVisible() override { return false; }
    void Raise() override { }
    void SetTitle(const std::string&) override { }
    void SetTimer(uint32_t id, uint32_t milliseconds) override { mSystem.SetTimer(mId, id, milliseconds); }
    void KillTimer(uint32_t id) override { mSystem.KillTimer(mId, id); }

private:
    SdlWindowSystem& mSystem;
    WindowId mId;
};

class SdlWindow : public Window {
public:
    SdlWindow(SdlWindowSystem& system, SDL_Window* window, WindowKind kind)
        : mSystem(system)
        , mWindow(window)
        , mKind(kind)
        , mId(SDL_GetWindowID(window))
    {
        Remember();
    }
    ~SdlWindow() override
    {
        StopSettling();
        RunDestroyHooks();
        mSystem.ForgetWindow(mId);
        SDL_DestroyWindow(mWindow);
    }

    WindowId Id() const override { return mId; }
    WindowKind Kind() const override { return mKind; }

    void Show(ShowCommand command) override
    {
        switch (command) {
        case SHOW_NORMAL:
            SDL_ShowWindow(mWindow);
            SDL_RaiseWindow(mWindow);
            break;
        case SHOW_NO_ACTIVATE:
            SDL_ShowWindow(mWindow);
            break;
        case SHOW_HIDE:
            SDL_HideWindow(mWindow);
            break;
        case SHOW_RESTORE:
            SDL_RestoreWindow(mWindow);
            break;
        case SHOW_MINIMIZE:
            Remember();
            SDL_MinimizeWindow(mWindow);
            break;
        }
    }

    void SetClientPosition(int x, int y) override
    {
        if (mKind != WINDOW_KIND_FRAMED || mSystem.NoteFrame(mWindow)) {
            // SDL takes the window manager's frame into account itself.
            StopSettling();
            SDL_SetWindowPosition(mWindow, x, y);
        } else {
            // A window manager puts a new frame where the window was asked
            // to stand, and the client inside it: asked for at the place
            // less the frame last known, it lands in place, and it is put
            // there once its own frame is known.
            const FrameSize frame = mSystem.GetFrameSize(WINDOW_KIND_FRAMED);
            SDL_SetWindowPosition(mWindow, x - frame.mLeft, y - frame.mTop);
            SettleAt({ x, y });
        }
        Remember();
    }

    PlatformPoint GetNormalClientPosition() override
    {
        if (mSettleHook != 0)
            return mWanted;
        Remember();
        return mNormal;
    }

    // A framed window made (or to be shown) at a place its frame is not yet
    // known for goes there once it is known.
    void SettleAt(PlatformPoint place)
    {
        mWanted = place;
        mFramelessSince = 0;
        if (mSettleHook == 0)
            mSettleHook = mSystem.AddPumpHook([this]() { Settle(); });
    }

    PlatformPoint GetClientSize() override
    {
        PlatformPoint size;
        SDL_GetWindowSize(mWindow, &size.mX, &size.mY);
        return size;
    }

    bool IsMinimized() override { return (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED) != 0; }
    bool IsVisible() override { return (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_SHOWN) != 0; }
    void Raise() override { SDL_RaiseWindow(mWindow); }
    void SetTitle(const std::string& title) override
    {
        SDL_SetWindowTitle(mWindow, Cp1252ToUtf8(title).c_str());
    }

    void SetTimer(uint32_t id, uint32_t milliseconds) override { mSystem.SetTimer(mId, id, milliseconds); }
    void KillTimer(uint32_t id) override { mSystem.KillTimer(mId, id); }
    void* NativeHandle() const override { return mWindow; }

private:
    void Remember()
    {
        if ((SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED) != 0)
            return;
        SDL_GetWindowPosition(mWindow, &mNormal.mX, &mNormal.mY);
    }

    // Run by the pump while the window goes to its place: once it is on the
    // screen and SDL knows its frame, it is put at the place (SDL then
    // subtracts the frame), as far down and right as keeps the frame's
    // top-left corner on the work area (a place worked out before the frame
    // was known may leave it no room); a window that shows without a frame
    // for a while has none (no window manager) and is put there as it is,
    // if it is not there already.
    void Settle()
    {
        const uint32_t flags = SDL_GetWindowFlags(mWindow);
        if ((flags & SDL_WINDOW_SHOWN) == 0 || (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN)) != 0)
            return;
        const bool framed = mSystem.NoteFrame(mWindow);
        if (!framed) {
            const uint32_t now = SDL_GetTicks();
            if (mFramelessSince == 0) {
                mFramelessSince = now | 1;
                return;
            }
            if (now - mFramelessSince < kFrameWaitMs)
                return;
        }
        StopSettling();
        if (framed) {
            const FrameSize frame = mSystem.GetFrameSize(WINDOW_KIND_FRAMED);
            const PlatformRect work = mSystem.GetWorkArea();
            SDL_SetWindowPosition(mWindow, std::max(mWanted.mX, work.mX + frame.mLeft),
                std::max(mWanted.mY, work.mY + frame.mTop));
        } else {
            int x = 0;
            int y = 0;
            SDL_GetWindowPosition(mWindow, &x, &y);
            if (x != mWanted.mX || y != mWanted.mY)
                SDL_SetWindowPosition(mWindow, mWanted.mX, mWanted.mY);
        }
        Remember();
    }

    void StopSettling()
    {
        if (mSettleHook != 0)
            mSystem.RemovePumpHook(mSettleHook);
        mSettleHook = 0;
    }

    // How long a window on the screen may wait for its window manager to
    // tell its frame.
    static constexpr uint32_t kFrameWaitMs = 2000;

    SdlWindowSystem& mSystem;
    SDL_Window* mWindow;
    WindowKind mKind;
    WindowId mId;
    PlatformPoint mNormal;
    PlatformPoint mWanted; // while settling
    int mSettleHook = 0;
    uint32_t mFramelessSince = 0; // SDL ticks | 1; 0 until seen on the screen without a frame
};

int64_t PackPoint(int x, int y)
{
    return (static_cast<int64_t>(x) << 32) | static_cast<uint32_t>(y);
}

PlatformPoint UnpackPoint(int64_t packed)
{
    return { static_cast<int>(packed >> 32), static_cast<int>(static_cast<int32_t>(packed & 0xFFFFFFFF)) };
}

// The SDL window's data key under which its Window object is found.
const char kWindowObjectKey[] = "kolvi.window";

// The Window object of an SDL window made by CreateWindow; null for others.
const Window* WindowOf(uint32_t sdlWindowId)
{
    SDL_Window* window = sdlWindowId != 0 ? SDL_GetWindowFromID(sdlWindowId) : nullptr;
    return window != nullptr ? static_cast<const Window*>(SDL_GetWindowData(window, kWindowObjectKey))
                             : nullptr;
}

} // namespace

SdlWindowSystem::SdlWindowSystem(Clock& clock)
    : mClock(clock)
{
    // Closing the last window is a WM_CLOSE of its own; no extra quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The click that activates the window also counts, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Termination requests are watched here, not by SDL: a message box that
    // is up must see them too, whichever thread shows it.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    {
        // SDL's first subsystem connects to the session bus.
        SessionBusAutolaunchGuard noAutolaunch;
        mEventsStarted = SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
    }
    if (mEventsStarted) {
        const uint32_t first = SDL_RegisterEvents(2);
        if (first != static_cast<uint32_t>(-1)) {
            mTimerEventType = first;
            mWakeEventType = first + 1;
        }
    }
    mState.mTimerEventType = mTimerEventType;
    // Once the main loop runs, the pump turns a termination request into a
    // quit event.
    WatchTermination();
}

SdlWindowSystem::~SdlWindowSystem()
{
    UnwatchTermination();
    for (auto& entry : mTimers) {
        if (entry.second->mTimer != 0)
            SDL_RemoveTimer(entry.second->mTimer);
    }
    mScreenSaver.reset();
    if (mVideoStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (mEventsStarted)
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_TIMER); // waits for the timer thread
    mTimers.clear();
}

bool SdlWindowSystem::StartVideo()
{
    if (!mVideoTried) {
        mVideoTried = true;
        DropSendErrorsForGoneWindows();
        EndProgramOnLostX11Connection();
        {
            // The X input method's Compose table, parsed once per user.
            ComposeCacheGuard composeCache(ProcessComposeCacheFolder());
            mVideoStarted = StartVideoOnDisplay(mVideoError);
        }
    }
    return mVideoStarted;
}

std::unique_ptr<Window> SdlWindowSystem::CreateWindow(const WindowDesc& desc)
{
    std::unique_ptr<Window> window;
    if (desc.mKind == WINDOW_KIND_MESSAGE_ONLY) {
        std::lock_guard<std::mutex> lock(mPostMutex);
        const WindowId id = mNextMessageOnlyId++;
        mTopLevel.insert(id);
        window = std::make_unique<MessageOnlyWindow>(*this, id);
    } else {
        if (!StartVideo() || desc.mWidth <= 0 || desc.mHeight <= 0)
            return nullptr;
        // Shown (where it is to be) only once it carries its icon: a window
        // manager takes the icon a window has when it maps it.
        uint32_t flags = SDL_WINDOW_HIDDEN;
        int x = desc.mX;
        int y = desc.mY;
        int width = desc.mWidth;
        int height = desc.mHeight;
        if (desc.mKind == WINDOW_KIND_FULLSCREEN) {
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALWAYS_ON_TOP;
            x = 0;
            y = 0;
            // The window covers the screen from the start: without a window
            // manager nobody resizes it, and the picture, scaled for the
            // screen, would come out cropped.
            SDL_Rect screen {};
            if (SDL_GetDisplayBounds(0, &screen) == 0 && screen.w > 0 && screen.h > 0) {
                x = screen.x;
                y = screen.y;
                width = screen.w;
                height = screen.h;
            }
        } else {
            // As SetClientPosition asks for a place while the window's own
            // frame is unknown.
            const FrameSize frame = GetFrameSize(WINDOW_KIND_FRAMED);
            x -= frame.mLeft;
            y -= frame.mTop;
        }
        SDL_Window* sdlWindow
            = SDL_CreateWindow(Cp1252ToUtf8(desc.mTitle).c_str(), x, y, width, height, flags);
        if (sdlWindow == nullptr) {
            mVideoError = SDL_GetError();
            return nullptr;
        }
        PutWindowIcon(sdlWindow, GetWindowIcon());
        auto created = std::make_unique<SdlWindow>(*this, sdlWindow, desc.mKind);
        if (desc.mKind == WINDOW_KIND_FRAMED)
            created->SettleAt({ desc.mX, desc.mY });
        SDL_SetWindowData(sdlWindow, kWindowObjectKey, created.get());
        {
            std::lock_guard<std::mutex> lock(mPostMutex);
            mTopLevel.insert(created->Id());
            mSdlWindows.insert(created->Id());
        }
        if (desc.mVisible)
            SDL_ShowWindow(sdlWindow);
        window = std::move(created);
    }
    ChooseMainWindow();
    return window;
}

void SdlWindowSystem::SetWindowIcon(const uint32_t* pixels, int width, int height)
{
    WindowSystem::SetWindowIcon(pixels, width, height);
    std::vector<WindowId> windows;
    {
        std::lock_guard<std::mutex> lock(mPostMutex);
        windows.assign(mSdlWindows.begin(), mSdlWindows.end());
    }
    for (WindowId id : windows) {
        if (SDL_Window* window = SDL_GetWindowFromID(id))
            PutWindowIcon(window, GetWindowIcon());
    }
}

void SdlWindowSystem::ChooseMainWindow()
{
    std::lock_guard<std::mutex> lock(mPostMutex);
    // The newest on-screen window takes SDL's quit request; without one a
    // message-only window does.
    if (!mSdlWindows.empty())
        mState.mMainWindow = *mSdlWindows.rbegin();
    else if (!mTopLevel.empty())
        mState.mMainWindow = *mTopLevel.begin();
    else
        mState.mMainWindow = 0;
}

void* SdlWindowSystem::GetMainNativeWindow()
{
    WindowId main = 0;
    {
        std::lock_guard<std::mutex> lock(mPostMutex);
        if (!mSdlWindows.empty())
            main = *mSdlWindows.rbegin();
    }
    SDL_Window* window = main != 0 ? SDL_GetWindowFromID(main) : nullptr;
    return window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0 ? window : nullptr;
}

void SdlWindowSystem::ForgetWindow(WindowId window)
{
    std::vector<uint32_t> ids;
    for (auto& entry : mTimers) {
        if (entry.first.first == window)
            ids.push_back(entry.first.second);
    }
    for (uint32_t id : ids)
        KillTimer(window, id);
    {
        std::lock_guard<std::mutex> lock(mPostMutex);
        mTopLevel.erase(window);
        mSdlWindows.erase(window);
    }
    WindowId expected = window;
    mMouseWindow.compare_exchange_strong(expected, 0);
    if (mState.mMouseWindow == window)
        mState.mMouseWindow = 0;
    ChooseMainWindow();
}

bool SdlWindowSystem::NoteFrame(void* sdlWindow)
{
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    auto* window = static_cast<SDL_Window*>(sdlWindow);
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0
        || SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0
        || (top | left | bottom | right) == 0)
        return false;
    mKnownFrame = { left, top, right, bottom };
    return true;
}

PlatformRect SdlWindowSystem::GetWorkArea()
{
    if (!StartVideo())
        return {};
    SDL_Rect rect {};
    if (SDL_GetDisplayUsableBounds(0, &rect) != 0 && SDL_GetDisplayBounds(0, &rect) != 0)
        return {};
    return { rect.x, rect.y, rect.w, rect.h };
}

FrameSize SdlWindowSystem::GetFrameSize(WindowKind kind)
{
    // The frame is known once a framed window has been mapped; before that
    // the window manager's decoration is taken as none.
    return kind == WINDOW_KIND_FRAMED ? mKnownFrame : FrameSize {};
}

PlatformPoint SdlWindowSystem::GetFullScreenClientSize()
{
    const PlatformRect work = GetWorkArea();
    return { work.mWidth, std::max(0, work.mHeight - mKnownFrame.mTop) };
}

void SdlWindowSystem::Translate(const SDL_Event& event)
{
    if (mWakeEventType != 0 && event.type == mWakeEventType)
        return;
    if (mTimerEventType != 0 && event.type == mTimerEventType) {
        auto it = mTimers.find({ event.user.windowID, static_cast<uint32_t>(event.user.code) });
        if (it == mTimers.end() || it->second->mTimer == 0)
            return; // killed since it fired
        it->second->mPending.store(false);
    }
    mScratch.clear();
    SDL_Event mapped = event;
    MapPointer(mapped);
    if (TranslateSdlEvent(mapped, mState, mScratch)) {
        mLastInputTick.store(mClock.TickCount());
        mHaveInput.store(true);
    }
    mLastMouse.store(PackPoint(mState.mMouseX, mState.mMouseY));
    mMouseWindow.store(mState.mMouseWindow);
    for (const Message& message : mScratch)
        mPending.push_back(message);
}

void SdlWindowSystem::MapPointer(SDL_Event& event)
{
    int* x = nullptr;
    int* y = nullptr;
    uint32_t window = 0;
    if (event.type == SDL_MOUSEMOTION) {
        x = &event.motion.x;
        y = &event.motion.y;
        window = event.motion.windowID;
    } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        x = &event.button.x;
        y = &event.button.y;
        window = event.button.windowID;
    } else {
        return;
    }
    mClientMouse.store(PackPoint(*x, *y));
    const Window* owner = WindowOf(window);
    if (owner == nullptr)
        return;
    const PlatformPoint picture = owner->GetPointerMapping().ToPicture({ *x, *y });
    *x = picture.mX;
    *y = picture.mY;
}

void SdlWindowSystem::MainLoopRuns()
{
    ReadTerminationFromNowOn();
}

void SdlWindowSystem::TranslateTermination()
{
    if (!TakeTermination())
        return;
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    Translate(quit);
}

bool SdlWindowSystem::PeekMessage(Message& out)
{
    RunPumpHooks();
    TranslateTermination();
    for (;;) {
        if (!mPending.empty()) {
            out = mPending.front();
            mPending.pop_front();
            return true;
        }
        {
            std::lock_guard<std::mutex> lock(mPostMutex);
            if (!mPosted.empty()) {
                out = mPosted.front();
                mPosted.pop_front();
                return true;
            }
        }
        if (!mEventsStarted)
            return false;
        SDL_Event event;
        if (SDL_PollEvent(&event) == 0)
            return false;
        Translate(event);
    }
}

void SdlWindowSystem::WaitMessage(uint32_t timeoutMs)
{
    if (!mPending.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(mPostMutex);
        if (!mPosted.empty())
            return;
    }
    if (!mEventsStarted) {
        mClock.Sleep(timeoutMs);
        RunPumpHooks();
        return;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<uint32_t>(timeoutMs, 0x7FFFFFFF))) != 0)
        Translate(event);
    RunPumpHooks();
}

void SdlWindowSystem::WakePump()
{
    if (mWakeEventType != 0) {
        SDL_Event wake {};
        wake.type = mWakeEventType;
        SDL_PushEvent(&wake);
    }
}

void SdlWindowSystem::PostMessage(const Message& message)
{
    {
        std::lock_guard<std::mutex> lock(mPostMutex);
        if (mPosted.size() >= 100000)
            return; // nobody pumps: drop rather than grow without bound
        mPosted.push_back(message);
    }
    WakePump();
}

void SdlWindowSystem::PostToAllWindows(uint32_t message, uint64_t wParam, int64_t lParam)
{
    std::vector<WindowId> windows;
    {
        std::lock_guard<std::mutex> lock(mPostMutex);
        windows.assign(mTopLevel.begin(), mTopLevel.end());
    }
    for (WindowId window : windows)
        PostMessage({ window, message, wParam, lParam });
}

uint32_t SdlWindowSystem::RegisterMessage(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mRegisterMutex);
    auto it = mRegistered.find(name);
    if (it != mRegistered.end())
        return it->second;
    const uint32_t number = WM_REGISTERED_FIRST + static_cast<uint32_t>(mRegistered.size());
    if (number > WM_REGISTERED_LAST)
        return 0;
    mRegistered[name] = number;
    return number;
}

int64_t SdlWindowSystem::DefaultProc(const Message& message)
{
    if (message.mMessage == WM_SYSKEYDOWN && message.mWParam == VK_F4
        && (message.mLParam & KEY_LPARAM_ALT_HELD) != 0)
        PostMessage({ message.mWindow, WM_CLOSE, 0, 0 });
    return 0;
}

void SdlWindowSystem::CaptureMouse(bool capture)
{
    if (mVideoStarted)
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

PlatformPoint SdlWindowSystem::GetLastMousePosition()
{
    return UnpackPoint(mLastMouse.load());
}

bool SdlWindowSystem::IsMouseOverClient(const Window& window)
{
    if (mMouseWindow.load() != window.Id())
        return false;
    // In the window's own pixels: a bar beside the picture is client area.
    const PlatformPoint pos = UnpackPoint(mClientMouse.load());
    const PlatformPoint size = const_cast<Window&>(window).GetClientSize();
    return pos.mX >= 0 && pos.mY >= 0 && pos.mX < size.mX && pos.mY < size.mY;
}

void SdlWindowSystem::SetScreenSaverAllowed(bool allowed)
{
    if (!mVideoStarted)
        return;
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

ScreenSaverState SdlWindowSystem::GetScreenSaverState()
{
    // Only an X server is asked. Elsewhere (no display, another video
    // system) the desktop's saver counts as off: the program never blanks.
    const char* driver = mVideoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    if (driver == nullptr || strcmp(driver, "x11") != 0)
        return {};
    if (!mScreenSaver)
        mScreenSaver = std::make_unique<X11ScreenSaver>();
    return mScreenSaver->Read();
}

bool SdlWindowSystem::GetLastInputTime(uint32_t& tick)
{
    if (!mHaveInput.load())
        return false;
    tick = mLastInputTick.load();
    return true;
}

uint32_t SdlWindowSystem::TimerCallback(uint32_t interval, void* param)
{
    auto* info = static_cast<TimerInfo*>(param);
    {
        const std::lock_guard<std::mutex> handOver(gTimerHandOver);
    }
    if (!info->mPending.exchange(true)) {
        SDL_Event event {};
        event.type = info->mSystem->mTimerEventType;
        event.user.windowID = info->mWindow;
        event.user.code = static_cast<Sint32>(info->mId);
        if (SDL_PushEvent(&event) != 1)
            info->mPending.store(false);
    }
    return interval;
}

void SdlWindowSystem::SetTimer(WindowId window, uint32_t id, uint32_t milliseconds)
{
    if (!mEventsStarted || mTimerEventType == 0)
        return;
    auto& slot = mTimers[{ window, id }];
    if (slot && slot->mTimer != 0)
        SDL_RemoveTimer(slot->mTimer);
    {
        const std::lock_guard<std::mutex> handOver(gTimerHandOver);
        if (!slot) {
            // Kept until the system goes: SDL may still be inside the
            // callback of a timer that was just removed.
            slot = std::make_unique<TimerInfo>();
            slot->mSystem = this;
            slot->mWindow = window;
            slot->mId = id;
        }
        slot->mPending.store(false);
    }
    slot->mTimer
        = SDL_AddTimer(std::max<uint32_t>(milliseconds, 1), &SdlWindowSystem::TimerCallback, slot.get());
}

void SdlWindowSystem::KillTimer(WindowId window, uint32_t id)
{
    auto it = mTimers.find({ window, id });
    if (it == mTimers.end() || it->second->mTimer == 0)
        return;
    SDL_RemoveTimer(it->second->mTimer);
    it->second->mTimer = 0;
}

} // namespace Kolvi
