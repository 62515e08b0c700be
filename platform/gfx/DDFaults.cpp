/*
 * Scripted failures for display calls: a test arms a call, and Check counts each use of it and
 * picks its answer, under the mutex the other methods share.
 */
#include "platform/gfx/DDFaults.h"

namespace Kolvi {

void DDFaults::Inject(DDCall call, GfxResult code, int skip, int times)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFaults[call] = { code, skip, times };
}

void DDFaults::Clear(DDCall call)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFaults[call] = {};
}

void DDFaults::ClearAll()
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (Fault& fault : mFaults)
        fault = {};
}

GfxResult DDFaults::Check(DDCall call)
{
    std::lock_guard<std::mutex> lock(mMutex);
    ++mCounts[call];
    Fault& fault = mFaults[call];
    // With skip 2 and times 1, two calls pass, the third returns the code and later ones pass; a
    // negative times is not counted down.
    if (fault.mTimes == 0)
        return GFX_OK;
    if (fault.mSkip > 0) {
        --fault.mSkip;
        return GFX_OK;
    }
    if (fault.mTimes > 0)
        --fault.mTimes;
    return fault.mCode;
}

int DDFaults::CallCount(DDCall call) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCounts[call];
}

} // namespace Kolvi
