#pragma once

// The writes and the last calls on the way out of the program, in one order
// and each made once, whichever way out asks for it: the normal end, the end
// after the display server went away, a crash and a fatal error.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace Kolvi {

class InstanceGuard;
class KolviAppBase;

// What a crash report's upload sends beside the report.
struct CrashUpload {
    std::string mFile; // empty: no file
    bool mSend = false;
};

// Owned by the application base. Every way out says what it may still do;
// a step that one way has begun is never taken again by another (a second
// request to end while one runs writes nothing twice). Once the crash
// handler has taken a crash (platform/Process.h), no other way takes a
// step: each leaves the process to the crash handler.
class ExitSequence {
public:
    // The steps, in the order every way out takes them, but for a crash,
    // which takes the window's first.
    enum Step {
        EXIT_SOUND, // music and effects stopped (a crash silences them, waiting for no lock)
        EXIT_DISPLAY_MODE, // full screen gives the desktop its display mode back
        EXIT_WINDOW, // the main window hidden (a crash gives the pointer back too)
        EXIT_SETTINGS, // the settings, with the run no longer marked in progress
        EXIT_FILES, // the application's own exit files (its WriteExitFiles)
        // The hardware-acceleration questions: after the writes, so that a
        // box left open loses nothing of the run; their answers are put on
        // the disk when given, and nothing when a request to end the
        // program withdraws a question.
        EXIT_QUESTIONS,
        EXIT_DEMO, // a demo being recorded
        EXIT_LOCK, // the single-instance guard released
        EXIT_STEP_COUNT
    };

    // Installs the process's fatal-exit hook (once) and its lost-display
    // handler, both for the application of the moment (gAppBase).
    explicit ExitSequence(KolviAppBase& app);
    ~ExitSequence();
    ExitSequence(const ExitSequence&) = delete;
    ExitSequence& operator=(const ExitSequence&) = delete;

    // The guard that keeps a second copy out, released by the lock step.
    void HoldInstanceGuard(std::unique_ptr<InstanceGuard> guard);

    // The normal end, taken in stages as the application comes apart:
    // every step up to and including last that has not begun, display calls
    // allowed. On the main thread.
    void EndNormallyThrough(Step last);

    // The end after the display server went away, on the thread that found
    // it gone: the end flags, then every step that needs no display (sound,
    // settings, files, demo, lock) that has not begun, and the process ends
    // with status 1. While a crash is being reported it waits for the crash
    // handler to end the process instead.
    [[noreturn]] void EndForLostDisplay();

    // A crash's first part, with no call to the display: a demo being
    // recorded ends with a filler event at the crash's update and is written
    // (unless an end wrote it already); no demo is touched afterwards.
    // Returns what the report's upload sends: the demo, or the application's
    // own upload file when it names one.
    CrashUpload EndDemoForCrash();
    // A crash's second part, which may meet a display that does not answer
    // (the crash handler bounds its time): the crash flag; the window hidden
    // first (full screen goes with it), the mouse no longer captured and the
    // cursor re-applied; then every sound silent. No step waits for a lock
    // that another thread may hold: the thread that crashed keeps its own
    // for good. A crash writes neither the settings (the run stays marked in
    // progress, which is how the next start knows this one did not end) nor
    // the application's files (its state in memory may be damaged). The
    // window and the pointer belong to the main thread: a crash on another
    // thread asks the main thread for these steps at its next look at its
    // messages, or from its wait for a lock the crashed thread may hold
    // (platform/CrashAwareLock.h), where it then stops for good, and waits a
    // bounded time for it to stop (at a step of a way out that met the
    // crash, it leaves them to the crash); a main thread that does not stop
    // in time is left alone, and the steps are not taken.
    void PrepareForCrash();
    // The main thread's part of a crash on another thread, from its message
    // pump or from its wait for a lock (platform/CrashAwareLock.h): the
    // crash's steps, when it asked for them, then its stop for good.
    void TakeCrashStepsAsked();

    // A fatal error's end (a failed start, a display that cannot go on): no
    // exit writes; full screen gives the desktop its display mode back.
    // Off the main thread, or while a worker thread runs, the process ends
    // through the platform's fatal exit (no static destructor runs under a
    // running thread); otherwise through the standard exit.
    [[noreturn]] void EndProcess(int status);
    // The display-mode step alone, from any thread (the fatal exit's hook);
    // nothing once the display is lost.
    void GiveDisplayBack();

private:
    enum Way { WAY_NORMAL, WAY_LOST_DISPLAY, WAY_CRASH, WAY_FATAL };

    // Takes the steps of the set (bit 1 << step) that the way allows and
    // no earlier call has begun, in the sequence's order.
    void Run(Way way, unsigned steps);
    // True for the one caller that begins the step.
    bool Begin(Step step);
    void Take(Way way, Step step);
    void StopSound(Way way);
    void HideWindow(Way way);
    void AskAboutAcceleration();
    void MarkCrash();

    // A crash taken meanwhile ends the process: every way out but the
    // crash's leaves it to the crash handler here. The main thread says it
    // has stopped first.
    void LeaveToCrash();
    // A crash on another thread: asks the main thread to stop, and waits (at
    // most kMainStopWaitMs) until it has; false when it has not.
    bool AwaitMainThreadStop();
    bool OffMainThread() const;

    KolviAppBase& mApp;
    std::atomic<bool> mBegun[EXIT_STEP_COUNT] {};
    // A crash on another thread asked the main thread for its steps; the
    // main thread has stopped for good (everything it did before is done).
    std::atomic<bool> mCrashStepsAsked { false };
    std::atomic<bool> mMainStopped { false };
    // The demo step wrote the demo file whole (a crash's report offers only
    // a written one).
    std::atomic<bool> mDemoWritten { false };
    // The pump hook that takes the steps asked of the main thread.
    int mPumpHook = 0;
    // Held while a write step runs, so that a way out that meets a step
    // another thread is writing waits for its end; never taken by a crash,
    // and never held across a call to the display.
    std::recursive_mutex mWriting;
    std::unique_ptr<InstanceGuard> mInstanceGuard;
};

} // namespace Kolvi
