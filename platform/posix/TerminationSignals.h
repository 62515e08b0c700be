#pragma once

namespace Kolvi {

// A termination request (SIGTERM; SIGINT from the terminal; SIGHUP when the
// terminal the program runs from went away) ends the process by its signal,
// as it ends any program, until something reads the requests (the
// program's main loop): before that nothing would turn a request into the
// program's end, and the start may wait where a recorded request never
// reaches it (a display that takes the connection and never answers, a box
// nobody answers, the load).
//
// Once a reader runs, a request must close the program the way closing its
// window does, with its exit writes, not end it on the spot, and it must end
// a message box that is up: nobody may be there to answer it. While at
// least one watcher lives and a reader runs, such a signal sets flags that
// the window system's pump and the boxes read. A handler goes in only where
// the signal would otherwise end the process: one that is ignored (nohup, a
// background job's SIGINT) or handled elsewhere stays as it is.
void WatchTermination();
void UnwatchTermination();
// From now on, for the rest of the process, something reads the requests.
// Any thread.
void ReadTerminationFromNowOn();
// True once for each run of requests since the last call: the pump turns
// it into a close request. Any thread.
bool TakeTermination();
// True from the first recorded request on, for the rest of the process: a
// box shown after it, or up when it came, does not hold the program. Any
// thread.
bool IsTerminationRequested();
// A descriptor that becomes readable at the first recorded request and
// stays so (it is never to be read or closed), for a thread that waits on
// it with poll; -1 until something watches.
int TerminationNotifier();

} // namespace Kolvi
