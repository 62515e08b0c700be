#include "framework/app/KolviAppBase.h"

#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/display/DisplayInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <algorithm>

// The main window, the display's (re)initialisation and recovery, and the
// images the application hosts.

namespace Kolvi {

namespace {

// Where the client area of a framed window of the size given stands (the
// place kept between runs means the same): the preferred place, held so that
// the frame stays four pixels inside the work area, or when none is kept
// (preferredX -1) the framed window centred across and at 38.2 % of the free
// height down.
PlatformPoint FramedWindowPlace(WindowSystem& windows, int width, int height, int preferredX, int preferredY)
{
    const FrameSize frame = windows.GetFrameSize(WINDOW_KIND_FRAMED);
    const PlatformRect work = windows.GetWorkArea();
    const int outerWidth = width + frame.mLeft + frame.mRight;
    const int outerHeight = height + frame.mTop + frame.mBottom;
    if (preferredX == -1)
        return { work.mX + (work.mWidth - outerWidth) / 2 + frame.mLeft,
            work.mY + static_cast<int>((work.mHeight - outerHeight) * 0.382) + frame.mTop };
    const int mostX = work.mX + work.mWidth - 4 - outerWidth + frame.mLeft;
    const int mostY = work.mY + work.mHeight - 4 - outerHeight + frame.mTop;
    return { std::min(std::max(preferredX, work.mX + 4 + frame.mLeft), mostX),
        std::min(std::max(preferredY, work.mY + 4 + frame.mTop), mostY) };
}

// Making a display may make the system's window again (a renderer that needs
// a window of another kind; the 3D test's), which puts it back where it was
// made: a framed window takes its place whenever its display has been made,
// and that place is kept from then on (a centred window stays where it was
// centred, whatever frame becomes known later).
void PlaceFramedWindow(Window& window, int width, int height, int& preferredX, int& preferredY)
{
    const PlatformPoint place
        = FramedWindowPlace(GetPlatform().GetWindows(), width, height, preferredX, preferredY);
    window.SetClientPosition(place.mX, place.mY);
    preferredX = place.mX;
    preferredY = place.mY;
}

} // namespace

const NativeDisplay* KolviAppBase::GetNativeDisplay() const
{
    const NativeDisplay* display = mDDInterface != nullptr ? mDDInterface->GetNativeDisplay() : nullptr;
    return display != nullptr ? display : ImageHost::GetNativeDisplay();
}

CriticalSection* KolviAppBase::GetDisplayLock()
{
    return DisplayLockOrNone();
}

DisplayInterface* KolviAppBase::MakeDisplay()
{
    return new DDInterface(this);
}

void KolviAppBase::CreateMainWindow()
{
    WindowSystem& windows = GetPlatform().GetWindows();
    if (!windows.StartVideo()) {
        ShowFatalError("Failed to open the display: " + windows.GetVideoError());
        ExitWithCode(1);
    }
    if (mHWnd) {
        mHWnd->SetUserData(nullptr);
        mMainWindowId = 0;
        mHWnd.reset();
    }
    mWidgetManager->mImage = nullptr;

    WindowDesc desc;
    desc.mTitle = mTitle;
    desc.mWidth = mWidth;
    desc.mHeight = mHeight;
    if (mPlayingDemo || mIsWindowed) {
        desc.mKind = WINDOW_KIND_FRAMED;
        // Without a place kept the window is made at (64, 64) and centred
        // once its display is made.
        const PlatformPoint place = mPreferredX == -1
            ? PlatformPoint { 64, 64 }
            : FramedWindowPlace(windows, mWidth, mHeight, mPreferredX, mPreferredY);
        desc.mX = place.mX;
        desc.mY = place.mY;
        mIsPhysWindowed = true;
    } else {
        desc.mKind = WINDOW_KIND_FULLSCREEN;
        desc.mVisible = true;
        mIsPhysWindowed = false;
    }
    mHWnd = windows.CreateWindow(desc);
    if (!mHWnd) {
        ShowFatalError("Failed to create the main window: " + windows.GetVideoError());
        ExitWithCode(1);
    }
    mHWnd->SetUserData(this);
    mMainWindowId = mHWnd->Id();

    if (mDDInterface == nullptr) {
        mDDInterface = MakeDisplay();
        bool is3D = false;
        if (mDDInterface != nullptr && ReadRegistryBool("Is3D", is3D)) {
            if (mAutoEnable3D) {
                mAutoEnable3D = false;
                mTest3D = true;
            }
            if (is3D)
                mTest3D = true;
            mDDInterface->Set3D(is3D);
        }
    }

    PreDisplayReset();
    DropAllImageCaches();
    const int result = mDDInterface != nullptr ? mDDInterface->Init(mHWnd.get(), mIsPhysWindowed) : 0;
    if (mIsPhysWindowed)
        PlaceFramedWindow(*mHWnd, mWidth, mHeight, mPreferredX, mPreferredY);
    RecordDisplayMode();
    // A verdict the 3D test has just found replaces the stored choice.
    if (mDDInterface != nullptr && mDDInterface->Has3DTestFreshResult())
        DeleteRegistryValue("Is3D");

    if (result != 0) {
        if (mIsWindowed && result == 6) {
            if (mForceWindowed) {
                ShowFatalError("Please set your desktop color depth to 16 bit.");
                ExitWithCode(1);
            }
            mForceFullscreen = true;
            SetWindowedMode(false);
            return;
        }
        if (!mIsWindowed && (result == 4 || result == 5)) {
            mForceWindowed = true;
            SetWindowedMode(true);
        } else if (result == 7 || IsHardware3DOn()) {
            Set3DAcceleration(false, true);
            return;
        } else {
            ShowFatalError("Failed to initialize DirectDraw: " + mDDInterface->GetResultName(result) + " "
                + mDDInterface->GetErrorText());
            ExitWithCode(1);
        }
    }

    if (mMinimized) {
        mMinimized = false;
        if (mMuteOnLostFocus)
            Unmute(true);
        RefreshFocus();
    }
    RefreshAllImages();
    mWidgetManager->mImage = mDDInterface != nullptr ? mDDInterface->GetScreenImage() : nullptr;
    mWidgetManager->MarkSubtreeDirty();
    if (mHWnd)
        mHWnd->SetTimer(100, static_cast<uint32_t>(mFrameTime));
}

void KolviAppBase::ChangeScreenMode(bool windowed, bool is3D, bool force)
{
    if (mForceFullscreen)
        windowed = false;
    if (windowed == mIsWindowed && !force) {
        Set3DAcceleration(is3D, true);
        return;
    }
    Set3DAcceleration(is3D, false);
    mIsWindowed = windowed;
    CreateMainWindow();
    if (mHWnd) {
        if (mIsOpeningURL) {
            mHWnd->Show(SHOW_NO_ACTIVATE);
        } else {
            mHWnd->Show(SHOW_NORMAL);
            mHWnd->Raise();
        }
    }
    if (mSoundManager != nullptr)
        mSoundManager->SetCooperativeWindow(mHWnd.get(), mIsPhysWindowed);
}

void KolviAppBase::SetWindowedMode(bool windowed)
{
    ChangeScreenMode(windowed, IsHardware3DOn(), false);
}

void KolviAppBase::ReapplyScreenMode()
{
    ChangeScreenMode(mIsWindowed, IsHardware3DOn(), true);
}

void KolviAppBase::SetScreenInVideoMemory(bool on)
{
    if (on == mScreenInVideoMemory)
        return;
    mScreenInVideoMemory = on;
    if (mDDInterface == nullptr)
        return;
    mDDInterface->SetScreenInVideoMemory(on);
    mWidgetManager->mImage = mDDInterface->GetScreenImage();
    mWidgetManager->MarkSubtreeDirty();
}

void KolviAppBase::Set3DAcceleration(bool on, bool reinit)
{
    if (mDDInterface == nullptr || mDDInterface->Is3D() == on)
        return;
    mUserChanged3DSetting = true;
    mDDInterface->Set3D(on);
    if (!reinit)
        return;
    PreDisplayReset();
    ResetAllImages();
    const int result = mDDInterface->Init(mHWnd.get(), mIsPhysWindowed);
    // The window goes back where it stands: each move keeps its place.
    if (mIsPhysWindowed && mHWnd)
        PlaceFramedWindow(*mHWnd, mWidth, mHeight, mPreferredX, mPreferredY);
    RecordDisplayMode();
    if (result != 0) {
        if (on) {
            Set3DAcceleration(false, reinit);
            return;
        }
        ShowFatalError("Failed to initialize DirectDraw: " + mDDInterface->GetResultName(result) + " "
            + mDDInterface->GetErrorText());
        ExitWithCode(1);
    }
    RefreshAllImages();
    mWidgetManager->mImage = mDDInterface->GetScreenImage();
    mWidgetManager->MarkSubtreeDirty();
}

void KolviAppBase::RecordDisplayMode()
{
    if (mDDInterface != nullptr)
        mSyncRefreshRate = mDDInterface->GetRefreshRate();
    if (mRecordingDemo)
        mDemoRecorder.RecordDisplayMode(mIsWindowed, mSyncRefreshRate);
}

void KolviAppBase::PresentFrame(const Rect* area)
{
    if (mIsDrawing || mShutdown || gScreenSaverBlanked || mDDInterface == nullptr)
        return;
    if (mDDInterface->Redraw(area)) {
        if (gDisplayLost) {
            gDisplayLost = false;
            mDisplayPacing.Recovered();
        }
        return;
    }

    gD3DSetRenderTargetFailed = false;
    gDisplayLost = true;
    const uint32_t now = GetPlatform().GetClock().TickCount();
    if (!mDisplayPacing.RecoveryDue(now, mMinimized, mActive, mIsPhysWindowed))
        return;

    mWidgetManager->mImage = nullptr;
    PreDisplayReset();
    DropAllImageCaches();
    const int result = mDDInterface->Init(mHWnd.get(), mIsPhysWindowed);
    RecordDisplayMode();
    if (mIsWindowed && result == 6) {
        if (mActive) {
            SetWindowedMode(false);
            mForceFullscreen = true;
        }
        return;
    }
    if (result == 7) {
        Set3DAcceleration(false, true);
        return;
    }
    if (result != 0)
        return; // the next draw step tries again
    RefreshAllImages();
    mWidgetManager->mImage = mDDInterface->GetScreenImage();
    mWidgetManager->MarkSubtreeDirty();
}

} // namespace Kolvi
