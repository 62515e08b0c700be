#pragma once

// The driver, name and identifier the SDL display gives of itself.

#include "platform/gfx/DDTypes.h"

namespace Kolvi {

// What the system's display says about itself: the SDL library file as its
// driver (the 3D test reads the driver's date), "SDL2 display" as its name,
// and an identifier that changes with the video and render drivers asked for,
// so that a cached 3D verdict belongs to one set-up.
void FillSystemAdapterIdentifier(DDDeviceIdentifier& identifier);

} // namespace Kolvi
