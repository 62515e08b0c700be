#pragma once

namespace Kolvi {

// A step of the crash path that may never return: a call into the window
// system while the faulting thread was inside the display library (the
// call waits for the interrupted request, below it on the same stack) or
// while the display does not answer. The step runs on the calling thread,
// as it would without the watchdog (a lock the faulting thread holds is
// taken again there); a watchdog thread waits for it at most limitMs
// milliseconds and, should it still run then, ends the process by the
// signal given (its default action: the process dies by it). Returns when
// the step has returned in time; a step that no watchdog can watch (no
// thread could be started, or one watch is under way) is not taken.
void RunCrashStepWatched(void (*step)(void*), void* argument, int limitMs, int signal);

} // namespace Kolvi
