/*
 * Plays the part of a desktop for tests, keeping windows, cursors and reported state in plain
 * fields and writing many of the calls to one log. Messages enter a queue through Script,
 * PostMessage or PostToAllWindows and leave it, oldest first, through PeekMessage; arrivals and
 * WakePump signal the condition that WaitMessage may sleep on. One non-recursive mutex guards the
 * queue, the log and the window map, so nothing that logs or posts may be called while it is held.
 * Windows and cursors call back into the system as they are destroyed, so the system must outlive
 * them.
 */
#include "platform/fake/FakeWindowSystem.h"

#include "platform/Win32Codes.h"

#include <chrono>

namespace Kolvi {

namespace {

const char* ShowName(ShowCommand command)
{
    switch (command) {
    case SHOW_NORMAL:
        return "normal";
    case SHOW_NO_ACTIVATE:
        return "noactivate";
    case SHOW_HIDE:
        return "hide";
    case SHOW_RESTORE:
        return "restore";
    case SHOW_MINIMIZE:
        return "minimize";
    }
    return "?";
}

const char* KindName(WindowKind kind)
{
    switch (kind) {
    case WINDOW_KIND_FRAMED:
        return "framed";
    case WINDOW_KIND_FULLSCREEN:
        return "fullscreen";
    case WINDOW_KIND_MESSAGE_ONLY:
        return "message-only";
    }
    return "?";
}

class FakeCursor : public Cursor {
public:
    explicit FakeCursor(FakeWindowSystem& system)
        : mSystem(system)
    {
    }
    ~FakeCursor() override { mSystem.ForgetCursor(this); }

private:
    FakeWindowSystem& mSystem;
};

} // namespace

// Position and visibility are taken from desc, not mDesc, because those members are declared, and
// so initialized, before mDesc.
FakeWindow::FakeWindow(FakeWindowSystem& system, WindowId id, const WindowDesc& desc)
    : mPosition { desc.mX, desc.mY }
    , mVisible(desc.mVisible)
    , mSystem(system)
    , mId(id)
    , mDesc(desc)
{
}

FakeWindow::~FakeWindow()
{
    // The hooks run while the window is whole and still in the system's map, so FindWindow finds
    // it from inside them. The map entry must go before the object does, since it is a bare
    // pointer.
    RunDestroyHooks();
    mSystem.Log("Destroy " + std::to_string(mId));
    mSystem.ForgetWindow(mId);
}

void FakeWindow::Show(ShowCommand command)
{
    mSystem.Log("Show " + std::to_string(mId) + " " + ShowName(command));
    // Visible and minimized are separate flags: hiding a minimized window leaves it minimized, and
    // minimizing a visible one leaves it visible.
    switch (command) {
    case SHOW_NORMAL:
    case SHOW_NO_ACTIVATE:
        mVisible = true;
        break;
    case SHOW_HIDE:
        mVisible = false;
        break;
    case SHOW_RESTORE:
        mMinimized = false;
        break;
    case SHOW_MINIMIZE:
        mMinimized = true;
        break;
    }
}

void FakeWindow::SetClientPosition(int x, int y)
{
    mSystem.Log(
        "SetClientPosition " + std::to_string(mId) + " " + std::to_string(x) + " " + std::to_string(y));
    mPosition = { x, y };
}

void FakeWindow::Raise()
{
    mSystem.Log("Raise " + std::to_string(mId));
    ++mRaiseCount;
}

void FakeWindow::SetTitle(const std::string& title)
{
    mSystem.Log("SetTitle " + std::to_string(mId) + " " + title);
    mDesc.mTitle = title;
}

void FakeWindow::SetTimer(uint32_t id, uint32_t milliseconds)
{
    mSystem.Log(
        "SetTimer " + std::to_string(mId) + " " + std::to_string(id) + " " + std::to_string(milliseconds));
    // Only the interval is kept and nothing counts down, so a test has to script the timer message
    // itself. Setting an id again replaces its interval.
    mTimers[id] = milliseconds;
}

void FakeWindow::KillTimer(uint32_t id)
{
    mSystem.Log("KillTimer " + std::to_string(mId) + " " + std::to_string(id));
    mTimers.erase(id);
}

bool FakeWindowSystem::StartVideo()
{
    Log("StartVideo");
    return mVideoAvailable;
}

std::unique_ptr<Window> FakeWindowSystem::CreateWindow(const WindowDesc& desc)
{
    Log(std::string("CreateWindow ") + KindName(desc.mKind) + " " + std::to_string(desc.mX) + " "
        + std::to_string(desc.mY) + " " + std::to_string(desc.mWidth) + "x" + std::to_string(desc.mHeight)
        + " " + desc.mTitle);
    // A message-only window needs no display and is still made without video. The refused attempt
    // is already in the log.
    if (!mVideoAvailable && desc.mKind != WINDOW_KIND_MESSAGE_ONLY)
        return nullptr;
    // Taken only after Log has returned, because Log locks the same mutex. The FakeWindow
    // constructor must not log for the same reason.
    std::lock_guard<std::mutex> lock(mMutex);
    auto window = std::make_unique<FakeWindow>(*this, mNextId++, desc);
    if (desc.mKind != WINDOW_KIND_MESSAGE_ONLY) {
        window->mIcon = GetWindowIcon();
        mIconsAtMaking.push_back(window->mIcon);
    }
    // The caller owns the window; the map only borrows it until the destructor calls ForgetWindow.
    mWindows[window->Id()] = window.get();
    return window;
}

void FakeWindowSystem::SetWindowIcon(const uint32_t* pixels, int width, int height)
{
    Log("SetWindowIcon " + std::to_string(width) + "x" + std::to_string(height));
    // The base takes the icon first, so that GetWindowIcon below hands the new one to the windows
    // that already exist.
    WindowSystem::SetWindowIcon(pixels, width, height);
    std::lock_guard<std::mutex> lock(mMutex);
    for (auto& [id, window] : mWindows) {
        if (window->Kind() != WINDOW_KIND_MESSAGE_ONLY)
            window->mIcon = GetWindowIcon();
    }
}

FrameSize FakeWindowSystem::GetFrameSize(WindowKind kind)
{
    return kind == WINDOW_KIND_FRAMED ? mFrame : FrameSize {};
}

PlatformPoint FakeWindowSystem::GetFullScreenClientSize()
{
    // Only the top edge of the frame is taken off: a work area 738 high with a top edge of 22
    // leaves 716, at the full width.
    return { mWorkArea.mWidth, mWorkArea.mHeight - mFrame.mTop };
}

bool FakeWindowSystem::PeekMessage(Message& out)
{
    // Runs before the lock is taken, so a hook may post or script a message without deadlocking,
    // and this same call can already return it.
    RunPumpHooks();
    std::lock_guard<std::mutex> lock(mMutex);
    if (mQueue.empty())
        return false;
    out = mQueue.front();
    mQueue.pop_front();
    return true;
}

void FakeWindowSystem::WaitMessage(uint32_t timeoutMs)
{
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mWaitBlocks) {
            // The condition is checked before sleeping, so a message or wake that came earlier
            // ends the wait at once instead of being lost.
            mArrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                [this]() { return !mQueue.empty() || mWoken; });
        }
        // One wait uses up the wake, however many WakePump calls came before it; mWakeCount still
        // counts them all.
        mWoken = false;
    }
    RunPumpHooks();
}

