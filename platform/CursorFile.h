#pragma once

#include "platform/Window.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kolvi {

// One picture of a cursor (.cur) or icon (.ico) file.
struct CursorImage {
    int mWidth = 0;
    int mHeight = 0;
    int mHotX = 0;
    int mHotY = 0;
    std::vector<uint32_t> mPixels; // 0xAARRGGBB, top row first
};

// Reads the first picture of a cursor or icon file held in memory: bitmaps
// of 1, 4, 8, 24 or 32 bits with their transparency mask, at most 256 x 256.
// Icons take their centre as hot spot. Pictures stored as PNG and damaged
// files give false; nothing outside the data is ever read.
bool ParseCursorFile(const uint8_t* data, size_t size, CursorImage& out);
bool LoadCursorFile(const std::string& path, CursorImage& out);

// A colour cursor from a file; null when the file is unusable or the system
// has no cursors.
std::unique_ptr<Cursor> CreateCursorFromFile(WindowSystem& windows, const std::string& path);

} // namespace Kolvi
