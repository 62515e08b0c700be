/*
 * Checks the single-pixel blend, fade and pack functions in two ways: against literal results for
 * chosen inputs, and against the plain per-channel formulas in RefRaster for large numbers of
 * random ones. The literals fix the rounding, which truncates and so often ends a step below the
 * exact value. The reciprocal division is compared with the ordinary operator on its own. The
 * tests share no state, and those that draw random input seed their own generator, so they can run
 * in any order.
 */
#include "ReferenceRaster.h"

#include "framework/raster/RasterPixels.h"

#include <gtest/gtest.h>

#include <random>

using namespace Kolvi;

TEST(RasterPixels, ArgbStraightBlends)
{
    // The last row shows that alpha 0 is a blend and not a skip: opaque white drops to 0xFE in all
    // four bytes. Code that wants the pixel left alone must not call the blend.
    struct Case {
        uint32_t d, s, a, expected;
    } cases[] = {
        { 0x00000000, 0xFF0000, 128, 0x7FFE0000 },
        { 0xFF0000FF, 0xFF0000, 128, 0xFF7F007F },
        { 0x00000000, 0xFFFFFF, 9, 0x08E3E3E3 },
        { 0xFF000000, 0xFFFFFF, 239, 0xFFEEEEEE },
        { 0x80FFFFFF, 0x000000, 128, 0xBF545454 },
        { 0xFFFFFFFF, 0x000000, 0, 0xFEFEFEFE },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlendPixelArgb(c.d, c.s, c.a), c.expected) << std::hex << c.d << " " << c.s << " " << c.a;
        // The reference must meet the same literals, so that the later random comparison has a
        // fixed point for straight ARGB.
        EXPECT_EQ(RefRaster::BlendStraightArgb(c.d, c.s, c.a), c.expected);
    }
}

TEST(RasterPixels, ArgbOverOpaqueStaysOpaque)
{
    // The loop starts at 1 because alpha 0 over an opaque pixel gives a top byte of 0xFE, as in
    // the table above.
    for (uint32_t a = 1; a < 256; ++a)
        EXPECT_EQ(BlendPixelArgb(0xFF336699u, 0xABCDEFu, a) >> 24, 0xFFu) << a;
}

TEST(RasterPixels, ArgbZeroAlphaOverTransparentLeavesPixel)
{
    // L = 0: no composite exists; the pixel keeps its value.
    EXPECT_EQ(BlendPixelArgb(0x00123456u, 0xFFFFFFu, 0), 0x00123456u);
    EXPECT_EQ(BlendPremultipliedArgb(0x00ABCDEFu, 0x000000u, 0), 0x00ABCDEFu);
    EXPECT_EQ(RefRaster::BlendStraightArgb(0x00123456u, 0xFFFFFFu, 0), 0x00123456u);
}

TEST(RasterPixels, ArgbPremultipliedAndGouraud)
{
    // 0x7F is 255 * 128 >> 8, so this is the first straight case with its red already multiplied,
    // and the result must be the same.
    EXPECT_EQ(BlendPremultipliedArgb(0x00000000u, 0x7F0000u, 128), 0x7FFE0000u);
    // Gouraud channels carry 16 fraction bits, so 0xFF0000 is a red of 255 and the alpha is 128.
    // The result equals the second straight case.
    EXPECT_EQ(BlendGouraudArgb(0xFF0000FFu, 0xFF0000u, 0, 0, 0x800000u >> 16), 0xFF7F007Fu);
    // The fraction is cut off, not rounded: 0x7F8000 is 127.5 and gives 0x7F.
    EXPECT_EQ(GouraudOpaqueArgb(0x123456u, 0xABCDEFu, 0x7F8000u), 0xFF12AB7Fu);
}

TEST(RasterPixels, Rgb888)
{
    // White over white does not stay white: 255 * 128 >> 8 is 127, 255 * 127 >> 8 is 126, and
    // their sum is 253, or 0xFD.
    EXPECT_EQ(Blend888(0xFFFFFFFFu, 0xFFFFFFu, 128), 0xFFFDFDFDu);
    EXPECT_EQ(Blend888(0x00000000u, 0xFFFFFFu, 9), 0xFF080808u);
    EXPECT_EQ(Blend888(0xFF0000FFu, 0x80FF0000u, 128), 0xFF7F007Eu);
    EXPECT_EQ(Blend888(0xFFFFFFFFu, 0xFE7F00u, 0), 0xFFFEFEFEu);
    EXPECT_EQ(Fade888(0xFFFFFF01u, 0), 0x00FEFE00u); // even a = 0 takes a step down
    EXPECT_EQ(GouraudOpaque888(0x7F8000u, 0x10000u, 0xFF0000u), 0xFF7F01FFu);
    // The top byte is 0 here and after Fade888, while Blend888 and GouraudOpaque888 set it to
    // 0xFF.
    EXPECT_EQ(BlendGouraud888(0xFFFFFFFFu, 0x7F8000u, 0x10000u, 0xFF0000u, 128) >> 24, 0u);
    // The destination's top byte plays no part.
    EXPECT_EQ(Blend888(0x00336699u, 0xABCDEFu, 77), Blend888(0xFF336699u, 0xABCDEFu, 77));
}

