#include "platform/CursorFile.h"
#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Cursors.h"
#include "tools/datagen/Painting.h"
#include "tests/tools/datagen/GameEntry.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using namespace Kolvi::Datagen;

// Each kind's file parses as a 32 x 32 cursor with the arrow's point as hot
// spot and exactly the picture of the software cursor, transparent where it
// is.
TEST(Cursors, EveryFileHoldsTheSoftwareCursorsPicture)
{
    for (int kind = 0; kind < kCursorKinds; ++kind) {
        const Canvas picture = CursorPicture(kind);
        const std::string bytes = CursorFileBytes(picture, kCursorHotX, kCursorHotY);
        CursorImage cursor;
        ASSERT_TRUE(ParseCursorFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), cursor)) << kind;
        EXPECT_EQ(cursor.mWidth, 32);
        EXPECT_EQ(cursor.mHeight, 32);
        EXPECT_EQ(cursor.mHotX, 7);
        EXPECT_EQ(cursor.mHotY, 8);
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const uint32_t want = picture.At(x, y);
                const uint32_t got = cursor.mPixels[static_cast<size_t>(y) * 32 + x];
                if (Alpha(want) == 0)
                    EXPECT_EQ(got >> 24, 0u) << kind << " " << x << "," << y;
                else
                    EXPECT_EQ(got, want) << kind << " " << x << "," << y;
                opaque += Alpha(want) == 255 ? 1 : 0;
            }
        EXPECT_GT(opaque, 100) << kind;
        // The point of the arrow is drawn.
        EXPECT_GT(Alpha(picture.At(kCursorHotX, kCursorHotY)), 0) << kind;
    }
}

// A click lands on the hot spot: there, in every cel of every kind's
// software cursor image, is the arrow's point, opaque and dark, with
// nothing painted above its row or left of its column.
TEST(Cursors, TheArrowsPointIsTheHotSpotInEveryCel)
{
    for (int kind = 0; kind < kCursorKinds; ++kind) {
        const CatalogueEntry& e = Entry("cursor" + std::to_string(kind));
        const Canvas image = PaintImage(e);
        ASSERT_EQ(e.CelWidth(), kCursorSize);
        ASSERT_EQ(e.CelHeight(), kCursorSize);
        for (int cel = 0; cel < e.CelRows(); ++cel) {
            const uint32_t* pixels = image.mPixels.data() + static_cast<size_t>(cel) * kCursorSize * kCursorSize;
            EXPECT_EQ(ArrowTipProblem(pixels, kCursorSize, kCursorSize, 7, 8), "") << kind << " cel " << cel;
            const uint32_t point = pixels[8 * kCursorSize + 7];
            EXPECT_LT(Red(point) + Green(point) + Blue(point), 200) << kind << " cel " << cel;
            // The white inside begins just below and right of the point.
            EXPECT_EQ(pixels[13 * kCursorSize + 9], Rgb(255, 255, 255)) << kind << " cel " << cel;
        }
    }
}

// The rule itself: a point one pixel off, or paint above or left of it,
// is named.
TEST(Cursors, ArrowTipProblemNamesAPointAwayFromTheHotSpot)
{
    std::vector<uint32_t> pixels(32 * 32, 0u);
    pixels[8 * 32 + 7] = Rgb(0, 0, 0);
    EXPECT_EQ(ArrowTipProblem(pixels.data(), 32, 32, 7, 8), "");
    EXPECT_EQ(ArrowTipProblem(pixels.data(), 32, 32, 32, 8), "the hot spot lies outside the picture");
    EXPECT_EQ(ArrowTipProblem(pixels.data(), 32, 32, 8, 8), "the arrow's point is not at the hot spot (8, 8)");
    pixels[6 * 32 + 20] = Argb(1, 0, 0, 0);
    EXPECT_EQ(ArrowTipProblem(pixels.data(), 32, 32, 7, 8),
        "painted at (20, 6), above or left of the arrow's point at the hot spot");
    pixels[6 * 32 + 20] = 0;
    pixels[30 * 32 + 6] = Argb(1, 0, 0, 0);
    EXPECT_EQ(ArrowTipProblem(pixels.data(), 32, 32, 7, 8),
        "painted at (6, 30), above or left of the arrow's point at the hot spot");
}

TEST(Cursors, TheFilesHaveTheirNames)
{
    const std::vector<std::string> files = CursorFiles();
    ASSERT_EQ(files.size(), 14u);
    EXPECT_EQ(files[0], "data/images/interface/cursors/0.cur");
    EXPECT_EQ(files[7], "data/images/interface/cursors/7.cur");
    EXPECT_EQ(files[8], "data/images/interface/cursors/cur_bomb.cur");
    EXPECT_EQ(files[13], "data/images/interface/cursors/cur_tripple.cur");
}
