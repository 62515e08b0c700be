#pragma once

#include "framework/display/DDImage.h"
#include "framework/display/DisplayInterface.h"
#include "framework/geometry/Rect.h"
#include "framework/graphics/NativeDisplay.h"
#include "framework/util/CriticalSection.h"
#include "platform/gfx/DDTypes.h"
#include "platform/gfx/GfxResult.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace Kolvi {

class D3DInterface;
class D3DTester;
class DDAdapter;
class DDClipper;
class DDDevice;
class DDImage;
class DDSurface;
class Image;
class DisplayHost;
class MemoryImage;
class Window;

// The display: the device, the surfaces that make up the screen (primary,
// back buffer or video-memory screen, draw surface), the screen image widgets
// draw into, the native pixel format with its conversion and saturation
// tables, the software cursor and the 3D parts. Init (re)builds it for every
// screen mode; Redraw presents each frame.
class DDInterface : public NativeDisplay, public DisplayInterface {
public:
    // What Init answers.
    enum InitResult {
        RESULT_OK = 0,
        RESULT_FAIL = 1, // the clipper could not be made
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_3D_FAIL = 7, // no name of its own: "RESULT_UNKNOWN"
    };

    DisplayHost* mApp; // not owned
    D3DInterface* mD3DInterface; // owned
    D3DTester* mD3DTester = nullptr; // owned
    bool mIs3D = false;
    CriticalSection mCritSect;
    // Read by the cursor thread without the lock.
    std::atomic<bool> mInRedraw { false };
    DDDevice* mDD = nullptr; // plain interface: modes, clipper, vertical blank, frequency
    DDDevice* mDD7 = nullptr; // full interface when the library has it: surfaces
    DDSurface* mPrimarySurface = nullptr;
    // Full screen: the attached back buffer; windowed: the video-memory
    // screen, made only when asked for.
    DDSurface* mSecondarySurface = nullptr;
    DDSurface* mDrawSurface = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    int mFullscreenBitCount = 0;
    int mRefreshRate = 60; // kept within 60..100
    // 1000 / mRefreshRate; read by the cursor thread without the lock.
    std::atomic<int> mMillisecondsPerFrame { 16 };
    int mScanSyncFailures = 0;
    // Saturation tables of additive drawing: 2^(b+1) - 1 entries for a
    // channel of b bits, entry i = min(i, 2^b - 1).
    std::unique_ptr<int[]> mRedAddTable;
    std::unique_ptr<int[]> mGreenAddTable;
    std::unique_ptr<int[]> mBlueAddTable;
    // 8-bit channel value to the masked native channel bits.
    uint32_t mRedConvTable[256] = {};
    uint32_t mGreenConvTable[256] = {};
    uint32_t mBlueConvTable[256] = {};
    bool mInitialized = false;
    Window* mHWnd = nullptr; // not owned
    bool mIsWindowed = true;
    DDImage* mScreenImage = nullptr; // owned
    std::set<DDImage*> mDDImageSet;
    bool mVideoMemoryScreen = false;
    int mInitCount = 0;
    // The software cursor.
    int mCursorWidth = 64;
    int mCursorHeight = 64;
    // The latest position (the cursor thread stores it without the lock).
    std::atomic<int> mCursorX { 0 };
    std::atomic<int> mCursorY { 0 };
    // Where the cursor was last drawn (read by the cursor thread).
    std::atomic<int> mCursorDrawnX { 0 };
    std::atomic<int> mCursorDrawnY { 0 };
    Image* mCursorImage = nullptr; // not owned; null: no software cursor
    bool mCursorOnScreen = false;
    DDSurface* mOldCursorArea = nullptr;
    DDSurface* mNewCursorArea = nullptr;
    DDImage* mOldCursorAreaImage = nullptr; // owned
    DDImage* mNewCursorAreaImage = nullptr; // owned
    std::string mErrorString;

    // The adapter the display uses: the platform's unless a test sets one
    // before Init.
    DDAdapter* mAdapter = nullptr; // not owned
    // Whether the display library offered the two device creations.
    bool mHasCreate = false;
    bool mHasCreateEx = false;

    // The latest Init ran the 3D hardware test.
    bool m3DTestRan = false;

