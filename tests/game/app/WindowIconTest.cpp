#include "framework/graphics/MemoryImage.h"
#include "game/app/WindowIcon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>

using namespace Kolvi;

namespace {

int AlphaOf(uint32_t pixel) { return static_cast<int>(pixel >> 24); }
int GreenOf(uint32_t pixel) { return static_cast<int>((pixel >> 8) & 255); }

} // namespace

// At every size the desktop's theme gets, the icon is that size and a lit
// vorn fills it: opaque in the middle, the corners clear, the rim smoothed
// over several alpha levels, the ball shaded in many colours from light at
// the upper left to dark at the lower right.
TEST(WindowIcon, EachSizeIsASmoothShadedVornOfThatSize)
{
    for (int size : { 16, 24, 32, 48, 64, 128, 256 }) {
        const std::unique_ptr<MemoryImage> icon = MakeWindowIcon(size);
        ASSERT_EQ(icon->mWidth, size);
        ASSERT_EQ(icon->mHeight, size);
        const uint32_t* bits = icon->GetBits();
        const auto at = [&](double x, double y) {
            return bits[static_cast<int>(y * size) * size + static_cast<int>(x * size)];
        };
        EXPECT_EQ(AlphaOf(at(0.5, 0.5)), 255) << size;
        for (int corner : { 0, size - 1, size * (size - 1), size * size - 1 })
            EXPECT_EQ(AlphaOf(bits[corner]), 0) << size << " corner " << corner;
        std::set<int> rimLevels;
        std::set<uint32_t> bodyColours;
        for (int i = 0; i < size * size; ++i) {
            const int alpha = AlphaOf(bits[i]);
            if (alpha == 255)
                bodyColours.insert(bits[i]);
            else if (alpha != 0)
                rimLevels.insert(alpha);
        }
        EXPECT_GT(rimLevels.size(), 2u) << size;
        EXPECT_GT(bodyColours.size(), static_cast<size_t>(size)) << size;
        // Where the light falls and opposite it, clear of the face.
        EXPECT_GT(GreenOf(at(0.29, 0.22)), GreenOf(at(0.71, 0.78)) + 60) << size;
    }
}
