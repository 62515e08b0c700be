#include "DrawTestSupport.h"

#include "framework/graphics/BlitGeometry.h"
#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

using Kolvi::Color;
using Kolvi::MemoryImage;
using Kolvi::Rect;
using Kolvi::RectD;
using namespace DrawReference;
using namespace DrawTest;

namespace {

Pixels Stretch(const Pixels& source, const Pixels& start, const Rect& destRect, const Rect& sourceRect,
    const Rect& clip, bool fast, const Color& c = Color::White, int drawMode = 0, bool palettize = false)
{
    MemoryImage src, dest;
    Load(src, source);
    if (palettize) {
        EXPECT_TRUE(src.Palettize());
    }
    Load(dest, start);
    dest.BlitStretched(&src, destRect, sourceRect, clip, c, drawMode, fast);
    return Read(dest);
}

Pixels Grey(int width, int height, std::initializer_list<int> values)
{
    Pixels p = Uniform(width, height, 0);
    size_t i = 0;
    for (int v : values)
        p.mWords[i++] = Join(255, v, v, v);
    return p;
}

} // namespace

TEST(ClipStretchRects, ClippedExample)
{
    RectD srcPart;
    Rect destClip;
    ASSERT_TRUE(Kolvi::ClipStretchRects(
        Rect(0, 0, 10, 10), Rect(5, 0, 15, 20), Rect(0, 0, 20, 20), srcPart, destClip));
    EXPECT_EQ(destClip, Rect(5, 0, 15, 20));
    EXPECT_EQ(srcPart, RectD(2.5, 0, 7.5, 10));
    ASSERT_TRUE(Kolvi::ClipStretchRectsMirrored(
        Rect(0, 0, 10, 10), Rect(5, 0, 15, 20), Rect(0, 0, 20, 20), srcPart, destClip));
    EXPECT_EQ(destClip, Rect(5, 0, 15, 20));
    EXPECT_EQ(srcPart, RectD(0, 0, 7.5, 10));
    EXPECT_FALSE(Kolvi::ClipStretchRects(
        Rect(0, 0, 10, 10), Rect(30, 0, 5, 5), Rect(0, 0, 20, 20), srcPart, destClip));
}

TEST(MemoryImageStretch, FastDoublingRepeatsColumnsAndRows)
{
    Pixels source = Grey(2, 2, { 10, 20, 30, 40 });
    Pixels got
        = Stretch(source, Uniform(4, 4, 0), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 4, 4), true);
    Pixels want = Uniform(4, 4, 0);
    const int rows[] = { 0, 0, 1, 1 }, cols[] = { 0, 0, 1, 1 };
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            want.At(j, i) = DestAlphaBlend(source.At(cols[j], rows[i]), 0);
    EXPECT_EQ(FirstDifference(got, want), "");
}

TEST(MemoryImageStretch, FilteredHalvingWeighsPairsEqually)
{
    // Each destination pixel gets two source pixels at weight 128: (0 + 100) / 2
    // and (200 + 40) / 2, then w = 255 onto black: 50 -> 49, 120 -> 119.
    Pixels got = Stretch(Grey(4, 1, { 0, 100, 200, 40 }), Uniform(2, 1, 0xFF000000), Rect(0, 0, 2, 1),
        Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), false);
    EXPECT_EQ(got.mWords, (std::vector<uint32_t> { 0xFF313131, 0xFF777777 }));
}

