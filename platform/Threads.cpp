#include "platform/Threads.h"

#include "platform/Win32Codes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Kolvi {

namespace {

std::atomic<void (*)()> gEnterHook { nullptr };
std::atomic<void (*)()> gLeaveHook { nullptr };

// Nice steps per priority level below normal.
constexpr int kNicePerLevel = 5;
constexpr int kLowestNice = 19;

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

// The nice value the process started with: levels count from there.
int StartNice()
{
    static const int nice = [] {
        errno = 0;
        const int value = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
        return errno == 0 ? value : 0;
    }();
    return nice;
}

// Lowers the calling thread to the nice value of a level below normal; a
// thread already as low or lower stays as it is.
void LowerCurrentThread(int priority)
{
    const long long levels = static_cast<long long>(THREAD_PRIORITY_NORMAL) - priority;
    const int wanted
        = static_cast<int>(std::min<long long>(kLowestNice, StartNice() + levels * kNicePerLevel));
    // On Linux the nice value belongs to the thread, named by its own id.
    const auto self = static_cast<id_t>(CurrentThreadId());
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (errno == 0 && now < wanted)
        setpriority(PRIO_PROCESS, self, wanted);
}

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
    if (mApplied.load() && priority < THREAD_PRIORITY_NORMAL)
        LowerCurrentThread(priority);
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
