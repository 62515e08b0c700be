#pragma once

// Ignoring the X errors that SDL's wake-up messages to gone windows draw;
// any other X error ends the program.

namespace Kolvi {

// SDL wakes a thread that waits for events by sending a message to one of
// the program's windows over an X connection of its own, and it does so
// whenever an event is queued, even by the waiting thread itself. When the
// window is destroyed right after (a box answered by a key, the main window
// made again for another screen mode), the X server may take the
// destruction from the main connection first and answer the message with a
// BadWindow error; Xlib's default handler then ends the whole program with
// status 1, at once or when SDL closes its connections at the end. A
// message to a window that is gone has nobody to reach, so that one error
// is dropped; every other X error ends the program with status 1 through
// its one way out for a lost display (EndProgramForX11Error), never through
// exit() inside the X library.
// Called before SDL starts its video system, so that SDL's own handler
// passes errors on to this one and puts it back when the video system
// stops. Once per process; main thread.
void DropSendErrorsForGoneWindows();

} // namespace Kolvi
