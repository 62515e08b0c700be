#pragma once

#include "framework/diagnostics/CrashWindowInputs.h"

namespace Kolvi {

// What the crash-window mode runs with the inputs it was handed; returns the
// program's exit code. Until one is set the mode ends at once, as closing
// the window would.
using CrashWindowRunner = int (*)(const CrashWindowInputs& inputs);
void SetCrashWindowRunner(CrashWindowRunner runner);

// The crash-window mode when the command line asks for it
// ("--crash-window <folder>"): reads the inputs and runs the runner; once
// it has read them, removes the folder of the inputs however the mode
// ends: the runner returns (a termination request, SIGTERM, SIGHUP or
// SIGINT, closes the windows as their close box does) or the display is
// lost. The program that started the mode needs nothing of the folder
// after the mode's end. Returns -1 when the command line does not ask for
// it; 1 when the inputs cannot be read (the folder is left as it is).
int RunCrashWindowMode(int argc, char** argv);

// Tells the crashed program waiting for this mode that its first window is
// up; does nothing outside the mode, and nothing the second time.
void MarkCrashWindowShown();

} // namespace Kolvi
