#pragma once

#include "platform/Message.h"
#include "platform/PlatformPoint.h"
#include "platform/PointerMapping.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kolvi {

// Thickness of a window's frame on each side (caption included in the top).
struct FrameSize {
    int mLeft = 0;
    int mTop = 0;
    int mRight = 0;
    int mBottom = 0;
    bool operator==(const FrameSize&) const = default;
};

enum WindowKind {
    // Decorated, not resizable, with a minimise box.
    WINDOW_KIND_FRAMED,
    // Topmost, covering the screen at (0, 0).
    WINDOW_KIND_FULLSCREEN,
    // Receives posted messages only; nothing on screen.
    WINDOW_KIND_MESSAGE_ONLY,
};

struct WindowDesc {
    WindowKind mKind = WINDOW_KIND_FRAMED;
    std::string mTitle; // Windows-1252
    // Where the top-left corner of a framed window's client area stands on
    // the screen; a window manager's frame goes around it.
    int mX = 0;
    int mY = 0;
    // Client size.
    int mWidth = 0;
    int mHeight = 0;
    bool mVisible = false;
};

enum ShowCommand {
    SHOW_NORMAL, // show, activate
    SHOW_NO_ACTIVATE, // show without taking the focus
    SHOW_HIDE,
    SHOW_RESTORE, // un-minimise
    SHOW_MINIMIZE,
};

// Built-in pointer shapes.
enum SystemCursor {
    SYSTEM_CURSOR_ARROW,
    SYSTEM_CURSOR_IBEAM,
    SYSTEM_CURSOR_NO,
    SYSTEM_CURSOR_SIZEALL,
    SYSTEM_CURSOR_SIZENESW,
    SYSTEM_CURSOR_SIZENS,
    SYSTEM_CURSOR_SIZENWSE,
    SYSTEM_CURSOR_SIZEWE,
    SYSTEM_CURSOR_WAIT,
    SYSTEM_CURSOR_HAND,
};

enum CursorOrigin {
    CURSOR_ORIGIN_SYSTEM,
    CURSOR_ORIGIN_MONOCHROME,
    CURSOR_ORIGIN_COLOR,
};

// A mouse pointer shape. Destroying the object destroys the shape; when it is
// the current one the pointer falls back to the system arrow.
class Cursor {
public:
    virtual ~Cursor() = default;

    // A shape made from an image: where it came from, its size and hot spot.
    void DescribeImage(CursorOrigin origin, int width, int height, int hotX, int hotY)
    {
        mOrigin = origin;
        mWidth = width;
        mHeight = height;
        mHotX = hotX;
        mHotY = hotY;
    }

    CursorOrigin mOrigin = CURSOR_ORIGIN_SYSTEM;
    SystemCursor mSystemCursor = SYSTEM_CURSOR_ARROW;
    int mWidth = 0;
    int mHeight = 0;
    int mHotX = 0;
    int mHotY = 0;
};

// A top-level window (or a message-only stand-in). Video calls belong to the
// main thread.
class Window {
public:
    virtual ~Window() = default;

    virtual WindowId Id() const = 0;
    virtual WindowKind Kind() const = 0;
    virtual void Show(ShowCommand command) = 0;
    // Puts the top-left corner of the client area at (x, y) on the screen,
    // wherever a window manager's frame goes; nothing is repainted.
    virtual void SetClientPosition(int x, int y) = 0;
    // The top-left corner of the client area in the window's normal (not
    // minimised) state: the last one known while it was not minimised, or
    // the place it was put at while it is still going there.
    virtual PlatformPoint GetNormalClientPosition() = 0;
    virtual PlatformPoint GetClientSize() = 0;
    virtual bool IsMinimized() = 0;
    virtual bool IsVisible() = 0;
    // Brings the window to the front and gives it the keyboard focus.
    virtual void Raise() = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // Starts (or restarts) a timer that delivers WM_TIMER with wParam id.
    virtual void SetTimer(uint32_t id, uint32_t milliseconds) = 0;
    virtual void KillTimer(uint32_t id) = 0;

    void SetUserData(void* data) { mUserData = data; }
    void* GetUserData() const { return mUserData; }

    // The back end's own window object, for the platform's display code; null
    // for message-only windows and fakes.
    virtual void* NativeHandle() const { return nullptr; }

    // Main thread: how mouse positions over the window map onto the picture
    // it shows (set by the display that shows it).
    void SetPointerMapping(const PointerMapping& mapping) { mPointerMapping = mapping; }
    const PointerMapping& GetPointerMapping() const { return mPointerMapping; }

    // Main thread: hooks run once, just before the window goes away, so that
    // whatever draws into it lets go first. Returns an id for removal.
    int AddDestroyHook(std::function<void()> hook);
    void RemoveDestroyHook(int id);

protected:
    // The back end's destructor calls this before it destroys the window.
    void RunDestroyHooks();

private:
    void* mUserData = nullptr;
    PointerMapping mPointerMapping;
    std::vector<std::pair<int, std::function<void()>>> mDestroyHooks;
    int mNextDestroyHook = 1;
};

// A window icon: 0xAARRGGBB pixels, top row first.
struct IconPixels {
    std::vector<uint32_t> mPixels;
    int mWidth = 0;
    int mHeight = 0;
};

