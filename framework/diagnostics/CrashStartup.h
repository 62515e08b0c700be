#pragma once

namespace Kolvi {

// Called first thing in the program's main. Referencing it links the object
// that installs the crash handler before main runs (and removes it at exit).
// Returns -1 to go on with the program; otherwise this run is the
// crash-window mode and the value is the exit code.
int StartCrashHandling(int argc, char** argv);

} // namespace Kolvi
