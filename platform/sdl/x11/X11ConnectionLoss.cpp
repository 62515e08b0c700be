// The X library's handler for a lost connection, which ends the program (or
// leaves a forked copy of it) without returning into the library.

#include "platform/sdl/x11/X11ConnectionLoss.h"

#include "platform/Process.h"

#include <X11/Xlib.h>

#include <mutex>
#include <unistd.h>

namespace Kolvi {

namespace {

// A forked copy's status: its parent (SDL, waiting for the box) sees a box
// that failed.
constexpr int kForkedCopyStatus = 1;

// The process that installed the handler; a forked copy has another id.
pid_t gProgramProcess = 0;

int OnConnectionLost(Display*)
{
    if (getpid() != gProgramProcess)
        _exit(kForkedCopyStatus);
    EndForLostDisplay();
}

} // namespace

void EndProgramForX11Error(const char* line)
{
    // Before the handler is installed nothing forked a copy yet.
    if (gProgramProcess != 0 && getpid() != gProgramProcess)
        _exit(kForkedCopyStatus);
    EndForLostDisplay(line);
}

void EndProgramOnLostX11Connection()
{
    static std::once_flag installed;
    std::call_once(installed, []() {
        gProgramProcess = getpid();
        XSetIOErrorHandler(OnConnectionLost);
    });
}

} // namespace Kolvi
