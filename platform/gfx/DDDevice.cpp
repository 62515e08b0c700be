/*
 * Runs a display device over plain memory: surfaces are checked and created here, and the
 * primary's pixels go to a DDScreen as frames. A write to the primary reaches
 * DDDeviceCore::PrimaryWritten, which merges the written part and then calls ShowNow on the main
 * thread, or flags the frame for the pump hook, which runs ShowPending. SetCooperativeLevel has to
 * come before SetDisplayMode and before a primary is made. The mutexes of the adapter's state, the
 * core and the overlay are not recursive, so each is let go before a call that locks it again.
 */
#include "platform/gfx/DDDevice.h"

#include "platform/Window.h"
#include "platform/gfx/DDCore.h"
#include "platform/gfx/DDScreen.h"
#include "platform/gfx/DDSurface.h"

#include <algorithm>
#include <new>

namespace Kolvi {

namespace {

// The blitter keeps source positions in signed 16.16 fixed point. 16384 << 16 is 2^30 and fits 32
// bits; a side of 32768 would give 2^31 and overflow.
constexpr int kMaxSurfaceSide = 16384;

bool ValidFormat(const DDPixelFormat& format)
{
    if ((format.mFlags & PIXEL_FORMAT_PALETTE8) != 0)
        return format.mBitCount == 8;
    if ((format.mFlags & PIXEL_FORMAT_RGB) == 0)
        return false;
    if (format.mBitCount != 16 && format.mBitCount != 24 && format.mBitCount != 32)
        return false;
    // Masks may use only the bits a pixel has: at 16 bits the limit is 0xFFFF, which the R5G6B5
    // masks 0xF800, 0x07E0 and 0x001F fill exactly. The three colours must also be present and
    // share no bit.
    const uint64_t limit = format.mBitCount == 32 ? 0xFFFFFFFFull : (1ull << format.mBitCount) - 1;
    const uint64_t all
        = static_cast<uint64_t>(format.mRedMask) | format.mGreenMask | format.mBlueMask | format.mAlphaMask;
    return format.mRedMask != 0 && format.mGreenMask != 0 && format.mBlueMask != 0 && all <= limit
        && (format.mRedMask & format.mGreenMask) == 0 && (format.mRedMask & format.mBlueMask) == 0
        && (format.mGreenMask & format.mBlueMask) == 0;
}

// Names come out in the order of the add calls, not in bit order, and a bit without an add call is
// left out. A flipping primary reads "PRIMARY|FLIP|COMPLEX|VIDEO", without its front buffer bit.
std::string CapsText(uint32_t caps)
{
    std::string text;
    auto add = [&](uint32_t bit, const char* name) {
        if ((caps & bit) != 0) {
            if (!text.empty())
                text += "|";
            text += name;
        }
    };
    add(SURFACE_CAPS_PRIMARY, "PRIMARY");
    add(SURFACE_CAPS_BACK_BUFFER, "BACKBUFFER");
    add(SURFACE_CAPS_OFFSCREEN_PLAIN, "OFFSCREEN");
    add(SURFACE_CAPS_FLIP, "FLIP");
    add(SURFACE_CAPS_COMPLEX, "COMPLEX");
    add(SURFACE_CAPS_TEXTURE, "TEXTURE");
    add(SURFACE_CAPS_3D_DEVICE, "3D");
    add(SURFACE_CAPS_SYSTEM_MEMORY, "SYSTEM");
    add(SURFACE_CAPS_VIDEO_MEMORY, "VIDEO");
    return text;
}

} // namespace

// Takes a snapshot of the client size. A window resized later keeps its old size here until
// SetWindow is called again; null detaches the window, and GetClientSize then answers false.
GfxResult DDClipper::SetWindow(Window* window)
{
    const GfxResult fault = mState->mFaults.Check(DDCALL_CLIPPER_SET_WINDOW);
    if (GfxFailed(fault))
        return fault;
    const PlatformPoint size = window != nullptr ? window->GetClientSize() : PlatformPoint {};
    std::lock_guard<std::mutex> lock(mMutex);
    mHasWindow = window != nullptr;
    mClientWidth = size.mX;
    mClientHeight = size.mY;
    return GFX_OK;
}

bool DDClipper::GetClientSize(int& width, int& height) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    width = mClientWidth;
    height = mClientHeight;
    return mHasWindow;
}

