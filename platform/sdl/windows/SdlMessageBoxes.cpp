// Message boxes shown by SDL above the program's main window, or in a box
// window of the program's own where SDL's cannot be; none without a display.

#include "platform/sdl/windows/SdlMessageBoxes.h"

#include "platform/TextEncoding.h"
#include "platform/Win32Codes.h"
#include "platform/Window.h"
#include "platform/posix/ChildrenOnTermination.h"
#include "platform/posix/TerminationSignals.h"
#include "platform/posix/TiedChildren.h"
#include "platform/sdl/windows/SdlBoxWindow.h"
#include "platform/sdl/windows/SdlVideoStart.h"
#include "platform/sdl/windows/SdlWindowSystem.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Kolvi {

SdlMessageBoxes::SdlMessageBoxes(SdlWindowSystem* windows)
    : mWindows(windows)
{
}

bool SdlMessageBoxes::IsHeadless()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return IsUnseenVideoDriver(SDL_GetCurrentVideoDriver());
    if (IsUnseenVideoDriver(getenv("SDL_VIDEODRIVER")))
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

BoxOutcome SdlMessageBoxes::ShowBox(
    const std::string& text, const std::string& caption, uint32_t flags, Window* owner, int& chosen)
{
    if (mAnswerer) {
        chosen = mAnswerer(text, caption, flags);
        return BoxOutcome::Chosen;
    }
    if (IsTerminationRequested())
        return BoxOutcome::Withdrawn;
    if (IsHeadless())
        return BoxOutcome::Unseen;
    // A box belongs to the program's main window, even one shown without an
    // owner: it stays above the window, full screen included.
    SDL_Window* parent = owner != nullptr ? static_cast<SDL_Window*>(owner->NativeHandle()) : nullptr;
    if (parent == nullptr && mWindows != nullptr)
        parent = static_cast<SDL_Window*>(mWindows->GetMainNativeWindow());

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

    SDL_MessageBoxData data {};
    data.flags = boxFlags;
    data.window = parent;
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    int result = -1;
    {
        // SDL runs its X11 box in a child process and waits for it: the
        // child goes with the program and holds none of its locks.
        const TiedChildren tied;
        const ChildrenOnTermination endsOnTermination;
        result = SDL_ShowMessageBox(&data, &pressed);
    }
    if (result == 0) {
        // A box closed without a button (its window's close button) says
        // so with no button: the user dismissed it.
        if (pressed < 0)
            return BoxOutcome::Closed;
        chosen = pressed;
        return BoxOutcome::Chosen;
    }
    // A termination request ends the box's process: the box was withdrawn.
    if (IsTerminationRequested())
        return BoxOutcome::Withdrawn;
    // SDL's box needs X fonts or a dialog helper that a desktop may lack:
    // then the box is drawn in a window of its own, where that is allowed.
    if (std::this_thread::get_id() != mOwner)
        return BoxOutcome::Unseen;
    return ShowBoxWindow(
        text, caption, flags, parent, mWindows != nullptr ? &mWindows->GetWindowIcon() : nullptr, chosen);
}

} // namespace Kolvi
