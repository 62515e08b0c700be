/*
 * Draws small pictures with the surface blits and checks the resulting pixels, either against
 * words worked out by hand or against a slower reference drawing. A picture is turned into a
 * SourceImage for one pixel format, whose Words, Pixels, Alpha and Additive views feed the
 * different blits. The comparisons copy a Surface before drawing, so that the blit and the
 * reference start from the same pixels. Where kernel levels matter, a KernelLevelScope has to be
 * alive around the blit under test, and the reference result serves as the expected one for each
 * level.
 */
#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

using DrawReference::Pixels;
using Kolvi::Color;
using Kolvi::Rect;
using namespace SurfaceReference;
using namespace SurfaceTest;

namespace {

// Makes a picture one pixel high whose width is the number of words given, so a test can name
// source pixels by column.
Pixels Row(std::initializer_list<uint32_t> words)
{
    return { static_cast<int>(words.size()), 1, std::vector<uint32_t>(words) };
}

} // namespace

// The source colour is white under alpha zero, so a blit that looked at the colour and not at the
// alpha would show on the dark surface.
TEST(SurfaceBlit, AllClearSourceLeavesTheSurface)
{
    for (const Format& f : { Format565(), Format888() }) {
        Pixels clear = DrawTest::Uniform(6, 4, 0x00FFFFFF);
        Surface s(f, 8, 6);
        s.FillWith(0xFF345678);
        Surface want = s;
        SourceImage image(clear, f);
        // The last argument asks the copy to skip clear pixels. Without it the copy would write
        // all 24 source words.
        Kolvi::SurfaceBlitCopy(s.Target(), image.Words(), 1, 1, Rect(0, 0, 6, 4), true);
        EXPECT_EQ(FirstDifference(s, want), "") << "copy " << f.mName;
        Kolvi::SurfaceBlitRuns(s.Target(), image.Alpha(), 1, 1, Rect(0, 0, 6, 4), Color::White, false);
        // A colour other than white and the mirrored order must not make clear pixels visible
        // either. One comparison serves both run blits, because neither may change the surface.
        Kolvi::SurfaceBlitRuns(
            s.Target(), image.Alpha(), 1, 1, Rect(0, 0, 6, 4), Color(10, 20, 30, 40), true);
        EXPECT_EQ(FirstDifference(s, want), "") << "runs " << f.mName;
    }
}

// Unlike the run blits, this one writes back pixels under a clear source too, and what it writes
// holds channel bits alone. On the 888 format 0xFF345678 therefore becomes 0x00345678, which is
// why the expected value is masked.
TEST(SurfaceBlit, VolatileClearSourceKeepsTheColourChannels)
{
    for (const Format& f : { Format565(), Format555(), Format888() }) {
        Surface s(f, 5, 3);
        s.FillWith(0xFF345678);
        uint32_t before = s.Get(2, 1);
        SourceImage image(DrawTest::Uniform(5, 3, 0x00FFFFFF), f);
        Kolvi::SurfaceBlitPixels(s.Target(), image.Pixels(), 0, 0, Rect(0, 0, 5, 3));
        // Every pixel is rewritten: the top byte of a 32-bit pixel goes.
        EXPECT_EQ(s.Get(2, 1), before & (f.mMask[0] | f.mMask[1] | f.mMask[2])) << f.mName;
    }
}

// With the skip flag set, the clear middle pixel keeps the surface's 0x11111111 while its opaque
// neighbours are replaced.
TEST(SurfaceBlit, CopyTakesTheNativeWord)
{
    SourceImage image(Row({ 0xFFFF8040, 0x00FFFFFF, 0xFF000000 }), Format888());
    Surface s(Format888(), 3, 1);
    s.FillWith(0x11111111);
    Kolvi::SurfaceBlitCopy(s.Target(), image.Words(), 0, 0, Rect(0, 0, 3, 1), true);
    EXPECT_EQ(s.Get(0, 0), 0xFFFF8040u); // the whole word, alpha included
    EXPECT_EQ(s.Get(1, 0), 0x11111111u);
    EXPECT_EQ(s.Get(2, 0), 0xFF000000u);

    SourceImage image565(Row({ 0xFFFFFFFF, 0xFF808080 }), Format565());
    Surface s565(Format565(), 2, 1);
    Kolvi::SurfaceBlitCopy(s565.Target(), image565.Words(), 0, 0, Rect(0, 0, 2, 1), false);
    EXPECT_EQ(s565.Get(0, 0), 0xFFFFu);
    // 0x80 is 128: red and blue keep five bits, 128 >> 3 = 16, and green keeps six, 128 >> 2 = 32.
    EXPECT_EQ(s565.Get(1, 0), (16u << 11) | (32u << 5) | 16u);
}

