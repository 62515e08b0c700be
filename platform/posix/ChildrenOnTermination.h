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
// Where nothing watches for termination requests it does nothing.
//
// The call forks while the watch's thread runs: that thread is blocked in
// poll before the constructor returns, holding no lock that the child could
// find taken.
class ChildrenOnTermination {
public:
    ChildrenOnTermination();
    ~ChildrenOnTermination();
    ChildrenOnTermination(const ChildrenOnTermination&) = delete;
    ChildrenOnTermination& operator=(const ChildrenOnTermination&) = delete;

private:
    void Watch(int notifier);
    void KillNewChildren();

    const pid_t mThreadId;
    std::set<pid_t> mEarlier;
    int mStop[2] = { -1, -1 }; // a pipe: written when the call is over
    std::mutex mMutex;
    std::condition_variable mReadyChanged;
    bool mReady = false;
    Thread mWatcher;
};

// The child processes a thread of this process has started and that live.
std::set<pid_t> ChildProcessesOf(pid_t threadId);

} // namespace Kolvi