TEST(RasterPixels, Rgb565)
{
    // The top byte is ignored. Red 0xFF becomes 31, green 0x80 becomes 32 and blue 0x40 becomes 8,
    // which pack to 0xF800 + 0x400 + 8.
    EXPECT_EQ(Pack565(0x80FF8040u), 0xFC08u);
    EXPECT_EQ(Pack565(0xFFFFFFFFu), 0xFFFFu);
    EXPECT_EQ(Blend565(0xFFFF, 0xFFFFFF, 128), 0xEF9Du);
    EXPECT_EQ(Blend565(0x0000, 0xFFFFFF, 128), 0x7BEFu);
    EXPECT_EQ(Blend565(0xFFFF, 0x000000, 9), 0xEF7Du);
    EXPECT_EQ(Fade565(0xFFFF, 0), 0xF7BEu);
    EXPECT_EQ(Pack565(0x7E7E7Eu), 0x7BEFu);
}

TEST(RasterPixels, Rgb555)
{
    // Green has only five bits here, so 0x80 becomes 16 and the word is 0x7C00 + 0x200 + 8.
    EXPECT_EQ(Pack555(0x80FF8040u), 0x7E08u);
    EXPECT_EQ(Pack555(0xFFFFFFFFu), 0x7FFFu);
    EXPECT_EQ(Blend555(0x7FFF, 0xFFFFFF, 128), 0x77BDu);
    EXPECT_EQ(Blend555(0x0000, 0xFFFFFF, 128), 0x3DEFu);
    EXPECT_EQ(Blend555(0x7FFF, 0x000000, 9), 0x77BDu);
    EXPECT_EQ(Blend555(0xFFFF, 0xFFFFFF, 128), 0x77BDu); // bit 15 is dropped
    EXPECT_EQ(Fade555(0x7FFF, 0), 0x7BDEu);
    EXPECT_EQ(Pack555(0x7E7E7Eu), 0x3DEFu);
}

TEST(RasterPixels, DivisionByReciprocalIsExact)
{
    // Every dividend a blend can form, for every composite alpha.
    uint64_t wrong = 0;
    // L starts at 1, as a division by 0 has no result. Mismatches are counted and checked once,
    // which spares an assertion for each of some 33 million divisions.
    for (uint32_t L = 1; L <= 256; ++L)
        for (uint32_t x = 0; x < (1u << 17); ++x)
            wrong += RasterDivide::Divide(x, L) != x / L;
    EXPECT_EQ(wrong, 0u);
    // Larger dividends (gouraud green from an accumulator out of range).
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        uint32_t L = 1 + random() % 256;
        uint32_t x = random() % (1u << 26);
        ASSERT_EQ(RasterDivide::Divide(x, L), x / L) << x << " / " << L;
    }
}

TEST(RasterPixels, PackedFormsMatchPerChannelFormulas)
{
    std::mt19937 random(11);
    // Half of the words keep a random top byte, a quarter are opaque and a quarter have alpha 0,
    // so both ends of destination alpha come up often.
    auto word = [&]() {
        uint32_t w = random();
        switch (random() % 4) {
        case 0:
            return w | 0xFF000000u;
        case 1:
            return w & 0x00FFFFFFu;
        default:
            return w;
        }
    };
    for (uint32_t a = 0; a < 256; ++a) {
        for (int i = 0; i < 1500; ++i) {
            uint32_t d = word(), s = word(), d16 = random() & 0xFFFF;
            ASSERT_EQ(BlendPixelArgb(d, s, a), RefRaster::BlendStraightArgb(d, s, a));
            ASSERT_EQ(BlendPremultipliedArgb(d, s, a), RefRaster::BlendPremultipliedArgb(d, s, a));
            // The accumulators use all 32 bits, so the packed form must agree with the reference
            // even for channels far above 255.
            uint32_t R = random(), G = random(), B = random();
            ASSERT_EQ(BlendGouraudArgb(d, R, G, B, a), RefRaster::BlendGouraudArgb(d, R, G, B, a));
            ASSERT_EQ(Fade888(d, a), RefRaster::Fade888(d, a));
            ASSERT_EQ(Blend888(d, s, a), RefRaster::Blend888(d, s, a));
            ASSERT_EQ(BlendPremultiplied888(d, s, a), RefRaster::BlendPremultiplied888(d, s, a));
            ASSERT_EQ(Fade565(d16, a), RefRaster::Fade565(d16, a));
            ASSERT_EQ(Blend565(d16, s, a), RefRaster::Blend565(d16, s, a));
            ASSERT_EQ(BlendPremultiplied565(d16, s, a), RefRaster::BlendPremultiplied565(d16, s, a));
            ASSERT_EQ(Fade555(d16, a), RefRaster::Fade555(d16, a));
            ASSERT_EQ(Blend555(d16, s, a), RefRaster::Blend555(d16, s, a));
            ASSERT_EQ(BlendPremultiplied555(d16, s, a), RefRaster::BlendPremultiplied555(d16, s, a));
            ASSERT_EQ(Pack565(s), RefRaster::Pack565(s));
            ASSERT_EQ(Pack555(s), RefRaster::Pack555(s));
        }
    }
}

TEST(RasterPixels, SixteenBitBlendsKeepFieldsApartUpTo240)
{
    // No carry crosses a field for any destination and source up to a' = 240.
    for (uint32_t a = 0; a <= 240; a += 8) {
        EXPECT_EQ(Blend565(0xFFFF, 0xFFFFFF, a), RefRaster::Blend565(0xFFFF, 0xFFFFFF, a));
        // A carry out of the red field would set bit 15 and push the value above 0x7FFF. White on
        // white makes the field sums as large as they can get.
        EXPECT_LE(Blend555(0x7FFF, 0xFFFFFF, a), 0x7FFFu) << a;
    }
}
