#pragma once

// The program's own message box window, for where SDL's box cannot be shown.

#include <cstdint>
#include <string>

struct SDL_Window;

namespace Kolvi {

// A message box drawn in a window of its own, with the program's stand-in
// system font: shown where SDL's own box cannot be (an X server without the
// fonts it wants and no dialog helper). Text and caption in Windows-1252,
// flags as MessageBoxes takes them. Blocks until a button is chosen: a
// click, Return (the focused button), Escape or closing the window (the
// cancelling one). While it is up, input meant for the program's other
// windows is dropped, as under a modal box; their other events wait for it.
// The box belongs to parent (may be null) and is kept above it. Only on the
// thread that runs the video system; false when no box could be made (no
// window, no renderer or no font) or a termination request ended it.
bool ShowBoxWindow(
    const std::string& text, const std::string& caption, uint32_t flags, SDL_Window* parent, int& answer);

} // namespace Kolvi
