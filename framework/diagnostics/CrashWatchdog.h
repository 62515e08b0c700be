#pragma once

namespace Kolvi {

// The crash path's watchdog. Once a crash is taken nothing on the crashing
// thread may wait for ever: the heap's lock or the loader's may be held by
// the faulting thread itself or by a stopped one, and the display may not
// answer. So the watchdog is a thread made before any crash, when the crash
// handler is installed; it waits until a crash arms it. From then on each
// step of the crash path runs under a bound, and should a step overrun its
// bound the watchdog ends the process by the crash's signal. The watchdog
// itself takes no lock the steps could hold.

// Makes this process's watchdog thread (all signals blocked in it, so that
// they stay with the program's threads); does nothing when it exists. A
// forked copy of the process has no watchdog until it calls this. False
// when no thread could be made.
bool StartCrashWatchdog();

// The calls below are async-signal-safe (atomics, clock_gettime, sem_post):
// a signal handler makes them before anything that may allocate.

// Whether this process has its watchdog thread.
bool HasCrashWatchdog();

// Arms the watchdog for a crash that ends by signal; the first step's bound
// ends limitMs from now. False, with nothing armed, when this process has no
// watchdog.
bool ArmCrashWatchdog(int signal, int limitMs);

// The next step's bound: limitMs from now. Nothing while the watchdog is not
// armed (a report built outside a crash runs unbounded).
void BoundCrashStep(int limitMs);

// The bound of a step that waits for another program to show its window:
// should the file readyPath exist when the bound is reached, the step has no
// bound any more (the wait is then the user's, not a hang).
void BoundCrashStepUntilReady(int limitMs, const char* readyPath);

} // namespace Kolvi
