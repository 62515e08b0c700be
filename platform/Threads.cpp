#include "platform/Threads.h"

#include "platform/Win32Codes.h"

#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Kolvi {

uint32_t CurrentThreadId()
{
    return static_cast<uint32_t>(syscall(SYS_gettid));
}

void Thread::Start(const std::string& name, std::function<void()> body)
{
    Join();
    mThread = std::thread([name, body = std::move(body)]() {
        // Linux allows 15 characters plus the terminator.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        body();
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
