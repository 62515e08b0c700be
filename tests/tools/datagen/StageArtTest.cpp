#include "tools/datagen/Catalogue.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/Painting.h"
#include "tools/datagen/StageArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace Kolvi;
using namespace Kolvi::Datagen;

namespace {

Canvas StagePicture(int stage, const char* name)
{
    for (const StageImage& image : StageImages())
        if (std::strcmp(image.mName, name) == 0)
            return PaintStageImage(stage, image);
    ADD_FAILURE() << name;
    return Canvas();
}

int PixelDifference(uint32_t a, uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift < 32; shift += 8)
        sum += std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255));
    return sum;
}

// The mean difference of two columns of a picture.
double ColumnDifference(const Canvas& c, int a, int b)
{
    double sum = 0;
    for (int y = 0; y < c.mHeight; ++y)
        sum += PixelDifference(c.At(a, y), c.At(b, y));
    return sum / c.mHeight;
}

// Copies of a picture drawn at float positions as the game draws track
// sprites (rounded to whole pixels here), into a canvas.
Canvas DrawAlong(const Canvas& sprite, float x, float y, float dx, float dy, int count, int width, int height)
{
    Canvas track(width, height);
    for (int k = 0; k < count; ++k)
        track.Draw(sprite, static_cast<int>(std::lround(x + k * dx)), static_cast<int>(std::lround(y + k * dy)));
    return track;
}

// Every point of the line from (x0, y0) to (x1, y1) is covered.
void ExpectCovered(const Canvas& track, float x0, float y0, float x1, float y1, const std::string& what)
{
    const int samples = static_cast<int>(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
    for (int i = 0; i <= samples; ++i) {
        const float t = static_cast<float>(i) / samples;
        const int x = static_cast<int>(x0 + (x1 - x0) * t), y = static_cast<int>(y0 + (y1 - y0) * t);
        ASSERT_GT(Alpha(track.At(x, y)), 0) << what << " has a gap at " << x << "," << y;
    }
}

} // namespace

// The middle and front layers are tiles drawn side by side: the right
// column of a tile runs into the left column of the next copy no more
// abruptly than neighbouring columns do inside it.
TEST(StageArt, TilesJoinTheirCopies)
{
    for (int stage = 0; stage < kStageCount; ++stage)
        for (const char* name : { "layer1", "layer2" }) {
            const Canvas tile = StagePicture(stage, name);
            if (tile.mWidth != 400)
                continue; // the beach's water is drawn once
            double largest = 0, mean = 0;
            for (int x = 0; x + 1 < tile.mWidth; ++x) {
                const double d = ColumnDifference(tile, x, x + 1);
                largest = std::max(largest, d);
                mean += d / (tile.mWidth - 1);
            }
            const double seam = ColumnDifference(tile, tile.mWidth - 1, 0);
            EXPECT_LE(seam, largest) << "stage " << stage << " " << name;
            EXPECT_LE(seam, 6 * mean + 4) << "stage " << stage << " " << name;
        }
}

// The five stages differ: their skies are not alike.
TEST(StageArt, EveryStageHasItsOwnLandscape)
{
    std::vector<Canvas> skies;
    for (int stage = 0; stage < kStageCount; ++stage)
        skies.push_back(StagePicture(stage, "layer0"));
    for (int a = 0; a < kStageCount; ++a)
        for (int b = a + 1; b < kStageCount; ++b) {
            const Canvas& skyA = skies[static_cast<size_t>(a)];
            const Canvas& skyB = skies[static_cast<size_t>(b)];
            double sum = 0;
            for (size_t i = 0; i < skyA.mPixels.size(); i += 97)
                sum += PixelDifference(skyA.mPixels[i], skyB.mPixels[i]);
            EXPECT_GT(sum / (skyA.mPixels.size() / 97), 30) << a << " " << b;
        }
}

// A pole per pass, each richer than the last: no two alike.
TEST(StageArt, ThePolesOfThePassesDiffer)
{
    for (int stage = 0; stage < kStageCount; ++stage)
        for (int pass = 0; pass + 1 < 5; ++pass) {
            const Canvas a = StagePicture(stage, ("stolb/stolb" + std::to_string(pass)).c_str());
            const Canvas b = StagePicture(stage, ("stolb/stolb" + std::to_string(pass + 1)).c_str());
            EXPECT_NE(a.mPixels, b.mPixels) << stage << " " << pass;
        }
}

