#include "platform/Threads.h"

#include "platform/Win32Codes.h"

#include <atomic>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Kolvi {

namespace {

std::atomic<void (*)()> gEnterHook { nullptr };
std::atomic<void (*)()> gLeaveHook { nullptr };

// The hooks a thread entered with: the leave hook that belongs to them runs
// when it leaves, whatever the hooks are by then.
struct ThreadEntry {
    bool mEntered = false;
    void (*mLeave)() = nullptr;

    void Enter()
    {
        if (mEntered)
            return;
        mEntered = true;
        void (*enter)() = gEnterHook.load();
        if (enter != nullptr) {
            mLeave = gLeaveHook.load();
            enter();
        }
    }

    void Leave()
    {
        if (!mEntered)
            return;
        mEntered = false;
        void (*leave)() = mLeave;
        mLeave = nullptr;
        if (leave != nullptr)
            leave();
    }

    ~ThreadEntry() { Leave(); }
};

thread_local ThreadEntry tEntry;

} // namespace

uint32_t CurrentThreadId()
{
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

void SetThreadHooks(const ThreadHooks& hooks)
{
    gEnterHook = hooks.mEnter;
    gLeaveHook = hooks.mLeave;
}

void AdoptCurrentThread()
{
    tEntry.Enter();
}

void Thread::Start(const std::string& name, std::function<void()> body)
{
    Join();
    mThread = std::thread([name, body = std::move(body)]() {
        // Linux allows 15 characters plus the terminator.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        tEntry.Enter();
        body();
        tEntry.Leave();
    });
}

void Thread::Join()
{
    if (!mThread.joinable())
        return;
    if (mThread.get_id() == std::this_thread::get_id())
        mThread.detach(); // a thread cannot wait for itself
    else
        mThread.join();
}

void ThreadPriorities::SetCurrentThreadPriority(int priority)
{
    const uint32_t id = CurrentThreadId();
    std::lock_guard<std::mutex> lock(mMutex);
    mPriorities[id] = priority;
    if (mChanges.size() < 4096)
        mChanges.push_back({ id, priority });
}

int ThreadPriorities::GetThreadPriority(uint32_t threadId)
{
    std::lock_guard<std::mutex> lock(mMutex);
    auto it = mPriorities.find(threadId);
    return it == mPriorities.end() ? THREAD_PRIORITY_NORMAL : it->second;
}

std::vector<ThreadPriorities::Change> ThreadPriorities::GetChanges()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mChanges;
}

} // namespace Kolvi
