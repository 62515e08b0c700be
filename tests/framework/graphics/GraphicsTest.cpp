/*
 * Checks how Graphics turns drawing requests into calls on its destination image. Most tests draw
 * into a recording image and compare the entries of mCalls, so they check positions, source parts
 * and the chosen slot rather than pixels. On the way a position gets the translation added, the
 * clip rectangle cuts the destination and the source part together, and the remaining arguments
 * pick the slot. Entries pile up in mCalls over a whole test, so the expected counts and indexes
 * depend on the order of the draws before them.
 */
#include "framework/graphics/Graphics.h"
#include "support/RecordingImage.h"
#include "framework/geometry/Transform2D.h"

#include <gtest/gtest.h>

using Kolvi::Color;
using Kolvi::Graphics;
using Kolvi::Image;
using Kolvi::Rect;

namespace {

// Sets only the size and the cel grid, which is all these tests need because they look at call
// arguments and not at pixels. With the default grid of 1 x 1 the whole image is a single cel.
Image MakeSource(int width, int height, int columns = 1, int rows = 1)
{
    Image image;
    image.mWidth = width;
    image.mHeight = height;
    image.mCols = columns;
    image.mRows = rows;
    return image;
}

} // namespace

TEST(Graphics, WithoutImageDrawsIntoTheDummyWithAnEmptyClip)
{
    Graphics g;
    EXPECT_EQ(g.mDestImage, &Kolvi::gDummyImage);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
}

TEST(Graphics, StartsFromTheDocumentedState)
{
    // Width and height differ so that a clip rectangle with the two swapped would fail.
    RecordingImage dest(100, 80);
    Graphics g(&dest);
    EXPECT_EQ(g.mDestImage, &dest);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 80));
    EXPECT_EQ(g.mColor, Color(0, 0, 0, 255));
    EXPECT_EQ(g.mFont, nullptr);
    EXPECT_EQ(g.mDrawMode, 0);
    EXPECT_FALSE(g.mColorizeImages);
    EXPECT_FALSE(g.mFastStretch);
    EXPECT_TRUE(g.mColorEscapes);
    EXPECT_FALSE(g.mLinearFilter);
    EXPECT_TRUE(g.mStateStack.empty());
}

TEST(Graphics, FillRectWithAlphaZeroMakesNoCallButDrawLineStillDoes)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    // Only the alpha is zero. FillRect and DrawRect stop on it, while DrawLine hands its call on
    // regardless of the colour.
    g.SetColor(Color(255, 0, 0, 0));
    g.FillRect(1, 2, 3, 4);
    g.DrawRect(1, 2, 3, 4);
    EXPECT_TRUE(dest.mCalls.empty());
    g.DrawLine(1, 2, 30, 40);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0].mSlot, "DrawLine");
}

TEST(Graphics, FillRectIsTranslatedClippedAndCalledEvenWhenNothingIsLeft)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.Translate(5, 7);
    g.ClipRect(0, 0, 20, 20); // (5, 7, 20, 20) in the destination
    g.SetDrawMode(1);
    // Translated to (15, 17, 30, 5). The clip ends at x = 25, which leaves 10 columns, and at y =
    // 27, which leaves all 5 rows.
    g.FillRect(10, 10, 30, 5);
    // Lands at (55, 57), outside the clip. The call is still made, with an all-zero rectangle, so
    // a destination's FillRect has to accept an empty one.
    g.FillRect(50, 50, 5, 5);
    ASSERT_EQ(dest.mCalls.size(), 2u);
    EXPECT_EQ(dest.mCalls[0].mRect, Rect(15, 17, 10, 5));
    EXPECT_EQ(dest.mCalls[0].mDrawMode, 1);
    EXPECT_EQ(dest.mCalls[1].mRect, Rect(0, 0, 0, 0));
}

TEST(Graphics, PositionsAreTruncatedTowardZero)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    // A negative fraction tells truncation from flooring: -0.75 becomes 0, where flooring would
    // give -1. The 2.5 below becomes 2.
    g.mTransX = -0.75f;
    g.mTransY = 2.5f;
    g.FillRect(0, 0, 4, 4);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0].mRect, Rect(0, 2, 4, 4));
}