void FakeWindowSystem::WakePump()
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mWoken = true;
        ++mWakeCount;
    }
    mArrived.notify_all();
}

int FakeWindowSystem::GetWakeCount()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mWakeCount;
}

void FakeWindowSystem::Script(const Message& message)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mQueue.push_back(message);
    }
    mArrived.notify_all();
}

void FakeWindowSystem::PostMessage(const Message& message)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Kept apart from the queue so that a test can tell posted messages from those given to
        // Script, even after the pump has taken them.
        mPosted.push_back(message);
        mQueue.push_back(message);
    }
    mArrived.notify_all();
}

void FakeWindowSystem::PostToAllWindows(uint32_t message, uint64_t wParam, int64_t lParam)
{
    // The ids are copied out first because PostMessage takes the lock itself. A window destroyed
    // in between still has its message queued.
    std::vector<WindowId> ids;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const auto& entry : mWindows)
            ids.push_back(entry.first);
    }
    for (WindowId id : ids)
        PostMessage({ id, message, wParam, lParam });
}

uint32_t FakeWindowSystem::RegisterMessage(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mRegistered.find(name);
    if (it != mRegistered.end())
        return it->second;
    // The size is read before the name is added, so the first name gets WM_REGISTERED_FIRST and
    // the second the number after it. Names are not removed, so numbers stay unique and a repeated
    // name gets its old one.
    const uint32_t number = WM_REGISTERED_FIRST + static_cast<uint32_t>(mRegistered.size());
    mRegistered[name] = number;
    return number;
}

int64_t FakeWindowSystem::DefaultProc(const Message& message)
{
    // Alt+F4 becomes a posted WM_CLOSE, which the program meets on a later PeekMessage rather than
    // inside this call.
    if (message.mMessage == WM_SYSKEYDOWN && message.mWParam == VK_F4
        && (message.mLParam & KEY_LPARAM_ALT_HELD) != 0)
        PostMessage({ message.mWindow, WM_CLOSE, 0, 0 });
    return 0;
}

