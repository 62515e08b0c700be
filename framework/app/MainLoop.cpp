#include "framework/app/KolviAppBase.h"

#include "framework/app/DeveloperOverlays.h"
#include "framework/display/DisplayInterface.h"
#include "framework/graphics/DisplayTarget.h"
#include "framework/graphics/Graphics.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/util/ProfileScope.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <algorithm>
#include <cmath>

// The fixed-step main loop. All times are 32-bit millisecond counts of the
// platform clock; every difference goes through TimeDiff so that the loop
// keeps its cadence when the clock wraps.

namespace Kolvi {

namespace {
constexpr double kMaxBacklogMs = 200.0;
constexpr int kMaxYieldMs = 250;
} // namespace

void KolviAppBase::MainLoop()
{
    while (!mShutdown) {
        if (mExitToTop)
            mExitToTop = false;
        RunUntilUpdated();
    }
}

bool KolviAppBase::RunUntilUpdated()
{
    for (;;) {
        bool updated = false;
        if (!PumpStep(updated))
            return false;
        if (updated)
            return true;
    }
}

bool KolviAppBase::PumpStep(bool& updated)
{
    updated = false;
    if (mExitToTop)
        return false;
    if (mUpdateAppState == 3)
        mUpdateAppState = 0;

    ++mUpdateAppDepth;
    if (mUpdateAppState == 0) {
        WindowSystem& windows = GetPlatform().GetWindows();
        Message message;
        while (windows.PeekMessage(message)) {
            if (mShutdown)
                break; // the message just taken is dropped
            MainWindowProc(message);
        }
        if (mPlayingDemo)
            DemoProcessEvents();
        ProcessQueuedMessages(true);
        if (mMessageQueue.empty())
            mUpdateAppState = 1;
        // The desktop has one switch for its screen saver and the monitor's
        // power-down: both may start once loading is taken up, windowed,
        // outside screensaver mode and with the power-down allowed.
        mScreensaver.SetDesktopSaverAllowed(!mIsScreenSaver && mLoaded && mIsPhysWindowed && mAllowMonitorPowersave);
    } else if (mStepMode == 2) {
        GetPlatform().GetClock().Sleep(static_cast<uint32_t>(mFrameTime));
        mUpdateAppState = 3;
    } else if (mStepMode == 1) {
        // One update and one draw; the next step sleeps and ends the cycle.
        mStepMode = 2;
        Update();
        UpdateFraction(1.0f);
        Draw();
    } else {
        const int before = mUpdateCount;
        TimingStep(true);
        updated = mUpdateCount != before;
        if (mLoadingThreadDue) {
            mLoadingThreadDue = false;
            LaunchLoadingThread();
        }
    }
    --mUpdateAppDepth;
    return true;
}

bool KolviAppBase::TimingStep(bool allowSleep)
{
    if (mShutdownRequested)
        Shutdown();

    Clock& clock = GetPlatform().GetClock();

    // Demo fast-forward.
    auto fastForwardDue
        = [this]() { return mPlayingDemo && (mUpdateCount < mDemoJumpTarget || mDemoRunAhead); };
    if (fastForwardDue()) {
        if (!mDemoMute && !mDemoSingleStep) {
            mDemoMute = true;
            Mute(true);
        }
        mDisplayPacing.FastForwardBegins(clock.TickCount());
        while (fastForwardDue()) {
            ResetUpdateClock();
            DemoProcessEvents();
            const bool ran = Update();
            ProcessDeferredDeletes();
            UpdateFraction(1.0f);
            ProcessDeferredDeletes();
            if (mShutdown)
                return true;
            if (!ran) {
                if (mDemoEventUpdate == mUpdateCount && mDemoRecorder.AtStreamEnd()) {
                    // The stream is used up: the jump can go no further.
                    mDemoJumpTarget = mUpdateCount;
                    mDemoRunAhead = false;
                    mDemoSingleStep = false;
                    mHasPendingDraw = true;
                    break;
                }
                // The loading thread has yet to catch up with the recording.
                if (allowSleep)
                    clock.Sleep(static_cast<uint32_t>(std::max(1, mFrameTime)));
                return true;
            }
            if (mDisplayPacing.FastForwardFrameDue(clock.TickCount(), mDemoSingleStep)) {
                mDemoSingleStep = false;
                Draw();
                return true;
            }
        }
    }
    if (mPlayingDemo && mDemoMute) {
        mDemoMute = false;
        if (mSoundManager != nullptr)
            mSoundManager->StopAllSounds();
        Unmute(true);
    }

    if (mPaused || !(mUpdateMultiplier > 0)) {
        // Paused: no update and no draw; the loop goes back to its messages
        // after a period's rest.
        mUpdateAppState = 3;
        if (mPaused && allowSleep) {
            ++mSleepCount;
            clock.Sleep(static_cast<uint32_t>(std::max(1, mFrameTime)));
        }
        ProcessDeferredDeletes();
        return true;
    }

    // The update period at the current speed.
    const double period = mFrameTime / mUpdateMultiplier;

    if (gScreenSaverBlanked) {
        // Nothing is updated or drawn: the loop sleeps a period between its
        // message passes, and the idle check alone can end the blanking.
        mUpdateAppState = 3;
        const uint32_t now = clock.MultimediaTime();
        if (mScreensaver.IdleCheckDue(now))
            CheckScreensaverIdle(now);
        if (gScreenSaverBlanked) {
            if (!allowSleep)
                return false;
            ++mSleepCount;
            clock.Sleep(static_cast<uint32_t>(std::max(1.0, period)));
            // No backlog of updates builds up while blanked.
            ResetUpdateClock();
        }
        ProcessDeferredDeletes();
        return true;
    }

    const uint32_t now = clock.MultimediaTime();
    int slept = 0;
    AccumulateTime();

    bool noUpdate = false;
    if (mUpdateAppState == 1) {
        ++mNonDrawCount;
        const int drawEvery = static_cast<int>(std::ceil(mUpdateMultiplier * 10));
        // A draw is forced, unless the display cannot take a frame yet: then
        // the last one is recent and the updates go on.
        if (mNonDrawCount >= drawEvery && mLoaded && PresentWait(now) <= 0) {
            noUpdate = true;
        } else if (mUpdateFTimeAcc >= period) {
            if (Update()) {
                mUpdateAppState = 2;
                mHasPendingDraw = true;
            } else if (mPlayingDemo) {
                // Playback holds the update (the stream's end, or loading
                // still running): no backlog builds up; the step draws what
                // changed, and the next one rests.
                ResetUpdateClock();
                mHasPendingDraw = true;
                noUpdate = true;
            } else {
                mHasPendingDraw = true;
            }
        } else {
            noUpdate = true;
        }
    } else if (mUpdateAppState == 2) {
        mUpdateAppState = 3;
        ProcessDeferredDeletes();
        UpdateFraction(1.0f);
        ProcessDeferredDeletes();
        mUpdateFTimeAcc -= period;
    } else {
        noUpdate = true;
    }

    if (noUpdate) {
        mUpdateAppState = 3;
        const int presentWait = mHasPendingDraw ? PresentWait(clock.MultimediaTime()) : 0;
        if (mHasPendingDraw && presentWait <= 0) {
            mNonDrawCount = 0;
            Draw();
        } else {
            // Nothing to draw: rest until the next update is due. A due draw
            // the display cannot take before its next refresh stays due and
            // waits for that refresh, or for the next update if sooner.
            if (!mHasPendingDraw)
                mNonDrawCount = 0;
            int ms = static_cast<int>(period - mUpdateFTimeAcc);
            if (mHasPendingDraw)
                ms = std::min(ms, presentWait);
            if (ms > 0) {
                if (!allowSleep)
                    return false;
                ++mSleepCount;
                clock.Sleep(static_cast<uint32_t>(ms));
                slept = ms;
            }
        }
    }

    // Give the loading thread about twice the time this step worked.
    if (mYieldMainThread) {
        const int worked = TimeDiff(clock.MultimediaTime(), now) - slept;
        int yield = 2 * worked - slept;
        if (yield > kMaxYieldMs)
            yield = kMaxYieldMs;
        if (yield >= 0) {
            if (!allowSleep)
                return false;
            clock.Sleep(static_cast<uint32_t>(yield));
        }
    }

    ProcessDeferredDeletes();
    return true;
}

void KolviAppBase::AccumulateTime()
{
    const uint32_t now = GetPlatform().GetClock().MultimediaTime();
    if (mLastTimeCheck == 0) {
        mLastTimeCheck = now;
        return;
    }
    mUpdateFTimeAcc = std::min(mUpdateFTimeAcc + TimeDiff(now, mLastTimeCheck), kMaxBacklogMs);
    mLastTimeCheck = now;
}

int KolviAppBase::PresentWait(uint32_t now) const
{
    return mDisplayPacing.PresentWait(now, DisplayRefreshRate());
}

int KolviAppBase::DisplayRefreshRate() const
{
    return mDDInterface != nullptr ? mDDInterface->GetRefreshRate() : 0;
}

void KolviAppBase::ResetUpdateClock()
{
    mUpdateFTimeAcc = 0;
    mLastTimeCheck = GetPlatform().GetClock().MultimediaTime();
}

bool KolviAppBase::Update()
{
    if (gScreenSaverBlanked)
        return false;

    auto takeUpLoading = [this]() {
        GetPlatform().GetThreadPriorities().SetCurrentThreadPriority(THREAD_PRIORITY_NORMAL);
        mLoaded = true;
        mYieldMainThread = false;
        LoadingFinished();
    };

    if (!mPlayingDemo) {
        if (mLoadingThreadCompleted && !mLoaded) {
            takeUpLoading();
            if (mRecordingDemo)
                DemoWriteCommand(DemoLoadingDone);
        }
        UpdateTick();
        return true;
    }

    if (mLoadingThreadCompleted && mDemoLoadingComplete && !mLoaded)
        takeUpLoading();
    if (mLoaded != mDemoLoadingComplete || mUpdateCount == mDemoEventUpdate)
        return false;
    UpdateTick();
    return true;
}

void KolviAppBase::UpdateTick()
{
    ++mUpdateCount;
    if (!mMinimized)
        mWidgetManager->UpdateFrame();
    if (mMusicInterface != nullptr)
        mMusicInterface->Update();
    ReleaseUnusedSharedImages();
}

bool KolviAppBase::Draw()
{
    ProfileScope profileScope;
    auto fail = [this]() {
        mHasPendingDraw = false;
        return false;
    };
    Clock& clock = GetPlatform().GetClock();

    if (gDisplayLost) {
        PresentFrame(nullptr);
        return fail();
    }

    if (mShowFPS) {
        if (mShowFPSMode == 0)
            UpdateFpsOverlay();
        else if (mShowFPSMode == 1 && mWidgetManager != nullptr)
            UpdateMouseOverlay(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
        if (mPlayingDemo)
            UpdateDemoTimeOverlay();
    }

    const uint32_t now = clock.MultimediaTime();
    if (mScreensaver.IdleCheckDue(now))
        CheckScreensaverIdle(now);
    if (gScreenSaverBlanked)
        return fail();

    mIsDrawing = true;
    const bool drew = mWidgetManager->DrawScreen();
    mIsDrawing = false;

    if (!drew && TimeDiff(now, mLastDrawTick) < 1000 && !mCustomCursorDirty)
        return fail();
    if (TimeDiff(now, mNextDrawTick) < 0)
        return fail();

    ++mDrawCount;
    mDrawTime += TimeDiff(clock.MultimediaTime(), now);

    if (mShowFPS && gDebugOverlayImage != nullptr) {
        Image* screen = mDDInterface != nullptr ? mDDInterface->GetScreenImage() : nullptr;
        Graphics g(screen);
        SurfaceLockScope screenLock(dynamic_cast<DisplayTarget*>(screen));
        g.DrawImage(gDebugOverlayImage, mWidth - gDebugOverlayImage->mWidth - 10,
            mHeight - gDebugOverlayImage->mHeight - 10);
        if (mPlayingDemo && gDemoTimeImage != nullptr)
            g.DrawImage(gDemoTimeImage, mWidth - gDemoTimeImage->mWidth - 10,
                mHeight - gDebugOverlayImage->mHeight - gDemoTimeImage->mHeight - 15);
    }

    if (mWaitForVSync && mIsPhysWindowed && mSoftVSyncWait && mDDInterface != nullptr) {
        const int period = mDDInterface->GetMillisecondsPerFrame();
        const int since = TimeDiff(clock.MultimediaTime(), mLastDrawTick);
        if (since < period)
            clock.Sleep(static_cast<uint32_t>(period - since));
    }

    const uint32_t presentStart = clock.MultimediaTime();
    mLastDrawTick = presentStart;
    PresentFrame(nullptr);
    mDisplayPacing.Presented(presentStart, DisplayRefreshRate());
    AccumulateTime();
    const uint32_t presented = clock.MultimediaTime();
    mScreenBltTime = TimeDiff(presented, presentStart);

    if (mLoadingThreadStarted && !mLoadingThreadCompleted) {
        // Pace presentations while loading: at least 50 ms apart, counted on
        // from the previous schedule; a schedule left behind restarts now.
        const int duration = TimeDiff(presented, now);
        const uint32_t next = mNextDrawTick + static_cast<uint32_t>(std::max(duration, 15) + 35);
        mNextDrawTick = TimeDiff(next, presented) <= 0 ? presented : next;
    } else {
        mNextDrawTick = presented;
    }

    mHasPendingDraw = false;
    mCustomCursorDirty = false;
    return true;
}

void KolviAppBase::DeferDeleteWidget(Widget* widget)
{
    mDeferredDeletes.push_back({ mUpdateAppDepth, widget });
}

void KolviAppBase::ProcessDeferredDeletes()
{
    ProfileScope profileScope;
    for (auto it = mDeferredDeletes.begin(); it != mDeferredDeletes.end();) {
        if (it->mDepth >= mUpdateAppDepth) {
            Widget* widget = it->mWidget;
            it = mDeferredDeletes.erase(it);
            delete widget;
        } else {
            ++it;
        }
    }
}

} // namespace Kolvi
