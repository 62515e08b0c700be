#pragma once

#include <cstdint>

namespace Kolvi {

// An integer point of a polygon.
struct Point {
    int mX = 0;
    int mY = 0;
};

// One row of a scan-line fill.
struct Span {
    int mY = 0;
    int mX = 0;
    int mWidth = 0;
};

// A triangle vertex: destination pixel position, texture coordinates running
// 0..1 across the whole texture, and a packed 0xAARRGGBB colour (0 = none).
struct TriVertex {
    float x = 0;
    float y = 0;
    float u = 0;
    float v = 0;
    uint32_t color = 0;
};

} // namespace Kolvi