void FakeWindowSystem::CaptureMouse(bool capture)
{
    Log(capture ? "Capture 1" : "Capture 0");
    mCaptured = capture;
}

PlatformPoint FakeWindowSystem::GetLastMousePosition()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mMousePosition;
}

bool FakeWindowSystem::IsMouseOverClient(const Window& window)
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mMouseWindow != window.Id())
        return false;
    auto it = mWindows.find(window.Id());
    if (it == mWindows.end())
        return false;
    const WindowDesc& desc = it->second->GetDesc();
    // The position counts as relative to the client area, with the far edges outside: in a 100x50
    // window 99,49 is over it and 100,49 is not.
    return mMousePosition.mX >= 0 && mMousePosition.mY >= 0 && mMousePosition.mX < desc.mWidth
        && mMousePosition.mY < desc.mHeight;
}

std::unique_ptr<Cursor> FakeWindowSystem::CreateSystemCursor(SystemCursor shape)
{
    // Logged before any check, here and in the other two cursor makers, so a refused request still
    // leaves its line.
    Log("CreateSystemCursor " + std::to_string(static_cast<int>(shape)));
    if (!mCursorsAvailable)
        return nullptr;
    auto cursor = std::make_unique<FakeCursor>(*this);
    cursor->mOrigin = CURSOR_ORIGIN_SYSTEM;
    cursor->mSystemCursor = shape;
    return cursor;
}

std::unique_ptr<Cursor> FakeWindowSystem::CreateMonochromeCursor(
    const uint8_t* andMask, const uint8_t* xorMask, int width, int height, int hotX, int hotY)
{
    Log("CreateMonochromeCursor " + std::to_string(width) + "x" + std::to_string(height) + " "
        + std::to_string(hotX) + " " + std::to_string(hotY));
    if (!mCursorsAvailable || andMask == nullptr || xorMask == nullptr || width <= 0 || height <= 0)
        return nullptr;
    auto cursor = std::make_unique<FakeCursor>(*this);
    cursor->DescribeImage(CURSOR_ORIGIN_MONOCHROME, width, height, hotX, hotY);
    return cursor;
}

std::unique_ptr<Cursor> FakeWindowSystem::CreateColorCursor(
    const uint32_t* pixels, int width, int height, int hotX, int hotY)
{
    Log("CreateColorCursor " + std::to_string(width) + "x" + std::to_string(height) + " "
        + std::to_string(hotX) + " " + std::to_string(hotY));
    if (!mCursorsAvailable || pixels == nullptr || width <= 0 || height <= 0)
        return nullptr;
    auto cursor = std::make_unique<FakeCursor>(*this);
    cursor->DescribeImage(CURSOR_ORIGIN_COLOR, width, height, hotX, hotY);
    return cursor;
}

void FakeWindowSystem::SetCursor(Cursor* cursor)
{
    Log(cursor == nullptr ? "SetCursor none" : "SetCursor");
    // The cursor is borrowed, not owned; null means hidden.
    mCurrentCursor = cursor;
    mCursorShown = cursor != nullptr;
}

void FakeWindowSystem::SetScreenSaverAllowed(bool allowed)
{
    Log(allowed ? "ScreenSaver 1" : "ScreenSaver 0");
    mScreenSaverAllowed = allowed;
}

bool FakeWindowSystem::GetLastInputTime(uint32_t& tick)
{
    // With no input set, tick is left as the caller had it.
    if (!mHaveInput)
        return false;
    tick = mLastInputTick;
    return true;
}

size_t FakeWindowSystem::PendingMessages()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mQueue.size();
}

std::vector<std::string> FakeWindowSystem::GetCalls()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCalls;
}

void FakeWindowSystem::ClearCalls()
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.clear();
}

std::vector<Message> FakeWindowSystem::GetPosted()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mPosted;
}

FakeWindow* FakeWindowSystem::FindWindow(WindowId id)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mWindows.find(id);
    // The lock covers the lookup only; the pointer is good for as long as the window's owner keeps
    // it.
    return it == mWindows.end() ? nullptr : it->second;
}

void FakeWindowSystem::Log(const std::string& call)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mCalls.push_back(call);
}

void FakeWindowSystem::ForgetWindow(WindowId id)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mWindows.erase(id);
}

void FakeWindowSystem::ForgetCursor(Cursor* cursor)
{
    // Keeps GetCursor from returning a destroyed cursor. Destroying one that is not current
    // changes nothing.
    if (mCurrentCursor == cursor)
        mCurrentCursor = nullptr;
}

} // namespace Kolvi
