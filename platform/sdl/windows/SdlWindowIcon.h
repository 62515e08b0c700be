#pragma once

// The program's icon on the SDL windows it makes: its main windows, and the
// windows its own boxes and tool windows are painted in.

struct SDL_Window;

namespace Kolvi {

struct IconPixels;

// Puts the icon on the window (_NET_WM_ICON under X11). SDL sets it only on
// that one window: each window made anew needs it, best before it first
// shows, as a window manager reads it when it maps the window. No pixels:
// the window keeps what it has.
void PutWindowIcon(SDL_Window* window, const IconPixels& icon);

} // namespace Kolvi