TEST(Graphics, PopStateOnAnEmptyStackChangesNothing)
{
    RecordingImage dest(50, 50);
    Graphics g(&dest);
    g.SetColor(Color(1, 2, 3, 4));
    g.Translate(3, 4);
    // Nothing has been pushed yet, so the colour and translation set above must survive this call.
    g.PopState();
    EXPECT_EQ(g.mColor, Color(1, 2, 3, 4));
    EXPECT_EQ(g.mTransX, 3.0f);

    // From here the pop has a matching push, and must bring back colour, translation and clip
    // together and leave the stack empty again.
    g.PushState();
    g.SetColor(Color::White);
    g.Translate(10, 10);
    g.ClipRect(0, 0, 5, 5);
    g.PopState();
    EXPECT_EQ(g.mColor, Color(1, 2, 3, 4));
    EXPECT_EQ(g.mTransX, 3.0f);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 50, 50));
    EXPECT_TRUE(g.mStateStack.empty());
}

TEST(Graphics, CopiesTakeTheStateButStartWithAnEmptyStack)
{
    RecordingImage dest(50, 50);
    Graphics g(&dest);
    g.SetColor(Color(9, 8, 7));
    // Two saved states make the source's stack non-empty, so the empty stacks below show that
    // saved states are not carried over, either by the copy constructor or by Create.
    g.PushState();
    g.PushState();
    Graphics copy(g);
    EXPECT_TRUE(copy.mStateStack.empty());
    EXPECT_EQ(copy.mColor, Color(9, 8, 7));
    EXPECT_EQ(copy.mDestImage, &dest);
    Graphics* created = g.Create();
    EXPECT_TRUE(created->mStateStack.empty());
    EXPECT_EQ(created->mColor, Color(9, 8, 7));
    // Create hands back an object the caller owns and must delete.
    delete created;
}

TEST(Graphics, ClipRectNarrowsAndAnEmptyIntersectionIsAllZeros)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.Translate(10, 0);
    // The translation moves the left edge to -10 and the right edge to 40, so 0..40 remains
    // across. Down, 5..205 is cut at the image height of 100, which leaves 95 rows.
    g.ClipRect(-20, 5, 50, 200);
    EXPECT_EQ(g.mClipRect, Rect(0, 5, 40, 95));
    // At (210, 200) nothing overlaps the current clip. The result is (0, 0, 0, 0) and not an empty
    // rectangle at some other position, so it can be compared directly.
    g.ClipRect(200, 200, 5, 5);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 0, 0));
    g.SetColor(Color::White);
    // Unlike FillRect, which passes on an empty rectangle, a line with nothing left inside the
    // clip makes no call.
    g.DrawLine(0, 0, 50, 50);
    EXPECT_EQ(dest.Count("DrawLine"), 0);
}

TEST(Graphics, DrawRectInsideTheClipIsOneOutlineOfSixBySix)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.SetColor(Color::White);
    g.DrawRect(10, 10, 5, 5);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0].mSlot, "DrawRect");
    EXPECT_EQ(dest.mCalls[0].mRect, Rect(10, 10, 5, 5)); // covers (10,10)..(15,15)

    // The base outline shows what the slot covers: 6 x 6 pixels.
    struct Fills : Image {
        std::vector<Rect> mFills;
        void FillRect(const Rect& r, const Color&, int) override { mFills.push_back(r); }
    } fills;
    // Calls the base class's outline directly. Its fills go through the virtual FillRect and so
    // end up in mFills.
    fills.Image::DrawRect(dest.mCalls[0].mRect, Color::White, 0);
    EXPECT_EQ(fills.mFills[0], Rect(10, 10, 6, 1));
    // The bottom row is at 10 + 5 = 15 and not 14, because the outline includes the pixel at x +
    // width and y + height.
    EXPECT_EQ(fills.mFills[1], Rect(10, 15, 6, 1));
}

