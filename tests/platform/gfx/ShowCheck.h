#pragma once

#include "platform/gfx/DDTypes.h"

#include <string>

namespace Kolvi {
class Platform;
}

namespace KolviTest {

// On the platform's own window system and display adapter: opens a
// width x height window, draws a pattern into a surface of the desktop format,
// blits it to the primary surface and reads the window's pixels back through
// the screen. Empty when what the window shows equals the primary surface
// (compared in the primary's own format); otherwise what went wrong.
std::string ShowPrimaryAndCompare(
    Kolvi::Platform& platform, const Kolvi::DDPixelFormat& format, int width, int height);

} // namespace KolviTest
