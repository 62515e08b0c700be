#pragma once

#include "framework/diagnostics/CrashWindowInputs.h"

#include <cstddef>

namespace Kolvi {

// The command-line item that starts the program in its crash-window mode,
// followed by the folder of its inputs.
inline constexpr const char* kCrashWindowOption = "--crash-window";

// Whether crash windows can be shown: a display server is named and SDL is
// not held to a headless driver. Tests fix the answer (1 yes, 0 no, -1 ask
// the environment again).
bool CrashDisplayAvailable();
void SetCrashDisplayOverride(int available);
// The rule itself, over the environment's values (null where unset).
bool CrashDisplayAvailableFor(const char* videoDriver, const char* display, const char* waylandDisplay);

// Writes the inputs into a fresh private folder, starts this program in its
// crash-window mode through the platform's spawner (an argument vector, no
// shell) and waits for it. The mode removes the folder when it ends; the
// folder is removed here when the mode did not (it did not start, or it was
// ended without its end: the start limit, a kill), never another folder
// that came to its name meanwhile. False when
// nothing could be started. A crash-window mode whose first window is not up
// within the start limit (it may hang on a display server that does not
// answer) is ended, so that the crashed program always ends. In a crash the
// watchdog bounds the hand-over until that first window is up.
bool HandOverToCrashWindows(const CrashWindowInputs& inputs);

// Makes a fresh private folder for the hand-over, "vorns-crash-" and six
// characters, into folder (size bytes): under $TMPDIR where that is set,
// not empty and short enough, under /tmp where not or where it cannot be
// made there. False when none could be made.
bool MakeCrashHandOverFolder(char* folder, size_t size);

// The start limit in milliseconds: 20 s unless a test sets another.
void SetCrashWindowStartLimit(int milliseconds);

} // namespace Kolvi
