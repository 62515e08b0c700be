/*
 * Checks the stretching blits onto a memory surface: the plain one, which takes one source pixel
 * for each destination pixel, and the filtered one. The small cases use pixels whose colour names
 * their place, so that reading the surface back tells which source pixel landed where. The random
 * rounds compare whole surfaces instead: the plain stretch against a separate reference, the
 * filtered one at each kernel level against the scalar level. For the plain stretch a clip step
 * comes first and turns source, destination and clip into a fractional source part and a
 * whole-pixel destination.
 */
#include "SurfaceTestSupport.h"

#include "framework/graphics/BlitGeometry.h"

#include <gtest/gtest.h>

using DrawReference::Pixels;
using Kolvi::Color;
using Kolvi::Rect;
using Kolvi::RectD;
using namespace SurfaceReference;
using namespace SurfaceTest;

namespace {

// Opaque pixels that name their place: red 10 x column, green 10 x row.
Pixels Labelled(int width, int height)
{
    Pixels p = DrawTest::Uniform(width, height, 0);
    // A label has to fit its byte: 10 x column stays within 255 up to column 25, and the 10 x 10
    // pictures used here reach only 90.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.At(x, y)
                = 0xFF000000u | (static_cast<uint32_t>(10 * x) << 16) | (static_cast<uint32_t>(10 * y) << 8);
    return p;
}

// Undoes the label by whole division, so the channel must come through the draw exactly: 30 gives
// column 3, but 29 would already give 2. The surface must hold red in bits 16 to 23, as Format888
// does.
int SampledColumn(uint32_t pixel)
{
    return static_cast<int>((pixel >> 16) & 0xFF) / 10;
}

// The row comes from bits 8 to 15 under the same condition: green 70 is row 7.
int SampledRow(uint32_t pixel)
{
    return static_cast<int>((pixel >> 8) & 0xFF) / 10;
}

// The stretch of sourceRect onto destRect inside clip, as the image does it.
void Stretch(Surface& s, SourceImage& image, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
    const Color& c, bool additive, bool mirrored)
{
    // Filled by the clip step. The source part is in doubles because a clip edge can fall inside a
    // source pixel.
    RectD srcPart;
    Rect destClip;
    bool any = mirrored ? Kolvi::ClipStretchRectsMirrored(sourceRect, clip, destRect, srcPart, destClip)
                        : Kolvi::ClipStretchRects(sourceRect, clip, destRect, srcPart, destClip);
    // A failed ASSERT returns from this helper only; the calling test goes on and checks a surface
    // that was not drawn.
    ASSERT_TRUE(any);
    Kolvi::SurfaceStretch(s.Target(), image.Words(), destClip, srcPart, c, additive, mirrored);
}

} // namespace

// Twenty columns over ten source columns advance by half a source pixel, and the position is cut
// down to a whole one: destinations 6 and 7 sit at 3.0 and 3.5 and both show column 3. Additive
// drawing gives the same labels because the surface starts at nought.
TEST(SurfaceStretch, DoubleSizeSamplesHalfTheColumn)
{
    SourceImage image(Labelled(10, 10), Format888());
    for (bool additive : { false, true }) {
        Surface s(Format888(), 20, 20);
        s.FillWith(0);
        Stretch(s, image, Rect(0, 0, 20, 20), Rect(0, 0, 10, 10), Rect(0, 0, 20, 20), Color::White, additive,
            false);
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(SampledColumn(s.Get(i, 7)), i / 2) << i;
            EXPECT_EQ(SampledRow(s.Get(3, i)), i / 2) << i;
        }
        // Normal white drawing adds the whole native word: the top byte is the source's alpha.
        EXPECT_EQ(s.Get(0, 0) >> 24, additive ? 0u : 255u);
    }
}