TEST(Graphics, PartlyClippedDrawRectIsFourFillsInCallerCoordinates)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.SetColor(Color::White);
    g.Translate(2, 3);
    g.ClipRect(-2, -3, 14, 100); // (0, 0, 14, 100) in the destination
    g.DrawRect(10, 10, 5, 5); // outline (12, 13, 6, 6) crosses x = 14
    ASSERT_EQ(dest.mCalls.size(), 4u);
    for (const DrawCall& call : dest.mCalls)
        EXPECT_EQ(call.mSlot, "FillRect");
    // The outline spans columns 12..17 and the clip ends before 14, so only columns 12 and 13 of
    // the top row remain.
    EXPECT_EQ(dest.mCalls[0].mRect, Rect(12, 13, 2, 1));
    EXPECT_EQ(dest.mCalls[1].mRect, Rect(12, 18, 2, 1));
    // The left side runs over rows 14..17, between the top row 13 and the bottom row 18. No corner
    // is filled twice, which would show with a translucent colour.
    EXPECT_EQ(dest.mCalls[2].mRect, Rect(12, 14, 1, 4));
    EXPECT_EQ(dest.mCalls[3].mRect, Rect(0, 0, 0, 0)); // the right side lies outside
}

TEST(Graphics, DrawLineIsCutToTheClipRectangle)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.ClipRect(10, 10, 20, 20);
    // The clip covers pixels 10..29, so the diagonal is cut to end on the last pixel inside, 29,
    // and not on the edge value 30.
    g.DrawLine(0, 0, 40, 40);
    g.DrawLine(0, 50, 5, 60); // wholly left
    // Starts at x = 30, one past the last column inside the clip, and only moves further right, so
    // no call is made.
    g.DrawLine(30, 0, 35, 5); // at or right of the right edge
    ASSERT_EQ(dest.mCalls.size(), 1u);
    const double* p = dest.mCalls[0].mLine;
    EXPECT_DOUBLE_EQ(p[0], 10);
    EXPECT_DOUBLE_EQ(p[1], 10);
    EXPECT_DOUBLE_EQ(p[2], 29);
    EXPECT_DOUBLE_EQ(p[3], 29);
}

TEST(Graphics, DrawImageClipsTheSourceWithTheDestination)
{
    RecordingImage dest(100, 100);
    Image source = MakeSource(20, 10);
    Graphics g(&dest);
    g.ClipRect(5, 4, 100, 100);
    // The image starts 3 columns left of the clip and 4 rows above it. Those are dropped from the
    // source too, so 20 x 10 shrinks to 17 x 6 starting at (3, 4).
    g.DrawImage(&source, 2, 0);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0].mSlot, "Blit");
    EXPECT_EQ(dest.mCalls[0].mX, 5);
    EXPECT_EQ(dest.mCalls[0].mY, 4);
    EXPECT_EQ(dest.mCalls[0].mSourceRect, Rect(3, 4, 17, 6));
    // Colorizing is off by default, so the image is drawn with white although the current colour
    // is black.
    EXPECT_EQ(dest.mCalls[0].mColor, Color::White);

    g.SetColorizeImages(true);
    g.SetColor(Color(1, 2, 3, 4));
    // Makes no call, so the second entry below belongs to the draw after it.
    g.DrawImage(&source, 200, 0); // fully clipped
    g.DrawImage(&source, 10, 10);
    ASSERT_EQ(dest.mCalls.size(), 2u);
    EXPECT_EQ(dest.mCalls[1].mColor, Color(1, 2, 3, 4));
}

TEST(Graphics, SourceRectanglesOutsideTheImageDrawNothing)
{
    RecordingImage dest(100, 100);
    Image source = MakeSource(20, 10);
    Graphics g(&dest);
    // 15 + 6 = 21 passes the width of 20. A source part that sticks out is refused whole, not
    // trimmed to fit; the three after it stick out below, to the left and above.
    g.DrawImage(&source, 0, 0, Rect(15, 0, 6, 10));
    g.DrawImage(&source, 0, 0, Rect(0, 5, 20, 6));
    g.DrawImage(&source, 0, 0, Rect(-5, 0, 5, 5));
    g.DrawImageMirrored(&source, 0, 0, Rect(0, -1, 5, 5), true);
    EXPECT_TRUE(dest.mCalls.empty());
    // 15 + 5 = 20 and 5 + 5 = 10 end exactly on the image's edges, which is still allowed.
    g.DrawImage(&source, 0, 0, Rect(15, 5, 5, 5));
    EXPECT_EQ(dest.mCalls.size(), 1u);
}

