#include "platform/posix/TerminationSignals.h"

#include <atomic>
#include <csignal>
#include <mutex>

namespace Kolvi {

namespace {

constexpr int kSignals[] = { SIGHUP, SIGINT, SIGTERM };
constexpr int kSignalCount = static_cast<int>(sizeof(kSignals) / sizeof(kSignals[0]));

// Lock-free: set from the signal handler.
std::atomic<bool> gPending { false };
std::atomic<bool> gRequested { false };

std::mutex gWatchMutex;
int gWatchers = 0;
bool gInstalled[kSignalCount] = {};
struct sigaction gPrevious[kSignalCount] = {};

void OnTermination(int)
{
    gRequested.store(true);
    gPending.store(true);
}

} // namespace

void WatchTermination()
{
    std::lock_guard<std::mutex> lock(gWatchMutex);
    if (gWatchers++ > 0)
        return;
    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction current { };
        if (sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler != SIG_DFL
            || (current.sa_flags & SA_SIGINFO) != 0)
            continue;
        struct sigaction action { };
        action.sa_handler = OnTermination;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        gInstalled[i] = sigaction(kSignals[i], &action, &gPrevious[i]) == 0;
    }
}

void UnwatchTermination()
{
    std::lock_guard<std::mutex> lock(gWatchMutex);
    if (gWatchers == 0 || --gWatchers > 0)
        return;
    for (int i = 0; i < kSignalCount; ++i) {
        if (gInstalled[i]) {
            sigaction(kSignals[i], &gPrevious[i], nullptr);
            gInstalled[i] = false;
        }
    }
}

bool TakeTermination()
{
    return gPending.exchange(false);
}

bool IsTerminationRequested()
{
    return gRequested.load();
}

} // namespace Kolvi
