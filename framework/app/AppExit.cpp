#include "framework/app/KolviAppBase.h"

#include "framework/display/DisplayInterface.h"
#include "platform/Platform.h"

// The ways out of the program that do not return through the main loop: a
// fatal error's, and the end when the display server went away.

namespace Kolvi {

namespace {

void RestoreDisplayOnFatalExit()
{
    if (gAppBase != nullptr)
        gAppBase->RestoreDisplayForExit();
}

void ExitAppForLostDisplay()
{
    if (gAppBase != nullptr)
        gAppBase->ExitForLostDisplay();
}

} // namespace

void KolviAppBase::InstallExitHooks()
{
    static const bool added = AddFatalExitHook(&RestoreDisplayOnFatalExit);
    (void)added;
    SetDisplayLostHandler(&ExitAppForLostDisplay);
}

void KolviAppBase::RestoreDisplayForExit()
{
    if (mDDInterface != nullptr && !mIsPhysWindowed && !IsDisplayLost())
        mDDInterface->RestoreDisplayMode();
}

void KolviAppBase::ExitWithCode(int code)
{
    // One path out for every fatal end: when another thread may still be
    // running (or this is not the main thread), the process ends without
    // running static destructors under it; the fatal-exit hook gives the
    // desktop its display mode back. Without a display, the standard exit's
    // destructors would call it: the fatal exit again.
    const bool workerRuns = mCursorThreadRunning || (mLoadingThreadStarted && !mLoadingThreadCompleted);
    const bool offMainThread = mPrimaryThreadId != 0 && CurrentThreadId() != mPrimaryThreadId;
    if (workerRuns || offMainThread || IsDisplayLost())
        FatalExit(code);
    RestoreDisplayForExit();
    GetPlatform().GetProcess().Exit(code);
    FatalExit(code); // not reached: Exit does not return
}

} // namespace Kolvi
