// The exit sequence: which way out may take which step, and the steps.

#include "framework/app/ExitSequence.h"

#include "framework/app/KolviAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DisplayInterface.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "platform/CrashAwareLock.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <chrono>
#include <iterator>
#include <thread>

namespace Kolvi {

namespace {

// How long a crash on another thread waits for the main thread to stop: it
// looks at its messages at least every few hundred milliseconds while it
// runs, and the wait stays inside the bound of the crash's step.
constexpr int kMainStopWaitMs = 2000;

constexpr unsigned Bit(ExitSequence::Step step)
{
    return 1u << step;
}

// Every step from the first up to and including last.
constexpr unsigned Through(ExitSequence::Step last)
{
    return (Bit(last) << 1) - 1;
}

// Steps that write files and call no display: they run one at a time.
constexpr unsigned kWriteSteps = Bit(ExitSequence::EXIT_SETTINGS) | Bit(ExitSequence::EXIT_FILES)
    | Bit(ExitSequence::EXIT_DEMO) | Bit(ExitSequence::EXIT_LOCK);

// The order each way takes its steps in: the sequence's, except that a
// crash hides the window first. Whatever a later step meets, the player
// then sees the crash over the desktop, not a frozen game over it.
constexpr ExitSequence::Step kSequenceOrder[] = { ExitSequence::EXIT_SOUND, ExitSequence::EXIT_DISPLAY_MODE,
    ExitSequence::EXIT_WINDOW, ExitSequence::EXIT_SETTINGS, ExitSequence::EXIT_FILES,
    ExitSequence::EXIT_QUESTIONS, ExitSequence::EXIT_DEMO, ExitSequence::EXIT_LOCK };
constexpr ExitSequence::Step kCrashOrder[] = { ExitSequence::EXIT_WINDOW, ExitSequence::EXIT_SOUND,
    ExitSequence::EXIT_DISPLAY_MODE, ExitSequence::EXIT_SETTINGS, ExitSequence::EXIT_FILES,
    ExitSequence::EXIT_QUESTIONS, ExitSequence::EXIT_DEMO, ExitSequence::EXIT_LOCK };
static_assert(std::size(kSequenceOrder) == ExitSequence::EXIT_STEP_COUNT
    && std::size(kCrashOrder) == ExitSequence::EXIT_STEP_COUNT);

// What each way out may still do.
constexpr unsigned kAllowed[] = {
    // the normal end: everything
    Through(ExitSequence::EXIT_LOCK),
    // the lost display: no call to the display or the window system
    Bit(ExitSequence::EXIT_SOUND) | kWriteSteps,
    // a crash: what the crash handler bounds, and no file of the run's state
    Bit(ExitSequence::EXIT_SOUND) | Bit(ExitSequence::EXIT_WINDOW) | Bit(ExitSequence::EXIT_DEMO),
    // a fatal error: the desktop's display mode
    Bit(ExitSequence::EXIT_DISPLAY_MODE),
};

const char* const kAccelerationCaption = " Hardware Acceleration Confirmation";
const char* const kKeepAccelerationQuestion
    = "Hardware Acceleration was switched on during this session.\r\n"
      "If this resulted in slower performance, it should be switched off.\r\n"
      "Would you like to keep Hardware Acceleration switched on?";
const char* const kRenderTargetQuestion
    = "Hardware Acceleration may not have been working correctly during this session.\r\n"
      "If you noticed graphics problems, you may want to turn off Hardware Acceleration.\r\n"
      "Would you like to keep Hardware Acceleration switched on?";

void GiveDisplayBackOnFatalExit()
{
    if (gAppBase != nullptr)
        gAppBase->GetExitSequence().GiveDisplayBack();
}

void EndAppForLostDisplay()
{
    if (gAppBase != nullptr)
        gAppBase->GetExitSequence().EndForLostDisplay();
}

// The main thread's wait for a lock that the crashed thread may hold for
// good: the crash's steps are taken there as at the pump.
void TakeAppCrashStepsAsked()
{
    if (gAppBase != nullptr)
        gAppBase->GetExitSequence().TakeCrashStepsAsked();
}

} // namespace

ExitSequence::ExitSequence(KolviAppBase& app)
    : mApp(app)
{
    static const bool added = AddFatalExitHook(&GiveDisplayBackOnFatalExit);
    (void)added;
    SetDisplayLostHandler(&EndAppForLostDisplay);
    mPumpHook = GetPlatform().GetWindows().AddPumpHook([this]() { TakeCrashStepsAsked(); });
    // The application is made on its main thread.
    SetLockWaitHook(&TakeAppCrashStepsAsked);
}

ExitSequence::~ExitSequence()
{
    GetPlatform().GetWindows().RemovePumpHook(mPumpHook);
}

void ExitSequence::HoldInstanceGuard(std::unique_ptr<InstanceGuard> guard)
{
    mInstanceGuard = std::move(guard);
}

void ExitSequence::EndNormallyThrough(Step last)
{
    Run(WAY_NORMAL, Through(last));
}

void ExitSequence::EndForLostDisplay()
{
    // The crash being reported met the lost display: its handler ends the
    // process.
    LeaveToCrash();
    mApp.BeginShutdown();
    Run(WAY_LOST_DISPLAY, Through(EXIT_LOCK));
    FatalExit(1);
}

CrashUpload ExitSequence::EndDemoForCrash()
{
    MarkCrash();
    CrashUpload upload;
    const bool recording = mApp.mRecordingDemo;
    Run(WAY_CRASH, Bit(EXIT_DEMO));
    if (recording) {
        upload.mFile = mApp.mDemoFileName;
        upload.mSend = mDemoWritten;
    }
    const std::string own = mApp.GetCrashUploadFileName();
    if (!own.empty()) {
        upload.mFile = own;
        upload.mSend = true;
    }
    // No demo is touched from here on, whatever thread goes on running.
    mApp.mRecordingDemo = false;
    mApp.mPlayingDemo = false;
    return upload;
}

void ExitSequence::PrepareForCrash()
{
    MarkCrash();
    if (OffMainThread() && !AwaitMainThreadStop())
        return;
    Run(WAY_CRASH, Bit(EXIT_SOUND) | Bit(EXIT_WINDOW));
}

bool ExitSequence::AwaitMainThreadStop()
{
    mCrashStepsAsked = true;
    GetPlatform().GetWindows().WakePump();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMainStopWaitMs);
    while (!mMainStopped) {
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void ExitSequence::TakeCrashStepsAsked()
{
    if (!mCrashStepsAsked || OffMainThread())
        return;
    Run(WAY_CRASH, Bit(EXIT_SOUND) | Bit(EXIT_WINDOW));
    mMainStopped = true;
    LeaveProcessToCrash();
}

void ExitSequence::LeaveToCrash()
{
    if (IsCrashClaimed() && !OffMainThread())
        mMainStopped = true;
    LeaveProcessToCrash();
}

bool ExitSequence::OffMainThread() const
{
    return mApp.mPrimaryThreadId != 0 && CurrentThreadId() != mApp.mPrimaryThreadId;
}

void ExitSequence::EndProcess(int status)
{
    const bool workerRuns
        = mApp.mCursorThreadRunning || (mApp.mLoadingThreadStarted && !mApp.mLoadingThreadCompleted);
    // Without a display the standard exit's destructors would call it: the
    // fatal exit then, whose hook gives the display mode back.
    if (workerRuns || OffMainThread() || IsDisplayLost())
        FatalExit(status);
    GiveDisplayBack();
    GetPlatform().GetProcess().Exit(status);
    FatalExit(status); // not reached: Exit does not return
}

void ExitSequence::GiveDisplayBack()
{
    Run(WAY_FATAL, Bit(EXIT_DISPLAY_MODE));
}

void ExitSequence::Run(Way way, unsigned steps)
{
    for (const Step step : way == WAY_CRASH ? kCrashOrder : kSequenceOrder) {
        if ((steps & kAllowed[way] & Bit(step)) == 0)
            continue;
        // A crash taken meanwhile ends the process; no other way writes on.
        if (way != WAY_CRASH)
            LeaveToCrash();
        // A crash takes no lock: the thread that faulted may hold it.
        if (way != WAY_CRASH && (kWriteSteps & Bit(step)) != 0) {
            std::lock_guard<std::recursive_mutex> lock(mWriting);
            if (Begin(step))
                Take(way, step);
        } else if (Begin(step)) {
            Take(way, step);
        }
    }
}

bool ExitSequence::Begin(Step step)
{
    return !mBegun[step].exchange(true);
}

void ExitSequence::Take(Way way, Step step)
{
    switch (step) {
    case EXIT_SOUND:
        StopSound(way);
        break;
    case EXIT_DISPLAY_MODE:
        if (mApp.mDDInterface != nullptr && !mApp.mIsPhysWindowed && !IsDisplayLost())
            mApp.mDDInterface->RestoreDisplayMode();
        break;
    case EXIT_WINDOW:
        HideWindow(way);
        break;
    case EXIT_SETTINGS:
        if (mApp.mReadFromRegistry)
            mApp.WriteSettings();
        break;
    case EXIT_FILES:
        mApp.WriteExitFiles();
        break;
    case EXIT_QUESTIONS:
        AskAboutAcceleration();
        break;
    case EXIT_DEMO:
        // A crash's demo ends with an event at the update of the crash.
        mDemoWritten = way == WAY_CRASH ? mApp.WriteCrashDemoFile() : mApp.WriteDemoFile();
        break;
    case EXIT_LOCK:
        // The next start finds no other copy running.
        mInstanceGuard.reset();
        break;
    case EXIT_STEP_COUNT:
        break;
    }
}

void ExitSequence::StopSound(Way way)
{
    // A crash silences everything at once, waiting for no lock: the thread
    // that crashed may hold one of the sound's (the mixer's, while it
    // mixed), which the music's and the effects' own stops wait for.
    if (way == WAY_CRASH) {
        if (mApp.mSoundManager != nullptr)
            mApp.mSoundManager->Silence();
        return;
    }
    if (mApp.mMusicInterface != nullptr)
        mApp.mMusicInterface->StopAllMusic();
    if (mApp.mSoundManager != nullptr)
        mApp.mSoundManager->StopAllSounds();
}

void ExitSequence::HideWindow(Way way)
{
    if (IsDisplayLost())
        return;
    if (mApp.mHWnd)
        mApp.mHWnd->Show(SHOW_HIDE);
    if (way == WAY_CRASH) {
        // The pointer goes back to the desktop: no capture, the arrow.
        GetPlatform().GetWindows().CaptureMouse(false);
        mApp.ApplyCursor();
    }
}

// A question withdrawn by a request to end the program was answered by
// nobody: nothing of this run's choice is stored, as when the program is
// killed there, and the next end that asks it asks again.
void ExitSequence::AskAboutAcceleration()
{
    if (IsDisplayLost())
        return;
    MessageBoxes& boxes = GetPlatform().GetMessageBoxes();
    const std::string caption = mApp.mCaptionPrefix + kAccelerationCaption;
    bool askSecond = true;
    bool keepFlag = false; // "Is3D" takes the display's 3D flag
    bool declined = false; // No to the first question
    if (mApp.mUserChanged3DSetting) {
        int stored = 0;
        const bool hasValue = mApp.ReadRegistryInt("Is3D", stored);
        const bool recommended = mApp.Is3DRecommended();
        keepFlag = hasValue || recommended;
        if (!hasValue && !recommended && mApp.IsHardware3DOn()) {
            const BoxAnswer answer
                = boxes.Ask(kKeepAccelerationQuestion, caption, MB_YESNO | MB_ICONQUESTION, nullptr);
            if (answer.mOutcome == BoxOutcome::Withdrawn)
                return;
            const bool yes = answer.mId == IDYES;
            if (mApp.mDDInterface != nullptr)
                mApp.mDDInterface->Set3D(yes);
            askSecond = false;
            keepFlag = yes;
            declined = !yes;
        }
    }
    bool turnOff = false;
    if (askSecond && gD3DSetRenderTargetFailed && !mApp.mIsScreenSaver) {
        const BoxAnswer answer = boxes.Ask(kRenderTargetQuestion, caption, MB_YESNO | MB_ICONQUESTION, nullptr);
        if (answer.mOutcome == BoxOutcome::Withdrawn)
            return;
        turnOff = answer.mId == IDNO;
    }
    // The answers are stored once none is awaited any more, in the order
    // they were given, and reach the disk in one write.
    if (keepFlag || turnOff) {
        mApp.mSettings.HoldWrites();
        if (keepFlag)
            mApp.WriteRegistryBool("Is3D", mApp.IsHardware3DOn());
        if (turnOff)
            mApp.WriteRegistryBool("Is3D", false);
        mApp.mSettings.Flush();
    }
    // What the application reads at its next start to switch acceleration
    // on says off, or the No would change nothing.
    if (declined || turnOff)
        mApp.AccelerationDeclined();
}

void ExitSequence::MarkCrash()
{
    mApp.mCrashed = true;
}

} // namespace Kolvi
