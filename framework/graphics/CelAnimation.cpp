/*
 * Settles an animation's frame count, frame delays and total time from its kind, cel count and
 * optional lists. Zeros that SetFrameDelay leaves in gaps mean no delay of their own, and Compute
 * replaces them with the common delay.
 */
#include "framework/graphics/CelAnimation.h"

#include <climits>
#include <numeric>

namespace Kolvi {

namespace {

// Delays come from files; a total beyond an int is held at its limit.
int HeldToInt(long long total)
{
    return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

} // namespace

void CelAnimation::SetFrameDelay(int frame, int delay)
{
    if (frame < 0)
        return;
    if (static_cast<int>(mDelays.size()) < frame + 1)
        mDelays.resize(frame + 1, 0);
    mDelays[frame] = delay;
}

void CelAnimation::Compute(int cels, int beginDelay, int endDelay)
{
    mFrameCount = cels > 0 ? cels : 1;
    if (mDelay <= 0)
        mDelay = 1;

    // The end cels are not repeated on the way back: four cels give 0, 1, 2, 3, 2, 1, six frames
    // in all.
    if (mKind == ANIM_PINGPONG && mFrameCount > 1) {
        mFrameMap.clear();
        for (int i = 0; i < mFrameCount; ++i)
            mFrameMap.push_back(i);
        for (int i = mFrameCount - 2; i >= 1; --i)
            mFrameMap.push_back(i);
    }

    if (!mFrameMap.empty())
        mFrameCount = static_cast<int>(mFrameMap.size());

    // This follows the map because the last frame's index depends on the map's length.
    if (beginDelay > 0)
        SetFrameDelay(0, beginDelay);
    if (endDelay > 0)
        SetFrameDelay(mFrameCount - 1, endDelay);

    if (!mDelays.empty()) {
        mDelays.resize(mFrameCount, 0);
        for (int& delay : mDelays) {
            if (delay < 1)
                delay = mDelay;
        }
        mTotalTime = HeldToInt(std::accumulate(mDelays.begin(), mDelays.end(), 0LL));
    } else {
        mTotalTime = HeldToInt(static_cast<long long>(mFrameCount) * mDelay);
    }

    if (!mFrameMap.empty())
        mFrameMap.resize(mFrameCount);
}

} // namespace Kolvi