DDClipper::DDClipper(std::shared_ptr<DDAdapterState> state)
    : mState(std::move(state))
{
}

// The thread that constructs the device counts as its main thread from here on: writes from that
// thread are shown at once, those from others wait for the pump. The hook captures this, so the
// destructor has to remove it.
DDDevice::DDDevice(std::shared_ptr<DDAdapterState> state, bool full)
    : mState(std::move(state))
    , mCore(std::make_shared<DDDeviceCore>())
    , mFull(full)
    , mMainThread(std::this_thread::get_id())
{
    mCore->mState = mState;
    mCore->mDevice = this;
    if (mState->mWindows != nullptr)
        mPumpHook = mState->mWindows->AddPumpHook([this]() { ShowPending(); });
}

// The order matters: the pump hook goes first so that ShowPending can't run on a dying device,
// then the core's pointer is cleared under its lock so that writers on other threads stop reaching
// it. The screen is destroyed last, once the adapter no longer points to it.
DDDevice::~DDDevice()
{
    if (mState->mWindows != nullptr && mPumpHook != 0)
        mState->mWindows->RemovePumpHook(mPumpHook);
    {
        std::lock_guard<std::mutex> lock(mCore->mMutex);
        mCore->mDevice = nullptr;
    }
    mCore->mAlive = false;
    {
        std::lock_guard<std::mutex> lock(mState->mMutex);
        // A newer device may have put its own screen here; that one must stay.
        if (mState->mCurrentScreen == mScreen.get())
            mState->mCurrentScreen = nullptr;
    }
    mScreen.reset();
}

// Hands out the same object with one more reference, not a second device, so the caller owes a
// Release for it as well.
GfxResult DDDevice::QueryLegacy(DDDevice** out)
{
    *out = nullptr;
    const GfxResult fault = mState->mFaults.Check(DDCALL_QUERY_INTERFACE);
    if (GfxFailed(fault))
        return fault;
    AddRef();
    *out = this;
    return GFX_OK;
}

GfxResult DDDevice::SetCooperativeLevel(Window* window, uint32_t flags)
{
    const GfxResult fault = mState->mFaults.Check(DDCALL_SET_COOPERATIVE_LEVEL);
    if (GfxFailed(fault))
        return fault;
    const bool normal = (flags & COOPERATIVE_NORMAL) != 0;
    const bool fullScreen = (flags & COOPERATIVE_FULLSCREEN) != 0;
    const bool exclusive = (flags & COOPERATIVE_EXCLUSIVE) != 0;
    // Leaves two valid choices: NORMAL without the other two, or FULLSCREEN together with
    // EXCLUSIVE. The first test refuses both and neither, the second refuses one half of the
    // full-screen pair without the other.
    if (normal == fullScreen || fullScreen != exclusive)
        return GFX_ERR_INVALID_PARAMS;
    if (fullScreen && window == nullptr)
        return GFX_ERR_NO_HWND;
    // The screen is bound to its window, so a call with the same window keeps it and changes only
    // the level. Without a screen factory mScreen stays empty, and ShowNow then reports the
    // surface lost.
    if (!mScreen || window != mWindow) {
        std::unique_ptr<DDScreen> screen = mState->mScreens ? mState->mScreens(window) : nullptr;
        std::lock_guard<std::mutex> lock(mState->mMutex);
        if (mState->mCurrentScreen == mScreen.get())
            mState->mCurrentScreen = nullptr;
        mScreen = std::move(screen);
        if (mScreen)
            mState->mCurrentScreen = mScreen.get();
    }
    mWindow = window;
    // Back to windowed: CurrentFormat and the primary's size follow the desktop or the window
    // again.
    if (normal)
        mModeSet = false;
    mCooperative = flags;
    mState->Record(std::string("SetCooperativeLevel ") + (normal ? "NORMAL" : "FULLSCREEN|EXCLUSIVE"));
    return GFX_OK;
}