TEST(Graphics, MirroredBlitLosesColumnsFromTheSourceRight)
{
    RecordingImage dest(100, 100);
    Image source = MakeSource(20, 10);
    Graphics g(&dest);
    g.ClipRect(5, 0, 100, 100);
    // In a mirrored image the leftmost screen columns show the rightmost source columns. Losing 3
    // columns on the left therefore removes source columns 17..19 and keeps 0..16, while the plain
    // draw below loses columns 0..2.
    g.DrawImageMirrored(&source, 2, 0, true); // starts 3 px left of the clip
    g.DrawImageMirrored(&source, 2, 0, false);
    ASSERT_EQ(dest.mCalls.size(), 2u);
    EXPECT_EQ(dest.mCalls[0].mSlot, "BlitMirrored");
    EXPECT_EQ(dest.mCalls[0].mX, 5);
    EXPECT_EQ(dest.mCalls[0].mSourceRect, Rect(0, 0, 17, 10));
    EXPECT_EQ(dest.mCalls[1].mSlot, "Blit");
    EXPECT_EQ(dest.mCalls[1].mSourceRect, Rect(3, 0, 17, 10));
}

TEST(Graphics, MirroredCelSubpixelTruncatesTowardZero)
{
    RecordingImage dest(100, 100);
    Image source = MakeSource(40, 10, 4, 1);
    Graphics g(&dest);
    g.Translate(10, 20);
    // The offset is truncated before the translation is added: -0.7 becomes 0, then 0 + 10 = 10.
    // Adding first would give 9.3 and so 9.
    g.DrawImageCelSubpixel(&source, -0.7f, 0.0f, 2, 0, true);
    g.DrawImageCelSubpixel(&source, -0.7f, 0.5f, 2, 0, false);
    ASSERT_EQ(dest.mCalls.size(), 2u);
    EXPECT_EQ(dest.mCalls[0].mSlot, "BlitMirrored");
    EXPECT_EQ(dest.mCalls[0].mX, 10);
    EXPECT_EQ(dest.mCalls[0].mY, 20);
    // Cels are 40 / 4 = 10 pixels wide, so column 2 starts at x = 20.
    EXPECT_EQ(dest.mCalls[0].mSourceRect, Rect(20, 0, 10, 10));
    EXPECT_EQ(dest.mCalls[1].mSlot, "BlitSubpixel");
    // Without mirroring the fraction is kept: -0.7 + 10 = 9.3.
    EXPECT_FLOAT_EQ(dest.mCalls[1].mFX, 9.3f);
    EXPECT_FLOAT_EQ(dest.mCalls[1].mFY, 20.5f);
}

TEST(Graphics, CelsOutsideTheGridDrawNothing)
{
    RecordingImage dest(200, 200);
    Image source = MakeSource(40, 20, 4, 2);
    Graphics g(&dest);
    // A single index counts along the rows: with 4 columns, 5 % 4 = 1 is the column and 5 / 4 = 1
    // the row.
    g.DrawImageCel(&source, 0, 0, 5);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0].mSourceRect, Rect(10, 10, 10, 10)); // column 1, row 1

    // Each pair lies one step outside a different side of the 4 x 2 grid.
    const int cases[][2] = { { -1, 0 }, { 4, 0 }, { 0, -1 }, { 0, 2 } };
    for (const auto& cel : cases) {
        g.DrawImageCel(&source, 0, 0, cel[0], cel[1]);
        g.DrawImageRotatedCel(&source, 0, 0, cel[0], cel[1], 1.0, 0, 0);
        g.DrawImageCelSubpixel(&source, 0, 0, cel[0], cel[1], true);
        g.DrawImageTransformedCel(&source, 0, 0, cel[0], cel[1], Kolvi::Transform2D());
    }
    // 4 x 2 = 8 is the first index past the grid.
    g.DrawImageCel(&source, 0, 0, 8);
    g.DrawImageCel(&source, 0, 0, -1);
    EXPECT_EQ(dest.mCalls.size(), 1u);
}