TEST(MemoryImageStretch, NarrowEnlargingClipSamplesTheFirstColumn)
{
    // destClip is one pixel wide and srcPart 0.5 wide: the ratio is 0 and the
    // cell takes column 0 whole.
    Pixels got = Stretch(Grey(4, 1, { 128, 255, 255, 255 }), Uniform(8, 1, 0xFF000000), Rect(0, 0, 8, 1),
        Rect(0, 0, 4, 1), Rect(0, 0, 1, 1), false);
    EXPECT_EQ(got.At(0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(got.At(1, 0), 0xFF000000u);
}

TEST(MemoryImageStretch, EnlargingPalettizedSourceStaysInsideItsRows)
{
    // The margin cells sample past the last column; both taps are held to it.
    Pixels source = Grey(2, 2, { 10, 20, 30, 40 });
    Pixels got = Stretch(source, Uniform(9, 9, 0), Rect(0, 0, 9, 9), Rect(0, 0, 2, 2), Rect(0, 0, 9, 9),
        false, Color::White, 0, true);
    Pixels want = Uniform(9, 9, 0);
    StretchFiltered(want, source, Rect(0, 0, 9, 9), RectD(0, 0, 2, 2), Color::White, 0);
    EXPECT_EQ(FirstDifference(got, want), "");
}

TEST(MemoryImageStretch, ChangeCounts)
{
    MemoryImage src, dest;
    Load(src, Uniform(4, 4, 0xFFFFFFFF));
    Load(dest, Uniform(8, 8, 0));
    Kolvi::Image notMemory;
    int before = dest.mChangeCount;
    // Nothing left after clipping, a source rectangle outside the source, and
    // a filtered stretch of an image that is not in memory: no change.
    dest.BlitStretched(&src, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(9, 9, 2, 2), Color::White, 0, true);
    dest.BlitStretched(&src, Rect(0, 0, 8, 8), Rect(2, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, 0, true);
    dest.BlitStretched(
        &notMemory, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, 0, false);
    EXPECT_EQ(dest.mChangeCount, before);
    // The fast stretch counts a change even when it draws nothing.
    dest.BlitStretched(
        &notMemory, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, 0, true);
    EXPECT_EQ(dest.mChangeCount, before + 1);
    EXPECT_EQ(Read(dest).mWords, Uniform(8, 8, 0).mWords);
}

TEST(MemoryImageStretch, FastStretchIgnoresTheDrawMode)
{
    Material material(4);
    Pixels source = material.Picture(5, 4), start = material.Picture(11, 7);
    EXPECT_EQ(
        Stretch(source, start, Rect(1, 0, 9, 7), Rect(0, 0, 5, 4), Rect(0, 0, 11, 7), true, Color::White, 1)
            .mWords,
        Stretch(source, start, Rect(1, 0, 9, 7), Rect(0, 0, 5, 4), Rect(0, 0, 11, 7), true, Color::White, 0)
            .mWords);
}

// Random sources, rectangles, clips and colours; the fast stretch at every
// kernel level, the filtered one against a version that gathers each cell
// from every source pixel instead of spreading each pixel over its cells.
TEST(MemoryImageStretch, MatchesThePlainRules)
{
    Material material(31337);
    int drawn = 0;
    for (int round = 0; round < 500; ++round) {
        bool fast = round % 2 == 0;
        bool palette = round % 5 == 1;
        Pixels source = palette ? material.FewColours(material.Between(1, 14), material.Between(1, 14), 50)
                                : material.Picture(material.Between(1, 14), material.Between(1, 14));
        Pixels start = material.Picture(material.Between(1, 30), material.Between(1, 30));
        Rect sourceRect = material.Part(source.mWidth, source.mHeight);
        if (sourceRect.mWidth == 0 || sourceRect.mHeight == 0)
            sourceRect = Rect(0, 0, source.mWidth, source.mHeight);
        Rect destRect(material.Between(-5, start.mWidth - 4), material.Between(-5, start.mHeight - 4),
            material.Between(1, 40), material.Between(1, 40));
        Rect clip = material.Part(start.mWidth, start.mHeight);
        Color c = material.Next(2) ? Color::White : material.Colour();
        int mode = material.Next(2);

        RectD srcPart;
        Rect destClip;
        Pixels want = start;
        if (Kolvi::ClipStretchRects(sourceRect, clip, destRect, srcPart, destClip)) {
            if (fast)
                StretchFast(want, source, destClip, srcPart, c);
            else
                StretchFiltered(want, source, destClip, srcPart, c, mode);
        }
        drawn += want.mWords != start.mWords;
        for (Kolvi::PixelKernelLevel level : KernelLevels()) {
            KernelLevelScope scope(level);
            Pixels got = Stretch(source, start, destRect, sourceRect, clip, fast, c, mode, palette);
            ASSERT_EQ(FirstDifference(got, want), "")
                << LevelName(level) << " round " << round << (fast ? " fast" : " filtered");
        }
    }
    EXPECT_GT(drawn, 250);
}

// Screen-sized filtered stretches (whole rows of vector blocks, rows kept
// between destination rows) at every kernel level against the plain rules:
// doubling, halving, one axis each way, odd factors, clipped at the image's
// edges, onto opaque and partly translucent pictures, plain, coloured and
// additive.
TEST(MemoryImageStretch, LargeFilteredStretchesMatchThePlainRules)
{
    Material material(2718);
    struct Case {
        Rect mDest;
        Rect mSource;
    };
    const Case cases[] = {
        { Rect(3, 2, 120, 90), Rect(5, 4, 60, 45) }, // x2
        { Rect(1, 1, 60, 45), Rect(0, 0, 120, 90) }, // x0.5
        { Rect(-7, 5, 97, 31), Rect(2, 3, 41, 70) }, // wider, lower
        { Rect(4, -9, 33, 101), Rect(6, 1, 80, 29) }, // narrower, taller
        { Rect(10, 10, 150, 120), Rect(3, 3, 110, 87) }, // x1.36, past the right and bottom edges
    };
    Pixels source = material.Picture(130, 100);
    for (const Case& c : cases) {
        for (int round = 0; round < 6; ++round) {
            Pixels start = material.Picture(140, 110);
            if (round % 2 == 0) {
                for (uint32_t& p : start.mWords)
                    p |= 0xFF000000u;
            }
            Color colour = round < 2 ? Color::White : material.Colour();
            int mode = round >= 4 ? 1 : 0;
            Rect clip(0, 0, start.mWidth, start.mHeight);
            RectD srcPart;
            Rect destClip;
            ASSERT_TRUE(Kolvi::ClipStretchRects(c.mSource, clip, c.mDest, srcPart, destClip));
            Pixels want = start;
            StretchFiltered(want, source, destClip, srcPart, colour, mode);
            for (Kolvi::PixelKernelLevel level : KernelLevels()) {
                KernelLevelScope scope(level);
                Pixels got = Stretch(source, start, c.mDest, c.mSource, clip, false, colour, mode);
                ASSERT_EQ(FirstDifference(got, want), "")
                    << LevelName(level) << " case " << (&c - cases) << " round " << round;
            }
        }
    }
}

// Halving to a fifth, doubling to four times, each axis on its own, with the
// picture starting part-way into a source pixel (clipped on the left and
// top) and whole, from the middle of the source and from its bottom right
// corner (the last pixels of its last row): outputs that read one to four
// neighbouring inputs, and shrinks that read more, at every kernel level
// against the plain rules, from 32-bit and palettized sources.
TEST(MemoryImageStretch, FilteredStretchAtManyFactorsMatchesThePlainRules)
{
    Material material(4242);
    Pixels source = material.Picture(90, 70);
    Pixels fewColours = material.FewColours(90, 70, 40);
    struct Case {
        int mDestW;
        int mDestH;
    };
    // Source part 60 x 40 onto these sizes.
    const Case cases[] = { { 30, 20 }, { 20, 13 }, { 16, 11 }, { 12, 8 }, { 45, 30 }, { 59, 39 }, { 60, 40 },
        { 61, 41 }, { 120, 80 }, { 240, 160 }, { 24, 90 }, { 150, 14 } };
    for (const Case& c : cases) {
        for (int round = 0; round < 6; ++round) {
            bool palette = round % 2 == 1;
            bool clipped = round == 2 || round == 3;
            bool corner = round >= 4;
            Pixels start = material.Picture(c.mDestW + 4, c.mDestH + 4);
            for (uint32_t& p : start.mWords)
                p |= 0xFF000000u;
            Rect destRect(clipped ? -3 : 2, clipped ? -5 : 1, c.mDestW, c.mDestH);
            Rect sourceRect = corner ? Rect(30, 30, 60, 40) : Rect(7, 9, 60, 40);
            Rect clip(0, 0, start.mWidth, start.mHeight);
            RectD srcPart;
            Rect destClip;
            ASSERT_TRUE(Kolvi::ClipStretchRects(sourceRect, clip, destRect, srcPart, destClip));
            Pixels want = start;
            StretchFiltered(want, palette ? fewColours : source, destClip, srcPart, Color::White, 0);
            for (Kolvi::PixelKernelLevel level : KernelLevels()) {
                KernelLevelScope scope(level);
                Pixels got = Stretch(palette ? fewColours : source, start, destRect, sourceRect, clip, false,
                    Color::White, 0, palette);
                ASSERT_EQ(FirstDifference(got, want), "")
                    << LevelName(level) << " " << c.mDestW << " x " << c.mDestH << " round " << round;
            }
        }
    }
}

// Stretches whose every output column reads two neighbouring source pixels
// (enlarging, and halving exactly), at widths from one pixel to past two
// vector blocks, whole and clipped on the left, from the middle of the source
// and from its right edge: every kernel level against the plain rules.
TEST(MemoryImageStretch, FilteredColumnsOfTwoPixelsMatchThePlainRules)
{
    Material material(6061);
    Pixels source = material.Picture(80, 12);
    const int widths[] = { 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33 };
    for (int w : widths) {
        for (int round = 0; round < 4; ++round) {
            bool halving = round % 2 == 1;
            bool edge = round >= 2;
            int sourceWidth = halving ? 2 * w : (w + 1) / 2;
            Rect sourceRect(edge ? 80 - sourceWidth : 3, 2, sourceWidth, 8);
            Rect destRect(round == 1 && w > 1 ? -1 : 1, 1, halving ? w : 2 * sourceWidth, halving ? 4 : 16);
            Pixels start = material.Picture(destRect.mWidth + 2, destRect.mHeight + 2);
            for (uint32_t& p : start.mWords)
                p |= 0xFF000000u;
            Rect clip(0, 0, start.mWidth, start.mHeight);
            RectD srcPart;
            Rect destClip;
            ASSERT_TRUE(Kolvi::ClipStretchRects(sourceRect, clip, destRect, srcPart, destClip));
            Pixels want = start;
            StretchFiltered(want, source, destClip, srcPart, Color::White, 0);
            for (Kolvi::PixelKernelLevel level : KernelLevels()) {
                KernelLevelScope scope(level);
                Pixels got = Stretch(source, start, destRect, sourceRect, clip, false);
                ASSERT_EQ(FirstDifference(got, want), "") << LevelName(level) << " width " << w << " round " << round;
            }
        }
    }
}

// The plain rules onto start for a destination that may leave it: drawn on a
// larger picture around start, then cut back to it.
Pixels FilteredOnto(const Pixels& start, const Pixels& source, const Rect& destClip, const RectD& srcPart)
{
    const int pad = 40;
    Pixels big = Uniform(start.mWidth + 2 * pad, start.mHeight + 2 * pad, 0);
    for (int y = 0; y < start.mHeight; ++y)
        for (int x = 0; x < start.mWidth; ++x)
            big.At(x + pad, y + pad) = start.At(x, y);
    Rect moved(destClip.mX + pad, destClip.mY + pad, destClip.mWidth, destClip.mHeight);
    StretchFiltered(big, source, moved, srcPart, Color::White, 0);
    Pixels cut = start;
    for (int y = 0; y < start.mHeight; ++y)
        for (int x = 0; x < start.mWidth; ++x)
            cut.At(x, y) = big.At(x + pad, y + pad);
    return cut;
}

// The same stretch drawn again and again, as a picture drawn every frame is:
// of different pictures of one size and of a picture one column wider, and
// hanging off the image's edges by different amounts (the same weights,
// another part of them drawn), each time as the plain rules draw it.
TEST(MemoryImageStretch, FilteredStretchDrawnAgainMatchesThePlainRules)
{
    Material material(7919);
    const Pixels pictures[] = { material.Picture(50, 40), material.Picture(50, 40), material.Picture(51, 40) };
    const RectD srcPart(4, 6, 40, 30);
    // The last three draw 64 x 48 pixels of the same 80 x 60 picture.
    const Rect destClips[] = { Rect(2, 1, 60, 45), Rect(3, 2, 20, 15), Rect(-5, -4, 80, 60), Rect(-9, -4, 80, 60),
        Rect(-9, -8, 80, 60) };
    Pixels start = material.Picture(64, 48);
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        KernelLevelScope scope(level);
        for (int round = 0; round < 3; ++round) {
            const Pixels& source = pictures[round];
            for (const Rect& destClip : destClips) {
                Pixels want = FilteredOnto(start, source, destClip, srcPart);
                for (int again = 0; again < 2; ++again) {
                    MemoryImage src, dest;
                    Load(src, source);
                    Load(dest, start);
                    dest.StretchBlitFiltered(&src, destClip, srcPart, Color::White, 0);
                    ASSERT_EQ(FirstDifference(Read(dest), want), "") << LevelName(level) << " case "
                                                                     << (&destClip - destClips) << " round "
                                                                     << round << " again " << again;
                }
            }
        }
    }
}