// Straights, diagonals and tube bodies drawn along a track by the steps the
// game takes leave no gap along the rail.
TEST(StageArt, TrackPiecesJoinAlongTheRail)
{
    for (int stage = 0; stage < kStageCount; ++stage) {
        const std::string s = " of stage " + std::to_string(stage);
        const Canvas v = StagePicture(stage, "el/v");
        ExpectCovered(DrawAlong(v, 50, 20, 0, v.mHeight - 4.0f, 6, 200, 200), 55, 21, 55, 20 + 5 * (v.mHeight - 4.0f) + 18,
            "v" + s);
        const Canvas h = StagePicture(stage, "el/h");
        ExpectCovered(DrawAlong(h, 20, 50, h.mWidth - 5.0f, 0, 6, 200, 200), 21, 55, 20 + 5 * (h.mWidth - 5.0f) + 19, 55,
            "h" + s);
        // The diagonals' steps (x, y) by shape.
        const struct {
            const char* mName;
            float mDx, mDy;
        } diagonals[] = { { "el/part1", 2.5f, -6 }, { "el/part2", 4.5f, -4.5f }, { "el/part3", 6, -2.5f },
            { "el/part4", 6, 2.5f }, { "el/part5", 4.5f, 4.5f }, { "el/part6", 2.5f, 6 }, { "el/part1_1", 2.5f, -6 },
            { "el/part1_6", 2.5f, 6 } };
        for (const auto& d : diagonals) {
            const Canvas piece = StagePicture(stage, d.mName);
            const Canvas track = DrawAlong(piece, 60, 100, d.mDx, d.mDy, 10, 200, 200);
            ExpectCovered(track, 66, 106, 66 + 9 * d.mDx, 106 + 9 * d.mDy, std::string(d.mName) + s);
        }
        const Canvas vertical = StagePicture(stage, "el/tube_vertical_c");
        ExpectCovered(DrawAlong(vertical, 20, 10, 0, 45, 4, 200, 220), 43, 11, 43, 10 + 3 * 45 + 44, "vertical tube" + s);
        const Canvas horizontal = StagePicture(stage, "el/tube_horizontal_c");
        ExpectCovered(DrawAlong(horizontal, 10, 20, 43, 0, 4, 220, 200), 11, 50, 10 + 3 * 43 + 42, 50, "horizontal tube" + s);
        const Canvas rising = StagePicture(stage, "el/tube_45_c");
        ExpectCovered(DrawAlong(rising, 10, 120, 31.5f, -31.5f, 4, 220, 220), 10 + 32, 120 + 32, 10 + 32 + 3 * 31.5f,
            120 + 32 - 3 * 31.5f, "45 tube" + s);
        const Canvas falling = StagePicture(stage, "el/tube_135_c");
        ExpectCovered(DrawAlong(falling, 10, 10, 31.5f, 31.5f, 4, 220, 220), 10 + 32, 10 + 32, 10 + 32 + 3 * 31.5f,
            10 + 32 + 3 * 31.5f, "135 tube" + s);
    }
}

// The water's overlays let the landscape show through where the water is.
TEST(PlayArt, TheWaterOverlaysAreTranslucent)
{
    for (const char* key : { "water_alph", "water_alph2" }) {
        const Canvas band = PaintImage(*FindEntry(*FindTable("game"), key));
        int translucent = 0;
        for (uint32_t p : band.mPixels)
            translucent += Alpha(p) > 0 && Alpha(p) < 255 ? 1 : 0;
        EXPECT_GT(translucent, static_cast<int>(band.mPixels.size() * 9 / 10)) << key;
    }
}

// The normal, hovered and pressed looks of every three-state button differ.
TEST(ScreenArt, TheThreeStatesOfEveryButtonDiffer)
{
    int buttons = 0;
    for (const LayoutTable& table : Catalogue())
        for (const CatalogueEntry& entry : table.mEntries) {
            if (entry.mArt != Art::BUTTON || entry.mCelColumns != 3)
                continue;
            const Canvas image = PaintImage(entry);
            const int w = entry.CelWidth();
            for (int a = 0; a < 3; ++a)
                for (int b = a + 1; b < 3; ++b) {
                    long difference = 0;
                    for (int y = 0; y < image.mHeight; ++y)
                        for (int x = 0; x < w; ++x)
                            difference += PixelDifference(image.At(a * w + x, y), image.At(b * w + x, y));
                    EXPECT_GT(difference, static_cast<long>(w) * image.mHeight) << entry.mKey << " " << a << " " << b;
                }
            ++buttons;
        }
    EXPECT_GE(buttons, 10);
}
