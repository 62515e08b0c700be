#pragma once

// The program's own message box window, for where SDL's box cannot be shown.

#include "platform/MessageBoxes.h"

#include <cstdint>
#include <string>

struct SDL_Window;

namespace Kolvi {

struct IconPixels;

// A message box drawn in a window of its own, with the program's stand-in
// system font: shown where SDL's own box cannot be (an X server without the
// fonts it wants and no dialog helper). Text and caption in Windows-1252,
// flags as MessageBoxes takes them. Blocks until the box ends: a button
// chosen by a click, Return (the focused button) or Escape (the cancelling
// one); its window closed; or the program asked to end (a termination
// request, or SDL's quit), which withdraws it. While it is up, input meant
// for the program's other windows is dropped, as under a modal box; their
// other events wait for it. The box belongs to parent (may be null) and is
// kept above it; it carries icon (may be null) as the program's other
// windows do. Only on the thread that runs the video system; Unseen when
// no box could be made (no window, no renderer or no font).
BoxOutcome ShowBoxWindow(const std::string& text, const std::string& caption, uint32_t flags,
    SDL_Window* parent, const IconPixels* icon, int& chosen);

} // namespace Kolvi
