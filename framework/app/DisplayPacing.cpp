/*
 * Decides from the caller's tick counts when to present, when to try a display recovery and when
 * to draw during fast-forward. PresentWait relies on the slot that Presented stored after the
 * previous presentation.
 */
#include "framework/app/DisplayPacing.h"

#include "platform/Clock.h"

#include <algorithm>

namespace Kolvi {

int DisplayPacing::PresentWait(uint32_t now, int rate) const
{
    if (!mPaceStarted || rate != mPaceRate)
        return 0;
    const int64_t elapsed = TimeDiff(now, mPaceStart);
    if (elapsed < 0)
        return 0;
    // The slot's start, rounded up to a whole millisecond.
    const int64_t due = (mPaceNextSlot * 1000 + mPaceRate - 1) / mPaceRate;
    // At a rate of 60, slot 1 is due at 1059 / 60 = 17 ms, so 10 ms in the wait is 7. A slot
    // already begun gives 0 or less.
    return static_cast<int>(std::min<int64_t>(due - elapsed, 1000));
}

void DisplayPacing::Presented(uint32_t now, int rate)
{
    const int64_t elapsed = mPaceStarted ? TimeDiff(now, mPaceStart) : -1;
    if (rate <= 0 || rate != mPaceRate || elapsed < 0 || elapsed > 60000) {
        // A new count: from this presentation on.
        mPaceStarted = rate > 0;
        mPaceStart = now;
        mPaceRate = rate;
        mPaceNextSlot = 1;
        return;
    }
    // Slots that were missed are skipped: 20 ms in at a rate of 60, the next is slot 2.
    mPaceNextSlot = elapsed * rate / 1000 + 1;
}

bool DisplayPacing::RecoveryDue(uint32_t now, bool minimized, bool active, bool windowed)
{
    // An inactive window waits over a second between attempts; an active one does not wait.
    const bool due = !minimized && (active || (TimeDiff(now, mLastRecoveryTick) > 1000 && windowed));
    if (due)
        mLastRecoveryTick = now;
    return due;
}

void DisplayPacing::FastForwardBegins(uint32_t now)
{
    if (mFastForwardStarted)
        return;
    mFastForwardStarted = true;
    mFastForwardFrameTime = now;
}

bool DisplayPacing::FastForwardFrameDue(uint32_t now, bool force)
{
    if (TimeDiff(now, mFastForwardFrameTime) < 1000 && !force)
        return false;
    mFastForwardFrameTime = now;
    return true;
}

} // namespace Kolvi
