/*
 * Builds a picture in which each pixel encodes its own position, and checks a grabbed window
 * against it. The position decoded from a window pixel is compared with the one the pointer
 * mapping gives for that point, so picture and pointer are tested together. Writer and checker
 * must agree on the bit layout.
 */
#include "RouteCheck.h"

#include <cstdio>
#include <cstdlib>

namespace KolviTest {

using namespace Kolvi;

// Bit 23 marks a picture pixel, x starts at bit 10 and y at bit 0: (5, 3) becomes 0x801403. Even
// (0, 0) differs from black. Both sizes must stay within 1024 to fit ten bits.
std::vector<uint32_t> NamingPixels(int width, int height)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * width + x]
                = 0x800000u | static_cast<uint32_t>(x) << 10 | static_cast<uint32_t>(y);
    }
    return pixels;
}

// The frame only points into the vector, which must outlive it unchanged.
DDFrame XrgbFrame(const std::vector<uint32_t>& pixels, int width, int height, bool fullScreen)
{
    DDFrame frame;
    frame.mPixels = reinterpret_cast<const uint8_t*>(pixels.data());
    frame.mPitch = width * 4;
    frame.mWidth = width;
    frame.mHeight = height;
    frame.mFormat = DDPixelFormat::X8R8G8B8();
    frame.mFullScreen = fullScreen;
    return frame;
}

std::string CheckShownAsMapped(const std::vector<uint32_t>& window, int width, int height,
    const PointerMapping& mapping, int step, int tolerance)
{
    if (window.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return "too few pixels";
    // Samples start half a step in: step 5 tests 2, 7, 12 and so on. The step must be positive or
    // the loops never end.
    for (int y = step / 2; y < height; y += step) {
        for (int x = step / 2; x < width; x += step) {
            const uint32_t pixel = window[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
            const bool inside = x >= mapping.mX && x < mapping.mX + mapping.mWidth && y >= mapping.mY
                && y < mapping.mY + mapping.mHeight;
            const PlatformPoint want = mapping.ToPicture({ x, y });
            const int gotX = static_cast<int>(pixel >> 10 & 0x3FF);
            const int gotY = static_cast<int>(pixel & 0x3FF);
            // The tolerance applies to each axis inside the picture; bars must be exactly black.
            const bool right = inside ? (pixel & 0x800000) != 0 && std::abs(gotX - want.mX) <= tolerance
                    && std::abs(gotY - want.mY) <= tolerance
                                      : pixel == 0;
            if (!right) {
                char text[160];
                std::snprintf(text, sizeof(text),
                    "window %d,%d shows %06x (frame %d,%d); the pointer goes to %d,%d%s", x, y, pixel, gotX,
                    gotY, want.mX, want.mY, inside ? "" : " (a bar: black wanted)");
                return text;
            }
        }
    }
    return {};
}

} // namespace KolviTest
