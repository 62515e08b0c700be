#pragma once

#include <pthread.h>

namespace Kolvi {

// For a library call that does its work in a child process it forks and
// waits for (SDL shows its X11 message box so). Such a child is a copy of
// the program: it holds every descriptor the program has open, flock locks
// and listening sockets included (close-on-exec acts only on exec), and the
// program's signal handlers, and nothing ends it when the program goes.
//
// While an object lives, a child forked by the thread that made it (through
// fork, which runs the handlers of pthread_atfork; posix_spawn does not) is
// tied to this process instead:
// - the kernel kills it when the thread that forked it ends, and so when
//   the process goes, however it goes (SIGKILL and a crash included); it
//   ends at once when the process went before the child could ask for that;
// - every signal acts by default in it and none is blocked: it takes none
//   of the program's handlers (the termination handlers only record a
//   request, a child would ignore SIGTERM);
// - the descriptors named with KeepFromChildren are closed in it.
// Everything the child does for this is async-signal-safe.
class TiedChildren {
public:
    TiedChildren();
    ~TiedChildren();
    TiedChildren(const TiedChildren&) = delete;
    TiedChildren& operator=(const TiedChildren&) = delete;

private:
    int mSlot = -1; // -1: every slot was taken, nothing is tied
};

// A descriptor no tied child may keep (a lock whose holder must be this
// process alone, a socket others connect to); named again, it stays named
// once. Given back with ReturnToChildren before it is closed. Any thread.
void KeepFromChildren(int fd);
void ReturnToChildren(int fd);

} // namespace Kolvi
