#pragma once

#include "platform/PointerMapping.h"
#include "platform/gfx/DDTypes.h"

#include <vector>

namespace Kolvi {

// Where a frame lands in a window: a full-screen frame scaled to fit,
// keeping its proportions, centred, the rest of the window black; a
// windowed frame stretched over the whole window (the same size, as a
// rule). Every window pixel inside the place shows the frame pixel whose
// centre is nearest to its own centre: column c shows source column
// (2c + 1) x frame width / (2 x place width), rows alike (SpreadSource).
// Every way of showing frames places them so, and the mouse is mapped
// with the same placement.
struct FramePlacement {
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
    // Source column of each place column, source row of each place row.
    std::vector<int> mColumns;
    std::vector<int> mRows;
    // Column c shows column c (rows may still repeat).
    bool mColumnsUnscaled = false;

    // The frame scaled into the window rectangle (x, y, width, height).
    static FramePlacement Make(int frameWidth, int frameHeight, int x, int y, int width, int height);
    // A full-screen frame in a window of the given size: scaled to fit,
    // keeping its proportions, centred.
    static FramePlacement Fit(int frameWidth, int frameHeight, int windowWidth, int windowHeight);
    // Fit for a full-screen frame, else the whole window.
    static FramePlacement For(
        int frameWidth, int frameHeight, bool fullScreen, int windowWidth, int windowHeight);
    // Column c shows column c and row r row r.
    bool IsUnscaled() const;
    // The window rectangle that shows the frame rectangle (empty when it
    // shows none of it).
    DDRect WindowRectOf(const DDRect& frameRect) const;
    // Mouse positions over the window onto the frame.
    PointerMapping Pointer() const;
};

} // namespace Kolvi