// The clip cuts five destination columns at half a source pixel each, so the source part starts at
// 2.5. That fraction has to survive into the draw: as a 16.16 fixed-point number it is 2.5 x 65536
// = 163840.
TEST(SurfaceStretch, ClipStartsHalfWayIntoASourcePixel)
{
    RectD srcPart;
    Rect destClip;
    ASSERT_TRUE(Kolvi::ClipStretchRects(
        Rect(0, 0, 10, 10), Rect(5, 0, 15, 20), Rect(0, 0, 20, 20), srcPart, destClip));
    EXPECT_EQ(destClip, Rect(5, 0, 15, 20));
    EXPECT_EQ(srcPart.mX, 2.5);
    EXPECT_EQ(static_cast<int>(srcPart.mX * 65536), 163840);

    SourceImage image(Labelled(10, 10), Format565());
    Surface s(Format888(), 20, 20);
    SourceImage image32(Labelled(10, 10), Format888());
    s.FillWith(0);
    Stretch(
        s, image32, Rect(0, 0, 20, 20), Rect(0, 0, 10, 10), Rect(5, 0, 15, 20), Color::White, false, false);
    // Column 4 lies left of the clip and keeps the fill. Column 5 samples 2.5 and shows 2, column
    // 6 samples 3.0 and shows 3; had the start been cut to 2.0, column 6 would sample 2.5 and
    // still show 2.
    EXPECT_EQ(s.Get(4, 0), 0u);
    EXPECT_EQ(SampledColumn(s.Get(5, 0)), 2);
    EXPECT_EQ(SampledColumn(s.Get(6, 0)), 3);
}

// Mirrored, the right end of the destination shows the source's first column. The five columns
// clipped at the destination's left therefore stand for source 7.5 to 10, so the part keeps its
// start at 0 and shrinks to 15 x 0.5 = 7.5 wide.
TEST(SurfaceStretch, MirroredClipComesOffTheSourceLeft)
{
    RectD srcPart;
    Rect destClip;
    ASSERT_TRUE(Kolvi::ClipStretchRectsMirrored(
        Rect(0, 0, 10, 10), Rect(5, 0, 15, 20), Rect(0, 0, 20, 20), srcPart, destClip));
    EXPECT_EQ(srcPart.mX, 0);
    EXPECT_EQ(srcPart.mWidth, 7.5);
    SourceImage image(Labelled(10, 10), Format888());
    for (bool additive : { false, true }) {
        Surface s(Format888(), 20, 20);
        s.FillWith(0);
        Stretch(s, image, Rect(0, 0, 20, 20), Rect(0, 0, 10, 10), Rect(5, 0, 15, 20), Color::White, additive,
            true);
        // Column 19 is the first from the right and samples 0. Column 5 is 14 steps further on, 14
        // x 0.5 = 7, the last one inside the clip.
        EXPECT_EQ(SampledColumn(s.Get(19, 3)), 0);
        EXPECT_EQ(SampledColumn(s.Get(5, 3)), 7);
        EXPECT_EQ(s.Get(4, 3), 0u);
    }
}

TEST(SurfaceStretch, ColourAlphaScalesTheSourceAlpha)
{
    // Source alpha 255 with colour alpha 128 gives a' = 128; alpha 1 gives 0
    // and leaves the destination alone.
    Pixels source = { 2, 1, { 0xFFFFFFFF, 0x01FFFFFF } };
    SourceImage image(source, Format888());
    Surface s(Format888(), 2, 1);
    s.FillWith(0x00000000);
    Kolvi::SurfaceStretch(s.Target(), image.Words(), Rect(0, 0, 2, 1), RectD(0, 0, 2, 1),
        Color(255, 255, 255, 128), false, false);
    // k = 128 per channel: 0xFF x 128 >> 8 = 0x7F.
    EXPECT_EQ(s.Get(0, 0), 0x007F7F7Fu);
    // The fill is not nought here, so a destination left alone can be told from one written with
    // black.
    s.FillWith(0x00123456);
    // Source and destination are both narrowed to the second pixel, the one with alpha 1.
    Kolvi::SurfaceStretch(s.Target(), image.Words(), Rect(1, 0, 1, 1), RectD(1, 0, 1, 1),
        Color(255, 255, 255, 128), false, false);
    EXPECT_EQ(s.Get(1, 0), 0x00123456u);
}

// Adding white to a surface already full must hold each channel at its maximum on every layout,
// with no carry into the next channel. A colour one alpha step below white has to saturate just
// the same.
TEST(SurfaceStretch, AdditiveSaturates)
{
    for (const Format& f : AllFormats()) {
        SourceImage image(DrawTest::Uniform(3, 3, 0xFFFFFFFF), f);
        // Only the channel bits: bits of a pixel that belong to no channel were set by the fill
        // and must come out clear.
        uint32_t full = f.mMask[0] | f.mMask[1] | f.mMask[2];
        for (Color c : { Color::White, Color(255, 255, 255, 254) }) {
            Surface s(f, 6, 6);
            s.FillWith(0xFFFFFFFF);
            Kolvi::SurfaceStretch(
                s.Target(), image.Words(), Rect(0, 0, 6, 6), RectD(0, 0, 3, 3), c, true, false);
            EXPECT_EQ(s.Get(5, 5), full) << f.mName;
        }
    }
}

