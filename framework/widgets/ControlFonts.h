#pragma once

namespace Kolvi {

class Font;

// The operating-system font a control makes for itself when it was given
// none: "SansSerif" at the given size, plain. The caller owns it.
Font* MakeControlFont(int pointSize, int charSet);

} // namespace Kolvi