// What the system screen saver is doing.
struct ScreenSaverState {
    bool mActive = false; // a screen saver is configured
    bool mRunning = false; // it shows right now
    int mTimeoutSeconds = 0;
};

// Windows, the message pump, the mouse and the pointer. Everything but
// PostMessage, PostToAllWindows, RegisterMessage, GetLastMousePosition and
// GetLastInputTime belongs to the main thread.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // Starts the video system once; false when no window can ever be shown.
    virtual bool StartVideo() = 0;
    // Null when the window cannot be made. It carries the program's icon
    // (SetWindowIcon) from its first appearance.
    virtual std::unique_ptr<Window> CreateWindow(const WindowDesc& desc) = 0;
    // The program's icon, kept for every window made from now on and put on
    // those there already (a message-only window shows none): 0xAARRGGBB
    // pixels, top row first. No pixels, or no size: nothing changes.
    virtual void SetWindowIcon(const uint32_t* pixels, int width, int height);
    // The icon SetWindowIcon was given (no pixels before), for the windows a
    // platform's boxes and tool windows make of their own.
    const IconPixels& GetWindowIcon() const { return mIcon; }
    // Why the video system did not start, or the last window could not be
    // made, in words for the user.
    virtual std::string GetVideoError() { return {}; }

    // The part of the desktop that windows may use.
    virtual PlatformRect GetWorkArea() = 0;
    // Frame thickness of a window of this kind (zero for full screen).
    virtual FrameSize GetFrameSize(WindowKind kind) = 0;
    // Client size of a maximised window: the work area less the caption.
    virtual PlatformPoint GetFullScreenClientSize() = 0;

    // Takes the next message, translated, off the queue; false when none.
    virtual bool PeekMessage(Message& out) = 0;
    // Blocks until a message may be there, at most this long.
    virtual void WaitMessage(uint32_t timeoutMs) = 0;
    // Thread-safe: appends a message for its window and wakes the pump.
    virtual void PostMessage(const Message& message) = 0;
    // Thread-safe: posts the message to every top-level window.
    virtual void PostToAllWindows(uint32_t message, uint64_t wParam, int64_t lParam) = 0;
    // Thread-safe: one number per name, from WM_REGISTERED_FIRST up; 0 when
    // the numbers are used up.
    virtual uint32_t RegisterMessage(const std::string& name) = 0;
    // The effect a message has when the program leaves it to the system.
    // Alt+F4 posts WM_CLOSE; everything else does nothing. Returns 0.
    virtual int64_t DefaultProc(const Message& message) = 0;

    virtual void CaptureMouse(bool capture) = 0;
    // Thread-safe: where the mouse was at the last mouse event, in client
    // coordinates of the window under it (or holding the capture), mapped
    // onto its picture by its pointer mapping. Mouse messages carry
    // positions mapped the same way.
    virtual PlatformPoint GetLastMousePosition() = 0;
    // The pointer lies over the client area of this window.
    virtual bool IsMouseOverClient(const Window& window) = 0;

    // Cursors come back null where the system has none (headless); that is
    // not an error and SetCursor(nullptr) then simply shows no pointer.
    virtual std::unique_ptr<Cursor> CreateSystemCursor(SystemCursor shape) = 0;
    // Monochrome AND/XOR masks, one bit per pixel, rows of width/8 bytes.
    virtual std::unique_ptr<Cursor> CreateMonochromeCursor(
        const uint8_t* andMask, const uint8_t* xorMask, int width, int height, int hotX, int hotY)
        = 0;
    // 0xAARRGGBB pixels, top row first.
    virtual std::unique_ptr<Cursor> CreateColorCursor(
        const uint32_t* pixels, int width, int height, int hotX, int hotY)
        = 0;
    // Null hides the pointer.
    virtual void SetCursor(Cursor* cursor) = 0;
    virtual Cursor* GetCursor() = 0;

    virtual void SetScreenSaverAllowed(bool allowed) = 0;
    virtual ScreenSaverState GetScreenSaverState() = 0;
    // Thread-safe: tick count of the last key or mouse input; false before any.
    virtual bool GetLastInputTime(uint32_t& tick) = 0;

    // Main thread: hooks run whenever the pump looks for messages (each
    // PeekMessage, and WaitMessage once it wakes): work other threads asked
    // the main thread for, such as showing the screen. Returns an id.
    int AddPumpHook(std::function<void()> hook);
    void RemovePumpHook(int id);
    // Thread-safe: a WaitMessage under way returns soon and runs the hooks.
    virtual void WakePump() { }
    // Main thread: the program's main loop reads the pump from now on, for
    // the rest of the process, and ends the program on the close a
    // termination request becomes. Until then such a request ends the
    // process at once, by its signal.
    virtual void MainLoopRuns() { }

protected:
    void RunPumpHooks();

private:
    IconPixels mIcon;
    std::vector<std::pair<int, std::function<void()>>> mPumpHooks;
    int mNextPumpHook = 1;
};

// The single-instance reaction: restore a minimised window, then raise it.
void RestoreAndRaise(Window& window);

} // namespace Kolvi