GfxResult DDDevice::SetDisplayMode(int width, int height, int bitCount)
{
    const GfxResult fault = mState->mFaults.Check(DDCALL_SET_DISPLAY_MODE);
    if (GfxFailed(fault))
        return fault;
    if ((mCooperative & COOPERATIVE_EXCLUSIVE) == 0)
        return GFX_ERR_NO_EXCLUSIVE_MODE;
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return GFX_ERR_INVALID_MODE;
    const DDAdapterConfig& config = mState->mConfig;
    // The override changes the format but not the recorded text: asking for 800x600x16 with an
    // override of 32 gives X8R8G8B8, while the recording still says 800x600x16.
    const int depth = config.mModeBitCountOverride != 0 ? config.mModeBitCountOverride : bitCount;
    DDPixelFormat format;
    switch (depth) {
    case 8:
        format = DDPixelFormat::Palette8();
        break;
    case 16:
        format = config.mSixteenBitFormat;
        break;
    case 24:
        format = DDPixelFormat::R8G8B8();
        break;
    case 32:
        format = DDPixelFormat::X8R8G8B8();
        break;
    default:
        return GFX_ERR_UNSUPPORTED_MODE;
    }
    // Nothing is stored until the checks have passed, so a refused mode leaves the one before it
    // in force.
    mModeSet = true;
    mModeWidth = width;
    mModeHeight = height;
    mModeFormat = format;
    // Surfaces made for the old mode no longer fit the screen.
    LoseSurfaces();
    mState->Record("SetDisplayMode " + std::to_string(width) + "x" + std::to_string(height) + "x"
        + std::to_string(bitCount));
    return GFX_OK;
}

GfxResult DDDevice::RestoreDisplayMode()
{
    // Surfaces are lost only when there is a mode to leave; calling this twice, or with no mode
    // set, does them no harm.
    if (mModeSet) {
        mModeSet = false;
        LoseSurfaces();
    }
    return GFX_OK;
}

DDPixelFormat DDDevice::CurrentFormat() const
{
    return mModeSet ? mModeFormat : mState->mConfig.mDesktopFormat;
}

GfxResult DDDevice::CreateSurface(const DDSurfaceDesc& desc, DDSurface** out)
{
    *out = nullptr;
    if (!mFull)
        return GFX_ERR_UNSUPPORTED;
    {
        // The lock ends with this block because CreateSurfaceFrom locks the same mutex again
        // through TakeVideoMemory and Record. Requests are counted before they are checked, so a
        // refused one counts too.
        std::lock_guard<std::mutex> lock(mState->mMutex);
        ++mState->mMadeFull;
    }
    return CreateSurfaceFrom(desc, out);
}

GfxResult DDDevice::CreateSurface(const DDLegacySurfaceDesc& legacy, DDSurface** out)
{
    *out = nullptr;
    {
        std::lock_guard<std::mutex> lock(mState->mMutex);
        ++mState->mMadeLegacy;
    }
    DDSurfaceDesc desc;
    desc.mFlags = legacy.mFlags;
    desc.mWidth = legacy.mWidth;
    desc.mHeight = legacy.mHeight;
    desc.mPitch = legacy.mPitch;
    desc.mBackBufferCount = legacy.mBackBufferCount;
    desc.mRefreshRate = legacy.mRefreshRate;
    desc.mAlphaBitDepth = legacy.mAlphaBitDepth;
    desc.mReserved = legacy.mReserved;
    desc.mSurface = legacy.mSurface;
    desc.mPixelFormat = legacy.mPixelFormat;
    desc.mCaps = legacy.mCaps;
    // The legacy colour key is not carried over, so its flag must go as well; otherwise
    // CreateSurfaceFrom would switch on a key nobody gave.
    desc.mFlags &= ~static_cast<uint32_t>(SURFACE_DESC_COLOR_KEY_SRC_BLT);
    return CreateSurfaceFrom(desc, out);
}

