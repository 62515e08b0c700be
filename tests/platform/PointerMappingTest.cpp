#include "platform/PointerMapping.h"
#include "platform/gfx/FramePlacement.h"

#include <set>

#include <gtest/gtest.h>

// Mouse positions over a window onto the 800 x 600 picture it shows: full
// screen on screens of other proportions (bars beside the picture, which
// take the mouse to the nearest edge) and of other sizes, and a window that
// shows the picture as it is.

using namespace Kolvi;

namespace {

struct MappingCase {
    const char* mName;
    int mScreenWidth;
    int mScreenHeight;
    bool mFullScreen;
    PlatformPoint mClient;
    PlatformPoint mPicture;
};

const MappingCase kMappingCases[] = {
    // 16:9: the picture at x 160-1119, scaled 1.2.
    { "16:9 left edge of the picture", 1280, 720, true, { 160, 0 }, { 0, 0 } },
    { "16:9 middle", 1280, 720, true, { 641, 361 }, { 401, 301 } },
    { "16:9 last pixel", 1280, 720, true, { 1119, 719 }, { 799, 599 } },
    { "16:9 left bar", 1280, 720, true, { 100, 360 }, { 0, 300 } },
    { "16:9 corner of the left bar", 1280, 720, true, { 0, 0 }, { 0, 0 } },
    { "16:9 right bar", 1280, 720, true, { 1200, 10 }, { 799, 8 } },
    { "16:9 corner of the right bar", 1280, 720, true, { 1279, 719 }, { 799, 599 } },
    // 4:3: no bars, scaled 1.28.
    { "4:3 middle", 1024, 768, true, { 512, 384 }, { 400, 300 } },
    { "4:3 first pixel", 1024, 768, true, { 0, 0 }, { 0, 0 } },
    { "4:3 last pixel", 1024, 768, true, { 1023, 767 }, { 799, 599 } },
    // 16:10: the picture 1066 wide at x 107-1172, scaled 4/3.
    { "16:10 left edge", 1280, 800, true, { 107, 0 }, { 0, 0 } },
    { "16:10 left bar", 1280, 800, true, { 106, 400 }, { 0, 300 } },
    { "16:10 last pixel", 1280, 800, true, { 1172, 799 }, { 799, 599 } },
    { "16:10 right bar", 1280, 800, true, { 1173, 5 }, { 799, 4 } },
    // A window of the picture's size: positions pass as they are, outside
    // the window too (a drag that holds the capture).
    { "window", 800, 600, false, { 123, 456 }, { 123, 456 } },
    { "window, outside", 800, 600, false, { -5, 700 }, { -5, 700 } },
};

void PrintTo(const MappingCase& c, std::ostream* out)
{
    *out << c.mName;
}

class PointerMappingTest : public ::testing::TestWithParam<MappingCase> { };

} // namespace

TEST_P(PointerMappingTest, AClientPositionGivesThePicturePixelShownThere)
{
    const MappingCase& c = GetParam();
    const FramePlacement place
        = FramePlacement::For(800, 600, c.mFullScreen, c.mScreenWidth, c.mScreenHeight);
    const PointerMapping mapping = place.Pointer();
    EXPECT_EQ(mapping.ToPicture(c.mClient), c.mPicture);
    // Inside the picture, the mapping agrees with the pixel the placement
    // shows there.
    const int column = c.mClient.mX - place.mX;
    const int row = c.mClient.mY - place.mY;
    if (column >= 0 && column < place.mWidth && row >= 0 && row < place.mHeight) {
        EXPECT_EQ(place.mColumns[static_cast<size_t>(column)], c.mPicture.mX);
        EXPECT_EQ(place.mRows[static_cast<size_t>(row)], c.mPicture.mY);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, PointerMappingTest, ::testing::ValuesIn(kMappingCases),
    [](const ::testing::TestParamInfo<MappingCase>& info) { return std::to_string(info.index); });

// Every client pixel of a scaled placement maps to the picture pixel it
// shows; scaled up, every picture pixel is reached, each from one run of
// client pixels.
TEST(PointerMapping, EveryClientPixelGivesThePixelThePlacementShowsThere)
{
    for (const PlatformPoint screen : { PlatformPoint { 1280, 720 }, PlatformPoint { 1024, 768 },
             PlatformPoint { 1280, 800 }, PlatformPoint { 1920, 1080 }, PlatformPoint { 640, 480 } }) {
        const FramePlacement place = FramePlacement::Fit(800, 600, screen.mX, screen.mY);
        const PointerMapping mapping = place.Pointer();
        std::set<int> columns;
        int last = -1;
        for (int c = 0; c < place.mWidth; ++c) {
            const PlatformPoint picture = mapping.ToPicture({ place.mX + c, place.mY });
            ASSERT_EQ(picture.mX, place.mColumns[static_cast<size_t>(c)])
                << screen.mX << "x" << screen.mY << " column " << c;
            ASSERT_GE(picture.mX, last) << screen.mX << "x" << screen.mY << " column " << c;
            last = picture.mX;
            columns.insert(picture.mX);
        }
        for (int r = 0; r < place.mHeight; ++r) {
            const PlatformPoint picture = mapping.ToPicture({ place.mX, place.mY + r });
            ASSERT_EQ(picture.mY, place.mRows[static_cast<size_t>(r)])
                << screen.mX << "x" << screen.mY << " row " << r;
        }
        if (place.mWidth >= 800) {
            EXPECT_EQ(columns.size(), 800u) << screen.mX << "x" << screen.mY;
        }
    }
}

TEST(PointerMapping, PositionsOutsideThePictureGoToItsNearestEdge)
{
    const PointerMapping mapping = FramePlacement::Fit(800, 600, 1280, 720).Pointer();
    EXPECT_EQ(mapping.ToPicture({ -40, -40 }), (PlatformPoint { 0, 0 }));
    EXPECT_EQ(mapping.ToPicture({ 5000, 5000 }), (PlatformPoint { 799, 599 }));
    EXPECT_EQ(mapping.ToPicture({ 159, 719 }), (PlatformPoint { 0, 599 }));
    EXPECT_EQ(mapping.ToPicture({ 1120, 0 }), (PlatformPoint { 799, 0 }));
    // No mapping set: positions pass as they are.
    EXPECT_TRUE(PointerMapping {}.IsIdentity());
    EXPECT_EQ(PointerMapping {}.ToPicture({ 1200, -3 }), (PlatformPoint { 1200, -3 }));
}
