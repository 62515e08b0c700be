#include "game/app/WindowIcon.h"

#include "framework/graphics/MemoryImage.h"

namespace Kolvi {

std::unique_ptr<MemoryImage> MakeWindowIcon()
{
    auto icon = std::make_unique<MemoryImage>();
    icon->Create(kWindowIconSize, kWindowIconSize);
    uint32_t* bits = icon->GetBits();
    // Squared distances from the centre (15.5, 15.5), in quarter pixels.
    const int centre = kWindowIconSize - 1;
    for (int y = 0; y < kWindowIconSize; ++y) {
        for (int x = 0; x < kWindowIconSize; ++x) {
            const int dx = 2 * x - centre;
            const int dy = 2 * y - centre;
            const int d = dx * dx + dy * dy;
            uint32_t pixel = 0;
            if (d <= 26 * 26)
                pixel = 0xFF2E9E3A; // body
            else if (d <= 30 * 30)
                pixel = 0xFFB8F0A0; // rim
            // A light spot up and to the left.
            const int sx = 2 * x - 20;
            const int sy = 2 * y - 20;
            if (sx * sx + sy * sy <= 36)
                pixel = 0xFFF4FFF0;
            bits[y * kWindowIconSize + x] = pixel;
        }
    }
    icon->BitsChanged();
    return icon;
}

} // namespace Kolvi
