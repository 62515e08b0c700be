/*
 * Fills rectangles and draws lines on small surfaces, opaque, translucent and additive, and checks
 * the pixels against hand-worked words or the reference versions Fill, FillAdditive and Line. The
 * fixed cases pin down rounding, saturation, clipping and refused input. The differential test
 * then runs random shapes and colours through each format and kernel level. Both sides have to
 * start from equal pixels, so the surfaces are copied or filled alike before drawing.
 */
#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using Kolvi::Color;
using Kolvi::Rect;
using namespace SurfaceReference;
using namespace SurfaceTest;

TEST(SurfaceFill, OpaqueWhite)
{
    Surface s565(Format565(), 4, 3);
    Kolvi::SurfaceFillRect(s565.Target(), Rect(0, 0, 4, 3), Color::White);
    // The 16-bit fill reaches the full word, unlike the 32-bit one below, which stops one step
    // short of the top.
    EXPECT_EQ(s565.Get(2, 1), 0xFFFFu);

    Surface s32(Format888(), 4, 3);
    s32.FillWith(0xFF123456);
    Kolvi::SurfaceFillRect(s32.Target(), Rect(0, 0, 4, 3), Color::White);
    // 255 per channel comes out as 254, and the top byte is cleared.
    EXPECT_EQ(s32.Get(3, 2), 0x00FEFEFEu);
}

TEST(SurfaceFill, TranslucentBlackOn565)
{
    Surface s(Format565(), 2, 1);
    s.FillWith(0xFFFF);
    Kolvi::SurfaceFillRect(s.Target(), Rect(0, 0, 2, 1), Color(0, 0, 0, 128));
    // Red: (31 x 128 + 31) >> 8 = 15; green (63 x 128 + 63) >> 8 = 31.
    EXPECT_EQ(s.Get(0, 0), (15u << 11) | (31u << 5) | 15u);
}

// Adding nothing is still a write: the pixel goes back without the bits outside its channels. On
// 888, 0xAB123456 turns into 0x00123456.
TEST(SurfaceFill, AdditiveAlphaZeroKeepsChannels)
{
    for (const Format& f : { Format565(), Format888() }) {
        Surface s(f, 3, 2);
        s.FillWith(0xAB123456);
        uint32_t before = s.Get(1, 1);
        Kolvi::SurfaceFillRectAdditive(s.Target(), Rect(0, 0, 3, 2), Color(255, 255, 255, 0));
        uint32_t mask = f.mMask[0] | f.mMask[1] | f.mMask[2];
        EXPECT_EQ(s.Get(1, 1), before & mask) << f.mName;
    }
}

TEST(SurfaceFill, AdditiveWhiteSaturates)
{
    for (const Format& f : AllFormats()) {
        Surface s(f, 3, 2);
        // On 888 the channels start at 0x40, so adding white passes 255 and must be held there.
        // The expected word is full, not the 0xFE per channel of an opaque fill.
        s.FillWith(0x00404040);
        Kolvi::SurfaceFillRectAdditive(s.Target(), Rect(0, 0, 3, 2), Color::White);
        EXPECT_EQ(s.Get(2, 1), f.mMask[0] | f.mMask[1] | f.mMask[2]) << f.mName;
    }
}