// These calls skip the clip step and hand the stretch rectangles that don't fit. Each is refused
// whole instead of being cut to fit, and white on a cleared surface would show a single stray
// pixel.
TEST(SurfaceStretch, SamplesOutsideTheSourceDrawNothing)
{
    SourceImage image(DrawTest::Uniform(4, 4, 0xFFFFFFFF), Format565());
    Surface s(Format565(), 8, 8);
    s.FillWith(0);
    Surface before = s;
    // Columns 1 to 5 of a source four wide: the last quarter would be read past its edge.
    Kolvi::SurfaceStretch(
        s.Target(), image.Words(), Rect(0, 0, 8, 8), RectD(1, 0, 4, 4), Color::White, false, false);
    // Here the source fits, but the destination is nine columns on a surface of eight.
    Kolvi::SurfaceStretch(
        s.Target(), image.Words(), Rect(0, 0, 9, 8), RectD(0, 0, 4, 4), Color::White, false, false);
    Kolvi::SurfaceStretch(
        s.Target(), image.Words(), Rect(0, 0, 8, 8), RectD(-1, 0, 4, 4), Color::White, true, false);
    // In 16.16 fixed point a width of 1e12 is far beyond a 32-bit integer.
    Kolvi::SurfaceStretch(
        s.Target(), image.Words(), Rect(0, 0, 8, 8), RectD(0, 0, 1e12, 4), Color::White, true, false);
    // With no destination width, a step of source width over destination width would divide by
    // nought.
    Kolvi::SurfaceStretch(
        s.Target(), image.Words(), Rect(0, 0, 0, 8), RectD(0, 0, 4, 4), Color::White, true, false);
    EXPECT_EQ(FirstDifference(s, before), "");
}

TEST(SurfaceStretchDifferential, MatchesTheReference)
{
    // The fixed seed makes a failing round repeatable, as long as the random calls below keep
    // their number and order.
    DrawReference::Material random(1203);
    int changed = 0;
    for (const Format& f : AllFormats()) {
        for (int round = 0; round < 300; ++round) {
            // Every kernel level in turn (the vector levels draw by lines).
            auto levels = DrawTest::KernelLevels();
            DrawTest::KernelLevelScope scope(levels[static_cast<size_t>(round) % levels.size()]);
            int sw = random.Between(1, 24), sh = random.Between(1, 16);
            bool palette = random.Next(4) == 0;
            Pixels picture
                = palette ? random.FewColours(sw, sh, random.Between(1, 30)) : random.Picture(sw, sh);
            SourceImage image(picture, f, palette);
            Rect sr = random.Part(sw, sh);
            // A random part may be empty; the whole picture then stands in, so the round isn't
            // lost.
            if (sr.mWidth <= 0 || sr.mHeight <= 0)
                sr = Rect(0, 0, sw, sh);
            int w = random.Between(1, 48), h = random.Between(1, 30);
            Surface got(f, w, h, random.Between(0, 3));
            got.Randomise(random);
            // The destination may start up to eight pixels off the left or top and run past the
            // right or bottom, which leaves the cutting to the clip step.
            Rect destRect(random.Between(-8, w - 1), random.Between(-8, h - 1), random.Between(1, 60),
                random.Between(1, 40));
            Rect clip = random.Next(3) == 0 ? Rect(0, 0, w, h) : random.Part(w, h);
            bool mirrored = random.Next(2) == 0;
            RectD srcPart;
            Rect destClip;
            bool any = mirrored ? Kolvi::ClipStretchRectsMirrored(sr, clip, destRect, srcPart, destClip)
                                : Kolvi::ClipStretchRects(sr, clip, destRect, srcPart, destClip);
            // Nothing is left to draw, so the round is skipped and doesn't count towards the
            // changes.
            if (!any || destClip.mWidth <= 0 || destClip.mHeight <= 0)
                continue;
            // White gets a third of the rounds to itself, since a random colour would seldom hit
            // it.
            Color c = random.Next(3) == 0 ? Color::White : random.Colour();
            bool additive = random.Next(2) == 0;
            Surface want = got;
            Surface before = got;
            Kolvi::SurfaceStretch(got.Target(), image.Words(), destClip, srcPart, c, additive, mirrored);
            SurfaceReference::Stretch(want, picture, destClip, srcPart, c, additive, mirrored);
            ASSERT_EQ(FirstDifference(got, want), "") << "round " << round << " palette " << palette;
            changed += got.mBytes != before.mBytes ? 1 : 0;
        }
    }
    // Of 1500 rounds, many may be skipped or leave the surface as it was; this floor keeps the
    // test from passing on those alone.
    EXPECT_GT(changed, 600);
}

