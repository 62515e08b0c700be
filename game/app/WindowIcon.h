#pragma once

#include <memory>

namespace Kolvi {

class MemoryImage;

constexpr int kWindowIconSize = 32;

// The program's own icon, painted in code (no file is read): a green vorn,
// shaded and smooth-edged as the game's pictures show one, on a transparent
// ground, size x size pixels. The window gets it at kWindowIconSize; the
// build writes it at the sizes of the desktop's icon theme from the same
// drawing (tools/icon).
std::unique_ptr<MemoryImage> MakeWindowIcon(int size = kWindowIconSize);

// The game's icon (MakeWindowIcon) on every window the installed platform
// shows from now on, and on those it shows already.
void SetGameWindowIcon();

} // namespace Kolvi
