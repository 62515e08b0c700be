/*
 * Each row starts on a fresh 64-bit word, so rows can be marked and read independently. Reset
 * sizes and clears the bits, Cover sets them and keeps the running count, and UncoveredRects
 * stacks the gaps that UncoveredRuns finds row by row.
 */
#include "platform/sdl/d3d/SdlCoverMask.h"

#include <algorithm>
#include <bit>

// The cover mask's rows of bits: rectangles marked word by word, and the
// pixels left unmarked gathered into runs and rectangles.

namespace Kolvi {

namespace {

// Bits [from, to) of a word, 0 <= from < to <= 64.
uint64_t BitRange(int from, int to)
{
    // Shifting a 64-bit value by 64 is undefined, so a range up to the word's end is handled
    // apart. BitRange(4, 8) is 0xFF without 0x0F, which is 0xF0.
    const uint64_t upTo = to == 64 ? ~uint64_t { 0 } : (uint64_t { 1 } << to) - 1;
    return upTo & ~((uint64_t { 1 } << from) - 1);
}

} // namespace

void SdlCoverMask::Reset(int width, int height)
{
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    mWords = (mWidth + 63) / 64;
    mBits.assign(static_cast<size_t>(mWords) * static_cast<size_t>(mHeight), 0);
    mCovered = 0;
}

bool SdlCoverMask::Cover(int left, int top, int right, int bottom)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, mWidth);
    bottom = std::min(bottom, mHeight);
    if (left >= right || top >= bottom)
        return AllCovered();
    const int firstWord = left / 64;
    const int lastWord = (right - 1) / 64;
    for (int y = top; y < bottom; ++y) {
        uint64_t* row = mBits.data() + static_cast<size_t>(y) * static_cast<size_t>(mWords);
        for (int w = firstWord; w <= lastWord; ++w) {
            // Only the first and last words are partial: left 60 and right 130 give bits [60, 64)
            // of word 0, all of word 1 and bits [0, 2) of word 2.
            const int from = w == firstWord ? left - w * 64 : 0;
            const int to = w == lastWord ? right - w * 64 : 64;
            const uint64_t mask = BitRange(from, to);
            // Counted before the bits are set, so that pixels marked by an earlier rectangle do
            // not count twice.
            mCovered += std::popcount(mask & ~row[w]);
            row[w] |= mask;
        }
    }
    return AllCovered();
}

void SdlCoverMask::UncoveredRuns(int y, std::vector<std::pair<int, int>>& runs) const
{
    runs.clear();
    if (y < 0 || y >= mHeight)
        return;
    const uint64_t* row = mBits.data() + static_cast<size_t>(y) * static_cast<size_t>(mWords);
    int x = 0;
    while (x < mWidth) {
        // The next unmarked pixel: whole marked words are stepped over.
        const uint64_t free = ~row[x / 64] >> (x % 64);
        if (free == 0) {
            x = (x / 64 + 1) * 64;
            continue;
        }
        x += std::countr_zero(free);
        // A row's last word can have bits past the width; Cover never marks them, so the search
        // may land there.
        if (x >= mWidth)
            break;
        const int start = x;
        // Then the next marked one.
        while (x < mWidth) {
            const uint64_t marked = row[x / 64] >> (x % 64);
            if (marked == 0) {
                x = (x / 64 + 1) * 64;
                continue;
            }
            x += std::countr_zero(marked);
            break;
        }
        // Stepping by whole words can overshoot: an unmarked row 100 wide takes x to 128, and the
        // run must end at 100.
        x = std::min(x, mWidth);
        runs.emplace_back(start, x);
    }
}

void SdlCoverMask::UncoveredRects(std::vector<DDRect>& rects) const
{
    rects.clear();
    std::vector<std::pair<int, int>> runs;
    std::vector<DDRect> open;
    std::vector<DDRect> next;
    // The extra pass at mHeight has no runs, which closes the rectangles still open after the last
    // row.
    for (int y = 0; y <= mHeight; ++y) {
        next.clear();
        if (y < mHeight) {
            UncoveredRuns(y, runs);
            for (const auto& [start, end] : runs)
                next.push_back({ start, y, end, y + 1 });
        }
        for (const DDRect& r : open) {
            auto same = std::find_if(next.begin(), next.end(), [&](const DDRect& n) {
                return n.mLeft == r.mLeft && n.mRight == r.mRight && n.mTop == r.mBottom && n.Height() == 1;
            });
            // The row's new rectangle takes over the older top: a run [0, 10) in rows 0 to 2 grows
            // into one rectangle from 0 to 3.
            if (same != next.end())
                same->mTop = r.mTop;
            else
                rects.push_back(r);
        }
        open.swap(next);
    }
}

} // namespace Kolvi