TEST(SurfaceBlit, RunIsCutAtTheRectangleEdge)
{
    // One opaque run of eight; the rectangle takes columns 2..4 only.
    SourceImage image(DrawTest::Uniform(8, 1, 0xFF00FF00), Format565());
    // A run entry counts the pixels left from its own column, so column 2 of an eight pixel run
    // says 6. The rectangle is three wide, and the blit has to shorten that 6 to 3 or it would
    // draw over columns 3 to 5 of the surface as well.
    ASSERT_EQ(image.Alpha().mRuns[2], 6);
    Surface s(Format565(), 8, 1);
    s.FillWith(0);
    Kolvi::SurfaceBlitRuns(s.Target(), image.Alpha(), 0, 0, Rect(2, 0, 3, 1), Color::White, false);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(s.Get(x, 0), x < 3 ? 0x07E0u : 0u) << x;
    Surface m(Format565(), 8, 1);
    m.FillWith(0);
    // The additive blit has to cut in the same way when mirrored. Placed at 4, three pixels cover
    // columns 4 to 6, and column 7 must stay black.
    Kolvi::SurfaceBlitAdditiveRuns(m.Target(), image.Additive(), 4, 0, Rect(2, 0, 3, 1), Color::White, true);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(m.Get(x, 0), x >= 4 && x < 7 ? 0x07E0u : 0u) << x;
}

// With a single column there is nothing to reverse, so both directions must agree exactly. This
// catches a mirrored walk that starts one pixel off.
TEST(SurfaceBlit, MirroredOnePixelWideEqualsPlain)
{
    DrawReference::Material random(33);
    Pixels column = random.Picture(1, 9);
    for (const Format& f : AllFormats()) {
        SourceImage image(column, f);
        Surface plain(f, 3, 12), mirrored(f, 3, 12);
        plain.Randomise(random);
        // The copy comes after the random fill, so both surfaces hold the same background and a
        // difference can come from the blits alone.
        mirrored = plain;
        Color c = Color(200, 100, 50, 180);
        Kolvi::SurfaceBlitRuns(plain.Target(), image.Alpha(), 1, 2, Rect(0, 0, 1, 9), c, false);
        Kolvi::SurfaceBlitRuns(mirrored.Target(), image.Alpha(), 1, 2, Rect(0, 0, 1, 9), c, true);
        // The additive blit goes to column 0 and the normal one to column 1, so neither hides an
        // error of the other and one comparison covers both.
        Kolvi::SurfaceBlitAdditiveRuns(plain.Target(), image.Additive(), 0, 1, Rect(0, 0, 1, 9), c, false);
        Kolvi::SurfaceBlitAdditiveRuns(mirrored.Target(), image.Additive(), 0, 1, Rect(0, 0, 1, 9), c, true);
        EXPECT_EQ(FirstDifference(mirrored, plain), "");
    }
}

TEST(SurfaceBlit, MirroredReversesEachRow)
{
    Pixels row = Row({ 0xFFFF0000, 0xFF00FF00, 0xFF0000FF });
    SourceImage image(row, Format888());
    Surface s(Format888(), 5, 1);
    Kolvi::SurfaceBlitRuns(s.Target(), image.Alpha(), 1, 0, Rect(0, 0, 3, 1), Color::White, true);
    // Source columns 0, 1, 2 land on 3, 2, 1: blue comes first and red last. The placement still
    // names the left edge of the drawn area, whichever way the row is read.
    EXPECT_EQ(s.Get(1, 0), 0xFF0000FFu);
    EXPECT_EQ(s.Get(2, 0), 0xFF00FF00u);
    EXPECT_EQ(s.Get(3, 0), 0xFFFF0000u);
}

TEST(SurfaceBlit, AdditiveSaturatesInsteadOfWrapping)
{
    for (const Format& f : AllFormats()) {
        SourceImage image(DrawTest::Uniform(4, 2, 0xFFFFFFFF), f);
        Surface s(f, 4, 2);
        s.FillWith(0xFFFFFFFF);
        // The expected word is the three channel masks together. It has no top byte, so on a
        // 32-bit surface the bits above the colour must be gone after an additive blit.
        uint32_t full = f.mMask[0] | f.mMask[1] | f.mMask[2];
        Kolvi::SurfaceBlitAdditiveRuns(
            s.Target(), image.Additive(), 0, 0, Rect(0, 0, 4, 2), Color::White, false);
        EXPECT_EQ(s.Get(3, 1), full) << f.mName;
        s.FillWith(0xFFFFFFFF);
        // Alpha 254 makes the colour differ from white by the least step. The channels are already
        // full, so whatever is added has to stop at the top; a sum that wrapped would come out
        // darker or spill into the next channel.
        Kolvi::SurfaceBlitAdditiveRuns(
            s.Target(), image.Additive(), 0, 0, Rect(0, 0, 4, 2), Color(255, 255, 255, 254), true);
        EXPECT_EQ(s.Get(0, 0), full) << f.mName;
    }
}

