#pragma once

namespace Kolvi {

// Installs the crash handler for the whole process: the fault signals
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT) on an alternate stack
// of the installing thread and of every thread started afterwards (through
// the thread hooks), the handler of uncaught C++ exceptions, the crash
// request that "-crash" makes, and the crash watchdog (CrashWatchdog.h). A
// second call does nothing, except in a forked copy of the process: the copy
// gets a watchdog of its own and with it crash reports; a copy that does not
// call it only ends on a crash.
void InstallCrashHandler();
// Puts back the handlers that were there before. The watchdog thread stays
// and waits: it holds nothing that the end of the process destroys or waits
// for.
void RemoveCrashHandler();
bool IsCrashHandlerInstalled();

} // namespace Kolvi
