// Children that a library call forks tied to the program's process: the
// fork handler that runs in each of them, and the descriptors they close.

#include "platform/posix/TiedChildren.h"

#include <atomic>
#include <csignal>
#include <mutex>
#include <sys/prctl.h>
#include <unistd.h>

namespace Kolvi {

namespace {

constexpr int kThreadSlots = 8;
constexpr int kKeptSlots = 16;

// Read in the child, where only lock-free loads are safe.
std::atomic<pthread_t> gTiedThreads[kThreadSlots] {};
std::atomic<int> gKept[kKeptSlots] {};
std::atomic<pid_t> gProcess { 0 };

static_assert(std::atomic<pthread_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

bool IsForkOfTiedThread()
{
    // In the child the forking thread keeps its thread object.
    const pthread_t self = pthread_self();
    for (const std::atomic<pthread_t>& slot : gTiedThreads) {
        const pthread_t tied = slot.load();
        if (tied != pthread_t {} && pthread_equal(tied, self) != 0)
            return true;
    }
    return false;
}

void InForkedChild()
{
    if (!IsForkOfTiedThread())
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent went before the request was made: the child is an orphan
    // already, and nothing would end it.
    if (getppid() != gProcess.load())
        _exit(127);
    struct sigaction byDefault { };
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current { };
        if (signal == SIGKILL || signal == SIGSTOP || sigaction(signal, nullptr, &current) != 0)
            continue;
        const bool caught = (current.sa_flags & SA_SIGINFO) != 0
            || (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN);
        if (caught)
            sigaction(signal, &byDefault, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const std::atomic<int>& slot : gKept) {
        const int fd = slot.load() - 1;
        if (fd >= 0)
            close(fd);
    }
}

} // namespace

TiedChildren::TiedChildren()
{
    static std::once_flag installed;
    std::call_once(installed, []() { pthread_atfork(nullptr, nullptr, InForkedChild); });
    // Each time: a forked copy of the program that ties children of its own
    // is their parent.
    gProcess.store(getpid());
    const pthread_t self = pthread_self();
    for (int i = 0; i < kThreadSlots && mSlot < 0; ++i) {
        pthread_t empty {};
        if (gTiedThreads[i].compare_exchange_strong(empty, self))
            mSlot = i;
    }
}

TiedChildren::~TiedChildren()
{
    if (mSlot >= 0)
        gTiedThreads[mSlot].store(pthread_t {});
}

void KeepFromChildren(int fd)
{
    if (fd < 0)
        return;
    // Slots hold the descriptor plus one: zero is a free slot.
    for (std::atomic<int>& slot : gKept) {
        if (slot.load() == fd + 1)
            return;
    }
    for (std::atomic<int>& slot : gKept) {
        int empty = 0;
        if (slot.compare_exchange_strong(empty, fd + 1))
            return;
    }
}

void ReturnToChildren(int fd)
{
    if (fd < 0)
        return;
    for (std::atomic<int>& slot : gKept) {
        int named = fd + 1;
        slot.compare_exchange_strong(named, 0);
    }
}

} // namespace Kolvi
