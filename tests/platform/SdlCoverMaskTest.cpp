/*
 * Checks the cover mask against a plain model that keeps one byte a pixel. Random rectangles go to
 * both, and the counts, the uncovered runs and the uncovered rectangles must then agree. Fixed
 * cases pin down clipping at the picture's edges, the reset, and the order and shape of the
 * rectangles. Edges are half-open throughout: left and top belong to a rectangle, right and bottom
 * do not.
 */
#include "platform/sdl/d3d/SdlCoverMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace Kolvi;

// One byte a pixel: the plain form the mask must agree with.
struct ByteMask {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mBytes;
    int64_t mCovered = 0;

    // Clips to the picture first, so a rectangle outside it or without area marks nothing. A pixel
    // counts only when its byte was still 0, which keeps overlapping rectangles from being counted
    // twice.
    void Cover(int left, int top, int right, int bottom)
    {
        for (int y = std::max(top, 0); y < std::min(bottom, mHeight); ++y)
            for (int x = std::max(left, 0); x < std::min(right, mWidth); ++x) {
                uint8_t& b = mBytes[static_cast<size_t>(y) * mWidth + x];
                mCovered += b == 0 ? 1 : 0;
                b = 1;
            }
    }

    // The unmarked stretches of one row as [start, end), from left to right; a fully marked row
    // gives an empty list.
    std::vector<std::pair<int, int>> Runs(int y) const
    {
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < mWidth;) {
            if (mBytes[static_cast<size_t>(y) * mWidth + x] != 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < mWidth && mBytes[static_cast<size_t>(y) * mWidth + x] == 0)
                ++x;
            runs.emplace_back(start, x);
        }
        return runs;
    }
};

TEST(SdlCoverMask, AgreesWithOneBytePerPixelOverRandomRectangles)
{
    // A fixed seed, so a failing step comes up again at the same place in the next run.
    std::mt19937 random(7);
    std::vector<std::pair<int, int>> runs;
    // Widths on, beside and between word edges.
    for (const int width : { 1, 63, 64, 65, 130, 800 }) {
        const int height = 9;
        SdlCoverMask mask;
        mask.Reset(width, height);
        ByteMask reference { width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0) };
        for (int step = 0; step < 300 && !mask.AllCovered(); ++step) {
            // Rectangles partly or wholly outside the picture too.
            std::uniform_int_distribution<int> x(-20, width + 20);
            std::uniform_int_distribution<int> y(-3, height + 3);
            const int left = x(random);
            const int top = y(random);
            // The width may come out as 0, so rectangles without area are tried as well.
            const int right = left + std::uniform_int_distribution<int>(0, width / 3 + 2)(random);
            const int bottom = top + std::uniform_int_distribution<int>(0, 3)(random);
            const bool all = mask.Cover(left, top, right, bottom);
            reference.Cover(left, top, right, bottom);
            ASSERT_EQ(mask.CoveredCount(), reference.mCovered) << width << " step " << step;
            // Cover's result tells whether the whole picture is marked after the call, not whether
            // this call marked something.
            ASSERT_EQ(all, reference.mCovered == static_cast<int64_t>(width) * height);
            for (int row = 0; row < height; ++row) {
                // The same vector serves each row, so the runs of the row before must be replaced,
                // not added to.
                mask.UncoveredRuns(row, runs);
                ASSERT_EQ(runs, reference.Runs(row)) << width << " step " << step << " row " << row;
            }
        }
        // Covers what the random steps left over. Where they had already filled the picture, the
        // call marks nothing new and must still return true.
        EXPECT_TRUE(mask.Cover(0, 0, width, height)) << width;
        EXPECT_EQ(mask.CoveredCount(), static_cast<int64_t>(width) * height);
    }
}

TEST(SdlCoverMask, TheWholePictureCoversItAndAResetClearsIt)
{
    SdlCoverMask mask;
    mask.Reset(800, 600);
    EXPECT_FALSE(mask.Cover(0, 0, 800, 599));
    // Only row 599 is still open. The rectangle reaches past the picture on three sides, and its
    // clipped part completes the cover.
    EXPECT_TRUE(mask.Cover(-5, 599, 900, 700));
    std::vector<std::pair<int, int>> runs;
    mask.UncoveredRuns(300, runs);
    EXPECT_TRUE(runs.empty());
    mask.Reset(800, 600);
    EXPECT_EQ(mask.CoveredCount(), 0);
    mask.UncoveredRuns(300, runs);
    EXPECT_EQ(runs, (std::vector<std::pair<int, int>> { { 0, 800 } }));
}

// The unmarked pixels as rectangles: runs that continue in the next row
// grow downwards, and each rectangle is given when it ends.
TEST(SdlCoverMask, UncoveredPixelsComeInRectanglesGrownDownwards)
{
    SdlCoverMask mask;
    mask.Reset(10, 6);
    // Marked: rows 0-1 columns 3-10, rows 2-3 columns 0-4, row 5 whole.
    mask.Cover(3, 0, 10, 2);
    mask.Cover(0, 2, 4, 4);
    mask.Cover(0, 5, 10, 6);
    // Starts with a stale rectangle to see that the call clears the list first.
    std::vector<DDRect> rects { { 1, 1, 1, 1 } };
    mask.UncoveredRects(rects);
    const std::vector<DDRect> expected = {
        { 0, 0, 3, 2 }, // ends where rows 2-3 are marked
        { 4, 2, 10, 4 }, // rows 2-3 right; row 4 is a longer run
        { 0, 4, 10, 5 },
    };
    EXPECT_EQ(rects, expected);
    mask.Cover(0, 0, 10, 6);
    mask.UncoveredRects(rects);
    EXPECT_TRUE(rects.empty());
}

TEST(SdlCoverMask, UncoveredRectanglesHoldEveryUnmarkedPixelOnce)
{
    std::mt19937 random(11);
    for (const int width : { 1, 64, 130 }) {
        const int height = 12;
        SdlCoverMask mask;
        mask.Reset(width, height);
        ByteMask reference { width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 0) };
        for (int step = 0; step < 12; ++step) {
            const int left = std::uniform_int_distribution<int>(-4, width)(random);
            const int top = std::uniform_int_distribution<int>(-2, height)(random);
            const int right = left + std::uniform_int_distribution<int>(1, width / 2 + 2)(random);
            const int bottom = top + std::uniform_int_distribution<int>(1, 4)(random);
            mask.Cover(left, top, right, bottom);
            reference.Cover(left, top, right, bottom);
        }
        std::vector<DDRect> rects;
        mask.UncoveredRects(rects);
        // Counts how many rectangles hold each pixel: a gap would leave a 0 at an unmarked pixel,
        // an overlap would give a 2.
        std::vector<int> seen(static_cast<size_t>(width) * height, 0);
        for (const DDRect& r : rects) {
            // Checked before the loops below, which index the counters by these edges.
            ASSERT_TRUE(r.mLeft >= 0 && r.mTop >= 0 && r.mRight <= width && r.mBottom <= height) << width;
            ASSERT_TRUE(r.Width() > 0 && r.Height() > 0) << width;
            for (int y = r.mTop; y < r.mBottom; ++y)
                for (int x = r.mLeft; x < r.mRight; ++x)
                    ++seen[static_cast<size_t>(y) * width + x];
        }
        for (size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ(seen[i], reference.mBytes[i] == 0 ? 1 : 0) << width << " pixel " << i;
    }
}

} // namespace
