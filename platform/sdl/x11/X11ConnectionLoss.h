#pragma once

// The program's end when its X connection is lost or an X error leaves it
// nowhere to go.

namespace Kolvi {

// When the X server goes away (the session ends, the server dies, a
// forwarded connection drops), the X library calls its I/O error handler
// from inside whatever X call found the connection gone. Its default
// handler calls exit() there: static objects are destroyed while the
// program's threads still use them, and SDL is called again on the dead
// connection. Returning from the handler is no better: the library then
// hands SDL replies it never got. So the handler installed here never
// returns:
// - in the program's own process it ends the program through
//   EndForLostDisplay (its exit writes, no further X call, status 1);
// - in a forked copy of the process (SDL shows its X11 message box in a
//   child process that holds a connection of its own) it leaves at once
//   through _exit, so that the copy never runs the program's destructors.
// The handler is process-wide and copied into forked children with the
// rest of the library's state. Installed once per process, before SDL
// opens its connection; later calls do nothing.
void EndProgramOnLostX11Connection();

// The same end for any other X error the program cannot go on after, from
// inside the X library's error handler: line (ending in a newline) on
// stderr, then the program's end, or _exit in a forked copy.
[[noreturn]] void EndProgramForX11Error(const char* line);

} // namespace Kolvi
