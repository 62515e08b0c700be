#pragma once

// Positions and rectangles in pixels, as the platform's axes speak of them.

namespace Kolvi {

struct PlatformPoint {
    int mX = 0;
    int mY = 0;
    bool operator==(const PlatformPoint&) const = default;
};

struct PlatformRect {
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool operator==(const PlatformRect&) const = default;
};

} // namespace Kolvi
