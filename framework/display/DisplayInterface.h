#pragma once

#include "framework/geometry/Rect.h"
#include "framework/util/CriticalSection.h"

#include <string>

namespace Kolvi {

class Image;
class MemoryImage;
class NativeDisplay;
class Window;

// What the application asks of its display. The DirectDraw display
// implements it; tests use a fake. Result codes of Init follow the display's
// InitResult numbering: 0 ok, 1 fail, 2 create failed, 3 surface failed,
// 4 exclusive mode refused, 5 display change refused, 6 unusable colour
// depth, 7 a failure of the 3D part.
class DisplayInterface {
public:
    virtual ~DisplayInterface() = default;

    // (Re)initialises the display on the window.
    virtual int Init(Window* window, bool windowed) = 0;
    // Presents the frame (the whole screen for null); false when it failed.
    virtual bool Redraw(const Rect* area) = 0;
    // The image widgets draw into.
    virtual Image* GetScreenImage() = 0;
    // The rate found at the latest initialisation, in Hz.
    virtual int GetRefreshRate() = 0;
    // 1000 / the refresh rate, the rate kept within 60 to 100 Hz.
    virtual int GetMillisecondsPerFrame() = 0;
    // The hardware 3D flag.
    virtual bool Is3D() = 0;
    virtual void Set3D(bool on) = 0;
    // Whether a 3D hardware test ran and gave no failure reason (supported),
    // and neither a failure reason nor a warning (recommended).
    virtual bool Is3DSupported() = 0;
    virtual bool Is3DRecommended() = 0;
    // Full screen: gives the desktop its display mode back.
    virtual void RestoreDisplayMode() = 0;
    // Full screen: shows the system's own surface so that a message box can
    // be seen.
    virtual void FlipToGDISurface() = 0;
    // Makes the screen image again, in video memory or not.
    virtual void SetScreenInVideoMemory(bool on) = 0;
    // Drops an image's 3D texture data.
    virtual void Remove3DData(MemoryImage* image) = 0;
    // Copies an image's 3D textures back into bits (width x height words).
    virtual bool ReadTexture(MemoryImage*, uint32_t*) { return false; }
    // The display lock: live images, shared images, surfaces, redraw and
    // cursor moves.
    virtual CriticalSection& GetCritSect() = 0;
    // The latest error text.
    virtual std::string GetErrorText() = 0;
    // The name of an InitResult code.
    virtual std::string GetResultName(int result) = 0;
    // The latest initialisation ran a 3D hardware test whose verdict was not
    // taken from the stored settings.
    virtual bool Has3DTestFreshResult() { return false; }

    // The software cursor. The application chooses the image on the main
    // thread; the cursor thread moves it every 10 ms. The cursor-thread calls
    // (SetCursorPos, SetLatestCursorPos, GetCursorDrawnX/Y) must not touch
    // the video system themselves: what needs it is left to the main thread.
    //
    // The cursor image (null: no software cursor); false when it already is
    // the current one.
    virtual bool SetCursorImage(Image*) { return false; }
    // Cursor thread: the cursor moves to (x, y), client coordinates, and is
    // redrawn there without waiting for the next presentation.
    virtual void SetCursorPos(int, int) { }
    // Cursor thread: only the latest position (mCursorX, mCursorY) is stored;
    // the next presentation draws the cursor there.
    virtual void SetLatestCursorPos(int, int) { }
    // Where the cursor was last drawn (mCursorDrawnX, mCursorDrawnY).
    virtual int GetCursorDrawnX() { return 0; }
    virtual int GetCursorDrawnY() { return 0; }

    // The display's pixel format, which images build their native data
    // against; null while the display has none (before its first Init).
    virtual const NativeDisplay* GetNativeDisplay() { return nullptr; }
};

} // namespace Kolvi
