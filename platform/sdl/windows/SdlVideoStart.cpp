// The one rule for where SDL's video system may run: the main window, the
// boxes and the tool windows all start it through here.

#include "platform/sdl/windows/SdlVideoStart.h"

#include "platform/SlowWaitNotice.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Kolvi {

namespace {

// How long a display may take to answer the connection before the user is
// told that the program waits for it.
constexpr std::chrono::milliseconds kAnswerWait { 3000 };

bool IsVideoDriverNamed()
{
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return driver != nullptr && driver[0] != 0;
}

// The display SDL's video system connects to, in words, and what a failed
// connection to it is called; empty where none is named.
struct NamedDisplay {
    std::string mName;
    const char* mFailure = "";
};

NamedDisplay DisplayToReach()
{
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if (x11 != nullptr && x11[0] != 0)
        return { std::string("the X display \"") + x11 + "\"", "cannot be opened" };
    if (wayland != nullptr && wayland[0] != 0)
        return { std::string("the Wayland display \"") + wayland + "\"", "cannot be reached" };
    return {};
}

std::string NoDisplayReason()
{
    const NamedDisplay display = DisplayToReach();
    if (display.mName.empty())
        return "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)";
    return display.mName + " " + display.mFailure;
}

} // namespace

bool IsUnseenVideoDriver(const char* name)
{
    return name != nullptr && (strcmp(name, "offscreen") == 0 || strcmp(name, "dummy") == 0);
}

bool IsVideoOnFallbackDriver()
{
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && !IsVideoDriverNamed()
        && IsUnseenVideoDriver(SDL_GetCurrentVideoDriver());
}

bool StartVideoOnDisplay(std::string& error)
{
    bool started = false;
    {
        // A display that takes the connection and never answers holds the
        // start for ever: the user learns which one it waits for. A driver
        // that shows nothing connects to none.
        const NamedDisplay display = DisplayToReach();
        std::unique_ptr<SlowWaitNotice> notice;
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && !display.mName.empty()
            && !IsUnseenVideoDriver(SDL_GetHint(SDL_HINT_VIDEODRIVER)))
            notice = std::make_unique<SlowWaitNotice>("Waiting for " + display.mName + " to answer...", kAnswerWait);
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
        error = SDL_GetError();
        return false;
    }
    if (IsVideoOnFallbackDriver()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = NoDisplayReason();
        return false;
    }
    return true;
}

} // namespace Kolvi
