/*
 * Turns SIGHUP into a flag that TakeHangup reads and clears in one step. Watchers are counted
 * under a mutex: the first tries to install the handler, and the last puts the former action back.
 */
#include "platform/posix/HangupSignal.h"

#include <atomic>
#include <csignal>
#include <mutex>

namespace Kolvi {

namespace {

std::atomic<bool> gHangup { false };
std::mutex gWatchMutex;
int gWatchers = 0;
bool gInstalled = false;
struct sigaction gPrevious { };

void OnHangup(int)
{
    gHangup.store(true); // lock-free: safe in a signal handler
}

} // namespace

void WatchHangup()
{
    std::lock_guard<std::mutex> lock(gWatchMutex);
    if (gWatchers++ > 0)
        return;
    struct sigaction current { };
    // A SIGHUP that is already handled or ignored (as under nohup) is left alone; gInstalled stays
    // false, so UnwatchHangup restores nothing.
    if (sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL
        || (current.sa_flags & SA_SIGINFO) != 0)
        return;
    struct sigaction action { };
    action.sa_handler = OnHangup;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    gInstalled = sigaction(SIGHUP, &action, &gPrevious) == 0;
}

void UnwatchHangup()
{
    std::lock_guard<std::mutex> lock(gWatchMutex);
    if (gWatchers == 0 || --gWatchers > 0)
        return;
    if (gInstalled) {
        sigaction(SIGHUP, &gPrevious, nullptr);
        gInstalled = false;
    }
}

bool TakeHangup()
{
    return gHangup.exchange(false);
}

} // namespace Kolvi
