#pragma once

// SDL's events turned into the window messages the program handles.

#include "platform/Message.h"

#include <SDL.h>
#include <cstdint>
#include <vector>

namespace Kolvi {

// What the translation remembers between events. Everything it needs comes
// from the events themselves, so a table of events gives the same messages
// every time.
struct SdlTranslateState {
    // Receives WM_CLOSE for SDL_QUIT, WM_ENDSESSION, and key events that name
    // no window.
    WindowId mMainWindow = 0;
    // The registered SDL event type whose events carry timers (code = id).
    uint32_t mTimerEventType = 0;
    // SDL modifier bits as of the last key event.
    uint16_t mModifiers = 0;
    // MK_LBUTTON, MK_RBUTTON and MK_MBUTTON held.
    uint32_t mButtons = 0;
    // Last mouse position in client coordinates, and the window under the
    // pointer (0 when it is outside every window).
    int mMouseX = 0;
    int mMouseY = 0;
    WindowId mMouseWindow = 0;
};

// Turns one SDL event into the window messages Windows would have sent for
// it (none, one, or several), appended to out. Returns true for keyboard and
// mouse input.
bool TranslateSdlEvent(const SDL_Event& event, SdlTranslateState& state, std::vector<Message>& out);

// The virtual-key code of a key; 0 for keys without one.
uint32_t SdlKeyToVirtualKey(SDL_Keycode key, SDL_Scancode scancode);

} // namespace Kolvi
