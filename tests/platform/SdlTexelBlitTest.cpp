/*
 * Checks how a textured blit is split into parts to copy outright and parts to draw.
 * MeasureTexelRow first sums up each texel row as a visible span and an opaque run; PlanTexelBlit
 * then takes those rows with a blit and a clip and fills a plan. One test pins the row measure by
 * table, one the refusals, and the last compares random plans with the texels pixel by pixel.
 */
#include "platform/sdl/d3d/SdlTexelBlit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace Kolvi;

// Puts a in the top byte over a fixed, non-zero colour, so a clear texel is 0x00123456 and not 0:
// a measure that tested the whole word for zero would fail here.
uint32_t Alpha(uint32_t a)
{
    return a << 24 | 0x123456u;
}

TEST(SdlTexelBlit, RowsGiveTheirVisibleSpanAndLongestOpaqueRun)
{
    struct Case {
        std::vector<uint32_t> mAlphas;
        // Both spans are half open, so an empty one has its first equal to its end.
        SdlTexelRow mExpected;
    };
    // In the third row the texels 1 to 8 are visible, giving 1 and 9; the opaque runs are 2 to 3
    // and 5 to 7, and the longer gives 5 and 8. In the last row the visible span runs across the
    // clear texels in the middle, and without any 255 the opaque run is empty.
    const std::vector<Case> cases = {
        { { 0, 0, 0 }, { 0, 0, 0, 0 } },
        { { 255, 255, 255 }, { 0, 3, 0, 3 } },
        { { 0, 7, 255, 255, 0, 255, 255, 255, 3, 0 }, { 1, 9, 5, 8 } },
        { { 0, 255, 255, 0, 255, 255, 0 }, { 1, 6, 1, 3 } }, // the first of equal runs
        { { 128, 0, 0, 1 }, { 0, 4, 0, 0 } },
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> texels;
        for (uint32_t a : c.mAlphas)
            texels.push_back(Alpha(a));
        const SdlTexelRow row = MeasureTexelRow(texels.data(), static_cast<int>(texels.size()));
        EXPECT_EQ(row.mFirst, c.mExpected.mFirst);
        EXPECT_EQ(row.mEnd, c.mExpected.mEnd);
        EXPECT_EQ(row.mOpaqueFirst, c.mExpected.mOpaqueFirst);
        EXPECT_EQ(row.mOpaqueEnd, c.mExpected.mOpaqueEnd);
    }
}

TEST(SdlTexelBlit, BlitsOutsideTheTextureAreNotPlanned)
{
    std::vector<SdlTexelRow> rows(8);
    SdlTexelBlitPlan plan;
    const DDRect clip { 0, 0, 100, 100 };
    // Against 8 x 8 texels: 9 columns from 0, columns 5 to 8, a start at -1, rows 5 to 8, and a
    // blit of no width.
    for (const SdlTexelBlit& blit : { SdlTexelBlit { { 0, 0, 9, 4 }, 0, 0 }, SdlTexelBlit { { 0, 0, 4, 4 }, 5, 0 },
             SdlTexelBlit { { 0, 0, 4, 4 }, -1, 0 }, SdlTexelBlit { { 0, 0, 4, 4 }, 0, 5 },
             SdlTexelBlit { { 3, 0, 3, 4 }, 0, 0 } })
        EXPECT_FALSE(PlanTexelBlit(blit, 8, 8, rows.data(), false, 1, clip, plan));
    // The one plan went through all the refused calls, so none of them may have left a part in it.
    EXPECT_TRUE(plan.mCopies.empty());
    EXPECT_TRUE(plan.mDrawn.empty());
}