TEST(SurfaceFill, CutToTheSurfaceAndNothingOnBadTargets)
{
    Surface s(Format565(), 5, 4);
    s.FillWith(0x1234);
    Surface want = s;
    // Of this rectangle columns 0 to 4 and rows 2 and 3 lie on the surface. The loop below sets
    // just these in the expected copy.
    Kolvi::SurfaceFillRect(s.Target(), Rect(-3, 2, 100, 100), Color::White);
    for (int y = 2; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            want.Set(x, y, 0xFFFF);
    EXPECT_EQ(FirstDifference(s, want), "");

    // A surface of another depth, or masks that disagree with the display's
    // shifts, receive nothing.
    Kolvi::SurfaceTarget target = s.Target();
    target.mPixels.mBitsPerPixel = 24;
    EXPECT_FALSE(target.IsDrawable());
    Kolvi::SurfaceFillRect(target, Rect(0, 0, 5, 4), Color::Black);
    // Fetching the target again restores the depth, so that the wrong shift is the one fault left.
    // Red sits at bit 11 in 565, and a shift of 10 contradicts its mask.
    target = s.Target();
    target.mShift[0] = 10;
    EXPECT_FALSE(target.IsDrawable());
    Kolvi::SurfaceFillRectAdditive(target, Rect(0, 0, 5, 4), Color::White);
    EXPECT_EQ(FirstDifference(s, want), "");
}

TEST(SurfaceFill, ColourFieldsOutsideTheByteAreHeld)
{
    Surface got(Format565(), 3, 3), want(Format565(), 3, 3);
    // 0x7BEF is red 15, green 31, blue 15. It leaves room above and below, so a field that was not
    // held to 0 or 255 would show in its channel.
    got.FillWith(0x7BEF);
    want.FillWith(0x7BEF);
    Kolvi::SurfaceFillRectAdditive(got.Target(), Rect(0, 0, 3, 3), Color(900, -5, 300, 1000));
    FillAdditive(want, Rect(0, 0, 3, 3), Color(255, 0, 255, 255));
    EXPECT_EQ(FirstDifference(got, want), "");
}

TEST(SurfaceLine, OpaqueWhite)
{
    Surface s565(Format565(), 10, 10);
    Kolvi::SurfaceDrawLine(s565.Target(), 1, 1, 6, 4, Color::White, false);
    // A line's white is one step below the top in each channel, so it differs from the 0xFFFF of
    // an opaque fill on the same format.
    EXPECT_EQ(s565.Get(1, 1), 0xF7DEu); // red 30, green 62, blue 30
    Surface s32(Format888(), 10, 10);
    s32.FillWith(0xFF000000);
    Kolvi::SurfaceDrawLine(s32.Target(), 1, 1, 6, 4, Color::White, false);
    EXPECT_EQ(s32.Get(1, 1), 0x00FEFEFEu);
}

TEST(SurfaceLine, WalksFromTheSmallerEndAndStaysInTheBox)
{
    Surface got(Format888(), 12, 12), want(Format888(), 12, 12);
    // Along y, drawn from (8.5, 10.2) upwards to (2.25, 0.5).
    Kolvi::SurfaceDrawLine(got.Target(), 2.25, 0.5, 8.5, 10.2, Color(255, 0, 0, 255), false);
    Line(want, 2.25, 0.5, 8.5, 10.2, Color(255, 0, 0, 255), false);
    EXPECT_EQ(FirstDifference(got, want), "");
    EXPECT_EQ(got.Get(2, 0), 0x00FE0000u);
    int drawn = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            drawn += got.Get(x, y) != 0;
    // The line is 9.7 high and 6.25 wide, so it steps along y with about a pixel a row. The count
    // shows that the two surfaces do not agree merely by being empty.
    EXPECT_GE(drawn, 10);
}

TEST(SurfaceLine, EndsOffTheSurfaceAreSkippedAndHugeOnesIgnored)
{
    Surface got(Format565(), 8, 8), want(Format565(), 8, 8);
    Kolvi::SurfaceDrawLine(got.Target(), -5.5, -3, 20, 9.5, Color::White, true);
    Line(want, -5.5, -3, 20, 9.5, Color::White, true);
    EXPECT_EQ(FirstDifference(got, want), "");
    Surface before = got;
    // Such ends cannot be converted to int, where C++ leaves the result undefined, so the line has
    // to be dropped before any pixel position is worked out. The same goes for the NaN below.
    Kolvi::SurfaceDrawLine(got.Target(), -1e300, 0, 1e300, 1, Color::White, false);
    Kolvi::SurfaceDrawLine(got.Target(), 0, 0, std::nan(""), 1, Color::White, false);
    EXPECT_EQ(FirstDifference(got, before), "");
}

TEST(SurfaceFillLineDifferential, MatchesTheReference)
{
    DrawReference::Material random(1201);
    int drawnRounds = 0;
    for (const Format& f : AllFormats()) {
        for (Kolvi::PixelKernelLevel level : DrawTest::KernelLevels()) {
            DrawTest::KernelLevelScope scope(level);
            for (int round = 0; round < 60; ++round) {
                int w = random.Between(1, 37), h = random.Between(1, 19);
                Surface got(f, w, h, random.Between(0, 5));
                got.Randomise(random);
                Surface want = got;
                Surface before = got;
                Color c = random.Colour();
                // Values 0 and 1 are the plain and the additive fill, 2 and 3 the plain and the
                // additive line.
                int op = random.Next(4);
                if (op < 2) {
                    Rect r = random.Part(w, h);
                    if (op == 0) {
                        Kolvi::SurfaceFillRect(got.Target(), r, c);
                        Fill(want, r, c);
                    } else {
                        Kolvi::SurfaceFillRectAdditive(got.Target(), r, c);
                        FillAdditive(want, r, c);
                    }
                } else {
                    // The scale maps 0 to -2 and 1 to w + 2, so line ends fall up to two pixels
                    // outside the surface and the skipping of hidden pixels is tested too.
                    double x1 = random.Unit() * (w + 4) - 2, y1 = random.Unit() * (h + 4) - 2;
                    double x2 = random.Unit() * (w + 4) - 2, y2 = random.Unit() * (h + 4) - 2;
                    bool additive = op == 3;
                    Kolvi::SurfaceDrawLine(got.Target(), x1, y1, x2, y2, c, additive);
                    Line(want, x1, y1, x2, y2, c, additive);
                }
                std::string difference = FirstDifference(got, want);
                ASSERT_EQ(difference, "") << DrawTest::LevelName(level) << " round " << round << " op " << op;
                drawnRounds += got.mBytes != before.mBytes ? 1 : 0;
            }
        }
    }
    // Single rounds may change nothing, for instance with a fully transparent colour, so a total
    // is asked for and not a change in each round.
    EXPECT_GT(drawnRounds, 400);
}
