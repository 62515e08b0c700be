#include "framework/diagnostics/CrashHandler.h"

#include "framework/app/CrashRequest.h"
#include "framework/diagnostics/CallStack.h"
#include "framework/diagnostics/CrashCodes.h"
#include "framework/diagnostics/CrashReport.h"
#include "framework/diagnostics/CrashSymbols.h"
#include "framework/diagnostics/MemoryRegions.h"

#include "platform/Threads.h"

#include <atomic>
#include <csignal>
#include <exception>
#include <unistd.h>

namespace Kolvi {

namespace {

constexpr int kSignals[] = { SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT };
constexpr int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);
// Room to build the report on, even after the thread's own stack ran out.
constexpr size_t kAltStackSize = 256 * 1024;

alignas(16) char gAltStack[kAltStackSize];
stack_t gPreviousAltStack;

struct sigaction gPreviousActions[kSignalCount];
std::terminate_handler gPreviousTerminate = nullptr;
bool gInstalled = false;
// The kernel thread id of the thread reporting a crash; 0 while none does.
std::atomic<long> gCrashThread { 0 };
MemoryRegions gFaultMemory;

// One crash at a time: another thread that faults meanwhile waits for the
// process to end. A fault inside the handler ends the walk of the stack it
// happened in, or else the process, at once.
void EnterCrash(int signal)
{
    const long self = static_cast<long>(CurrentThreadId());
    long expected = 0;
    if (gCrashThread.compare_exchange_strong(expected, self))
        return;
    if (expected == self) {
        LeaveFaultedStackWalk();
        _exit(128 + signal);
    }
    for (;;)
        pause();
}

// The process dies by the signal: the default action comes back and the
// signal is raised again, taking effect once the handler returns.
void EndBySignal(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

void CrashSignalHandler(int signal, siginfo_t* info, void* context)
{
    EnterCrash(signal);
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
    EndBySignal(signal);
}

void CrashTerminateHandler()
{
    EnterCrash(SIGABRT);
    CrashException exception;
    // Shown as at the point where the exception was found to have no catcher.
    exception.mRegisters = RegistersAtCall();
    exception.mAddress = exception.mRegisters.mRip;
    exception.mCode = kCodeCppException;
    exception.mFromSignal = false;
    CrashExceptionFilter(exception);
    EndBySignal(SIGABRT);
    abort();
}

} // namespace

void InstallCrashHandler()
{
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