// Random textures of clear, opaque and translucent blocks, blitted in part
// under random clips: every pixel whose texel blends anything in is copied
// or drawn, none twice, and only opaque texels are copied, each to its own
// pixel inside the clip.
TEST(SdlTexelBlit, CopiesAndDrawsCoverEachPixelThatMattersOnce)
{
    // The fixed seed makes a failing round come back on the next run.
    std::mt19937 random(7);
    int copied = 0;
    for (int round = 0; round < 300; ++round) {
        const int width = 1 + static_cast<int>(random() % 90);
        const int height = 1 + static_cast<int>(random() % 90);
        std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
        const int block = 1 + static_cast<int>(random() % 12);
        for (int by = 0; by < height; by += block)
            for (int bx = 0; bx < width; bx += block) {
                const uint32_t kind = random() % 4;
                for (int y = by; y < std::min(by + block, height); ++y)
                    for (int x = bx; x < std::min(bx + block, width); ++x) {
                        // Half the kinds are opaque, which gives runs worth copying; kind 2 draws
                        // a new alpha for each texel, so it can also hit 0 or 255.
                        const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? random() % 256 : 255;
                        texels[static_cast<size_t>(y) * width + x] = Alpha(a);
                    }
            }
        std::vector<SdlTexelRow> rows;
        for (int y = 0; y < height; ++y)
            rows.push_back(MeasureTexelRow(texels.data() + static_cast<size_t>(y) * width, width));
        SdlTexelBlit blit;
        const int w = 1 + static_cast<int>(random() % width);
        const int h = 1 + static_cast<int>(random() % height);
        // The + 1 lets the part touch the far edge and keeps the modulus above zero when w equals
        // width.
        blit.mTexelX = static_cast<int>(random() % (width - w + 1));
        blit.mTexelY = static_cast<int>(random() % (height - h + 1));
        const int left = static_cast<int>(random() % 40) - 20;
        const int top = static_cast<int>(random() % 40) - 20;
        blit.mPixels = { left, top, left + w, top + h };
        const DDRect clip { static_cast<int>(random() % 30) - 10, static_cast<int>(random() % 30) - 10,
            40 + static_cast<int>(random() % 80), 40 + static_cast<int>(random() % 80) };
        const bool opaque = random() % 4 == 0;
        const int margin = 1 + static_cast<int>(random() % 2);
        SdlTexelBlitPlan plan;
        // The blit always lies within the texture here but may miss the clip: with left -20 and w
        // 1 it ends before any clip begins. It must be accepted all the same.
        ASSERT_TRUE(PlanTexelBlit(blit, width, height, rows.data(), opaque, margin, clip, plan));

        // Times each pixel of the blit is written; -1 outside the blit.
        std::vector<int> writes(static_cast<size_t>(w) * h, 0);
        // The bounds are asserted before writes is indexed. A failed ASSERT leaves only this
        // lambda, not the test.
        auto mark = [&](const SdlTexelBlit& part, bool isCopy) {
            ASSERT_GE(part.mPixels.mLeft, blit.mPixels.mLeft);
            ASSERT_GE(part.mPixels.mTop, blit.mPixels.mTop);
            ASSERT_LE(part.mPixels.mRight, blit.mPixels.mRight);
            ASSERT_LE(part.mPixels.mBottom, blit.mPixels.mBottom);
            ASSERT_GT(part.mPixels.Width(), 0);
            ASSERT_GT(part.mPixels.Height(), 0);
            // The texels are the blit's own for those pixels.
            EXPECT_EQ(part.mTexelX - blit.mTexelX, part.mPixels.mLeft - blit.mPixels.mLeft);
            EXPECT_EQ(part.mTexelY - blit.mTexelY, part.mPixels.mTop - blit.mPixels.mTop);
            for (int y = part.mPixels.mTop; y < part.mPixels.mBottom; ++y)
                for (int x = part.mPixels.mLeft; x < part.mPixels.mRight; ++x) {
                    const int tx = blit.mTexelX + x - blit.mPixels.mLeft;
                    const int ty = blit.mTexelY + y - blit.mPixels.mTop;
                    // Only copies have to be clipped already; a drawn part may reach past the
                    // clip.
                    if (isCopy) {
                        EXPECT_TRUE(x >= clip.mLeft && x < clip.mRight && y >= clip.mTop && y < clip.mBottom);
                        // An opaque blit ignores alpha, so it may copy any texel.
                        if (!opaque) {
                            EXPECT_EQ(texels[static_cast<size_t>(ty) * width + tx] >> 24, 255u);
                        }
                    }
                    ++writes[static_cast<size_t>(y - blit.mPixels.mTop) * w + (x - blit.mPixels.mLeft)];
                }
        };
        for (const SdlTexelBlit& part : plan.mCopies)
            mark(part, true);
        for (const SdlTexelBlit& part : plan.mDrawn)
            mark(part, false);
        if (opaque) {
            EXPECT_TRUE(plan.mDrawn.empty());
        }
        copied += plan.mCopies.empty() ? 0 : 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int px = blit.mPixels.mLeft + x;
                const int py = blit.mPixels.mTop + y;
                const bool inClip = px >= clip.mLeft && px < clip.mRight && py >= clip.mTop && py < clip.mBottom;
                const int n = writes[static_cast<size_t>(y) * w + x];
                // This holds outside the clip too. A translucent texel drawn twice would blend
                // twice.
                ASSERT_LE(n, 1) << "round " << round;
                const uint32_t alpha
                    = texels[static_cast<size_t>(blit.mTexelY + y) * width + blit.mTexelX + x] >> 24;
                // Clear texels in the clip may be drawn or left out, as they change nothing.
                if (inClip && (opaque || alpha != 0)) {
                    ASSERT_EQ(n, 1) << "round " << round << " pixel " << px << "," << py;
                }
            }
    }
    // The cases include copies at all.
    EXPECT_GT(copied, 50);
}

} // namespace
