#include "framework/diagnostics/CrashHandler.h"

#include "framework/app/CrashRequest.h"
#include "framework/diagnostics/CallStack.h"
#include "framework/diagnostics/CrashCodes.h"
#include "framework/diagnostics/CrashReport.h"
#include "framework/diagnostics/CrashSymbols.h"
#include "framework/diagnostics/CrashWatchdog.h"
#include "framework/diagnostics/MemoryRegions.h"

#include "platform/Process.h"
#include "platform/Threads.h"

#include <csignal>
#include <exception>
#include <sys/mman.h>
#include <unistd.h>

namespace Kolvi {

namespace {

constexpr int kSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT };
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
// Room to build the report on, even after the thread's own stack ran out.
constexpr size_t kAltStackSize = 256 * 1024;

alignas(16) char gAltStack[kAltStackSize];
stack_t gPreviousAltStack;

// The signal stack of every other thread: mapped when the thread starts,
// with a guard page below it, and given back when it ends.
struct ThreadSignalStack {
    void* mMapping = nullptr;
    size_t mSize = 0;
    stack_t mPrevious = {};
};
thread_local ThreadSignalStack tSignalStack;
struct sigaction gPreviousActions[kSignalCount];
std::terminate_handler gPreviousTerminate = nullptr;
bool gInstalled = false;
MemoryRegions gFaultMemory;

// One crash at a time: another thread that faults meanwhile waits for the
// process to end. A fault inside the handler ends the walk of the stack it
// happened in, or else the process at once, by its own signal.
void EnterCrash(int signal)
{
    switch (ClaimCrash(signal)) {
    case CRASH_CLAIMED:
        return;
    case CRASH_CLAIMED_ALREADY:
        LeaveFaultedStackWalk();
        EndProcessBySignal(signal);
    case CRASH_CLAIMED_ELSEWHERE:
        WaitForProcessEnd();
    }
}

// Takes the crash on this thread (from then on every other way out leaves
// the process to it) and arms the watchdog, before anything that may
// allocate, take a lock or call the display. False in a copy of the
// process without a watchdog (a forked child, as SDL shows its message boxes
// in): nothing of the crash path could be bounded there, so such a crash
// only ends the copy by its signal.
bool TakeCrash(int signal)
{
    if (!HasCrashWatchdog())
        return false;
    EnterCrash(signal);
    ArmCrashWatchdog(signal, CrashReportLimit());
    return true;
}

void CrashSignalHandler(int signal, siginfo_t* info, void* context)
{
    if (!TakeCrash(signal))
        EndProcessBySignal(signal);
    CrashException exception;
    exception.mRegisters = RegistersOfContext(context);
    exception.mAddress = exception.mRegisters.mRip;
    exception.mContext = context;
    bool stackGuard = false;
    // Only a fault the system raised carries a fault address.
    if (signal == SIGSEGV && info != nullptr && info->si_code > 0 && gFaultMemory.TakeSnapshot())
        stackGuard = gFaultMemory.IsStackGuardFault(
            reinterpret_cast<uint64_t>(info->si_addr), exception.mRegisters.mRsp);
    exception.mCode = ExceptionCodeOfSignal(signal, info != nullptr ? info->si_code : 0, stackGuard);
    CrashExceptionFilter(exception);
    EndProcessBySignal(signal);
}

void CrashTerminateHandler()
{
    if (!TakeCrash(SIGABRT))
        EndProcessBySignal(SIGABRT);
    CrashException exception;
    // Shown as at the point where the exception was found to have no catcher.
    exception.mRegisters = RegistersAtCall();
    exception.mAddress = exception.mRegisters.mRip;
    exception.mCode = kCodeCppException;
    exception.mFromSignal = false;
    CrashExceptionFilter(exception);
    EndProcessBySignal(SIGABRT);
}

void GiveThreadSignalStack()
{
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t size = kAltStackSize + page;
    void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED)
        return; // the thread does without: only its stack overflow goes unreported
    // A handler that outgrows the stack faults instead of writing below it.
    mprotect(mapping, page, PROT_NONE);
    stack_t stack = {};
    stack.ss_sp = static_cast<char*>(mapping) + page;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, &tSignalStack.mPrevious) != 0) {
        munmap(mapping, size);
        return;
    }
    tSignalStack.mMapping = mapping;
    tSignalStack.mSize = size;
}

void TakeThreadSignalStack()
{
    if (tSignalStack.mMapping == nullptr)
        return;
    sigaltstack(&tSignalStack.mPrevious, nullptr);
    munmap(tSignalStack.mMapping, tSignalStack.mSize);
    tSignalStack = ThreadSignalStack();
}

} // namespace

void InstallCrashHandler()
{
    // Made before any crash: a crash only arms it. A forked copy that
    // installs the handler again gets a watchdog of its own.
    StartCrashWatchdog();
    if (gInstalled)
        return;
    gInstalled = true;
    // Loaded now, so that nothing needs loading inside the handler.
    LoadImageHlp();
    PrepareUnwinder();
    gFaultMemory.TakeSnapshot();

    stack_t stack = {};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof(gAltStack);
    sigaltstack(&stack, &gPreviousAltStack);
    // Every thread started from now on gets a signal stack of its own: a
    // stack overflow is reported on whichever thread it happens.
    SetThreadHooks({ GiveThreadSignalStack, TakeThreadSignalStack });

    for (int i = 0; i < kSignalCount; ++i) {
        struct sigaction action = {};
        action.sa_sigaction = CrashSignalHandler;
        // SA_NODEFER lets a fault inside the handler reach it again, which
        // then ends the process at once.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        sigaction(kSignals[i], &action, &gPreviousActions[i]);
    }
    gPreviousTerminate = std::set_terminate(CrashTerminateHandler);
    // "-crash": a fault raised on the asking thread takes the same path.
    SetCrashRequestHandler([] { raise(SIGSEGV); });
}

void RemoveCrashHandler()
{
    if (!gInstalled)
        return;
    gInstalled = false;
    SetThreadHooks({});
    SetCrashRequestHandler(nullptr);
    std::set_terminate(gPreviousTerminate);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &gPreviousActions[i], nullptr);
    sigaltstack(&gPreviousAltStack, nullptr);
}

bool IsCrashHandlerInstalled()
{
    return gInstalled;
}

} // namespace Kolvi
