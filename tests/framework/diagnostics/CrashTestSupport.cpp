#include "CrashTestSupport.h"

#include "framework/diagnostics/CrashHandOver.h"
#include "framework/diagnostics/CrashWindowMode.h"
#include "framework/diagnostics/CrashWindows.h"
#include "platform/system/SystemPlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The helpers below must stay real calls with their own frames, whichever
// compiler builds the tests. Clang knows no "noipa"; its "optnone" keeps the
// body as written. The call through a raw address must not have the
// undefined-behaviour checker read the target's prologue first, or the fault
// would come from the checker's read inside the caller.
#if defined(__clang__)
#define KOLVI_OPAQUE __attribute__((noinline, optnone))
#define KOLVI_UNCHECKED_CALL __attribute__((no_sanitize("function")))
#else
#define KOLVI_OPAQUE __attribute__((noipa))
#define KOLVI_UNCHECKED_CALL
#endif

// The address sanitizer must leave the fault signals to the crash handler.
extern "C" const char* __asan_default_options()
{
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:"
           "allow_user_segv_handler=1";
}

// The crash handler is installed before main here too, with its watchdog
// thread: each child of a crash test is a fork of a process with two
// threads, and starts threads of its own (its watchdog, workers). The thread
// sanitizer ends such a child unless told otherwise; it then checks nothing
// in it, and a child only crashes.
extern "C" const char* __tsan_default_options()
{
    return "die_after_fork=0";
}

namespace {

// Whether the environment this program started with named a video driver;
// read before the test main sets its own.
const bool gVideoDriverGiven = std::getenv("SDL_VIDEODRIVER") != nullptr;

std::vector<std::string> CommandLine()
{
    const std::string bytes = KolviTest::ReadFileBytes("/proc/self/cmdline");
    std::vector<std::string> args;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find('\0', start);
        args.push_back(bytes.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return args;
}

// The crash windows of kWaitingCrashWindowVariable: shown at once, closed
// when the test says so.
int RunWaitingCrashWindow(const Kolvi::CrashWindowInputs&)
{
    Kolvi::MarkCrashWindowShown();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!std::filesystem::exists("close.txt") && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 0;
}

// This program started by a crash hand-over ("--crash-window <folder>") runs
// the real crash windows and nothing else, as the game does: once every
// static object exists, before any test and before the test runner prints.
class CrashWindowMode : public ::testing::EmptyTestEventListener {
    void OnTestProgramStart(const ::testing::UnitTest&) override
    {
        std::vector<std::string> args = CommandLine();
        if (args.size() < 2 || args[1] != Kolvi::kCrashWindowOption)
            return;
        // The test main holds SDL to its dummy driver; the program would not.
        if (!gVideoDriverGiven)
            unsetenv("SDL_VIDEODRIVER");
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        Kolvi::InstallSystemPlatform();
        const bool waiting = std::getenv(KolviCrashTest::kWaitingCrashWindowVariable) != nullptr;
        if (waiting) {
            // Whole or not there: the test reads it as soon as it is.
            std::ofstream("window.txt.part") << getpid() << "\n" << (args.size() > 2 ? args[2] : "") << "\n";
            std::rename("window.txt.part", "window.txt");
            Kolvi::SetCrashWindowRunner(RunWaitingCrashWindow);
        } else {
            Kolvi::SetCrashWindowRunner(Kolvi::RunCrashWindows);
        }
        const int code = Kolvi::RunCrashWindowMode(static_cast<int>(args.size()), argv.data());
        if (waiting)
            std::ofstream("window-ended.txt") << code;
        std::_Exit(code);
    }
};

const bool gCrashWindowModeListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CrashWindowMode);
    return true;
}();

} // namespace

