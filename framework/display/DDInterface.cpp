/*
 * Builds the display in a fixed order and takes it down again. Init first calls Cleanup, then
 * creates the device, settles mIs3D in Setup3D, makes the surfaces, reads the pixel format from
 * the primary one, fills the tables from its masks and wraps a surface as the screen image. Each
 * step uses what the one before left in the members, so the order matters. Init holds mCritSect
 * while it calls Cleanup and CreateSurface, which take it again, so the lock has to be one its own
 * thread can re-enter.
 */
#include "framework/display/DDInterface.h"

#include "framework/display/D3DInterface.h"
#include "framework/display/D3DTester.h"
#include "framework/display/DisplayHost.h"
#include "platform/Platform.h"
#include "platform/gfx/DDAdapter.h"
#include "platform/gfx/DDDevice.h"
#include "platform/gfx/DDSurface.h"

// The display's life: construction, Init and Cleanup, surface creation, the
// pixel format and its tables, the refresh rate and the screen image.

namespace Kolvi {

DDInterface::DDInterface(DisplayHost* app)
    : mApp(app)
    , mD3DInterface(new D3DInterface(app))
{
    mSurfaceImageFactory = MakeAttachedDDImage;
    mAdapter = &GetPlatform().GetGraphics();
    // Both flags are read once, from the platform's adapter; replacing mAdapter later leaves them
    // as they are.
    mHasCreate = mAdapter->HasCreate();
    mHasCreateEx = mAdapter->HasCreateEx();
}

DDInterface::~DDInterface()
{
    mRedAddTable.reset();
    mGreenAddTable.reset();
    mBlueAddTable.reset();
    // Cleanup calls into mD3DInterface, so it has to run before that object is deleted.
    Cleanup();
    delete mD3DInterface;
    mD3DInterface = nullptr;
    delete mD3DTester;
    mD3DTester = nullptr;
    mErrorString.clear();
    // The set holds plain pointers; clearing it deletes no image.
    mDDImageSet.clear();
}

// Works from the users down to what they use: images go before the surfaces they wrap, and
// surfaces before the device that made them. Init calls this first, so it also has to cope with a
// display that was never built or was left half built by a failed Init.
void DDInterface::Cleanup()
{
    ScopedLock lock(mCritSect);
    mInitialized = false;
    mD3DInterface->Cleanup();
    delete mOldCursorAreaImage;
    mOldCursorAreaImage = nullptr;
    delete mNewCursorAreaImage;
    mNewCursorAreaImage = nullptr;
    ReleaseDDObject(mOldCursorArea);
    ReleaseDDObject(mNewCursorArea);
    delete mScreenImage;
    mScreenImage = nullptr;
    ReleaseDDObject(mDrawSurface);
    ReleaseDDObject(mSecondarySurface);
    ReleaseDDObject(mPrimarySurface);
    if (mDD != nullptr) {
        if (mCooperativeLevelSet)
            mDD->SetCooperativeLevel(mHWnd, COOPERATIVE_NORMAL);
        ReleaseDDObject(mDD);
    }
    mCooperativeLevelSet = false;
    ReleaseDDObject(mDD7);
}

// A failed step returns at once and leaves mInitialized false, so Redraw refuses to draw; whatever
// was already made stays in the members until the next Cleanup.
int DDInterface::Init(Window* window, bool windowed)
{
    ScopedLock lock(mCritSect);
    mInitialized = false;
    Cleanup();

    // Stays in force when the library offers neither creation function, so that the check further
    // down reports the failure.
    GfxResult created = GFX_ERR_UNSUPPORTED;
    if (mHasCreateEx) {
        if (GotDXError(mAdapter->CreateEx(&mDD7), "DirectDrawCreateEx"))
            return RESULT_DD_CREATE_FAIL;
        // Both interfaces are needed: surfaces are made through mDD7, while modes, clipper and
        // scan line go through mDD.
        if (GotDXError(mDD7->QueryLegacy(&mDD), "QueryrInterface IID_IDirectDraw"))
            return RESULT_DD_CREATE_FAIL;
        created = GFX_OK;
    } else if (mHasCreate) {
        created = mAdapter->Create(&mDD);
    }

    // The 3D hardware test (D3DTester.cpp); a new verdict is announced.
    m3DTestRan = Setup3D(window);
    if (m3DTestRan && mD3DTester->mFreshResult && mApp != nullptr)
        mApp->Hardware3DTested();

    // Taken anew from the host on every Init, before InitSurfaces, which sizes the surfaces by
    // them; without a host the screen is 640 by 480 at 16 bits.
    mHWnd = window;
    mIsWindowed = windowed;
    mWidth = mApp != nullptr ? mApp->GetDisplayWidth() : 640;
    mHeight = mApp != nullptr ? mApp->GetDisplayHeight() : 480;
    mFullscreenBitCount = mApp != nullptr ? mApp->GetFullScreenBits() : 16;
    mCursorOnScreen = false;

    // The CreateEx branch has already returned on its own errors; this catches a failed Create or
    // the lack of both functions.
    if (GotDXError(created, "DirectDrawCreate"))
        return RESULT_DD_CREATE_FAIL;

    const int surfaces = InitSurfaces(windowed);
    if (surfaces != RESULT_OK)
        return surfaces;

    if (!ReadPixelFormat())
        return RESULT_INVALID_COLORDEPTH;
    BuildTables();
    // Needed even when the flag is off, since this call also makes mScreenImage, then over the
    // draw surface.
    SetScreenInVideoMemory(mVideoMemoryScreen);

    // Comes last because the 3D side is handed this display and finds the surfaces, masks and
    // screen image in place.
    if (mIs3D && !mD3DInterface->InitFromDDInterface(this)) {
        mErrorString = "3D init error: " + gD3DErrorText;
        return RESULT_3D_FAIL;
    }
    ++mInitCount;
    mInitialized = true;
    return RESULT_OK;
}

// Makes the primary surface first, because CreateSurface judges the colour depth of all later
// surfaces by it. On an error the surfaces made so far stay in their members for Cleanup to
// release.
int DDInterface::InitSurfaces(bool windowed)
{
    DDSurfaceDesc primary;
    primary.mFlags = SURFACE_DESC_CAPS;
    primary.mCaps = SURFACE_CAPS_PRIMARY | (mIs3D ? SURFACE_CAPS_3D_DEVICE : 0u);
    DDSurfaceDesc draw;
    draw.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_HEIGHT | SURFACE_DESC_WIDTH;
    draw.mWidth = mWidth;
    draw.mHeight = mHeight;
    // With 3D the draw surface is a render target in video memory; without it, a plain surface in
    // system memory.
    draw.mCaps = mIs3D ? SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_3D_DEVICE | SURFACE_CAPS_VIDEO_MEMORY
                       : SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_SYSTEM_MEMORY;
    DDClipper* clipper = nullptr;

    if (windowed) {
        mCooperativeLevelSet = !GfxFailed(mDD->SetCooperativeLevel(mHWnd, COOPERATIVE_NORMAL));
        const GfxResult result = CreateSurface(&primary, &mPrimarySurface);
        // Tested ahead of GotDXError so that an unsuitable desktop depth gets its own result code
        // instead of the general surface failure.
        if (result == GFX_ERR_INVALID_PIXEL_FORMAT)
            return RESULT_INVALID_COLORDEPTH;
        if (GotDXError(result, "CreateSurface Windowed Primary"))
            return RESULT_SURFACE_FAIL;
        if (GotDXError(CreateSurface(&draw, &mDrawSurface), "CreateSurface Windowed DrawSurface"))
            return RESULT_SURFACE_FAIL;
        if (GotDXError(mDD->CreateClipper(0, &clipper), "CreateClipper Windowed"))
            return RESULT_FAIL;
    } else {
        // DirectDraw wants the exclusive level before the mode change, so this order must stay.
        if (GotDXError(mDD->SetCooperativeLevel(mHWnd, COOPERATIVE_FULLSCREEN | COOPERATIVE_EXCLUSIVE),
                "SetCooperativeLevel FullScreen"))
            return RESULT_EXCLUSIVE_FAIL;
        mCooperativeLevelSet = true;
        if (GotDXError(
                mDD->SetDisplayMode(mWidth, mHeight, mFullscreenBitCount), "SetDisplayMode FullScreen"))
            return RESULT_DISPCHANGE_FAIL;
        // One back buffer makes a flip chain of two surfaces; Redraw draws into the hidden one and
        // flips.
        primary.mFlags |= SURFACE_DESC_BACK_BUFFER_COUNT;
        primary.mBackBufferCount = 1;
        primary.mCaps |= SURFACE_CAPS_FLIP | SURFACE_CAPS_COMPLEX;
        if (GotDXError(CreateSurface(&primary, &mPrimarySurface), "CreateSurface FullScreen Primary"))
            return RESULT_SURFACE_FAIL;
        // The back buffer came into being with the primary surface, so it is fetched and not
        // created.
        if (GotDXError(mPrimarySurface->GetAttachedSurface(SURFACE_CAPS_BACK_BUFFER, &mSecondarySurface),
                "GetAttachedSurface"))
            return RESULT_SURFACE_FAIL;
        if (GotDXError(CreateSurface(&draw, &mDrawSurface), "CreateSurface FullScreen DrawSurface"))
            return RESULT_SURFACE_FAIL;
        if (GotDXError(mDD->CreateClipper(0, &clipper), "CreateClipper FullScreen"))
            return RESULT_FAIL;
    }
    mPrimarySurface->SetName("Primary");
    mDrawSurface->SetName("DrawSurface");
    if (mSecondarySurface != nullptr)
        mSecondarySurface->SetName("BackBuffer");

    if (clipper->SetWindow(mHWnd) == GFX_OK)
        mPrimarySurface->SetClipper(clipper);
    // The clipper lives only in a local variable. It is created after the last early return before
    // this line, so no path skips the release.
    ReleaseDDObject(clipper);

    ReadRefreshRate();

    // One description serves both save areas, each the size of the cursor box (64 by 64 by
    // default).
    DDSurfaceDesc area;
    area.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_HEIGHT | SURFACE_DESC_WIDTH;
    area.mWidth = mCursorWidth;
    area.mHeight = mCursorHeight;
    area.mCaps = SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_SYSTEM_MEMORY;
    if (GotDXError(CreateSurface(&area, &mOldCursorArea), "CreateSurface OldCursorArea"))
        return RESULT_SURFACE_FAIL;
    mOldCursorArea->SetName("OldCursorArea");
    mOldCursorAreaImage = MakeSurfaceImage(mOldCursorArea);
    if (GotDXError(CreateSurface(&area, &mNewCursorArea), "CreateSurface NewCursorArea"))
        return RESULT_SURFACE_FAIL;
    mNewCursorArea->SetName("NewCursorArea");
    mNewCursorAreaImage = MakeSurfaceImage(mNewCursorArea);
    return RESULT_OK;
}

// Clamps the rate to 60..100, and a failed or zero reading counts as 60, so the division below
// never meets zero. For example, 59 Hz becomes 60 and 16 ms, 75 Hz gives 13 ms, and 144 Hz becomes
// 100 and 10 ms.
void DDInterface::ReadRefreshRate()
{
    uint32_t hertz = 0;
    const GfxResult result = mDD->GetMonitorFrequency(hertz);
    int rate = static_cast<int>(hertz);
    if (GfxFailed(result) || hertz < 60)
        rate = 60;
    else if (hertz > 100)
        rate = 100;
    mRefreshRate = rate;
    mMillisecondsPerFrame = 1000 / mRefreshRate;
}

// Only 16 and 32 bits per pixel are accepted; Init turns false into RESULT_INVALID_COLORDEPTH.
bool DDInterface::ReadPixelFormat()
{
    DDSurfaceDesc desc;
    mPrimarySurface->GetSurfaceDesc(desc);
    const DDPixelFormat& format = desc.mPixelFormat;
    if (format.mBitCount != 16 && format.mBitCount != 32)
        return false;
    SetPixelFormat(format.mBitCount, format.mRedMask, format.mGreenMask, format.mBlueMask);
    return true;
}

namespace {

// The add table takes the sum of two channel values as its index. With 5 bits, top is 31 and size
// is 63, so the largest sum, 31 + 31 = 62, is the last entry and index 40 yields 31.
void BuildChannelTables(std::unique_ptr<int[]>& add, uint32_t* conv, uint32_t mask, int bits)
{
    const int size = (1 << (bits + 1)) - 1;
    const int top = (1 << bits) - 1;
    add.reset(new int[static_cast<size_t>(size)]);
    for (int i = 0; i < size; ++i)
        add[i] = i < top ? i : top;
    // Scales v to the mask, then cuts off the bits below the channel: mask 0xF800 with v = 128
    // gives 0x7C7C, masked to 0x7800. The product fits 32 bits for masks up to 0xFF0000.
    for (uint32_t v = 0; v < 256; ++v)
        conv[v] = (mask * v / 255) & mask;
}

} // namespace

// Uses the masks and bit counts of the current pixel format, so it has to follow ReadPixelFormat.
void DDInterface::BuildTables()
{
    BuildChannelTables(mRedAddTable, mRedConvTable, mRedMask, mRedBits);
    BuildChannelTables(mGreenAddTable, mGreenConvTable, mGreenMask, mGreenBits);
    BuildChannelTables(mBlueAddTable, mBlueConvTable, mBlueMask, mBlueBits);
}

// Prefers the full interface and falls back to the plain one; with neither device it answers
// GFX_ERR_NOT_INITIALIZED.
GfxResult DDInterface::CreateSurface(DDSurfaceDesc* desc, DDSurface** out)
{
    ScopedLock lock(mCritSect);
    *out = nullptr;
    GfxResult result = GFX_ERR_NOT_INITIALIZED;
    if (mDD7 != nullptr) {
        result = mDD7->CreateSurface(*desc, out);
    } else if (mDD != nullptr) {
        // The plain interface takes its own description type, so the fields are carried over one
        // by one.
        DDLegacySurfaceDesc legacy;
        legacy.mFlags = desc->mFlags;
        legacy.mHeight = desc->mHeight;
        legacy.mWidth = desc->mWidth;
        legacy.mPitch = desc->mPitch;
        legacy.mBackBufferCount = desc->mBackBufferCount;
        legacy.mRefreshRate = desc->mRefreshRate;
        legacy.mAlphaBitDepth = desc->mAlphaBitDepth;
        legacy.mReserved = desc->mReserved;
        legacy.mSurface = desc->mSurface;
        legacy.mPixelFormat = desc->mPixelFormat;
        legacy.mCaps = desc->mCaps;
        result = mDD->CreateSurface(legacy, out);
    }
    if (GfxFailed(result))
        return result;
    // The depth is judged by the primary surface once there is one. While the primary itself is
    // being made, out points at mPrimarySurface, so its own format is checked.
    DDPixelFormat format;
    (mPrimarySurface != nullptr ? mPrimarySurface : *out)->GetPixelFormat(format);
    if (format.mBitCount != 16 && format.mBitCount != 32) {
        ReleaseDDObject(*out);
        return GFX_ERR_INVALID_PIXEL_FORMAT;
    }
    return result;
}

// SetScreenInVideoMemory and Cleanup delete this image, so the pointer must not be kept across
// them or across Init.
DDImage* DDInterface::GetScreenImage()
{
    return mScreenImage;
}

// The caller owns the image. The result is null when no factory is set or the factory returns
// null.
DDImage* DDInterface::MakeSurfaceImage(DDSurface* surface)
{
    DDImage* image = mSurfaceImageFactory ? mSurfaceImageFactory(this, surface) : nullptr;
    if (image != nullptr)
        image->ForceAlphaFlags(false, false);
    return image;
}

void DDInterface::SetScreenInVideoMemory(bool on)
{
    ScopedLock lock(mCritSect);
    mVideoMemoryScreen = on;
    // In full screen the back buffer already fills this role, so only a windowed display makes a
    // surface here. If that fails, the flag drops back to false and the draw surface is used.
    if (on && mSecondarySurface == nullptr) {
        DDSurfaceDesc desc;
        desc.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_HEIGHT | SURFACE_DESC_WIDTH;
        desc.mCaps = SURFACE_CAPS_VIDEO_MEMORY;
        desc.mWidth = mWidth;
        desc.mHeight = mHeight;
        if (GfxFailed(CreateSurface(&desc, &mSecondarySurface)))
            mVideoMemoryScreen = false;
        else
            mSecondarySurface->SetName("VideoScreen");
    }
    delete mScreenImage;
    mScreenImage = nullptr;
    DDSurface* surface = mVideoMemoryScreen ? mSecondarySurface : mDrawSurface;
    // Before the surfaces exist there is nothing to wrap, and the screen image stays null.
    if (surface == nullptr)
        return;
    mScreenImage = MakeSurfaceImage(surface);
    if (mScreenImage != nullptr) {
        mScreenImage->mVideoMemoryOnly = mVideoMemoryScreen;
        mScreenImage->mVideoMemory = mVideoMemoryScreen;
    }
}

// Adding an image twice keeps one entry, and removing one that is not in the set does nothing.
void DDInterface::AddDDImage(DDImage* image)
{
    ScopedLock lock(mCritSect);
    mDDImageSet.insert(image);
}

void DDInterface::RemoveDDImage(DDImage* image)
{
    ScopedLock lock(mCritSect);
    mDDImageSet.erase(image);
}

void DDInterface::Remove3DData(MemoryImage* image)
{
    mD3DInterface->Remove3DData(image);
}

void DDInterface::GetClientOrigin(int& x, int& y)
{
    x = 0;
    y = 0;
    if (mDD != nullptr)
        mDD->GetClientOrigin(mHWnd, x, y);
}

int DDInterface::GetRefreshRate()
{
    return mRefreshRate;
}

int DDInterface::GetMillisecondsPerFrame()
{
    return mMillisecondsPerFrame;
}

bool DDInterface::Is3D()
{
    return mIs3D;
}

// Changes only the flag. Surfaces already made keep the capabilities InitSurfaces chose for them,
// while Redraw follows the new value at once.
void DDInterface::Set3D(bool on)
{
    mIs3D = on;
}

bool DDInterface::Has3DTestFreshResult()
{
    return m3DTestRan && mD3DTester != nullptr && mD3DTester->mFreshResult;
}

// A nonzero bit count marks a pixel format as read; Cleanup does not reset it.
const NativeDisplay* DDInterface::GetNativeDisplay()
{
    return mRGBBitCount != 0 ? this : nullptr;
}

bool DDInterface::Is3DSupported()
{
    return mD3DTester != nullptr && mD3DTester->mFailureReason.empty();
}

// Stricter than Is3DSupported: a warning alone leaves 3D supported but not recommended.
bool DDInterface::Is3DRecommended()
{
    return mD3DTester != nullptr && mD3DTester->mFailureReason.empty() && mD3DTester->mWarning.empty();
}

void DDInterface::RestoreDisplayMode()
{
    ScopedLock lock(mCritSect);
    if (mDD != nullptr)
        mDD->RestoreDisplayMode();
}

void DDInterface::FlipToGDISurface()
{
    ScopedLock lock(mCritSect);
    if (mDD != nullptr)
        mDD->FlipToGDISurface();
}

CriticalSection& DDInterface::GetCritSect()
{
    return mCritSect;
}

} // namespace Kolvi
