#include "game/app/WindowIcon.h"

#include "framework/graphics/MemoryImage.h"

namespace Kolvi {

std::unique_ptr<MemoryImage> MakeWindowIcon(int size)
{
    auto icon = std::make_unique<MemoryImage>();
    icon->Create(size, size);
    uint32_t* bits = icon->GetBits();
    // Drawn on a 32-pixel grid scaled to the size: distances from the centre
    // in half pixels times 32 against the grid's radii times the size, so
    // that 32 pixels give the grid itself and every size the same shape.
    const long long centre = size - 1;
    const auto within = [size](long long dx, long long dy, long long radius) {
        const long long r = radius * size;
        return dx * dx + dy * dy <= r * r;
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const long long dx = (2LL * x - centre) * kWindowIconSize;
            const long long dy = (2LL * y - centre) * kWindowIconSize;
            uint32_t pixel = 0;
            if (within(dx, dy, 26))
                pixel = 0xFF2E9E3A; // body
            else if (within(dx, dy, 30))
                pixel = 0xFFB8F0A0; // rim
            // A light spot up and to the left, its centre at (10, 10) of the grid.
            if (within(2LL * x * kWindowIconSize - 20LL * size, 2LL * y * kWindowIconSize - 20LL * size, 6))
                pixel = 0xFFF4FFF0;
            bits[static_cast<size_t>(y) * size + x] = pixel;
        }
    }
    icon->BitsChanged();
    return icon;
}

} // namespace Kolvi