GfxResult DDDevice::CreateSurfaceFrom(const DDSurfaceDesc& desc, DDSurface** out)
{
    const GfxResult fault = mState->mFaults.Check(DDCALL_CREATE_SURFACE);
    if (GfxFailed(fault))
        return fault;
    const uint32_t caps = (desc.mFlags & SURFACE_DESC_CAPS) != 0 ? desc.mCaps : 0;
    if ((caps & SURFACE_CAPS_SYSTEM_MEMORY) != 0 && (caps & SURFACE_CAPS_VIDEO_MEMORY) != 0)
        return GFX_ERR_INVALID_CAPS;
    if ((caps & SURFACE_CAPS_PRIMARY) != 0)
        return CreatePrimary(desc, out);
    if ((caps & (SURFACE_CAPS_FLIP | SURFACE_CAPS_BACK_BUFFER)) != 0)
        return GFX_ERR_INVALID_CAPS;
    const uint32_t sizeFlags = SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT;
    if ((desc.mFlags & sizeFlags) != sizeFlags || desc.mWidth <= 0 || desc.mHeight <= 0
        || desc.mWidth > kMaxSurfaceSide || desc.mHeight > kMaxSurfaceSide)
        return GFX_ERR_INVALID_PARAMS;
    DDPixelFormat format = CurrentFormat();
    if ((desc.mFlags & SURFACE_DESC_PIXEL_FORMAT) != 0) {
        if (!ValidFormat(desc.mPixelFormat))
            return GFX_ERR_INVALID_PIXEL_FORMAT;
        format = desc.mPixelFormat;
    }
    // From here caps stays what the caller asked for and finalCaps is what the surface gets. The
    // difference decides below whether full video memory is an error or a reason to fall back.
    uint32_t finalCaps = caps;
    if ((caps & (SURFACE_CAPS_SYSTEM_MEMORY | SURFACE_CAPS_VIDEO_MEMORY)) == 0)
        finalCaps |= SURFACE_CAPS_VIDEO_MEMORY; // moved to system memory below when full
    if ((caps & (SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_TEXTURE | SURFACE_CAPS_3D_DEVICE)) == 0)
        finalCaps |= SURFACE_CAPS_OFFSCREEN_PLAIN;

    auto* surface
        = new (std::nothrow) DDSurface(mCore, desc.mWidth, desc.mHeight, format, finalCaps, desc.mCaps2);
    if (surface == nullptr)
        return GFX_ERR_OUT_OF_MEMORY;
    // The object can exist without its pixels when the large allocation failed; it is given up
    // through Release like any other surface.
    if (!surface->mPixels) {
        surface->Release();
        return GFX_ERR_OUT_OF_MEMORY;
    }
    if ((finalCaps & SURFACE_CAPS_VIDEO_MEMORY) != 0) {
        // Counted by pitch, so padding at the end of a row is paid for too. A 640x480 surface with
        // a pitch of 2560 takes 1228800 bytes, and 54 of them fit into the default 64 MiB.
        const uint64_t bytes = static_cast<uint64_t>(surface->mPitch) * surface->mHeight;
        if (mState->TakeVideoMemory(bytes)) {
            // Set only when the memory was really taken, so a surface that fell back to system
            // memory has nothing to return.
            surface->mVideoBytes = bytes;
        } else if ((caps & SURFACE_CAPS_VIDEO_MEMORY) != 0) {
            // The caller insisted on video memory, so there is no fallback.
            surface->Release();
            return GFX_ERR_OUT_OF_VIDEO_MEMORY;
        } else {
            surface->mCaps = (finalCaps & ~static_cast<uint32_t>(SURFACE_CAPS_VIDEO_MEMORY))
                | SURFACE_CAPS_SYSTEM_MEMORY;
        }
    }
    if ((desc.mFlags & SURFACE_DESC_COLOR_KEY_SRC_BLT) != 0) {
        surface->mHasSrcKey = true;
        surface->mSrcKey = desc.mColorKeySrcBlt;
    }
    // Uses the surface's own caps, so a fallback shows up in the recording as SYSTEM instead of
    // VIDEO.
    mState->Record("CreateSurface " + std::to_string(desc.mWidth) + "x" + std::to_string(desc.mHeight) + " "
        + CapsText(surface->mCaps));
    *out = surface;
    return GFX_OK;
}

