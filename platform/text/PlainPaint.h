#pragma once

#include "platform/text/TextFont.h"

#include <cstdint>
#include <vector>

namespace Kolvi {

// The plain look of the platform's own windows (message boxes, tool
// windows), painted into 32-bit pixel rows of a given width.
inline constexpr uint32_t kPlainBackground = 0xFFF0F0F0;
inline constexpr uint32_t kPlainField = 0xFFFFFFFF;
inline constexpr uint32_t kPlainButtonFace = 0xFFE1E1E1;
inline constexpr uint32_t kPlainButtonPressed = 0xFFCCE4F7;
inline constexpr uint32_t kPlainBorder = 0xFFADADAD;
inline constexpr uint32_t kPlainFocus = 0xFF0078D7;
inline constexpr uint32_t kPlainHighlight = 0xFF0078D7;

// Both clip to the pixels.
void FillPlainRect(std::vector<uint32_t>& pixels, int width, const TextClip& rect, uint32_t color);
void FramePlainRect(
    std::vector<uint32_t>& pixels, int width, const TextClip& rect, uint32_t color, int thickness);

// A button: face, border (thicker and blue when focused) and its label
// centred, grey when the button is disabled.
void DrawPlainButton(std::vector<uint32_t>& pixels, int width, const TextFont& font, const TextClip& rect,
    const std::string& label, bool focused, bool pressed, bool disabled = false);

// The pixels as text drawing sees them.
TextPixels PlainTarget(std::vector<uint32_t>& pixels, int width);

} // namespace Kolvi
