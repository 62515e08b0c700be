#include "framework/app/KolviAppBase.h"

#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <cstdio>

// The loading thread: the game's loading body runs once at start while the
// first screens show. The main loop polls its completion and takes it up in
// Update.

namespace Kolvi {

void KolviAppBase::LaunchLoadingThread()
{
    if (mLoadingThreadStarted)
        return;
    mYieldMainThread = true;
    GetPlatform().GetThreadPriorities().SetCurrentThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
    mLoadingThreadStarted = true;
    // What the start left for the settings store to write later (the mark
    // of a run in progress) goes to the disk first, off the main thread.
    const bool flushSettings = mSettings.ReachesStore();
    mLoadingThread = std::make_unique<Thread>();
    mLoadingThread->Start("Loading", [this, flushSettings]() {
        if (flushSettings)
            GetPlatform().GetSettings().Flush();
        LoadingThreadEntry(this);
    });
}

void KolviAppBase::LoadingThreadEntry(KolviAppBase* app)
{
    app->LoadingThreadProc();
    Platform& platform = GetPlatform();
    char text[64];
    std::snprintf(text, sizeof(text), "Resource Loading Time: %d\r\n",
        TimeDiff(platform.GetClock().TickCount(), app->mTimeLoaded));
    platform.GetProcess().DebugOutput(text);
    app->mLoadingThreadCompleted = true;
}

void KolviAppBase::AwaitLoadingThread()
{
    // The thread ends right after its body sets the completion flag, so
    // joining it is the wait; the poll covers a body run without a thread.
    if (mLoadingThread)
        mLoadingThread->Join();
    Clock& clock = GetPlatform().GetClock();
    while (mLoadingThreadStarted && !mLoadingThreadCompleted)
        clock.Sleep(20);
}

} // namespace Kolvi