GfxResult DDDevice::CreatePrimary(const DDSurfaceDesc& desc, DDSurface** out)
{
    if (mCooperative == 0)
        return GFX_ERR_NO_COOPERATIVE_LEVEL_SET;
    // The primary's size and format come from the display, so a caller may not name them.
    if ((desc.mFlags & (SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT | SURFACE_DESC_PIXEL_FORMAT)) != 0)
        return GFX_ERR_INVALID_PARAMS;
    {
        std::lock_guard<std::mutex> lock(mCore->mMutex);
        if (mCore->mPrimary != nullptr)
            return GFX_ERR_PRIMARY_SURFACE_ALREADY_EXISTS;
    }
    const bool flipping = (desc.mCaps & SURFACE_CAPS_FLIP) != 0;
    int backBuffers = 0;
    if (flipping) {
        if ((mCooperative & COOPERATIVE_EXCLUSIVE) == 0)
            return GFX_ERR_NO_EXCLUSIVE_MODE;
        // A flipping chain is one front and exactly one back buffer; the request has to say so
        // with COMPLEX and a count of 1.
        if ((desc.mCaps & SURFACE_CAPS_COMPLEX) == 0 || (desc.mFlags & SURFACE_DESC_BACK_BUFFER_COUNT) == 0
            || desc.mBackBufferCount != 1)
            return GFX_ERR_INVALID_PARAMS;
        backBuffers = 1;
    }
    int width = 0;
    int height = 0;
    // The size comes from the first source that applies: the display mode, then the configured
    // desktop, then the window's client area. With none of them it stays 0 x 0 and is refused
    // below.
    if (mModeSet) {
        width = mModeWidth;
        height = mModeHeight;
    } else {
        const DDAdapterConfig& config = mState->mConfig;
        if (config.mDesktopWidth > 0 && config.mDesktopHeight > 0) {
            width = config.mDesktopWidth;
            height = config.mDesktopHeight;
        } else if (mWindow != nullptr) {
            const PlatformPoint size = mWindow->GetClientSize();
            width = size.mX;
            height = size.mY;
        }
    }
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return GFX_ERR_NO_HWND;

    const DDPixelFormat format = CurrentFormat();
    const uint32_t kept = desc.mCaps & (SURFACE_CAPS_FLIP | SURFACE_CAPS_COMPLEX | SURFACE_CAPS_3D_DEVICE);
    const uint32_t caps = SURFACE_CAPS_PRIMARY | SURFACE_CAPS_VIDEO_MEMORY | kept
        | (flipping ? SURFACE_CAPS_FRONT_BUFFER : 0u);
    auto* primary = new (std::nothrow) DDSurface(mCore, width, height, format, caps, 0);
    if (primary == nullptr || !primary->mPixels) {
        if (primary != nullptr)
            primary->Release();
        return GFX_ERR_OUT_OF_MEMORY;
    }
    if (backBuffers == 1) {
        const uint32_t backCaps = SURFACE_CAPS_BACK_BUFFER | SURFACE_CAPS_VIDEO_MEMORY | kept;
        auto* back = new (std::nothrow) DDSurface(mCore, width, height, format, backCaps, 0);
        // The core has not been told of the primary yet, so a failure here can drop both surfaces
        // and a later attempt starts afresh.
        if (back == nullptr || !back->mPixels) {
            if (back != nullptr)
                back->Release();
            primary->Release();
            return GFX_ERR_OUT_OF_MEMORY;
        }
        back->mFrontBuffer = primary;
        back->SetName("BackBuffer");
        primary->mBackBuffer = back;
    }
    {
        std::lock_guard<std::mutex> lock(mCore->mMutex);
        // Published only when the whole chain is ready. Everything is marked changed because the
        // screen has not seen any of this surface yet.
        mCore->mPrimary = primary;
        mCore->mChangedAll = true;
    }
    primary->SetName("Primary");
    mState->Record(
        "CreateSurface " + std::to_string(width) + "x" + std::to_string(height) + " " + CapsText(caps));
    *out = primary;
    return GFX_OK;
}

