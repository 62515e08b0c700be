#include "framework/app/CursorThread.h"

#include "framework/display/DisplayInterface.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <chrono>

namespace Kolvi {

namespace {

constexpr int kCursorPeriodMs = 10;
// How much later than one refresh period after the scheduled draw the cursor
// thread stops waiting for a presentation to draw the cursor.
constexpr uint32_t kPresentSlackMs = 5;

} // namespace

CursorThread::CursorThread() = default;

CursorThread::~CursorThread() = default;

bool CursorThread::Start(Step step, const std::atomic<bool>& stop)
{
    if (mRunning)
        return false;
    mRunning = true;
    GetPlatform().GetThreadPriorities().SetCurrentThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
    mThread = std::make_unique<Thread>();
    mThread->Start("Cursor", [this, step = std::move(step), &stop]() { Run(step, stop); });
    return true;
}

void CursorThread::Run(const Step& step, const std::atomic<bool>& stop)
{
    GetPlatform().GetThreadPriorities().SetCurrentThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
    int lastX = 0;
    int lastY = 0;
    while (!stop) {
        step(lastX, lastY);
        // The rest is real time whatever clock the program runs on.
        std::unique_lock<std::mutex> lock(mWaitLock);
        mWait.wait_for(lock, std::chrono::milliseconds(kCursorPeriodMs), [&stop]() { return stop.load(); });
    }
    mRunning = false;
}

void CursorThread::Wake()
{
    {
        std::lock_guard<std::mutex> lock(mWaitLock);
    }
    mWait.notify_all();
}

void CursorThread::Move(DisplayInterface& display, int x, int y, bool framesShown, uint32_t now,
    uint32_t nextDrawTick, int& lastX, int& lastY)
{
    if (framesShown) {
        lastX = display.GetCursorDrawnX();
        lastY = display.GetCursorDrawnY();
    }
    if (x == lastX && y == lastY)
        return;

    // Unsigned on purpose: a next draw still in the future (draws paced while
    // loading) counts as long overdue, so the cursor is moved here too.
    const uint32_t sinceNextDraw = now - nextDrawTick;
    if (sinceNextDraw > static_cast<uint32_t>(display.GetMillisecondsPerFrame()) + kPresentSlackMs) {
        display.SetCursorPos(x, y);
        lastX = x;
        lastY = y;
    } else {
        display.SetLatestCursorPos(x, y);
    }
}

} // namespace Kolvi
