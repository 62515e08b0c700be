/*
 * Checks what the Image base class provides by itself: default values, outline and scan-line
 * helpers built on FillRect, and copying. A subclass overrides FillRect to record rectangles, so
 * the helpers can be compared by the exact fills they make and their order.
 */
#include "framework/graphics/Image.h"

#include <gtest/gtest.h>

#include <vector>

using Kolvi::Color;
using Kolvi::Image;
using Kolvi::Rect;

namespace {

// Records the fills the base helpers make.
class FillRecorder : public Image {
public:
    std::vector<Rect> mFills;
    void FillRect(const Rect& rect, const Color&, int) override { mFills.push_back(rect); }
};

} // namespace

TEST(Image, Defaults)
{
    Image image;
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    EXPECT_EQ(image.GetCelRows(), 1);
    EXPECT_EQ(image.GetCelCols(), 1);
    EXPECT_EQ(image.GetAnimation(), nullptr);
    // The base class does not fill polygons and reports this with false.
    EXPECT_FALSE(image.FillPolygon(nullptr, 0, Rect(), Color::White, 0, 0, 0));
}

TEST(Image, DrawRectIsFourFills)
{
    FillRecorder image;
    // The outline includes the far edges, columns 10 to 15 and rows 20 to 23, hence fills 6 wide
    // for a width of 5. The sides start one row down and are 3 - 1 = 2 high, so no corner is
    // filled twice.
    image.DrawRect(Rect(10, 20, 5, 3), Color::White, 0);
    std::vector<Rect> expected = {{10, 20, 6, 1}, {10, 23, 6, 1}, {10, 21, 1, 2}, {15, 21, 1, 2}};
    EXPECT_EQ(image.mFills, expected);

    image.mFills.clear();
    // With height 0 the top and bottom fall on the same row and the sides get height -1. The
    // helper passes these on as they are, so a FillRect override must accept a negative height.
    image.DrawRect(Rect(1, 2, 4, 0), Color::White, 0);
    expected = {{1, 2, 5, 1}, {1, 2, 5, 1}, {1, 3, 1, -1}, {5, 3, 1, -1}};
    EXPECT_EQ(image.mFills, expected);
}

TEST(Image, FillScanLinesFillsEachSpanInOrder)
{
    FillRecorder image;
    // A span lists its row first, then x and width: {5, 1, 3} becomes the rectangle (1, 5, 3, 1).
    // Empty spans and negative positions reach FillRect unchanged.
    const Kolvi::Span spans[] = {{5, 1, 3}, {2, 7, 0}, {6, -1, 4}};
    image.FillScanLines(spans, 3, Color::Black, 1);
    std::vector<Rect> expected = {{1, 5, 3, 1}, {7, 2, 0, 1}, {-1, 6, 4, 1}};
    EXPECT_EQ(image.mFills, expected);
}

TEST(Image, CopiesTakeADeepAnimation)
{
    Image source;
    source.mWidth = 40;
    source.mHeight = 30;
    source.mRows = 3;
    source.mCols = 4;
    source.mAnimation = std::make_unique<Kolvi::CelAnimation>();
    source.mAnimation->mFrameMap = {1, 2};

    Image copy(source);
    // Cel sizes follow from the grid: 40 / 4 columns and 30 / 3 rows both give 10.
    EXPECT_EQ(copy.GetWidth(), 40);
    EXPECT_EQ(copy.GetCelWidth(), 10);
    EXPECT_EQ(copy.GetCelHeight(), 10);
    ASSERT_NE(copy.GetAnimation(), nullptr);
    EXPECT_NE(copy.GetAnimation(), source.GetAnimation());
    EXPECT_EQ(copy.GetAnimation()->mFrameMap, source.mAnimation->mFrameMap);

    Image other;
    other.mWidth = 7;
    other.mAnimation = std::make_unique<Kolvi::CelAnimation>();
    // A source without an animation clears the one already held instead of leaving it in place.
    other.CopyAttributes(Image());
    EXPECT_EQ(other.GetAnimation(), nullptr);
    other.CopyAttributes(source);
    EXPECT_EQ(other.GetWidth(), 7); // the size is not an attribute
    EXPECT_EQ(other.GetCelRows(), 3);
    EXPECT_EQ(other.GetCelCols(), 4);
    ASSERT_NE(other.GetAnimation(), nullptr);
    EXPECT_EQ(other.GetAnimation()->mFrameMap, source.mAnimation->mFrameMap);
}