GfxResult DDDevice::CreateClipper(uint32_t, DDClipper** out)
{
    *out = nullptr;
    const GfxResult fault = mState->mFaults.Check(DDCALL_CREATE_CLIPPER);
    if (GfxFailed(fault))
        return fault;
    *out = new DDClipper(mState);
    return GFX_OK;
}

GfxResult DDDevice::GetMonitorFrequency(uint32_t& hertz)
{
    hertz = 0;
    const GfxResult fault = mState->mFaults.Check(DDCALL_GET_MONITOR_FREQUENCY);
    if (GfxFailed(fault))
        return fault;
    const DDAdapterConfig& config = mState->mConfig;
    if (config.mMonitorFrequencyFails)
        return GFX_ERR_UNSUPPORTED;
    int frequency = config.mMonitorFrequency;
    // The system is asked only when the set-up says 0. With no source, or an answer of 0 or less,
    // the call still succeeds and hertz is 0, meaning unknown.
    if (frequency == 0 && mState->mSystemFrequency)
        frequency = mState->mSystemFrequency(mWindow);
    hertz = frequency > 0 ? static_cast<uint32_t>(frequency) : 0;
    return GFX_OK;
}

GfxResult DDDevice::WaitForVerticalBlank(uint32_t)
{
    return mState->mFaults.Check(DDCALL_WAIT_FOR_VERTICAL_BLANK);
}

GfxResult DDDevice::GetScanLine(uint32_t& line)
{
    line = 0;
    const GfxResult fault = mState->mFaults.Check(DDCALL_GET_SCAN_LINE);
    if (GfxFailed(fault))
        return fault;
    std::vector<int>& lines = mState->mConfig.mScanLines;
    if (static_cast<size_t>(mScanLine) >= lines.size())
        return GFX_ERR_UNSUPPORTED;
    const int value = lines[static_cast<size_t>(mScanLine++)];
    if (value < 0)
        return GFX_ERR_VERTICAL_BLANK_IN_PROGRESS;
    line = static_cast<uint32_t>(value);
    return GFX_OK;
}

GfxResult DDDevice::GetAvailableVidMem(uint32_t, uint32_t& total, uint32_t& free)
{
    std::lock_guard<std::mutex> lock(mState->mMutex);
    const uint64_t all = mState->mConfig.mVideoMemory;
    const uint64_t left = all - mState->mVideoUsed;
    // Sizes beyond 32 bits are capped. Without that, 8 GiB would be cut down to its low 32 bits
    // and reported as 0.
    total = static_cast<uint32_t>(all > 0xFFFFFFFFull ? 0xFFFFFFFFull : all);
    free = static_cast<uint32_t>(left > 0xFFFFFFFFull ? 0xFFFFFFFFull : left);
    return GFX_OK;
}

GfxResult DDDevice::GetDeviceIdentifier(DDDeviceIdentifier& identifier)
{
    if (!mFull)
        return GFX_ERR_UNSUPPORTED;
    identifier = mState->mConfig.mIdentifier;
    return GFX_OK;
}

GfxResult DDDevice::GetDisplayMode(DDSurfaceDesc& desc)
{
    desc = {};
    desc.mFlags = SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT | SURFACE_DESC_PIXEL_FORMAT;
    desc.mPixelFormat = CurrentFormat();
    if (mModeSet) {
        desc.mWidth = mModeWidth;
        desc.mHeight = mModeHeight;
        return GFX_OK;
    }
    const DDAdapterConfig& config = mState->mConfig;
    if (config.mDesktopWidth > 0) {
        desc.mWidth = config.mDesktopWidth;
        desc.mHeight = config.mDesktopHeight;
    } else if (mWindow != nullptr) {
        const PlatformPoint size = mWindow->GetClientSize();
        desc.mWidth = size.mX;
        desc.mHeight = size.mY;
    }
    return GFX_OK;
}

GfxResult DDDevice::FlipToGDISurface()
{
    return GFX_OK;
}