TEST(Graphics, StretchedSubpixelRotatedAndMatrixPassTheirArguments)
{
    RecordingImage dest(100, 100);
    Image source = MakeSource(20, 10);
    Graphics g(&dest);
    g.Translate(1, 2);
    g.SetFastStretch(true);
    g.SetLinearFilter(true);
    g.DrawImageStretched(&source, Rect(3, 4, 50, 60), Rect(1, 1, 5, 5));
    g.DrawImageSubpixel(&source, 0.25f, 0.5f);
    // A null source part stands for the whole image. With no centre given, the image turns about
    // its middle, (10, 5) for 20 x 10.
    g.DrawImageRotated(&source, 5.0f, 6.0f, 0.5, nullptr);
    const Rect part(0, 0, 7, 5);
    g.DrawImageRotated(&source, 5, 6, 1.5, 2, 3, &part);
    Kolvi::Matrix3 m;
    m.Scale(2, 2);
    g.DrawImageMatrix(&source, m, part, 10.5f, 11.0f);
    ASSERT_EQ(dest.mCalls.size(), 5u);

    EXPECT_EQ(dest.mCalls[0].mRect, Rect(4, 6, 50, 60));
    EXPECT_EQ(dest.mCalls[0].mSourceRect, Rect(1, 1, 5, 5));
    // The flag of a stretch carries the fast-stretch setting; for the matrix draw checked last it
    // carries the linear filter.
    EXPECT_TRUE(dest.mCalls[0].mFlag);
    EXPECT_EQ(dest.mCalls[0].mClip, Rect(0, 0, 100, 100));

    EXPECT_FLOAT_EQ(dest.mCalls[1].mFX, 1.25f);
    EXPECT_FLOAT_EQ(dest.mCalls[1].mFY, 2.5f);
    EXPECT_EQ(dest.mCalls[1].mSourceRect, Rect(0, 0, 20, 10));

    EXPECT_FLOAT_EQ(dest.mCalls[2].mFX, 6.0f);
    EXPECT_FLOAT_EQ(dest.mCalls[2].mCenterX, 10.0f);
    EXPECT_FLOAT_EQ(dest.mCalls[2].mCenterY, 5.0f);

    EXPECT_EQ(dest.mCalls[3].mSourceRect, part);
    EXPECT_FLOAT_EQ(dest.mCalls[3].mFY, 8.0f);
    EXPECT_FLOAT_EQ(dest.mCalls[3].mCenterX, 2.0f);
    EXPECT_DOUBLE_EQ(dest.mCalls[3].mAngle, 1.5);

    EXPECT_EQ(dest.mCalls[4].mSlot, "BlitMatrix");
    EXPECT_FLOAT_EQ(dest.mCalls[4].mFX, 11.5f);
    EXPECT_FLOAT_EQ(dest.mCalls[4].mMatrix.m[0][0], 2.0f);
    EXPECT_TRUE(dest.mCalls[4].mFlag);
}

TEST(Graphics, RotationCentreOfHalfSizesIsTruncated)
{
    RecordingImage dest(100, 100);
    // Odd sizes are needed to see the truncation: 21 / 2 = 10.5 gives 10 and 11 / 2 = 5.5 gives 5.
    Image source = MakeSource(21, 11);
    Graphics g(&dest);
    g.DrawImageRotated(&source, 0.0f, 0.0f, 1.0, nullptr);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_FLOAT_EQ(dest.mCalls[0].mCenterX, 10.0f);
    EXPECT_FLOAT_EQ(dest.mCalls[0].mCenterY, 5.0f);
}