namespace KolviCrashTest {

ChildResult RunChild(const std::string& folder, const std::function<void()>& body, int limitSeconds)
{
    ChildResult result;
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        if (chdir(folder.c_str()) != 0)
            _exit(90);
        // Whatever happens, the child never returns into the test runner.
        try {
            body();
        } catch (...) {
            _exit(92);
        }
        _exit(91);
    }
    if (pid < 0)
        return result;
    setpgid(pid, pid); // whichever of the two comes first
    // The child is only looked at until it is reaped: its id, and so its
    // group's, cannot pass to another process meanwhile.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    for (;;) {
        siginfo_t info {};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0
            || info.si_pid == pid)
            break;
        if (std::chrono::steady_clock::now() >= giveUp) {
            result.mTimedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Whatever the child started goes with it.
    kill(-pid, SIGKILL);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return result;
    result.mSignaled = WIFSIGNALED(status);
    result.mSignal = result.mSignaled ? WTERMSIG(status) : 0;
    result.mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.mCrashText = KolviTest::ReadFileBytes(folder + "/crash.txt");
    return result;
}

namespace {

bool IsUpperHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool Match(const char* text, const char* pattern)
{
    if (*pattern == 0)
        return *text == 0;
    if (*pattern == '*') {
        for (const char* t = text;; ++t) {
            if (Match(t, pattern + 1))
                return true;
            if (*t == 0)
                return false;
        }
    }
    if (*pattern == '%') {
        for (const char* t = text; IsUpperHex(*t); ++t) {
            if (Match(t + 1, pattern + 1))
                return true;
        }
        return false;
    }
    if (*text == 0)
        return false;
    if (*pattern == '#' ? !IsUpperHex(*text) : *pattern != *text)
        return false;
    return Match(text + 1, pattern + 1);
}

} // namespace

bool MatchesShape(const std::string& text, const std::string& pattern)
{
    return Match(text.c_str(), pattern.c_str());
}

std::string HandOverParent()
{
    const char* temp = std::getenv("TMPDIR");
    if (temp == nullptr || temp[0] == 0)
        return "/tmp";
    std::string parent = temp;
    while (parent.size() > 1 && parent.back() == '/')
        parent.pop_back();
    return parent == "/" ? std::string() : parent;
}

std::string ProgramMapPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string() + ".map";
}

std::vector<std::string> ReportLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

void SwapStderr(ssize_t (*write)(void*, const char*, size_t))
{
    cookie_io_functions_t io {};
    io.write = write;
    FILE* stream = fopencookie(nullptr, "w", io);
    setvbuf(stream, nullptr, _IONBF, 0);
    stderr = stream;
}

namespace {

std::atomic<bool> gWriterStopped { false };

// A write that never returns: its thread stays where it was.
ssize_t StoppingWrite(void*, const char*, size_t)
{
    gWriterStopped = true;
    for (;;)
        pause();
}

} // namespace

void HoldTheAllocatorLockOnAStoppedThread()
{
    SwapStderr(StoppingWrite);
    static std::atomic<bool> printed { false };
    std::thread([] {
        malloc_stats();
        printed = true;
    }).detach();
    while (!gWriterStopped && !printed)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

KOLVI_OPAQUE void WriteThroughPointer(int* pointer)
{
    asm volatile("movl $1, (%0)" : : "r"(pointer) : "memory");
}

KOLVI_OPAQUE int DivideIntegers(int a, int b)
{
    int quotient = 0;
    asm volatile("cltd\n\tidivl %2" : "=a"(quotient) : "a"(a), "r"(b) : "rdx", "cc");
    return quotient;
}

KOLVI_OPAQUE void Throw()
{
    throw std::runtime_error("not caught");
}

void ThrowPastNoexcept() noexcept
{
    Throw();
}

KOLVI_OPAQUE KOLVI_UNCHECKED_CALL void CallThroughPointer(uintptr_t address)
{
    reinterpret_cast<void (*)()>(address)();
    // Keeps the call a call, with its return address on the stack.
    asm volatile("" ::: "memory");
}

KOLVI_OPAQUE size_t MeasureStringAt(uintptr_t address)
{
    return std::strlen(reinterpret_cast<const char*>(address));
}

} // namespace KolviCrashTest
