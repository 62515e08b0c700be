#pragma once

#include "platform/gfx/DDTypes.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Kolvi {

// Which pixels of a picture have been drawn over whole, one bit each: a
// rectangle is marked with a few word operations a row, and the count of
// marked pixels tells when every pixel is.
class SdlCoverMask {
public:
    // A picture of the size with nothing marked.
    void Reset(int width, int height);
    // Marks the pixels of [left, right) x [top, bottom) inside the picture.
    // True once every pixel of the picture is marked.
    bool Cover(int left, int top, int right, int bottom);
    bool AllCovered() const { return mCovered == static_cast<int64_t>(mWidth) * mHeight; }
    int64_t CoveredCount() const { return mCovered; }
    // The runs of row y not marked, as [start, end) pairs from the left.
    void UncoveredRuns(int y, std::vector<std::pair<int, int>>& runs) const;
    // Every pixel not marked, in rectangles: the runs of each row, grown
    // downwards while the next row has the same run; in the order they end
    // (by their last row, then from the left).
    void UncoveredRects(std::vector<DDRect>& rects) const;

private:
    int mWidth = 0;
    int mHeight = 0;
    int mWords = 0; // a row's words
    std::vector<uint64_t> mBits; // bit x % 64 of word x / 64 of a row: pixel x
    int64_t mCovered = 0;
};

} // namespace Kolvi