// The filtered stretch at each vector level against the scalar level, which
// blits every row by its runs: on every layout, plain, coloured and
// additive, with the destination partly off each edge of the surface (only
// the part on it is drawn) and widths on both sides of the vector blocks.
TEST(SurfaceStretchDifferential, FilteredMatchesTheScalarLevel)
{
    DrawReference::Material random(5150);
    // The destination may leave the surface, but each source part stays inside the picture. The
    // cases marked halving or doubling keep that exact ratio on both axes, such as 26 x 18 onto 13
    // x 9.
    struct Case {
        Rect mDestClip;
        RectD mSrcPart;
    };
    // Onto a 40 x 30 surface from a 30 x 20 picture.
    const Case cases[] = {
        { Rect(2, 3, 17, 9), RectD(1, 2, 8.5, 4.5) }, // enlarging
        { Rect(1, 1, 13, 9), RectD(2, 1, 26, 18) }, // halving
        { Rect(-5, 4, 33, 7), RectD(0.5, 3, 29.5, 14) }, // off the left
        { Rect(20, -3, 31, 12), RectD(3, 0, 20, 6) }, // off the top and the right
        { Rect(7, 22, 9, 15), RectD(0, 10, 30, 10) }, // off the bottom
        { Rect(-6, -4, 52, 41), RectD(0, 0, 30, 20) }, // off every edge
        { Rect(3, 5, 1, 1), RectD(4, 4, 3, 3) }, // one pixel
        { Rect(45, 2, 8, 8), RectD(0, 0, 8, 8) }, // beside the surface
        { Rect(35, 2, 7, 5), RectD(3, 1, 14, 10) }, // halving off the right: five columns drawn
        { Rect(0, 26, 6, 6), RectD(10, 4, 12, 12) }, // halving off the bottom
        { Rect(5, 5, 3, 2), RectD(1, 1, 6, 4) }, // halving to three columns
        { Rect(9, 9, 10, 6), RectD(3, 3, 5, 3) }, // doubling
        { Rect(38, 20, 6, 14), RectD(20, 6, 3, 7) }, // doubling off the right and the bottom
    };
    Pixels picture = random.Picture(30, 20);
    int changed = 0;
    for (const Format& f : AllFormats()) {
        for (const Case& c : cases) {
            for (int round = 0; round < 4; ++round) {
                // The four rounds pair both colours with both modes: 0 white normal, 1 coloured
                // normal, 2 white additive, 3 coloured additive.
                Color colour = round % 2 == 0 ? Color::White : random.Colour();
                int mode = round >= 2 ? Kolvi::DRAWMODE_ADDITIVE : Kolvi::DRAWMODE_NORMAL;
                Surface start(f, 40, 30);
                start.Randomise(random);
                // Builds the source anew under the given level and draws on a copy of start, so
                // every level begins from the same pixels and nothing derived for one level
                // reaches the next.
                auto drawn = [&](Kolvi::PixelKernelLevel level) {
                    DrawTest::KernelLevelScope scope(level);
                    SourceImage image(picture, f);
                    Surface s = start;
                    Kolvi::SurfaceStretchFiltered(
                        s.Target(), s.Display(), image.mImage, c.mSrcPart, c.mDestClip, colour, mode);
                    return s;
                };
                Surface want = drawn(Kolvi::PIXELKERNEL_SCALAR);
                changed += want.mBytes != start.mBytes ? 1 : 0;
                for (Kolvi::PixelKernelLevel level : DrawTest::KernelLevels()) {
                    // The reference c points into the array, so the subtraction gives the index of
                    // the failing case.
                    ASSERT_EQ(FirstDifference(drawn(level), want), "")
                        << f.mName << " case " << (&c - cases) << " round " << round << " "
                        << DrawTest::LevelName(level);
                }
            }
        }
    }
    // Five layouts x 13 cases x 4 rounds make 260 scalar draws; the 20 beside the surface can't
    // change it.
    EXPECT_GT(changed, 120);
}
