#pragma once

#include "platform/Threads.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <sys/types.h>

namespace Kolvi {

// For a call that runs its work in a child process and waits for it (SDL
// shows its X11 message box so): while the object lives, a termination
// request of the program (IsTerminationRequested) kills the child processes
// the thread that made the object has started since, so that the wait ends.
class ChildrenOnTermination {
public:
    ChildrenOnTermination();
    ~ChildrenOnTermination();
    ChildrenOnTermination(const ChildrenOnTermination&) = delete;
    ChildrenOnTermination& operator=(const ChildrenOnTermination&) = delete;

private:
    void Watch();

    const pid_t mThreadId;
    const std::set<pid_t> mEarlier;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    Thread mWatcher;
};

// The child processes a thread of this process has started and that live.
std::set<pid_t> ChildProcessesOf(pid_t threadId);

} // namespace Kolvi
