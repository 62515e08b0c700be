/*
 * Records termination signals in two atomic flags and wakes pollers through an eventfd. Handlers
 * are in place only while there is a watcher and reading has been announced, so WatchTermination
 * and ReadTerminationFromNowOn may come in either order, and whichever completes the pair installs
 * them.
 */
#include "platform/posix/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Kolvi {

namespace {

constexpr int kSignals[] = { SIGHUP, SIGINT, SIGTERM };
constexpr int kSignalCount = static_cast<int>(sizeof(kSignals) / sizeof(kSignals[0]));

// Lock-free: set from the signal handler.
std::atomic<bool> gPending { false };
std::atomic<bool> gRequested { false };
// Made by the first watcher, kept to the process's end.
std::atomic<int> gNotifier { -1 };

// Guarded by gWatchMutex.
std::mutex gWatchMutex;
int gWatchers = 0;
// Until a reader runs no handler goes in: a request ends the process by
// the signal's default action, wherever the process waits.
bool gRead = false;
bool gInstalled[kSignalCount] = {};
struct sigaction gPrevious[kSignalCount] = {};

void OnTermination(int)
{
    const int savedErrno = errno;
    // The flags are set before the write, so a thread woken by the descriptor already finds them
    // set.
    gRequested.store(true);
    gPending.store(true);
    const int notifier = gNotifier.load();
    if (notifier >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(notifier, &one, sizeof(one));
    }
    // The interrupted code may be about to look at errno, which write can change.
    errno = savedErrno;
}

void InstallHandlers()
{
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction current { };
        if (sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler != SIG_DFL
            || (current.sa_flags & SA_SIGINFO) != 0)
            continue;
        struct sigaction action { };
        action.sa_handler = OnTermination;
        sigemptyset(&action.sa_mask);
        // SA_RESTART resumes many interrupted system calls instead of failing them with EINTR.
        action.sa_flags = SA_RESTART;
        gInstalled[i] = sigaction(kSignals[i], &action, &gPrevious[i]) == 0;
    }
}

void RemoveHandlers()
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (gInstalled[i]) {
            sigaction(kSignals[i], &gPrevious[i], nullptr);
            gInstalled[i] = false;
        }
    }
}

} // namespace

void WatchTermination()
{
    std::lock_guard<std::mutex> lock(gWatchMutex);
    if (gWatchers++ > 0)
        return;
    // The descriptor is made before any handler goes in. If eventfd fails, -1 stays, the flags
    // still work, and the next first watcher tries again.
    if (gNotifier.load() < 0)
        gNotifier.store(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (gRead)
        InstallHandlers();
}

void UnwatchTermination()
{
    std::lock_guard<std::mutex> lock(gWatchMutex);
    // Only the last watcher to leave restores the earlier actions; a surplus call does nothing.
    if (gWatchers == 0 || --gWatchers > 0)
        return;
    RemoveHandlers();
}

void ReadTerminationFromNowOn()
{
    std::lock_guard<std::mutex> lock(gWatchMutex);
    if (gRead)
        return;
    gRead = true;
    if (gWatchers > 0)
        InstallHandlers();
}

bool TakeTermination()
{
    // The exchange reads and clears in one step, so two signals before a call yield one true.
    return gPending.exchange(false);
}

bool IsTerminationRequested()
{
    return gRequested.load();
}

int TerminationNotifier()
{
    return gNotifier.load();
}

} // namespace Kolvi
