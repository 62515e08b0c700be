// The crash path's watchdog thread and the bounds the crashing thread hands
// it, one per step.

#include "framework/diagnostics/CrashWatchdog.h"

#include "platform/Process.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

namespace Kolvi {

namespace {

// A step's bound. The crashing thread fills a fresh one and then publishes
// it; a published bound is never written again, so the watchdog reads it
// whole whichever step the crashing thread has reached meanwhile.
struct Bound {
    timespec mDeadline {};
    // Empty, or the file whose existence lifts the bound.
    char mReadyPath[512] = {};
};

// A crash runs a handful of steps; later bounds than these are not taken
// (the last one holds).
constexpr int kMaxBounds = 16;
Bound gBounds[kMaxBounds];
// The published bound; -1 while no crash has armed the watchdog.
std::atomic<int> gCurrent { -1 };
std::atomic<int> gEndSignal { 0 };

// The process whose watchdog thread runs: a forked copy has another id.
std::atomic<pid_t> gWatchdogProcess { 0 };
// Posted whenever a bound is published.
sem_t gWake;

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

void Publish(int limitMs, const char* readyPath)
{
    // Only the thread that took the crash publishes.
    const int next = gCurrent.load(std::memory_order_relaxed) + 1;
    if (next >= kMaxBounds)
        return;
    Bound& bound = gBounds[next];
    bound.mDeadline = DeadlineAfter(limitMs > 0 ? limitMs : 0);
    size_t length = 0;
    if (readyPath != nullptr) {
        while (readyPath[length] != 0 && length + 1 < sizeof(bound.mReadyPath))
            ++length;
        // A path cut short would name another file: the bound stays firm.
        if (readyPath[length] != 0)
            length = 0;
        for (size_t i = 0; i < length; ++i)
            bound.mReadyPath[i] = readyPath[i];
    }
    bound.mReadyPath[length] = 0;
    gCurrent.store(next, std::memory_order_release);
    sem_post(&gWake);
}

// Waits for a post, until deadline when one is given; true when posted.
bool WaitForWake(const timespec* deadline)
{
    for (;;) {
        const int result
            = deadline != nullptr ? sem_clockwait(&gWake, CLOCK_MONOTONIC, deadline) : sem_wait(&gWake);
        if (result == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

void* Watch(void*)
{
    // A bound whose window came up: the wait after it is the user's.
    int lifted = -1;
    for (;;) {
        const int current = gCurrent.load(std::memory_order_acquire);
        if (current < 0 || current == lifted) {
            WaitForWake(nullptr);
            continue;
        }
        const Bound& bound = gBounds[current];
        if (WaitForWake(&bound.mDeadline) || gCurrent.load(std::memory_order_acquire) != current)
            continue;
        if (bound.mReadyPath[0] != 0 && access(bound.mReadyPath, F_OK) == 0) {
            lifted = current;
            continue;
        }
        EndProcessBySignal(gEndSignal.load());
    }
}

} // namespace

bool StartCrashWatchdog()
{
    const pid_t self = getpid();
    if (gWatchdogProcess.load() == self)
        return true;
    // A forked copy starts afresh, whatever its parent was doing.
    gCurrent.store(-1);
    if (sem_init(&gWake, 0, 0) != 0)
        return false;
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attributes, Watch, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!started)
        return false;
    pthread_setname_np(thread, "crash watchdog");
    gWatchdogProcess.store(self);
    return true;
}

bool HasCrashWatchdog()
{
    return gWatchdogProcess.load() == getpid();
}

bool ArmCrashWatchdog(int signal, int limitMs)
{
    if (!HasCrashWatchdog())
        return false;
    gEndSignal.store(signal);
    Publish(limitMs, nullptr);
    return true;
}

void BoundCrashStep(int limitMs)
{
    BoundCrashStepUntilReady(limitMs, nullptr);
}

void BoundCrashStepUntilReady(int limitMs, const char* readyPath)
{
    if (gCurrent.load(std::memory_order_relaxed) < 0)
        return;
    Publish(limitMs, readyPath);
}

} // namespace Kolvi
