/*
 * Converts hue, saturation and lightness to a packed opaque colour, mostly in integer arithmetic,
 * and defines the two shared colour constants.
 */
#include "framework/geometry/Color.h"

#include <algorithm>

namespace Kolvi {

const Color Color::White(255, 255, 255, 255);
const Color Color::Black(0, 0, 0, 255);

uint32_t HSLToRGB(int hue, int saturation, int lightness)
{
    const int h = hue;
    const int s = saturation;
    const int l = lightness;
    // v is the nominal top channel and m the bottom one; saturation 0 makes both equal to the
    // lightness, which gives grey.
    const int v = l < 128 ? (s + 255) * l / 255 : s + l - s * l / 255;
    const int m = 2 * l - v;
    const int sextant = (h * 6) / 256;
    const int f = (h - sextant * 256 / 6) * 6;
    const double d = (v - m) * f / 255.0;
    // Sextant starts are rounded down, so hue 85 gives f = (85 - 42) * 6 = 258 and d overshoots v
    // - m. The clamps keep both channels within a byte.
    const int rise = std::min(static_cast<int>(m + d), 255);
    const int fall = std::max(static_cast<int>(v - d), 0);
    int red = v;
    int green = rise;
    int blue = m;
    switch (sextant) {
    case 1:
        red = fall;
        green = v;
        blue = m;
        break;
    case 2:
        red = m;
        green = v;
        blue = rise;
        break;
    case 3:
        red = m;
        green = fall;
        blue = v;
        break;
    case 4:
        red = rise;
        green = m;
        blue = v;
        break;
    case 5:
        red = v;
        green = m;
        blue = fall;
        break;
    default:
        break;
    }
    return 0xFF000000u | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8
        | static_cast<uint32_t>(blue);
}

} // namespace Kolvi
