// The one rule for where SDL's video system may run: the main window, the
// boxes and the tool windows all start it through here.

#include "platform/sdl/windows/SdlVideoStart.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace Kolvi {

namespace {

bool IsVideoDriverNamed()
{
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return driver != nullptr && driver[0] != 0;
}

std::string NoDisplayReason()
{
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if (x11 != nullptr && x11[0] != 0)
        return std::string("the X display \"") + x11 + "\" cannot be opened";
    if (wayland != nullptr && wayland[0] != 0)
        return std::string("the Wayland display \"") + wayland + "\" cannot be reached";
    return "no display is set (DISPLAY and WAYLAND_DISPLAY are empty)";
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
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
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
