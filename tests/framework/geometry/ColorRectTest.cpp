/*
 * Checks how Color converts to and from packed 32-bit words, with alpha in the top byte, and how
 * Rect and RectD intersect. The edge cases sit in tables, and each Rect pair is intersected in
 * both orders.
 */
#include "framework/geometry/Color.h"
#include "framework/geometry/Rect.h"

#include <gtest/gtest.h>

using Kolvi::Color;
using Kolvi::Rect;
using Kolvi::RectD;

TEST(Color, DefaultIsOpaqueBlack)
{
    EXPECT_EQ(Color(), Color(0, 0, 0, 255));
    EXPECT_EQ(Color::Black, Color(0, 0, 0, 255));
    EXPECT_EQ(Color::White, Color(255, 255, 255, 255));
}

TEST(Color, UnpacksPackedValues)
{
    struct Case {
        uint32_t packed;
        Color expected;
    } cases[] = {
        { 0x00FF0000u, Color(255, 0, 0, 255) }, // top byte 0 means opaque
        { 0x80FF0000u, Color(255, 0, 0, 128) },
        { 0x01000000u, Color(0, 0, 0, 1) },
        { 0xFF123456u, Color(0x12, 0x34, 0x56, 255) },
        { 0x00000000u, Color(0, 0, 0, 255) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Color(c.packed), c.expected) << std::hex << c.packed;
}

TEST(Color, PacksWithoutMasking)
{
    EXPECT_EQ(Color(10, 20, 30, 40).ToInt(), 0x280A141Eu);
    // Blue 256 is 0x100, so its extra bit lands in the green byte.
    EXPECT_EQ(Color(0, 0, 256, 255).ToInt(), 0xFF000100u);
    const int row[3] = { 1, 2, 3 };
    // A three-element row gives red, green and blue; alpha becomes 255.
    EXPECT_EQ(Color(row).ToInt(), 0xFF010203u);
}

TEST(Rect, Intersection)
{
    struct Case {
        Rect a, b, expected;
    } cases[] = {
        { { 0, 0, 10, 10 }, { 10, 0, 5, 5 }, { 10, 0, 0, 5 } }, // touching: zero width kept at the seam
        { { 0, 0, 10, 10 }, { 11, 0, 5, 5 }, { 0, 0, 0, 0 } },
        { { 0, 0, 10, 10 }, { 2, 3, 4, 5 }, { 2, 3, 4, 5 } },
        { { 0, 0, 10, 10 }, { 0, 11, 5, 5 }, { 0, 0, 0, 0 } },
        { { 4, 4, 0, 3 }, { 0, 0, 10, 10 }, { 4, 4, 0, 3 } },
        { { -5, -5, 10, 10 }, { 0, 0, 10, 10 }, { 0, 0, 5, 5 } },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
        EXPECT_EQ(c.b.Intersection(c.a), c.expected);
    }
}

TEST(RectD, IntersectionInDoubles)
{
    // The right edge is the smaller of 10.5 and 22.25, so the width is 10.5 - 2.25 = 8.25.
    EXPECT_EQ(RectD(0.5, 0, 10, 10).Intersection(RectD(2.25, 1, 20, 2)), RectD(2.25, 1, 8.25, 2));
    // A gap gives the default rectangle, not a negative width.
    EXPECT_EQ(RectD(0, 0, 1, 1).Intersection(RectD(1.5, 0, 1, 1)), RectD());
}
