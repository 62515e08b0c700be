#pragma once

namespace Kolvi {

// Installs the crash handler for the whole process: the fault signals
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT) on an alternate stack
// of the installing thread and of every thread started afterwards (through
// the thread hooks), the handler of uncaught C++ exceptions, and the crash
// request that "-crash" makes. A second call does nothing.
void InstallCrashHandler();
// Puts back the handlers that were there before.
void RemoveCrashHandler();
bool IsCrashHandlerInstalled();

} // namespace Kolvi