    // Makes the image bound to a surface of the display (screen image and
    // cursor areas); a DDImage attached to the surface unless a test sets
    // another.
    using SurfaceImageFactory = std::function<DDImage*(DDInterface* display, DDSurface* surface)>;
    SurfaceImageFactory mSurfaceImageFactory;

    explicit DDInterface(DisplayHost* app);
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;
    ~DDInterface() override;

    // (Re)creates everything; one of InitResult.
    int Init(Window* window, bool windowed) override;
    void Cleanup();
    // Presents the frame; area null is the whole draw surface.
    bool Redraw(const Rect* area) override;
    DDImage* GetScreenImage() override;
    void SetScreenInVideoMemory(bool on) override;
    // Every surface of the program is made here, under the lock.
    GfxResult CreateSurface(DDSurfaceDesc* desc, DDSurface** out);
    // False for success; otherwise keeps "step: NAME" in mErrorString.
    bool GotDXError(GfxResult result, const char* step);
    static std::string ResultToString(int result);
    void AddDDImage(DDImage* image);
    void RemoveDDImage(DDImage* image);
    void Remove3DData(MemoryImage* image) override;
    bool ReadTexture(MemoryImage* image, uint32_t* bits) override;
    // The 3D hardware test and the mIs3D verdict.
    bool Setup3D(Window* window);

    // The software cursor.
    bool SetCursorImage(Image* image) override;
    void SetCursorPos(int x, int y) override;
    void DrawCursorTo(DDSurface* surface, bool screenCoords);
    void RestoreCursorArea(DDSurface* surface, bool screenCoords);
    void MoveCursorOnScreen(DDSurface* surface, bool screenCoords, int x, int y);
    void SetLatestCursorPos(int x, int y) override;
    int GetCursorDrawnX() override;
    int GetCursorDrawnY() override;
    // With 3D the frame stays in the 3D device: instead of going into the
    // frame, the cursor is drawn by the screen over every frame it shows, at
    // (mCursorDrawnX, mCursorDrawnY).
    void ShowCursorOverlay();

    // What the application reaches through its display interface.
    int GetRefreshRate() override;
    int GetMillisecondsPerFrame() override;
    bool Is3D() override;
    void Set3D(bool on) override;
    bool Is3DSupported() override;
    bool Is3DRecommended() override;
    // The latest Init ran the 3D hardware test and its verdict is new (the
    // application then calls its Hardware3DTested hook).
    bool Has3DTestFreshResult() override;
    // This display once Init has read a pixel format; null before.
    const NativeDisplay* GetNativeDisplay() override;
    void RestoreDisplayMode() override;
    void FlipToGDISurface() override;
    CriticalSection& GetCritSect() override;
    std::string GetErrorText() override;
    std::string GetResultName(int result) override;

private:
    // The device took a cooperative level on mHWnd: Cleanup gives the normal
    // one back. A window whose level was never set may be gone already.
    bool mCooperativeLevelSet = false;

    int InitSurfaces(bool windowed);
    bool ReadPixelFormat();
    void BuildTables();
    void ReadRefreshRate();
    DDImage* MakeSurfaceImage(DDSurface* surface);
    void GetClientOrigin(int& x, int& y);
    // The windowed copy timed by the scan line: upper half, then lower half.
    GfxResult CopyInTwoParts(const DDRect& source, const DDRect& dest);
    // The cursor box at (x, y) cut by the screen: the part on the surface
    // (moved by the client origin for the screen itself) and the same part
    // of the save area.
    void CutCursorBox(int x, int y, bool screenCoords, DDRect& onSurface, DDRect& inArea);
    // Copies the cut box of the surface into the area; on failure tries
    // again with the box cut by the primary surface's size.
    bool SaveUnder(DDSurface* surface, DDSurface* area, DDRect& onSurface, DDRect& inArea);
    void DrawCursorImage(DDImage* image, int x, int y);
    // Where the cursor picture's top-left corner goes on the primary surface
    // for a cursor at (x, y) of the client area.
    void OverlayCorner(int x, int y, int& left, int& top);

    // The picture the screen draws the cursor with: the image and its
    // change count when it was handed over.
    const Image* mOverlayImage = nullptr;
    int mOverlayChange = 0;
};

// The symbolic name of a display result ("DDERR_SURFACELOST"); an unknown
// code comes back as its value in lower-case hexadecimal.
std::string GetDirectXErrorString(GfxResult result);

} // namespace Kolvi
