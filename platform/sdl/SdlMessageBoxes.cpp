/*
 * Shows message boxes through SDL and writes error lines to stderr. ShowBox hands the request to
 * mAnswerer when one is set, gives up on a headless machine, then tries SDL's own box and last a
 * window of its own, which only the mOwner thread may open. A false result means that nobody
 * answered and that this code left the answer as it was.
 */
#include "platform/sdl/SdlMessageBoxes.h"

#include "platform/TextEncoding.h"
#include "platform/Win32Codes.h"
#include "platform/Window.h"
#include "platform/sdl/SdlBoxWindow.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Kolvi {

namespace {

bool IsHeadlessDriver(const char* name)
{
    return name != nullptr && (strcmp(name, "dummy") == 0 || strcmp(name, "offscreen") == 0);
}

} // namespace

bool SdlMessageBoxes::IsHeadless()
{
    // Once SDL's video runs, its driver in use decides. Before that only the environment can tell:
    // a headless SDL_VIDEODRIVER wins even where a display is set, and a display variable set to
    // an empty string counts as missing.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return IsHeadlessDriver(SDL_GetCurrentVideoDriver());
    if (IsHeadlessDriver(getenv("SDL_VIDEODRIVER")))
        return true;
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x11 == nullptr || *x11 == 0) && (wayland == nullptr || *wayland == 0);
}

void SdlMessageBoxes::WriteErrorLine(const std::string& line)
{
    fprintf(stderr, "%s\n", Cp1252ToUtf8(line).c_str());
    fflush(stderr);
}

bool SdlMessageBoxes::ShowBox(
    const std::string& text, const std::string& caption, uint32_t flags, Window* owner, int& answer)
{
    if (mAnswerer) {
        answer = mAnswerer(text, caption, flags);
        return true;
    }
    if (IsHeadless())
        return false;

    const std::string utf8Text = Cp1252ToUtf8(text);
    const std::string utf8Caption = Cp1252ToUtf8(caption);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (const MessageBoxButton& button : MessageBoxButtons(flags)) {
        uint32_t buttonFlags = 0;
        if (button.mDefault)
            buttonFlags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (button.mEscape)
            buttonFlags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({ buttonFlags, button.mId, button.mLabel });
    }
    uint32_t boxFlags = SDL_MESSAGEBOX_INFORMATION;
    const uint32_t icon = flags & MB_ICONMASK;
    if (icon == MB_ICONERROR)
        boxFlags = SDL_MESSAGEBOX_ERROR;
    else if (icon == MB_ICONWARNING)
        boxFlags = SDL_MESSAGEBOX_WARNING;

    // The struct holds bare pointers into utf8Caption, utf8Text and buttons, so all three must
    // stay alive and unchanged until SDL_ShowMessageBox returns.
    SDL_MessageBoxData data {};
    data.flags = boxFlags;
    data.window = owner != nullptr ? static_cast<SDL_Window*>(owner->NativeHandle()) : nullptr;
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    // A negative id means that no button was chosen; it is handled like a failed call and goes on
    // to the box below.
    if (SDL_ShowMessageBox(&data, &pressed) == 0 && pressed >= 0) {
        answer = pressed;
        return true;
    }
    // SDL's box needs X fonts or a dialog helper that a desktop may lack:
    // then the box is drawn in a window of its own, where that is allowed.
    return std::this_thread::get_id() == mOwner && ShowBoxWindow(text, caption, flags, answer);
}

} // namespace Kolvi
