#pragma once

#include <set>
#include <string>

// What a test looks up about the processes a program under test left
// behind, from /proc.

namespace KolviTest {

// A file of /proc; empty when it cannot be read, as when its process has
// just ended (the C++ streams throw then).
std::string ProcFile(const std::string& path);

// The processes of a process group that have not ended (zombies have).
std::set<int> LiveProcessesOfGroup(int group);

// The child processes of a process (forked by its main thread) that live.
std::set<int> ChildrenOf(int pid);
// Those of them that are copies of it, forked and running its program (a
// library call's helper process); not programs it started.
std::set<int> ForkedCopiesOf(int pid);

// The process has a handler of its own for the signal (the program handles
// a termination request so once its main loop runs).
bool CatchesSignal(int pid, int signal);
// The process ignores the signal.
bool IgnoresSignal(int pid, int signal);

// One of the process's threads bears the name (as it gave it itself, cut
// to 15 characters): a thread that has ended has none.
bool RunsThread(int pid, const std::string& name);

// The state of one of the process's threads as /proc gives it ('R' runs,
// 'S' waits for an event, ...); 0 when there is no such thread.
char ThreadState(int pid, int thread);

// How many descriptors the process holds open; -1 when it cannot be read.
int OpenDescriptors(int pid);

} // namespace KolviTest
