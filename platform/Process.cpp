#include "platform/Process.h"

#include "platform/Threads.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace Kolvi {

namespace {
constexpr int kMaxFatalHooks = 8;
std::atomic<FatalExitHook> gFatalHooks[kMaxFatalHooks];
std::atomic<int> gFatalHookCount { 0 };
std::atomic<bool> gFatalExitStarted { false };
std::atomic<DisplayLostHandler> gDisplayLostHandler { nullptr };
// The id of the thread that handles the lost display; 0 before.
std::atomic<uint32_t> gDisplayLostThread { 0 };
// The thread that reports a crash, and the crash's signal; 0 before.
std::atomic<uint32_t> gCrashThread { 0 };
std::atomic<int> gCrashSignal { 0 };
static_assert(std::atomic<uint32_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
    "a signal handler sets them");

const char kDisplayLostLine[] = "The connection to the display server was lost: the program ends.\n";
} // namespace

std::string JoinCommandLine(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty())
            text += ' ';
        if (item.empty() || item.find_first_of(" \t") != std::string::npos)
            text += '"' + item + '"';
        else
            text += item;
    }
    return text;
}

std::string NativePath(const std::string& path)
{
    std::string out = path;
    for (char& c : out) {
        if (c == '\\')
            c = '/';
    }
    return out;
}

FILE* OpenFile(const std::string& path, const char* mode)
{
    return fopen(NativePath(path).c_str(), mode);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool AddFatalExitHook(FatalExitHook hook)
{
    const int slot = gFatalHookCount.fetch_add(1);
    if (slot >= kMaxFatalHooks) {
        gFatalHookCount.fetch_sub(1);
        return false;
    }
    gFatalHooks[slot].store(hook);
    return true;
}

void FatalExit(int code)
{
    LeaveProcessToCrash();
    // Only the first caller runs the hooks; a second thread arriving here
    // meanwhile waits for the process to end with the first caller's code.
    if (gFatalExitStarted.exchange(true))
        WaitForProcessEnd();
    const int count = gFatalHookCount.load() < kMaxFatalHooks ? gFatalHookCount.load() : kMaxFatalHooks;
    for (int i = 0; i < count; ++i) {
        FatalExitHook hook = gFatalHooks[i].load();
        if (hook != nullptr)
            hook();
    }
    // A crash taken while the hooks ran ends the process in its own way.
    LeaveProcessToCrash();
    fflush(nullptr);
    _exit(code);
}

void WaitForProcessEnd()
{
    for (;;)
        pause();
}

void EndProcessBySignal(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    // Every fault signal's default ends the process; should it not, it ends
    // here.
    _exit(128 + signal);
}

CrashClaim ClaimCrash(int signal)
{
    const uint32_t self = CurrentThreadId();
    uint32_t expected = 0;
    if (gCrashThread.compare_exchange_strong(expected, self)) {
        // Read by this thread alone, should a way out meet its crash path.
        gCrashSignal.store(signal);
        return CRASH_CLAIMED;
    }
    return expected == self ? CRASH_CLAIMED_ALREADY : CRASH_CLAIMED_ELSEWHERE;
}

bool IsCrashClaimed()
{
    return gCrashThread.load() != 0;
}

void LeaveProcessToCrash()
{
    const uint32_t thread = gCrashThread.load();
    if (thread == 0)
        return;
    if (thread == CurrentThreadId())
        EndProcessBySignal(gCrashSignal.load());
    WaitForProcessEnd();
}

void SetDisplayLostHandler(DisplayLostHandler handler)
{
    gDisplayLostHandler.store(handler);
}

bool IsDisplayLost()
{
    return gDisplayLostThread.load() != 0;
}

void EndForLostDisplay()
{
    EndForLostDisplay(kDisplayLostLine);
}

void EndForLostDisplay(const char* line)
{
    const uint32_t self = CurrentThreadId();
    uint32_t expected = 0;
    if (!gDisplayLostThread.compare_exchange_strong(expected, self)) {
        // The end itself met the lost display again: what it had left to do
        // cannot be done, and its fatal exit may be under way already.
        if (expected == self)
            _exit(1);
        WaitForProcessEnd();
    }
    // Unbuffered and in one piece, whatever stdio's state.
    [[maybe_unused]] const ssize_t written
        = write(STDERR_FILENO, line, std::strlen(line));
    if (DisplayLostHandler handler = gDisplayLostHandler.load())
        handler();
    FatalExit(1);
}

} // namespace Kolvi