GfxResult DDDevice::Create3DDevice(DDSurface* target, DDDevice3D** out)
{
    *out = nullptr;
    const GfxResult fault = mState->mFaults.Check(DDCALL_CREATE_DEVICE);
    if (GfxFailed(fault))
        return fault;
    // No 3D device is ever made: a valid target gets GFX_ERR_NO_3D and out stays null, so callers
    // need a path without 3D.
    if (target == nullptr)
        return GFX_ERR_INVALID_PARAMS;
    return GFX_ERR_NO_3D;
}

void DDDevice::GetClientOrigin(Window*, int& x, int& y)
{
    const DDAdapterConfig& config = mState->mConfig;
    // The offset matters only when the primary covers a whole desktop. In a display mode, or when
    // the primary is as large as the client area, the client area starts at (0, 0).
    const bool desktop = !mModeSet && config.mDesktopWidth > 0 && config.mDesktopHeight > 0;
    x = desktop ? config.mClientOriginX : 0;
    y = desktop ? config.mClientOriginY : 0;
}

int DDDevice::GetScreenHeight()
{
    DDSurfaceDesc desc;
    GetDisplayMode(desc);
    return desc.mHeight;
}

void DDDevice::ShowPending()
{
    // The exchange clears the flag before the frame is shown, so a write that arrives during
    // ShowNow sets it again and gets its own frame on the next pump.
    if (mShowPending.exchange(false))
        ShowNow();
}

// Copies width * height pixels with no gaps between rows, so the caller's buffer may go
// afterwards. Null or an empty size removes the overlay. Nothing is shown from here; the change
// appears with the next frame.
void DDDevice::SetOverlay(const uint32_t* argb, int width, int height, int x, int y)
{
    std::lock_guard<std::mutex> lock(mOverlayMutex);
    mHasOverlay = argb != nullptr && width > 0 && height > 0;
    if (!mHasOverlay) {
        mOverlay.mPixels.clear();
        return;
    }
    mOverlay.mPixels.assign(argb, argb + static_cast<size_t>(width) * height);
    mOverlay.mWidth = width;
    mOverlay.mHeight = height;
    mOverlay.mX = x;
    mOverlay.mY = y;
    // Counts new pictures only. MoveOverlay leaves it alone because the pixels stay the same.
    ++mOverlay.mVersion;
}

void DDDevice::MoveOverlay(int x, int y, bool show)
{
    {
        std::lock_guard<std::mutex> lock(mOverlayMutex);
        if (!mHasOverlay || (mOverlay.mX == x && mOverlay.mY == y))
            return;
        mOverlay.mX = x;
        mOverlay.mY = y;
    }
    // Called after the overlay's lock is let go, since on the main thread this runs ShowNow, which
    // takes that lock itself. No rectangle is given, so the whole frame counts as changed and the
    // overlay's old place is covered too.
    if (show)
        mCore->PrimaryWritten();
}

bool DDDevice::HasOverlay()
{
    std::lock_guard<std::mutex> lock(mOverlayMutex);
    return mHasOverlay;
}

void DDDevice::LoseSurfaces()
{
    // Surfaces are not visited one by one: they keep the core, where they can see that the count
    // has moved on.
    mCore->mGeneration.fetch_add(1);
}

void DDDevice::PrimaryWritten()
{
    // Called with the core's lock held when on another thread.
    mShowPending = true;
    // The flag is set before the pump is woken, so the hook finds it. With no window system
    // somebody has to call ShowPending.
    if (mState->mWindows != nullptr)
        mState->mWindows->WakePump();
}

