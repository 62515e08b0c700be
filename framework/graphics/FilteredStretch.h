#pragma once

// The filtered stretch of memory images in two passes: horizontal weights
// take each window row to a row of cells (four channel sums), vertical
// weights take rows of cells to the destination's rows. A sum >> 16, held
// to 0..255, is a filtered channel. The plain form keeps both grids whole;
// the row form streams them a few rows at a time.

#include "framework/geometry/Color.h"
#include "framework/kernels/PixelBlend.h"

#include <cstdint>
#include <vector>

namespace Kolvi {

class SourcePixels;

namespace FilteredStretch {

// An enlarging cell (or row): two taps and their weights.
struct Taps {
    int mLeft;
    int mRight;
    int mLeftWeight;
    int mRightWeight;
};

// A shrinking pass's source pixel (or row): weight mFirstWeight to cell
// mFirst and mSecondWeight to the next one.
struct Spread {
    int mFirst;
    int mFirstWeight;
    int mSecondWeight;
};

// The weights of one axis: shrinking, one spread per window pixel; enlarging,
// taps for cells 1..dest (index 0 unused).
struct Axis {
    bool mShrink = false;
    std::vector<Spread> mSpreads;
    std::vector<Taps> mTaps;
};

struct Plan {
    int mGx = 0; // the source window
    int mGy = 0;
    int mNx = 0;
    int mNy = 0;
    int mDestW = 0;
    int mDestH = 0;
    int mCells = 0; // cells of a row: mDestW + 4; cell c + 1 is destination column c
    Axis mH;
    Axis mV;
};

// Where and how the filtered pixels land.
struct Target {
    uint32_t* mBits = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    int mX = 0; // the destination's column and row of cell 1, row 1
    int mY = 0;
    Color mColor;
    bool mWhite = true;
    PixelBlend::ColorFactors mFactors {};
    int mDrawMode = 0;
    const uint8_t* mSat = nullptr;
};

// One filtered pixel (0xAARRGGBB) onto d; alpha 0 leaves d.
void BlendPixel(uint32_t& d, uint32_t filtered, const Target& target);

// Whether the row form gives this plan's sums exactly: every weight in
// range and no cell summing more than a full weight.
bool RowsApply(const Plan& plan);

// Draws the plan a row at a time.
void DrawRows(const Plan& plan, const SourcePixels& pixels, const Target& target);

} // namespace FilteredStretch

} // namespace Kolvi