TEST(Graphics, TransformedComplexOrSubpixelOn3DGoesThroughTheMatrix)
{
    Image source = MakeSource(20, 10);
    const Rect part(0, 0, 20, 10);

    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.Translate(1, 1);
    Kolvi::Transform2D complex;
    complex.RotateRad(0.5f);
    complex.Scale(2, 2); // rotation and scale together need the matrix
    ASSERT_TRUE(complex.mComplex);
    // Subpixel is off and the destination is not a 3D one, so the complex transform alone selects
    // the matrix here.
    g.DrawImageTransformed(&source, complex, part, 30, 40, false);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0].mSlot, "BlitMatrix");
    EXPECT_FLOAT_EQ(dest.mCalls[0].mFX, 31.0f);
    EXPECT_FLOAT_EQ(dest.mCalls[0].mFY, 41.0f);

    Recording3DImage screen(100, 100);
    Graphics onScreen(&screen);
    Kolvi::Transform2D plain;
    // An unchanged transform still takes the matrix when subpixel is asked for on a 3D
    // destination. The next two draws remove one condition each: without subpixel it is a plain
    // Blit, and without 3D a BlitSubpixel.
    onScreen.DrawImageTransformed(&source, plain, part, 30, 40, true);
    onScreen.DrawImageTransformed(&source, plain, part, 30, 40, false);
    screen.m3D = false;
    onScreen.DrawImageTransformed(&source, plain, part, 30, 40, true);
    ASSERT_EQ(screen.mCalls.size(), 3u);
    EXPECT_EQ(screen.mCalls[0].mSlot, "BlitMatrix");
    EXPECT_EQ(screen.mCalls[1].mSlot, "Blit");
    EXPECT_EQ(screen.mCalls[2].mSlot, "BlitSubpixel");
}

TEST(Graphics, TransformedRotationCentresOnTheSourcePart)
{
    RecordingImage dest(200, 200);
    Image source = MakeSource(20, 10);
    Graphics g(&dest);
    Kolvi::Transform2D t;
    t.mPreTransX = 2;
    t.mPreTransY = 1;
    t.RotateRad(0.5f);
    t.mPostTransX = 3;
    t.mPostTransY = 4;
    const Rect part(0, 0, 20, 10);
    g.DrawImageTransformed(&source, t, part, 100.25f, 50, true);
    g.DrawImageTransformed(&source, t, part, 100.25f, 50, false);
    ASSERT_EQ(dest.mCalls.size(), 2u);
    // centre (10 - 2, 5 - 1); position (x + 3 - 8 + 0.5, y + 4 - 4 + 0.5)
    EXPECT_EQ(dest.mCalls[0].mSlot, "BlitRotated");
    EXPECT_FLOAT_EQ(dest.mCalls[0].mFX, 95.75f);
    EXPECT_FLOAT_EQ(dest.mCalls[0].mFY, 50.5f);
    EXPECT_FLOAT_EQ(dest.mCalls[0].mCenterX, 8.0f);
    EXPECT_FLOAT_EQ(dest.mCalls[0].mCenterY, 4.0f);
    EXPECT_DOUBLE_EQ(dest.mCalls[0].mAngle, 0.5);
    // Without subpixel the same position loses its fraction: 95.75 becomes 95 and 50.5 becomes 50.
    EXPECT_FLOAT_EQ(dest.mCalls[1].mFX, 95.0f);
    EXPECT_FLOAT_EQ(dest.mCalls[1].mFY, 50.0f);
}

TEST(Graphics, TransformedScaleStretchesAroundTheOrigin)
{
    RecordingImage dest(200, 200);
    Image source = MakeSource(20, 10);
    Graphics g(&dest);
    Kolvi::Transform2D t;
    t.Scale(2.0f, 1.5f);
    t.mPostTransX = 5;
    // The position is the centre of the stretched image, so half the scaled size is subtracted
    // from it. Although subpixel is requested, the top edge 50 - 7.5 = 42.5 ends up as 42.
    g.DrawImageTransformed(&source, t, Rect(0, 0, 20, 10), 100, 50, true);
    ASSERT_EQ(dest.mCalls.size(), 1u);
    EXPECT_EQ(dest.mCalls[0].mSlot, "BlitStretched");
    // (105 - 10 x 2, 50 - 5 x 1.5 truncated, 10 x 2 x 2, 5 x 1.5 x 2)
    EXPECT_EQ(dest.mCalls[0].mRect, Rect(85, 42, 40, 15));
}

