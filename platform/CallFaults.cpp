/*
 * Keeps one planned fault and one running count for each call number, all under one mutex. Inject
 * sets the plan and Check uses it up, first the skips and then the failures.
 */
#include "platform/CallFaults.h"

namespace Kolvi {

CallFaults::CallFaults(int callCount)
    : mFaults(static_cast<size_t>(callCount))
    , mCounts(static_cast<size_t>(callCount), 0)
{
}

void CallFaults::Inject(int call, int32_t code, int skip, int times)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // A new plan replaces the old one whole; a number outside the table makes at() throw.
    mFaults.at(static_cast<size_t>(call)) = { code, skip, times };
}

void CallFaults::Clear(int call)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mFaults.at(static_cast<size_t>(call)) = {};
}

void CallFaults::ClearAll()
{
    std::lock_guard<std::mutex> lock(mMutex);
    for (Fault& fault : mFaults)
        fault = {};
}

int32_t CallFaults::Check(int call)
{
    std::lock_guard<std::mutex> lock(mMutex);
    ++mCounts.at(static_cast<size_t>(call));
    Fault& fault = mFaults[static_cast<size_t>(call)];
    if (fault.mTimes == 0)
        return 0;
    if (fault.mSkip > 0) {
        --fault.mSkip;
        return 0;
    }
    // With skip 2 and times 1, two checks give 0, the third gives the code and later ones give 0.
    // A negative mTimes is not counted down, so it never runs out.
    if (fault.mTimes > 0)
        --fault.mTimes;
    return fault.mCode;
}

int CallFaults::CallCount(int call) const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mCounts.at(static_cast<size_t>(call));
}

} // namespace Kolvi
