/*
 * Runs a timed wait on a second thread, which prints the line unless the destructor ends the wait
 * first.
 */
#include "platform/SlowWaitNotice.h"

#include <cstdio>

namespace Kolvi {

SlowWaitNotice::SlowWaitNotice(std::string line, std::chrono::milliseconds after)
    : mLine(std::move(line) + "\n")
{
    mWatcher.Start("wait notice", [this, after]() { Watch(after); });
}

SlowWaitNotice::~SlowWaitNotice()
{
    {
        // Setting the flag under the lock keeps it from falling between the watcher's check and
        // its sleep, which would lose the wake-up.
        std::lock_guard<std::mutex> lock(mMutex);
        mOver = true;
    }
    mOverChanged.notify_all();
    mWatcher.Join();
}

bool SlowWaitNotice::WasSaid()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mSaid;
}

void SlowWaitNotice::Watch(std::chrono::milliseconds after)
{
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mOverChanged.wait_for(lock, after, [this]() { return mOver; }))
            return;
    }
    std::fputs(mLine.c_str(), stderr);
    std::fflush(stderr);
    std::lock_guard<std::mutex> lock(mMutex);
    mSaid = true;
}

} // namespace Kolvi
