#pragma once

#include "platform/Threads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace Kolvi {

// For a call that may wait for ever on something outside the program (a
// display that takes the connection and never answers): while the object
// lives, a thread of its own says a line on stderr once the call has taken
// longer than the given time, so that the user learns what the program
// waits for. The thread is made before the call, so the call's waiting
// needs nothing of it; it goes quietly when the call returns in time.
class SlowWaitNotice {
public:
    SlowWaitNotice(std::string line, std::chrono::milliseconds after);
    ~SlowWaitNotice();
    SlowWaitNotice(const SlowWaitNotice&) = delete;
    SlowWaitNotice& operator=(const SlowWaitNotice&) = delete;

    // The line has been said.
    bool WasSaid();

private:
    void Watch(std::chrono::milliseconds after);

    const std::string mLine; // with its line end
    std::mutex mMutex;
    std::condition_variable mOverChanged;
    bool mOver = false;
    bool mSaid = false;
    Thread mWatcher;
};

} // namespace Kolvi
