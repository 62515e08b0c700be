#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Kolvi {

// A lock the owning thread may take again (a Windows critical section).
using RecursiveLock = std::recursive_mutex;

// The system's id of the calling thread (shown as "%X" in crash reports).
uint32_t CurrentThreadId();

// What every thread of the program runs first and last, on itself: the crash
// handler gives each thread a signal stack of its own there. A leave hook
// runs only where its enter hook ran.
struct ThreadHooks {
    void (*mEnter)() = nullptr;
    void (*mLeave)() = nullptr;
};
void SetThreadHooks(const ThreadHooks& hooks);

// For code that a library runs on a thread of its own (the sound output's
// callback): runs the enter hook the first time the thread calls it, and the
// leave hook when the thread ends. Threads started through Thread are taken
// in already.
void AdoptCurrentThread();

// A worker thread; joined by Join or by the destructor. Every thread the
// program starts is one of these, so that none misses the thread hooks.
class Thread {
public:
    Thread() = default;
    ~Thread() { Join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts body on a new thread with a short name for debuggers; the
    // thread hooks run before and after it.
    void Start(const std::string& name, std::function<void()> body);
    void Join();
    bool IsStarted() const { return mThread.joinable(); }

private:
    std::thread mThread;
};

// Thread priorities (the THREAD_PRIORITY_ levels) as the program asks for
// them, recorded per thread; tests read the record. A user without a
// privilege can lower a thread's priority on this system but never raise it,
// not even back to where it was. So where the system back end applies them,
// a level below normal becomes a higher nice value of the calling thread
// (five steps per level, as far as 19), and every other request is only
// recorded.
class ThreadPriorities {
public:
    // Records the level for the calling thread (and applies it, see above).
    void SetCurrentThreadPriority(int priority);
    // Whether levels below normal are applied; off until the system back end
    // turns it on, so that the fake platform changes nothing of the system.
    void SetApplied(bool applied) { mApplied = applied; }
    // THREAD_PRIORITY_NORMAL for threads never set.
    int GetThreadPriority(uint32_t threadId);

    struct Change {
        uint32_t mThreadId;
        int mPriority;
    };
    std::vector<Change> GetChanges();

private:
    std::atomic<bool> mApplied { false };
    std::mutex mMutex;
    std::map<uint32_t, int> mPriorities;
    std::vector<Change> mChanges;
};

} // namespace Kolvi
