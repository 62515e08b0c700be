/*
 * Checks MemoryImage::Blit pixel by pixel, mostly against a plain reference Blit that works on
 * simple pixel arrays. A test usually loads a source and a destination, draws, and compares the
 * pixels read back with the expected ones. Fixed values pin the arithmetic, refused draws are
 * recognised by an unchanged change count, and the broader tests repeat the comparison at each
 * pixel kernel level. Mode 0 blends and mode 1 adds.
 */
#include "DrawTestSupport.h"
#include "FakeImageHost.h"

#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

using Kolvi::Color;
using Kolvi::MemoryImage;
using Kolvi::Rect;
using namespace DrawReference;
using namespace DrawTest;

namespace {

// Draws a single source pixel onto a single destination pixel and returns the result, so a
// blending rule can be stated as one line of numbers.
uint32_t BlitOne(uint32_t s, uint32_t d, const Color& c, int drawMode)
{
    MemoryImage source, dest;
    Load(source, Uniform(1, 1, s));
    Load(dest, Uniform(1, 1, d));
    dest.Blit(&source, 0, 0, Rect(0, 0, 1, 1), c, drawMode);
    return dest.GetBits()[0];
}

// An image whose pixels cannot be had.
class NoPixels : public MemoryImage {
public:
    uint32_t* GetBits() override { return nullptr; }
};

} // namespace

TEST(MemoryImageBlit, OpaqueSpriteOnOpaqueDestinationIsACopy)
{
    Material material(5);
    Pixels sprite = material.Picture(9, 7);
    // Full alpha in each sprite pixel is what makes the expected result a plain copy; a
    // translucent pixel would mix with the background.
    for (uint32_t& p : sprite.mWords)
        p |= 0xFF000000u;
    MemoryImage source, dest;
    Load(source, sprite);
    Load(dest, Uniform(9, 7, 0xFF102030));
    dest.Blit(&source, 0, 0, Rect(0, 0, 9, 7), Color::White, 0);
    EXPECT_EQ(Read(dest).mWords, sprite.mWords);

    // Colour alpha 254 takes the modulated blend instead.
    Load(dest, Uniform(9, 7, 0xFF102030));
    dest.Blit(&source, 0, 0, Rect(0, 0, 9, 7), Color(255, 255, 255, 254), 0);
    Pixels want = Uniform(9, 7, 0xFF102030);
    for (size_t i = 0; i < want.mWords.size(); ++i)
        want.mWords[i] = ModulatedBlend(sprite.mWords[i], want.mWords[i], Color(255, 255, 255, 254));
    EXPECT_EQ(Read(dest).mWords, want.mWords);
    // Makes sure the blend really differs from a copy for this sprite; otherwise the comparison
    // above could not tell the two paths apart.
    EXPECT_NE(want.mWords, sprite.mWords);
}

// White on a transparent destination comes out as 0xFE because floor(255 * 255 / 256) = 254.
// Additive draws saturate, 0x80 + 0xC0 giving 0xFF, and keep the destination's alpha: 0x80 + 0x10
// = 0x90 with alpha still 0.
TEST(MemoryImageBlit, Values)
{
    // Opaque destination, run-length path: translucent pixel 0x80FF0000 on
    // black: red = floor(255 * 128 / 256) = 127.
    EXPECT_EQ(BlitOne(0x80FF0000, 0xFF000000, Color::White, 0), 0xFF7F0000u);
    // Transparent destination: destination-alpha blend with w = 255.
    EXPECT_EQ(BlitOne(0xFFFFFFFF, 0x00000000, Color::White, 0), 0xFFFEFEFEu);
    EXPECT_EQ(BlitOne(0xFF808080, 0xFFC0C0C0, Color::White, 1), 0xFFFFFFFFu);
    EXPECT_EQ(BlitOne(0xFF808080, 0x00101010, Color::White, 1), 0x00909090u);
}

