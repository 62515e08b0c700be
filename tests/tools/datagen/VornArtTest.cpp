#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Painting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace Kolvi;
using namespace Kolvi::Datagen;

namespace {

const CatalogueEntry& Entry(const std::string& key)
{
    const CatalogueEntry* entry = FindEntry(*FindTable("game"), key);
    EXPECT_NE(entry, nullptr) << key;
    return *entry;
}

// The summed difference of two cels of a strip, channel by channel.
long CelDifference(const Canvas& image, int size, int a, int b)
{
    long sum = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const uint32_t p = image.At(x, a * size + y), q = image.At(x, b * size + y);
            for (int shift = 0; shift < 32; shift += 8)
                sum += std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((q >> shift) & 255));
        }
    return sum;
}

} // namespace

// Every cel of the strips a chain draws (rotated about the cel's centre)
// holds the body inside its circle: nothing opaque outside radius 17 round
// the centre, nothing at all in the corners.
TEST(VornArt, EveryChainCelKeepsItsBodyInsideItsCircle)
{
    std::vector<std::string> keys = { "vorn_8_crazy", "final_vorn" };
    for (int c = 0; c <= 8; ++c) {
        for (const char* suffix : { "_a", "_v", "_in_a", "_s", "_in_s" })
            keys.push_back("vorn" + std::to_string(c) + suffix);
        if (c < 8) {
            keys.push_back("vorn" + std::to_string(c));
            keys.push_back("vorn" + std::to_string(c) + "_hit");
        }
    }
    for (const std::string& key : keys) {
        const CatalogueEntry& entry = Entry(key);
        ASSERT_EQ(entry.CelWidth(), 36) << key;
        const Canvas image = PaintImage(entry);
        for (int cel = 0; cel < entry.CelRows(); ++cel) {
            int opaque = 0;
            for (int y = 0; y < 36; ++y)
                for (int x = 0; x < 36; ++x) {
                    const int alpha = Alpha(image.At(x, cel * 36 + y));
                    const float d = std::hypot(x + 0.5f - 18.0f, y + 0.5f - 18.0f);
                    if (alpha == 255) {
                        ++opaque;
                        EXPECT_LE(d, 17.0f) << key << " cel " << cel << " at " << x << "," << y;
                    }
                    if (d > 18.2f) {
                        EXPECT_EQ(alpha, 0) << key << " cel " << cel << " at " << x << "," << y;
                    }
                }
            EXPECT_GT(opaque, 700) << key << " cel " << cel;
        }
    }
}

// The rolling strips turn once round at an even pace: every cel differs
// from the next, and the step from the last cel back to the first is like
// any other, so the loop shows no jump.
TEST(VornArt, RollingStripsTurnOnceRoundEvenly)
{
    for (int c = 0; c <= 8; ++c)
        for (const char* suffix : { "_a", "_v" }) {
            const std::string key = "vorn" + std::to_string(c) + suffix;
            const CatalogueEntry& entry = Entry(key);
            ASSERT_EQ(entry.CelRows(), 40) << key;
            const Canvas image = PaintImage(entry);
            long smallest = -1, largest = 0;
            for (int cel = 0; cel + 1 < 40; ++cel) {
                const long d = CelDifference(image, 36, cel, cel + 1);
                EXPECT_GT(d, 0) << key << " cel " << cel;
                smallest = smallest < 0 ? d : std::min(smallest, d);
                largest = std::max(largest, d);
            }
            const long wrap = CelDifference(image, 36, 39, 0);
            EXPECT_GE(wrap, smallest * 8 / 10) << key;
            EXPECT_LE(wrap, largest * 12 / 10) << key;
            EXPECT_GT(wrap, 0) << key;
        }
}

// All the strips show one creature: the body's colour at the middle of its
// lower half is the piece's colour, shaded by the light.
TEST(VornArt, TheBodyIsInThePieceColour)
{
    for (int c = 1; c <= 6; ++c) {
        const Canvas body = PaintImage(Entry("vorn" + std::to_string(c)));
        const uint32_t p = body.At(18, 33 - 2), want = PieceColor(c);
        const int strongest = std::max({ Red(want), Green(want), Blue(want) });
        // The channel that leads in the piece colour leads on the body too.
        if (Red(want) == strongest) {
            EXPECT_GE(Red(p), std::max(Green(p), Blue(p))) << c;
        } else if (Blue(want) == strongest) {
            EXPECT_GE(Blue(p), std::max(Red(p), Green(p))) << c;
        } else {
            EXPECT_GE(Green(p), Blue(p)) << c;
        }
    }
}