TEST(SurfaceBlit, ColouredOpaqueRunScalesTheNativeWord)
{
    SourceImage image(Row({ 0xFFFFFFFF }), Format888());
    Surface s(Format888(), 1, 1);
    s.FillWith(0x00FFFFFF);
    // k = 255 x 128 / 255 = 128: (0xFF0000 x 128 >> 8) AND 0xFF0000 = 0x7F0000.
    Kolvi::SurfaceBlitRuns(s.Target(), image.Alpha(), 0, 0, Rect(0, 0, 1, 1), Color(128, 0, 255, 255), false);
    // Blue has k = 255, and 255 x 255 >> 8 = 254, which is 0xFE; green has k = 0 and vanishes. The
    // white background leaves no trace, because the source pixel and the colour are both opaque.
    EXPECT_EQ(s.Get(0, 0), 0x007F00FEu);
}

// Tells two kinds of overhang apart: a placement that leaves the surface is cut to the visible
// part, while a rectangle that leaves the source is refused as a whole.
TEST(SurfaceBlit, PlacementsOffTheSurfaceAreCut)
{
    DrawReference::Material random(5);
    Pixels picture = random.Picture(7, 5);
    SourceImage image(picture, Format565());
    Surface got(Format565(), 6, 4);
    got.Randomise(random);
    Surface want = got;
    // Hanging over the left and top edges: the visible part equals a blit of
    // the matching part of the source.
    Kolvi::SurfaceBlitRuns(got.Target(), image.Alpha(), -2, -1, Rect(0, 0, 7, 5), Color::White, false);
    // At (-2, -1) source column 2 and row 1 land on the surface's corner. Of seven by five pixels,
    // five by four remain, and they fit the six by four surface.
    BlitNormal(want, picture, 0, 0, Rect(2, 1, 5, 4), Color::White, false);
    EXPECT_EQ(FirstDifference(got, want), "");
    // Mirrored, hanging over the right edge: the source's left columns fall off.
    Kolvi::SurfaceBlitAdditiveRuns(
        got.Target(), image.Additive(), 3, 0, Rect(0, 0, 7, 5), Color::White, true);
    // Surface columns 3, 4 and 5 show source columns 6, 5 and 4, so the reference gets the part
    // from column 4, three wide. The fifth row falls below the surface. The drawing goes on top of
    // the first blit in both surfaces.
    BlitAdditive(want, picture, 3, 0, Rect(4, 0, 3, 4), Color::White, true);
    EXPECT_EQ(FirstDifference(got, want), "");
    // A source rectangle that leaves the source draws nothing.
    Surface before = got;
    // Columns 3 to 9 are asked of a source seven wide. The next two calls break the top edge with
    // row -1 and the right edge with a width of 8.
    Kolvi::SurfaceBlitRuns(got.Target(), image.Alpha(), 0, 0, Rect(3, 0, 7, 5), Color::White, false);
    Kolvi::SurfaceBlitCopy(got.Target(), image.Words(), 0, 0, Rect(0, -1, 2, 2), false);
    Kolvi::SurfaceBlitPixels(got.Target(), image.Pixels(), 0, 0, Rect(0, 0, 8, 1));
    Kolvi::SurfaceBlitRuns(
        got.Target(), image.Words(), 0, 0, Rect(0, 0, 2, 2), Color::White, false); // no runs
    EXPECT_EQ(FirstDifference(got, before), "");
}