TEST(Graphics, TransformedPlainDrawsAtMinusHalfWidthPlusAHalf)
{
    RecordingImage dest(200, 200);
    Image source = MakeSource(20, 10);
    Graphics g(&dest);
    Kolvi::Transform2D t;
    t.mPreTransX = 1;
    t.mPostTransY = 2;
    // The pre and post translations are simply added: x is 100.25 + 1 - 10 + 0.5 = 91.75 and y is
    // 50 + 2 - 5 + 0.5 = 47.5. The draw without subpixel truncates these to 91 and 47.
    g.DrawImageTransformed(&source, t, 100.25f, 50); // whole image, subpixel
    g.DrawImageTransformed(&source, t, Rect(0, 0, 20, 10), 100.25f, 50, false);
    ASSERT_EQ(dest.mCalls.size(), 2u);
    EXPECT_EQ(dest.mCalls[0].mSlot, "BlitSubpixel");
    EXPECT_FLOAT_EQ(dest.mCalls[0].mFX, 91.75f);
    EXPECT_FLOAT_EQ(dest.mCalls[0].mFY, 47.5f);
    EXPECT_EQ(dest.mCalls[1].mSlot, "Blit");
    EXPECT_EQ(dest.mCalls[1].mX, 91);
    EXPECT_EQ(dest.mCalls[1].mY, 47);
}

TEST(Graphics, NinePatchOfTheSourceSizeReproducesTheSource)
{
    RecordingImage dest(200, 200);
    // Both sizes divide by three, into pieces of 10 x 11, so a target of the same size needs every
    // piece once and uncut.
    Image source = MakeSource(30, 33);
    Graphics g(&dest);
    g.DrawNinePatch(Rect(0, 0, 30, 33), &source);
    ASSERT_EQ(dest.mCalls.size(), 9u);
    int area = 0;
    for (const DrawCall& call : dest.mCalls) {
        EXPECT_EQ(call.mSlot, "Blit");
        // The target starts at (0, 0), so each piece must land at its own source offset. Together
        // with the area sum below this would show a shifted or missing piece.
        EXPECT_EQ(call.mX, call.mSourceRect.mX);
        EXPECT_EQ(call.mY, call.mSourceRect.mY);
        area += call.mSourceRect.mWidth * call.mSourceRect.mHeight;
    }
    EXPECT_EQ(area, 30 * 33);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 200, 200)); // the caller's state is untouched
}

TEST(Graphics, NinePatchRepeatsEdgePiecesAndCutsTheLast)
{
    RecordingImage dest(200, 200);
    Image source = MakeSource(30, 30);
    Graphics g(&dest);
    g.DrawNinePatch(Rect(0, 0, 30, 30), Rect(5, 5, 55, 30), &source);
    // (55 - 2 x 10) / 10 rounded up: 4 top pieces, the last cut to 5 columns.
    std::vector<DrawCall> top;
    for (const DrawCall& call : dest.mCalls) {
        // Row 5 is the top of the target, and a source x of 10..19 is the middle third, which
        // leaves out the two top corners.
        if (call.mY == 5 && call.mSourceRect.mX >= 10 && call.mSourceRect.mX < 20)
            top.push_back(call);
    }
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(top[0].mX, 15);
    // The pieces start at 15, 25, 35 and 45. The right corner begins at 5 + 55 - 10 = 50, so the
    // last piece has room for only 5 columns.
    EXPECT_EQ(top[3].mX, 45);
    EXPECT_EQ(top[3].mSourceRect, Rect(10, 0, 5, 10));
    // 4 corners, 4 + 4 horizontal edge pieces, 1 + 1 vertical, 4 centre pieces.
    EXPECT_EQ(dest.mCalls.size(), 18u);
}