GfxResult DDDevice::ShowNow()
{
    DDSurface* primary = nullptr;
    {
        // The core's pointer holds no reference, so one is taken under the lock and dropped at the
        // end; the primary can't go away while it is being shown.
        std::lock_guard<std::mutex> lock(mCore->mMutex);
        primary = mCore->mPrimary;
        if (primary != nullptr)
            primary->AddRef();
    }
    if (primary == nullptr)
        return GFX_OK;
    GfxResult result = GFX_OK;
    if (!mScreen) {
        result = GFX_ERR_SURFACE_LOST;
    } else if (primary->HeldByThisThread()) {
        // ShowPending has already cleared the flag, so it must be set again or this frame would be
        // forgotten.
        mShowPending = true; // shown once the lock is let go
    } else if (GfxFailed(primary->Acquire(true, false))) {
        result = GFX_ERR_SURFACE_LOST;
    } else {
        bool all = true;
        DDRect changed;
        {
            // The changed part is read and reset under one hold of the lock, so a write recorded
            // afterwards counts towards the next frame instead of being wiped.
            std::lock_guard<std::mutex> lock(mCore->mMutex);
            all = mCore->mChangedAll;
            changed = mCore->mChanged;
            mCore->mChangedAll = false;
            mCore->mChanged = {};
        }
        DDFrame frame;
        frame.mPixels = primary->mPixels.get();
        frame.mPitch = primary->mPitch;
        frame.mWidth = primary->mWidth;
        frame.mHeight = primary->mHeight;
        frame.mFormat = primary->mFormat;
        frame.mFullScreen = (mCooperative & COOPERATIVE_FULLSCREEN) != 0;
        // Null means the whole frame. Otherwise this points to a local, which the screen may use
        // only during the present call.
        frame.mChanged = all ? nullptr : &changed;
        DDOverlay overlay;
        {
            // The overlay is copied so that the lock is not held while the screen presents; other
            // threads may replace or move it meanwhile.
            std::lock_guard<std::mutex> lock(mOverlayMutex);
            if (mHasOverlay) {
                overlay = mOverlay;
                frame.mOverlay = &overlay;
            }
        }
        // Starting as unsupported sends a primary without a held frame straight to the ordinary
        // Present below. A screen that can't show the held frame ends up there too.
        result = GFX_ERR_UNSUPPORTED;
        if (primary->mHeldFrame)
            result = mScreen->PresentHeld(primary->mHeldFrame, frame);
        if (result == GFX_ERR_UNSUPPORTED) {
            // The held frame has to be turned into pixels first, and the pixel pointer is then
            // read again because the earlier one was taken before that.
            primary->ResolveHeldFrame();
            frame.mPixels = primary->mPixels.get();
            result = mScreen->Present(frame);
        }
        primary->Free(false);
        // The changed part was already reset above, so its extent is gone and only a whole frame
        // is sure to cover it.
        if (GfxFailed(result)) {
            // Not shown: the next frame goes whole.
            std::lock_guard<std::mutex> lock(mCore->mMutex);
            mCore->mChangedAll = true;
        }
    }
    primary->Release();
    return result;
}

// Grows one rectangle around all writes instead of keeping a list: (0,0,100,50) and
// (200,10,300,80) become (0,0,300,80), gap included. Empty writes add nothing, and once everything
// is marked changed there is nothing left to widen.
void DDDeviceCore::AddChanged(const DDRect* written)
{
    if (mChangedAll)
        return;
    if (written == nullptr) {
        mChangedAll = true;
    } else if (written->mLeft < written->mRight && written->mTop < written->mBottom) {
        // An empty rectangle means nothing was written since the last frame. Merging with its
        // zeros would stretch the result to the top-left corner.
        if (mChanged.mLeft >= mChanged.mRight || mChanged.mTop >= mChanged.mBottom) {
            mChanged = *written;
        } else {
            mChanged.mLeft = std::min(mChanged.mLeft, written->mLeft);
            mChanged.mTop = std::min(mChanged.mTop, written->mTop);
            mChanged.mRight = std::max(mChanged.mRight, written->mRight);
            mChanged.mBottom = std::max(mChanged.mBottom, written->mBottom);
        }
    }
}

GfxResult DDDeviceCore::PrimaryWritten(const DDRect* written)
{
    DDDevice* device = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        AddChanged(written);
        device = mDevice;
        if (device == nullptr)
            return GFX_ERR_SURFACE_LOST;
        // Off the main thread the core's lock stays held across the call, because the destructor
        // needs it to clear mDevice and so can't finish meanwhile. On the main thread it has to be
        // let go first, as ShowNow locks it again.
        if (std::this_thread::get_id() != device->mMainThread) {
            device->PrimaryWritten();
            return GFX_OK;
        }
    }
    // The main thread owns the device: it cannot go away under this call.
    return device->ShowNow();
}

} // namespace Kolvi
