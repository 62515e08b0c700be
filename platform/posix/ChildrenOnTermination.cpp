#include "platform/posix/ChildrenOnTermination.h"

#include "platform/posix/TerminationSignals.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace Kolvi {

namespace {

constexpr int kLookEveryMs = 50;

// Without the kernel's per-thread list: every child of the process, from
// the parent field of each process's status line.
std::set<pid_t> ChildProcessesOfProcess()
{
    std::set<pid_t> children;
    DIR* processes = opendir("/proc");
    if (processes == nullptr)
        return children;
    const pid_t self = getpid();
    while (const dirent* entry = readdir(processes)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != 0)
            continue;
        const std::string path = "/proc/" + std::string(entry->d_name) + "/stat";
        FILE* file = fopen(path.c_str(), "r");
        if (file == nullptr)
            continue;
        char line[512] = {};
        const size_t got = fread(line, 1, sizeof(line) - 1, file);
        fclose(file);
        // "pid (name) state ppid ...": the name may hold blanks and brackets.
        const std::string text(line, got);
        const size_t close = text.rfind(')');
        int parent = 0;
        char state = 0;
        if (close != std::string::npos && std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2
            && parent == self)
            children.insert(static_cast<pid_t>(pid));
    }
    closedir(processes);
    return children;
}

} // namespace

std::set<pid_t> ChildProcessesOf(pid_t threadId)
{
    const std::string path = "/proc/self/task/" + std::to_string(threadId) + "/children";
    FILE* file = fopen(path.c_str(), "r");
    if (file == nullptr)
        return ChildProcessesOfProcess();
    std::set<pid_t> children;
    long pid = 0;
    while (std::fscanf(file, "%ld", &pid) == 1) {
        if (pid > 0)
            children.insert(static_cast<pid_t>(pid));
    }
    fclose(file);
    return children;
}

ChildrenOnTermination::ChildrenOnTermination()
    : mThreadId(static_cast<pid_t>(CurrentThreadId()))
{
    const int notifier = TerminationNotifier();
    if (notifier < 0 || pipe2(mStop, O_CLOEXEC) != 0)
        return;
    mEarlier = ChildProcessesOf(mThreadId);
    mWatcher.Start("box watch", [this, notifier]() { Watch(notifier); });
    std::unique_lock<std::mutex> lock(mMutex);
    mReadyChanged.wait(lock, [this]() { return mReady; });
}

ChildrenOnTermination::~ChildrenOnTermination()
{
    if (mStop[1] < 0)
        return;
    const char done = 1;
    [[maybe_unused]] const ssize_t written = write(mStop[1], &done, 1);
    mWatcher.Join();
    close(mStop[0]);
    close(mStop[1]);
}

void ChildrenOnTermination::Watch(int notifier)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReady = true;
    }
    mReadyChanged.notify_all();
    pollfd both[2] = { { mStop[0], POLLIN, 0 }, { notifier, POLLIN, 0 } };
    int ready = 0;
    while ((ready = poll(both, 2, -1)) < 0 && errno == EINTR) { }
    // Over, or the wait itself failed: nothing to do.
    if (ready <= 0 || both[0].revents != 0 || (both[1].revents & POLLIN) == 0)
        return;
    // Asked to end. The child is looked for again on every round, as it
    // may not be started yet; it is killed outright, as it may handle the
    // gentler signals in a way that does not end it.
    pollfd stop { mStop[0], POLLIN, 0 };
    for (;;) {
        KillNewChildren();
        ready = poll(&stop, 1, kLookEveryMs);
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return;
    }
}

void ChildrenOnTermination::KillNewChildren()
{
    for (const pid_t child : ChildProcessesOf(mThreadId)) {
        if (mEarlier.count(child) == 0)
            kill(child, SIGKILL);
    }
}

} // namespace Kolvi