TEST(MemoryImageBlit, OtherDrawModesAndImagesDrawNothing)
{
    MemoryImage source, dest;
    Load(source, Uniform(2, 2, 0xFFFFFFFF));
    Load(dest, Uniform(2, 2, 0xFF000000));
    Kolvi::Image notMemory;
    // Compared as well as the pixels, because a refused draw must not count as a change either.
    int before = dest.mChangeCount;
    dest.Blit(&source, 0, 0, Rect(0, 0, 2, 2), Color::White, 2);
    dest.Blit(&notMemory, 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
    dest.Blit(nullptr, 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
    EXPECT_EQ(dest.mChangeCount, before);
    EXPECT_EQ(Read(dest).mWords, Uniform(2, 2, 0xFF000000).mWords);
}

TEST(MemoryImageBlit, SourceRectangleOutsideTheSourceDrawsNothing)
{
    MemoryImage source, dest;
    Load(source, Uniform(4, 4, 0xFFFFFFFF));
    Load(dest, Uniform(8, 8, 0xFF000000));
    int before = dest.mChangeCount;
    // A source rectangle that is not wholly inside the 4 by 4 source is refused, not clipped, even
    // where part of it would fit, as with columns 2 and 3 of the first one. The last case guards
    // the bounds check itself: 2147483647 + 2 does not fit in an int, so adding x and width there
    // would overflow.
    for (const Rect& r : { Rect(2, 0, 4, 4), Rect(-1, 0, 2, 2), Rect(0, 3, 1, 2), Rect(0, 0, -1, 2),
             Rect(2147483647, 0, 2, 1) })
        dest.Blit(&source, 1, 1, r, Color::White, 0);
    EXPECT_EQ(dest.mChangeCount, before);
    EXPECT_EQ(Read(dest).mWords, Uniform(8, 8, 0xFF000000).mWords);
}

TEST(MemoryImageBlit, DestinationPixelsOutsideTheImageAreSkipped)
{
    Material material(9);
    Pixels sprite = material.Picture(6, 5);
    MemoryImage source, dest;
    Load(source, sprite);
    Load(dest, Uniform(4, 4, 0xFF000000));
    dest.Blit(&source, -2, 1, Rect(0, 0, 6, 5), Color::White, 0);
    Pixels want = Uniform(4, 4, 0xFF000000);
    // The reference gets a larger canvas on which the whole sprite fits at x = 0. Shifting by two
    // columns then gives the view that drawing at x = -2 should leave in the 4 by 4 image.
    Pixels padded = Uniform(8, 8, 0xFF000000);
    Blit(padded, true, sprite, source.mHasAlpha, 0, 1, Rect(0, 0, 6, 5), Color::White, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            want.At(x, y) = padded.At(x + 2, y);
    EXPECT_EQ(Read(dest).mWords, want.mWords);
    // The word right after the 4 * 4 pixels; a draw that ran past the last row would overwrite it.
    EXPECT_EQ(dest.GetBits()[16], MemoryImage::BITS_GUARD_WORD);
}

TEST(MemoryImageBlit, PalettizedSourceIsReadThroughItsPalette)
{
    Material material(11);
    Pixels sprite = material.FewColours(13, 6, 20);
    MemoryImage source, dest, plain;
    Load(source, sprite);
    ASSERT_TRUE(source.Palettize());
    // The same sprite without a palette serves as the reference, so both draws below must agree in
    // each mode and colour.
    Load(plain, sprite);
    for (int mode : { 0, 1 }) {
        for (const Color& c : { Color::White, Color(30, 200, 90, 160) }) {
            Pixels start = material.Picture(16, 9);
            MemoryImage want;
            Load(dest, start);
            Load(want, start);
            dest.Blit(&source, 2, 1, Rect(1, 0, 12, 6), c, mode);
            want.Blit(&plain, 2, 1, Rect(1, 0, 12, 6), c, mode);
            EXPECT_EQ(Read(dest).mWords, Read(want).mWords);
        }
    }
    // Drawing must read through the palette without expanding the source: it still has its palette
    // and no pixel array of its own.
    EXPECT_NE(source.mPalette, nullptr);
    EXPECT_EQ(source.mBits, nullptr);
}

TEST(MemoryImageBlit, AnImageWithoutPixelsDrawsNothing)
{
    NoPixels broken;
    // Gives the image a valid size, so the draws are stopped by the missing pixels and not by an
    // empty rectangle.
    broken.Create(4, 4);
    MemoryImage other;
    Load(other, Uniform(4, 4, 0xFFFFFFFF));
    // Taken after Create, so that only the draws that follow could move it.
    int before = broken.mChangeCount;
    broken.FillRect(Rect(0, 0, 4, 4), Color::White, 0);
    broken.DrawLine(0, 0, 3, 2, Color::White, 0);
    broken.Blit(&other, 0, 0, Rect(0, 0, 4, 4), Color::White, 0);
    broken.BlitRotated(&other, 0, 0, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Color::White, 0, 0.3, 1, 1);
    broken.BlitStretched(
        &other, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Color::White, 0, false);
    EXPECT_EQ(broken.mChangeCount, before);
    // As a source it draws nothing either.
    int otherBefore = other.mChangeCount;
    other.Blit(&broken, 0, 0, Rect(0, 0, 4, 4), Color::White, 0);
    other.BlitRotated(&broken, 0, 0, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Color::White, 0, 0.3, 1, 1);
    other.BlitStretched(
        &broken, Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Rect(0, 0, 4, 4), Color::White, 0, false);
    EXPECT_EQ(other.mChangeCount, otherBefore);
    EXPECT_EQ(Read(other).mWords, Uniform(4, 4, 0xFFFFFFFF).mWords);
}

TEST(MemoryImageBlit, OntoItselfReadsThePixelsAsTheyWere)
{
    Material material(21);
    Pixels start = material.Picture(10, 6);
    MemoryImage image;
    Load(image, start);
    // Source and target overlap, shifted by (2, 1). Working in place from the top, the pixel
    // written at (2, 1) would later be read as the source of (4, 2), so the result has to match a
    // draw from an untouched copy.
    image.Blit(&image, 2, 1, Rect(0, 0, 8, 5), Color::White, 0);
    Pixels want = start;
    Blit(want, !image.mHasAlpha && !image.mHasTrans, start, false, 2, 1, Rect(0, 0, 8, 5), Color::White, 0);
    EXPECT_EQ(Read(image).mWords, want.mWords);
}

// Random sprites, rectangles, colours and modes at every kernel level.
TEST(MemoryImageBlit, MatchesThePlainRulesAtEveryLevel)
{
    // Seeded once, outside the loop over levels, so the rounds of one level differ from those of
    // the next.
    Material material(2024);
    int drawn = 0;
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        KernelLevelScope scope(level);
        for (int round = 0; round < 300; ++round) {
            // Every fifth round uses a sprite of few colours, which is turned into a palettized
            // source further down.
            Pixels sprite = round % 5 == 0
                ? material.FewColours(material.Between(1, 40), material.Between(1, 9), 30)
                : material.Picture(material.Between(1, 40), material.Between(1, 9));
            Pixels start = material.Picture(material.Between(1, 48), material.Between(1, 12));
            // Every third round forces an opaque destination, so that both the opaque and the
            // destination-alpha rules get used.
            if (round % 3 == 0) {
                for (uint32_t& p : start.mWords)
                    p |= 0xFF000000u;
            }
            // Bounded by the smaller of both sizes, so the rectangle fits the sprite and the
            // destination alike. This test does no clipping.
            Rect r = material.Part(
                std::min(sprite.mWidth, start.mWidth), std::min(sprite.mHeight, start.mHeight));
            // Slides the rectangle within the room left in the sprite. The + 1 lets it reach the
            // far edge and keeps the argument at 1 when there is no room at all.
            r.mX += material.Next(sprite.mWidth - r.mX - r.mWidth + 1);
            r.mY += material.Next(sprite.mHeight - r.mY - r.mHeight + 1);
            int x = material.Between(0, start.mWidth - r.mWidth);
            int y = material.Between(0, start.mHeight - r.mHeight);
            Color c = material.Next(2) ? Color::White : material.Colour();
            int mode = material.Next(2);

            MemoryImage source, dest;
            Load(source, sprite, material.Next(4) != 0);
            if (round % 5 == 0) {
                ASSERT_TRUE(source.Palettize());
            }
            Load(dest, start);
            dest.Blit(&source, x, y, r, c, mode);
            Pixels want = start;
            // A small picture can come out opaque by chance: the flags decide.
            bool opaqueDest = !dest.mHasAlpha && !dest.mHasTrans;
            Blit(want, opaqueDest, sprite, source.mHasAlpha, x, y, r, c, mode);
            ASSERT_EQ(FirstDifference(Read(dest), want), "") << LevelName(level) << " round " << round;
            drawn += want.mWords != start.mWords;
        }
    }
    // Guards against a test that passes by drawing nothing: on average more than half of the 300
    // rounds per level must change the destination.
    EXPECT_GT(drawn, 150 * static_cast<int>(KernelLevels().size()));
}

// Additive draws of a translucent source read what the source holds now,
// after its pixels change, and the amounts added are the alpha-scaled
// channels, floor(c * alpha / 256).
TEST(MemoryImageBlit, AdditiveDrawsFollowTheSourcesChanges)
{
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        KernelLevelScope scope(level);
        MemoryImage source, dest;
        // Added to 0xFF102030 this gives 0x10 + 0x7F = 0x8F, 0x20 + 0x20 = 0x40 and 0x30 + 0x08 =
        // 0x38.
        Load(source, Uniform(9, 2, 0x80FF4010));
        Load(dest, Uniform(9, 2, 0xFF102030));
        dest.Blit(&source, 0, 0, Rect(0, 0, 9, 2), Color::White, 1);
        // 0xFF * 0x80 / 256 = 0x7F, 0x40 -> 0x20, 0x10 -> 0x08.
        EXPECT_EQ(Read(dest).mWords, Uniform(9, 2, 0xFF8F4038).mWords) << LevelName(level);

        // New pixels in the same source object: scaled amounts left over from the first draw would
        // show up here. Each channel now adds 255 * 64 / 256 = 63, or 0x3F.
        Load(source, Uniform(9, 2, 0x40FFFFFF));
        Load(dest, Uniform(9, 2, 0xFF102030));
        dest.Blit(&source, 0, 0, Rect(0, 0, 9, 2), Color::White, 1);
        EXPECT_EQ(Read(dest).mWords, Uniform(9, 2, 0xFF4F5F6F).mWords) << LevelName(level);

        // Written through the pixels and announced.
        uint32_t* bits = source.GetBits();
        bits[3] = 0xFF004000;
        // Tells the image that its pixels were written directly; the next draw has to use the new
        // value.
        source.BitsChanged();
        Load(dest, Uniform(9, 2, 0xFF102030));
        dest.Blit(&source, 0, 0, Rect(0, 0, 9, 2), Color::White, 1);
        // Only the fourth pixel of the first row was rewritten, so the others still add 0x3F. That
        // one is green only, and leaves red and blue at 0x10 and 0x30.
        Pixels want = Uniform(9, 2, 0xFF4F5F6F);
        want.mWords[3] = 0xFF105F30; // 0x40 * 255 / 256 = 0x3F
        EXPECT_EQ(Read(dest).mWords, want.mWords) << LevelName(level);

        // A copy draws the same.
        MemoryImage copy(source);
        Load(dest, Uniform(9, 2, 0xFF102030));
        dest.Blit(&copy, 0, 0, Rect(0, 0, 9, 2), Color::White, 1);
        EXPECT_EQ(Read(dest).mWords, want.mWords) << LevelName(level);
    }
}

// The sprite draws that go to one call per rectangle (opaque destination,
// colourised, white additive of a translucent source) clipped on each side
// and from a rectangle inside the source, at every level: the pixels inside match
// the plain rules, those outside and the guard word stay.
TEST(MemoryImageBlit, ClippedSpriteDrawsAtEveryLevel)
{
    struct Place {
        int mX, mY;
    };
    // For a 17 by 11 rectangle on a 20 by 14 image: cut at the left, at the top, at the right, and
    // at the bottom and right together; then ending exactly at the corner with nothing visible,
    // showing just one column of two rows, and wholly inside.
    const Place places[] = { { -3, 2 }, { 2, -4 }, { 14, 3 }, { 5, 9 }, { -17, -11 }, { 19, 12 }, { 0, 0 } };
    const std::pair<Color, int> draws[] = { { Color::White, 0 }, { Color(255, 255, 255, 128), 0 },
        { Color(90, 200, 255, 77), 0 }, { Color::White, 1 } };
    Material material(61);
    Pixels sprite = material.Picture(19, 13);
    // Leaves out a column on each side of the 19 by 13 sprite and its first two rows, so reading
    // from the wrong offset changes the result.
    const Rect from(1, 2, 17, 11);
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        KernelLevelScope scope(level);
        for (auto [c, mode] : draws) {
            for (Place at : places) {
                Pixels start = material.Picture(20, 14);
                // The reference below is told that the destination is opaque, so the pixels have
                // to be.
                for (uint32_t& p : start.mWords)
                    p |= 0xFF000000u;
                MemoryImage source, dest;
                Load(source, sprite);
                Load(dest, start);
                dest.Blit(&source, at.mX, at.mY, from, c, mode);

                // The reference draws into a margin wide enough for the
                // whole rectangle, then keeps the image's window.
                const int margin = 20;
                // A margin of 20 holds each place whole: the leftmost starts at -17 + 20 = 3, and
                // the rightmost ends at 19 + 20 + 17 = 56 of 60 columns.
                Pixels padded = Uniform(start.mWidth + 2 * margin, start.mHeight + 2 * margin, 0xFF000000u);
                for (int y = 0; y < start.mHeight; ++y)
                    for (int x = 0; x < start.mWidth; ++x)
                        padded.At(x + margin, y + margin) = start.At(x, y);
                Blit(padded, true, sprite, source.mHasAlpha, at.mX + margin, at.mY + margin, from, c, mode);
                Pixels want = start;
                for (int y = 0; y < start.mHeight; ++y)
                    for (int x = 0; x < start.mWidth; ++x)
                        want.At(x, y) = padded.At(x + margin, y + margin);
                // Stops at the first mismatch and names the level, mode and place, which identify
                // the failing case together with the colour.
                ASSERT_EQ(FirstDifference(Read(dest), want), "")
                    << LevelName(level) << " mode " << mode << " at " << at.mX << "," << at.mY;
                ASSERT_EQ(dest.GetBits()[want.mWords.size()], MemoryImage::BITS_GUARD_WORD);
            }
        }
    }
}
