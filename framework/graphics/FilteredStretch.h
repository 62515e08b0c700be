#pragma once

// The filtered stretch of memory images in two passes: horizontal weights
// take each window row to a row of cells (four channel sums), vertical
// weights take rows of cells to the destination's rows. A sum >> 16, held
// to 0..255, is a filtered channel. The plain form keeps both grids whole;
// the row form streams them a few rows at a time.

#include "framework/geometry/Color.h"
#include "framework/kernels/PixelBlend.h"

#include "framework/geometry/Rect.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace Kolvi {

class MemoryImage;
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
    // Nonzero: names these weights for as long as the plan lives, so that
    // what is made from them can be kept with the id (0: keep nothing).
    uint64_t mId = 0;
};

// Destination pixels the rows are drawn onto: window row r at
// mBits + (mY + r) * mStride + mX.
struct BlendOnto {
    uint32_t* mBits = nullptr;
    int mStride = 0;
    int mX = 0;
    int mY = 0;

    uint32_t* Row(int r) const
    {
        return mBits + static_cast<ptrdiff_t>(mY + r) * mStride + mX;
    }
};

// The part of the stretched picture wanted: rows mFirstRow.. and columns
// mFirstColumn.. (0 is the first destination row and column).
struct Window {
    int mFirstRow = 0;
    int mRows = 0;
    int mFirstColumn = 0;
    int mColumns = 0;
    // The rows go to the sink as OntoClearRow gives them (an eight-bit
    // display's native words) instead of as filtered pixels.
    bool mOntoClear = false;
    // Set: each row is drawn white and normal onto these pixels (BlendRow)
    // instead of going to the sink.
    const BlendOnto* mOnto = nullptr;
    // Set with mOntoClear (and no mOnto): the rows the gathering form makes
    // are drawn over these 32-bit pixels (red, green and blue bytes from bit 16
    // down) by the surface's normal rule, w + each channel of d times
    // (256 - alpha) >> 8, a clear word leaving d; the other rows go to the
    // sink, which draws them the same way.
    const BlendOnto* mOver = nullptr;
};

// Takes each row of the window in order: its row number and the window's
// columns of it as filtered pixels (0xAARRGGBB).
using RowSink = std::function<void(int row, const uint32_t* filtered, int count)>;

// How the filtered pixels land on a memory image.
struct Target {
    Color mColor;
    bool mWhite = true;
    PixelBlend::ColorFactors mFactors {};
    int mDrawMode = 0;
    const uint8_t* mSat = nullptr;
};

// One filtered pixel (0xAARRGGBB) onto d; alpha 0 leaves d.
void BlendPixel(uint32_t& d, uint32_t filtered, const Target& target);
// A row of filtered pixels onto dst.
void BlendRow(uint32_t* dst, const uint32_t* filtered, int count, const Target& target);

// Window row `row` of filtered pixels (window.mColumns of them) as the
// window asks for it: turned (mOntoClear), then drawn (mOnto) or handed to
// the sink.
void Deliver(const Window& window, int row, uint32_t* filtered, const RowSink& sink);

// A filtered pixel drawn (white, normal) onto a clear one, its colour
// channels then premultiplied by its alpha (channel * (alpha + 1) / 256):
// what the temporary image onto clear pixels holds, as an eight-bit
// display's native word.
uint32_t OntoClearPixel(uint32_t filtered);
// OntoClearPixel over a row (out may be filtered).
void OntoClearRow(const uint32_t* filtered, uint32_t* out, int count);

// Whether the row form gives this plan's sums exactly: every weight in
// range and no cell summing more than a full weight.
bool RowsApply(const Plan& plan);

// The window's rows a row at a time.
void DrawRows(const Plan& plan, const SourcePixels& pixels, const Window& window, const RowSink& sink);

// DrawRows when every cell and destination row reads at most four
// neighbouring inputs (false, and no row, when one reads more).
bool DrawGathered(const Plan& plan, const SourcePixels& pixels, const Window& window, const RowSink& sink);

// The filtered stretch of source's part srcPart to a destW x destH picture,
// every row of it handed to sink: by rows at the vector levels, by the plain
// passes at the scalar level. False (and no row) for an empty or unusable
// part or source.
bool StretchRows(MemoryImage& source, const RectD& srcPart, int destW, int destH, const RowSink& sink);
// StretchRows for the window's rows and columns only.
bool StretchWindow(
    MemoryImage& source, const RectD& srcPart, int destW, int destH, const Window& window, const RowSink& sink);

} // namespace FilteredStretch

} // namespace Kolvi