// Each round picks a source, a part of it, a surface, a place and a blit at random, then lets the
// blit and the reference draw on copies of the same pixels. The fixed seed makes a failing round
// come back on the next run.
TEST(SurfaceBlitDifferential, MatchesTheReference)
{
    DrawReference::Material random(1202);
    int changed = 0;
    for (const Format& f : AllFormats()) {
        for (Kolvi::PixelKernelLevel level : DrawTest::KernelLevels()) {
            DrawTest::KernelLevelScope scope(level);
            for (int round = 0; round < 80; ++round) {
                int sw = random.Between(1, 40), sh = random.Between(1, 12);
                bool palette = random.Next(4) == 0;
                Pixels picture
                    = palette ? random.FewColours(sw, sh, random.Between(1, 40)) : random.Picture(sw, sh);
                if (random.Next(6) == 0) {
                    for (uint32_t& p : picture.mWords)
                        p |= 0xFF000000; // an opaque source
                }
                SourceImage image(picture, f, palette);
                Rect sr = random.Part(sw, sh);
                // The surface is at least as large as the part, so that the place chosen below
                // holds it whole and the reference needs no clipping. The lower bound of 1 keeps
                // the surface from being empty when the part is.
                int w = random.Between(std::max(1, sr.mWidth), sr.mWidth + 20);
                int h = random.Between(std::max(1, sr.mHeight), sr.mHeight + 6);
                Surface got(f, w, h, random.Between(0, 4));
                got.Randomise(random);
                int x = random.Between(0, w - sr.mWidth), y = random.Between(0, h - sr.mHeight);
                Color c = random.Next(3) == 0 ? Color::White : random.Colour();
                Surface want = got;
                Surface before = got;
                // Six values for four blits: the normal and the additive one own two values each,
                // since they have colour and mirroring to vary.
                int op = random.Next(6);
                bool mirrored = random.Next(2) == 0;
                switch (op) {
                case 0:
                    Kolvi::SurfaceBlitPixels(got.Target(), image.Pixels(), x, y, sr);
                    BlitVolatile(want, picture, x, y, sr);
                    break;
                case 1: {
                    bool skip = random.Next(2) == 0;
                    // The copy must give the same pixels from a source view with runs as from one
                    // without, so the view is drawn by lot while the reference call stays the
                    // same.
                    Kolvi::SurfaceBlitCopy(
                        got.Target(), random.Next(2) ? image.Alpha() : image.Words(), x, y, sr, skip);
                    BlitCopy(want, picture, x, y, sr, skip);
                    break;
                }
                case 2:
                case 3:
                    Kolvi::SurfaceBlitRuns(got.Target(), image.Alpha(), x, y, sr, c, mirrored);
                    BlitNormal(want, picture, x, y, sr, c, mirrored);
                    break;
                default:
                    Kolvi::SurfaceBlitAdditiveRuns(got.Target(), image.Additive(), x, y, sr, c, mirrored);
                    BlitAdditive(want, picture, x, y, sr, c, mirrored);
                    break;
                }
                ASSERT_EQ(FirstDifference(got, want), "") << DrawTest::LevelName(level) << " round " << round
                                                          << " op " << op << " palette " << palette;
                changed += got.mBytes != before.mBytes ? 1 : 0;
            }
        }
    }
    // Agreement alone would also hold if nothing were drawn. Counting the rounds that changed a
    // byte makes sure the comparison had something to compare.
    EXPECT_GT(changed, 600);
}

// White additive balls (black around a drawn disc) of sizes around the vector
// widths, whole and hanging over each edge of the surface, at every kernel
// level against the reference.
TEST(SurfaceBlit, AdditiveBallsMatchTheReference)
{
    DrawReference::Material random(2024);
    for (int size : { 8, 9, 17, 33, 64, 65 }) {
        Pixels ball = DrawTest::Uniform(size, size, 0);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Distances are doubled so that the centre falls right for even and odd sizes: at
                // size 8, columns 0 to 7 give -7 to 7 in steps of 2. The limit there is 64 x 8 /
                // 10 = 51, so row 0 draws just columns 3 and 4, with 49 + 1 = 50.
                int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
                if (dx * dx + dy * dy < size * size * 8 / 10)
                    ball.At(x, y) = (static_cast<uint32_t>(random.Between(1, 255)) << 24)
                        | static_cast<uint32_t>(random.Next(1 << 24));
            }
        }
        for (const Format& f : { Format888(), Format565() }) {
            SourceImage image(ball, f);
            // The last four places hang over the left, right, top and bottom edge in turn. The
            // larger balls leave the 70 by 40 surface at the other places as well.
            const std::pair<int, int> places[] = { { 3, 2 }, { -size / 2, 1 }, { 70 - size / 3, 4 },
                { 5, -size / 3 }, { 2, 40 - size / 2 } };
            for (auto [x, y] : places) {
                Surface start(f, 70, 40, 2);
                start.Randomise(random);
                Surface want = start;
                // The reference draws where it is told: the visible pixels only.
                int left = std::max(0, -x), top = std::max(0, -y);
                // For size 64 at x = -32, left is 32 and the width min(64, 102) - 32 = 32, drawn
                // from surface column 0. The blit under test gets the full square and must find
                // this part itself.
                Rect visible(left, top, std::min(size, 70 - x) - left, std::min(size, 40 - y) - top);
                BlitAdditive(want, ball, x + left, y + top, visible, Color::White, false);
                for (Kolvi::PixelKernelLevel level : DrawTest::KernelLevels()) {
                    DrawTest::KernelLevelScope scope(level);
                    Surface got = start;
                    Kolvi::SurfaceBlitAdditiveRuns(
                        got.Target(), image.Additive(), x, y, Rect(0, 0, size, size), Color::White, false);
                    ASSERT_EQ(FirstDifference(got, want), "")
                        << f.mName << " size " << size << " at " << x << ", " << y << " "
                        << DrawTest::LevelName(level);
                }
            }
        }
    }
}
