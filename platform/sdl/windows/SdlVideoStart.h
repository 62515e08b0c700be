#pragma once

// Starting SDL's video system only on a display someone can see.

#include <string>

namespace Kolvi {

// Where SDL's video system may run. SDL has drivers that show nothing
// (dummy, offscreen), and when no display answers it falls back on one by
// itself: a window there, or a box or tool window waiting for a click,
// would never be seen, and the program would wait for ever. So a start on a
// driver SDL picked by itself that shows nothing counts as no display. A
// driver named in SDL_VIDEODRIVER is wanted, whatever it is.

// dummy and offscreen.
bool IsUnseenVideoDriver(const char* name);

// Starts SDL's video system (SDL_InitSubSystem); false, with the video
// system stopped again, where no display could be reached, and why in
// error.
bool StartVideoOnDisplay(std::string& error);

// SDL's video system runs on a driver that shows nothing and that nobody
// named.
bool IsVideoOnFallbackDriver();

} // namespace Kolvi
