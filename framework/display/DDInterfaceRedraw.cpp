/*
 * Presents one frame under mCritSect. Redraw finishes pending 3D work, works out source and
 * destination, and then takes one of three ways: a windowed blit, a full-screen flip or a
 * full-screen blit. The cursor position is copied from the atomics that the cursor thread writes,
 * so one frame works with one position. CopyInTwoParts serves the windowed case that waits for the
 * vertical blank without a video-memory screen, timing two half copies by the scan line to avoid
 * tearing.
 */
#include "framework/display/DDInterface.h"

#include "framework/display/D3DInterface.h"
#include "framework/display/DisplayHost.h"
#include "platform/Platform.h"
#include "platform/gfx/DDDevice.h"
#include "platform/gfx/DDSurface.h"

// Presenting a frame: the draw surface (or the video-memory screen) goes to
// the primary surface by blit or flip, with the software cursor merged in.

namespace Kolvi {

namespace {

// Limits each of the two waits in CopyInTwoParts separately, so one frame may poll for about 400
// ms in all.
constexpr uint32_t kScanWaitMs = 200;
// Also bounds the polls by count, for a clock that does not move.
constexpr int kMaxScanPolls = 1 << 20;

// Right and bottom are exclusive: position (10, 20) with size 100 by 50 becomes 10, 20, 110, 70.
DDRect ToDDRect(const Rect& rect)
{
    return { rect.mX, rect.mY, rect.mX + rect.mWidth, rect.mY + rect.mHeight };
}

DDRect Moved(const DDRect& rect, int dx, int dy)
{
    return { rect.mLeft + dx, rect.mTop + dy, rect.mRight + dx, rect.mBottom + dy };
}

} // namespace

bool DDInterface::Redraw(const Rect* area)
{
    ScopedLock lock(mCritSect);
    if (!mInitialized)
        return false;
    // Has to be cleared again on every way out, since the cursor thread reads it without the lock.
    mInRedraw = true;
    if (mIs3D) {
        // A recorded 3D error switches 3D off and gives up this frame; later calls take the path
        // without 3D.
        if (!gD3DErrorText.empty()) {
            mInRedraw = false;
            mIs3D = false;
            return false;
        }
        // Queued 3D drawing has to reach the surface before it is copied or flipped.
        mD3DInterface->Flush();
    }

    const DDRect source = ToDDRect(area != nullptr ? *area : Rect(0, 0, mWidth, mHeight));
    int originX = 0;
    int originY = 0;
    GetClientOrigin(originX, originY);
    const DDRect dest = Moved(source, originX, originY);
    // False when the application does the waiting itself, so that a frame is not held up twice.
    const bool waitForVSync = mApp != nullptr && mApp->GetWaitForVSync() && !mApp->GetSoftVSyncWait();
    DDBltFx fx;
    GfxResult result = GFX_OK;
    const char* step = "Redraw Windowed";

    if (mIsWindowed) {
        DDSurface* screen = mVideoMemoryScreen ? mSecondarySurface : mDrawSurface;
        // A copy from the video-memory screen goes out in one piece right after the blank begins;
        // the draw surface uses CopyInTwoParts instead.
        if (mVideoMemoryScreen && waitForVSync)
            mDD->WaitForVerticalBlank(VERTICAL_BLANK_BEGIN);
        mCursorDrawnX = mCursorX.load();
        mCursorDrawnY = mCursorY.load();
        if (mIs3D)
            ShowCursorOverlay();
        else
            DrawCursorTo(screen, false);
        const bool cursorDrawn = mCursorOnScreen;
        if (!mVideoMemoryScreen && waitForVSync)
            result = CopyInTwoParts(source, dest);
        else
            result = mPrimarySurface->Blt(&dest, screen, &source, BLIT_WAIT, &fx);
        // The screen shows the cursor; the frame gets its background back so
        // that the next frame does not carry it.
        if (cursorDrawn) {
            RestoreCursorArea(screen, false);
            // The flag speaks of the screen, which shows the cursor, and not of the frame just
            // restored.
            mCursorOnScreen = true;
        }
    } else if (mApp == nullptr || (mApp->GetFullScreenPageFlip() && !mApp->IsMessageBoxUp())) {
        step = "Redraw FullScreen Flip";
        // With a video-memory screen the frame was drawn straight into the back buffer, so there
        // is nothing to copy.
        if (!mVideoMemoryScreen)
            mSecondarySurface->Blt(&source, mDrawSurface, &source, BLIT_WAIT, &fx);
        // Drawn after the copy, so the draw surface itself never receives the cursor here and
        // needs no restoring.
        mCursorDrawnX = mCursorX.load();
        mCursorDrawnY = mCursorY.load();
        if (mIs3D)
            ShowCursorOverlay();
        else
            DrawCursorTo(mSecondarySurface, false);
        result = mPrimarySurface->Flip(nullptr, FLIP_WAIT);
    } else {
        // Taken when page flipping is off or a message box is up, which a flip could hide.
        step = "Redraw FullScreen Blt";
        result = mPrimarySurface->Blt(&dest, mDrawSurface, &source, BLIT_WAIT, &fx);
    }
    mInRedraw = false;
    return !GotDXError(result, step);
}

// Copies the upper half once the beam has passed it, and the lower half once the beam has left
// that. With a height of 480 and dest.mTop at 100, half is 240, split 340 and bottom 580.
GfxResult DDInterface::CopyInTwoParts(const DDRect& source, const DDRect& dest)
{
    DDBltFx fx;
    Clock& clock = GetPlatform().GetClock();
    // After three failures in a row the timing is given up for the plain copy at the end; a
    // success before that resets the count.
    if (mScanSyncFailures < 3) {
        const int appHeight = mApp != nullptr ? mApp->GetDisplayHeight() : mHeight;
        const int half = appHeight / 2;
        const int split = dest.mTop + half;
        const int bottom = dest.mTop + appHeight;
        const int screenHeight = mDD->GetScreenHeight();
        const uint32_t start = clock.TickCount();
        // The beam must first be seen above the split, so that the copy starts as it crosses and
        // not at some unknown point further down.
        bool sawAbove = false;
        bool go = false;
        int startLine = screenHeight;
        for (int polls = 0;
             polls < kMaxScanPolls && TimeDiff(clock.TickCount(), start) <= static_cast<int>(kScanWaitMs);
             ++polls) {
            uint32_t reading = 0;
            const GfxResult poll = mDD->GetScanLine(reading);
            const int line = static_cast<int>(reading);
            if (poll == GFX_ERR_VERTICAL_BLANK_IN_PROGRESS) {
                if (sawAbove) {
                    // The crossing was missed between two polls. startLine stays at screenHeight,
                    // so the first visible line read in the second wait ends it.
                    go = true;
                    break;
                }
                continue;
            }
            if (GfxFailed(poll))
                break;
            if (!sawAbove) {
                sawAbove = split - line > 0 && line < screenHeight;
                continue;
            }
            if (line >= split || line >= screenHeight) {
                go = true;
                startLine = line;
                break;
            }
        }
        if (go) {
            mScanSyncFailures = 0;
            const DDRect upperSource { source.mLeft, source.mTop, source.mRight, source.mTop + half };
            const DDRect upperDest { dest.mLeft, dest.mTop, dest.mRight, split };
            mPrimarySurface->Blt(&upperDest, mDrawSurface, &upperSource, BLIT_WAIT, &fx);
            // Wait until the beam has left the lower part (failed readings
            // are repeated, within the same time limit).
            const uint32_t again = clock.TickCount();
            for (int polls = 0;
                 polls < kMaxScanPolls && TimeDiff(clock.TickCount(), again) <= static_cast<int>(kScanWaitMs);
                 ++polls) {
                uint32_t reading = 0;
                if (GfxFailed(mDD->GetScanLine(reading)))
                    continue;
                const int line = static_cast<int>(reading);
                if (line < startLine || line >= bottom)
                    break;
            }
            const DDRect lowerSource { source.mLeft, source.mTop + half, source.mRight, source.mBottom };
            const DDRect lowerDest { dest.mLeft, split, dest.mRight, dest.mBottom };
            return mPrimarySurface->Blt(&lowerDest, mDrawSurface, &lowerSource, BLIT_WAIT, &fx);
        }
        // Reached on a timeout or a failed reading; this frame still goes out through the copy
        // below.
        ++mScanSyncFailures;
    }
    mDD->WaitForVerticalBlank(VERTICAL_BLANK_BEGIN);
    return mPrimarySurface->Blt(&dest, mDrawSurface, &source, BLIT_WAIT, &fx);
}

} // namespace Kolvi
