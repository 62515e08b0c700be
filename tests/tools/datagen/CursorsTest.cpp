#include "platform/CursorFile.h"
#include "tools/datagen/Cursors.h"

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

TEST(Cursors, TheFilesHaveTheirNames)
{
    const std::vector<std::string> files = CursorFiles();
    ASSERT_EQ(files.size(), 14u);
    EXPECT_EQ(files[0], "data/images/interface/cursors/0.cur");
    EXPECT_EQ(files[7], "data/images/interface/cursors/7.cur");
    EXPECT_EQ(files[8], "data/images/interface/cursors/cur_bomb.cur");
    EXPECT_EQ(files[13], "data/images/interface/cursors/cur_tripple.cur");
}
