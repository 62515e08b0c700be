#include "framework/diagnostics/CrashWatchdog.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

namespace Kolvi {

namespace {

// One watch at a time; a crash is handled once. The semaphore outlives a
// watchdog that ended the process.
struct Watch {
    sem_t mDone;
    timespec mDeadline {};
    int mSignal = 0;
};

Watch gWatch;
std::atomic<bool> gWatching { false };

timespec DeadlineAfter(int milliseconds)
{
    timespec deadline {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

[[noreturn]] void EndProcessBy(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    // Every fault signal's default ends the process; should it not, it ends
    // here.
    _exit(128 + signal);
}

void* RunWatchdog(void* watchPointer)
{
    auto* watch = static_cast<Watch*>(watchPointer);
    for (;;) {
        if (sem_clockwait(&watch->mDone, CLOCK_MONOTONIC, &watch->mDeadline) == 0)
            return nullptr;
        if (errno != EINTR)
            break;
    }
    EndProcessBy(watch->mSignal);
}

} // namespace

void RunCrashStepWatched(void (*step)(void*), void* argument, int limitMs, int signal)
{
    bool started = false;
    if (!gWatching.exchange(true) && sem_init(&gWatch.mDone, 0, 0) == 0) {
        gWatch.mDeadline = DeadlineAfter(limitMs);
        gWatch.mSignal = signal;
        // The watchdog takes no signal sent to the process: those stay with
        // the threads that were there.
        sigset_t blocked;
        sigset_t before;
        sigfillset(&blocked);
        pthread_sigmask(SIG_SETMASK, &blocked, &before);
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        started = pthread_create(&thread, &attributes, RunWatchdog, &gWatch) == 0;
        pthread_attr_destroy(&attributes);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }
    // A step that nothing could watch is not taken.
    if (!started)
        return;
    step(argument);
    sem_post(&gWatch.mDone);
}

} // namespace Kolvi
