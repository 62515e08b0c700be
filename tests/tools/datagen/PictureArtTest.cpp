#include "tools/datagen/Catalogue.h"
#include "tools/datagen/Check.h"
#include "tools/datagen/Painting.h"
#include "tests/tools/datagen/GameEntry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Kolvi;
using namespace Kolvi::Datagen;

namespace {

// The summed channel difference of two equal-sized boxes of a picture.
long BoxDifference(const Canvas& image, int ax, int ay, int bx, int by, int width, int height)
{
    long sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = image.At(ax + x, ay + y), q = image.At(bx + x, by + y);
            for (int shift = 0; shift < 32; shift += 8)
                sum += std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((q >> shift) & 255));
        }
    return sum;
}

int OpaqueIn(const Canvas& image, int x0, int y0, int width, int height)
{
    int count = 0;
    for (int y = y0; y < y0 + height; ++y)
        for (int x = x0; x < x0 + width; ++x)
            count += Alpha(image.At(x, y)) > 0;
    return count;
}

} // namespace

// Particles and rings the game tints are painted in greys only, so the
// tint alone gives their colour; every cel shows something and the
// animation moves from cel to cel.
TEST(PictureArt, TintedImagesAreGreyAndAnimate)
{
    for (const char* key : { "spark_sleif", "splash_small", "splash_big", "patel_sm", "patel_bg", "main_bonus" }) {
        const CatalogueEntry& e = Entry(key);
        const Canvas image = PaintImage(e);
        for (uint32_t p : image.mPixels)
            if (Alpha(p) > 0) {
                ASSERT_EQ(Red(p), Green(p)) << key;
                ASSERT_EQ(Green(p), Blue(p)) << key;
            }
        const int w = e.CelWidth(), h = e.CelHeight();
        for (int cel = 0; cel < e.CelRows(); ++cel) {
            EXPECT_GT(OpaqueIn(image, 0, cel * h, w, h), 0) << key << " cel " << cel;
            if (cel > 0) {
                EXPECT_GT(BoxDifference(image, 0, (cel - 1) * h, 0, cel * h, w, h), 0) << key << " cel " << cel;
            }
        }
    }
}

// The end marker: the track's end (70, 60) lies in the mouth and the eyes
// at (53, 22) and (75, 22) are white in every danger cel; the corners stay
// clear and the mouth (its dark, nearly green-free inside) opens wider as
// the danger grows.
TEST(PictureArt, TheEyeMarkerKeepsItsPointsAndOpensItsMouth)
{
    const CatalogueEntry& e = Entry("final_target");
    const Canvas image = PaintImage(e);
    const int w = e.CelWidth(), h = e.CelHeight();
    ASSERT_EQ(w, 130);
    ASSERT_EQ(h, 90);
    int lastMouth = -1;
    for (int cel = 0; cel < e.CelRows(); ++cel) {
        const int top = cel * h;
        for (int ex : { 53, 75 }) {
            const uint32_t eye = image.At(ex, top + 22);
            EXPECT_EQ(Alpha(eye), 255) << cel;
            EXPECT_GT(Red(eye) + Green(eye) + Blue(eye), 600) << "eye white at " << ex << " in cel " << cel;
        }
        EXPECT_EQ(Alpha(image.At(70, top + 60)), 255) << cel;
        for (int x : { 0, w - 1 })
            for (int y : { 0, h - 1 })
                EXPECT_EQ(Alpha(image.At(x, top + y)), 0) << cel;
        int mouth = 0;
        for (int y = 40; y < 80; ++y)
            for (int x = 45; x < 95; ++x) {
                const uint32_t p = image.At(x, top + y);
                mouth += Alpha(p) == 255 && Green(p) < 28 && Red(p) >= Green(p);
            }
        EXPECT_GT(mouth, lastMouth) << "cel " << cel;
        lastMouth = mouth;
    }
}

// Decorations stand on the ground: something opaque in their lowest rows,
// nothing in their upper corners; every one is its own picture.
TEST(PictureArt, DecorationsStandOnTheirFoot)
{
    std::set<long> seen;
    for (const CatalogueEntry& e : FindTable("game")->mEntries) {
        if (e.mArt != Art::DECOR)
            continue;
        const Canvas image = PaintImage(e);
        const int w = image.mWidth, h = image.mHeight;
        EXPECT_GT(OpaqueIn(image, 0, h - 6, w, 6), w / 10) << e.mKey;
        EXPECT_EQ(Alpha(image.At(0, 0)), 0) << e.mKey;
        EXPECT_EQ(Alpha(image.At(w - 1, 0)), 0) << e.mKey;
        long sum = 0;
        for (uint32_t p : image.mPixels)
            sum += static_cast<long>(Alpha(p)) * (Red(p) + 3 * Green(p) + 7 * Blue(p));
        EXPECT_TRUE(seen.insert(sum).second) << e.mKey << " repeats another decoration";
    }
    EXPECT_EQ(seen.size(), 11u);
}

// Map pieces: land filling the middle, rounded clear corners, a different
// land on every stage; the markers' four state cels all differ and each
// stays inside its own cel.
TEST(PictureArt, MapPiecesAndMarkers)
{
    std::set<uint32_t> middles;
    for (int k = 1; k <= 5; ++k) {
        const Canvas image = PaintImage(Entry("map" + std::to_string(k)));
        EXPECT_EQ(Alpha(image.At(0, 0)), 0) << k;
        EXPECT_EQ(Alpha(image.At(image.mWidth - 1, image.mHeight - 1)), 0) << k;
        EXPECT_EQ(OpaqueIn(image, 10, 10, image.mWidth - 20, image.mHeight - 20), (image.mWidth - 20) * (image.mHeight - 20));
        long r = 0, g = 0, b = 0;
        for (uint32_t p : image.mPixels) {
            r += Red(p);
            g += Green(p);
            b += Blue(p);
        }
        const size_t n = image.mPixels.size();
        middles.insert(Rgb(static_cast<int>(r / n / 16), static_cast<int>(g / n / 16), static_cast<int>(b / n / 16)));
    }
    EXPECT_EQ(middles.size(), 5u);
    for (const char* key : { "map_sm", "map_big" }) {
        const CatalogueEntry& e = Entry(key);
        const Canvas image = PaintImage(e);
        const int w = e.CelWidth(), h = e.CelHeight();
        ASSERT_EQ(e.mCelColumns, 4);
        for (int a = 0; a < 4; ++a) {
            for (int y = 0; y < h; ++y) {
                EXPECT_EQ(Alpha(image.At(a * w, y)), 0) << key << " cel " << a << " bleeds at its left edge";
                EXPECT_EQ(Alpha(image.At(a * w + w - 1, y)), 0) << key << " cel " << a << " bleeds at its right edge";
            }
            for (int b = a + 1; b < 4; ++b)
                EXPECT_GT(BoxDifference(image, a * w, 0, b * w, 0, w, h), 0) << key << " cels " << a << " and " << b;
        }
    }
}

// A kind symbol stays in the box it is given (badges and cursors are small)
// and every kind the game shows has a picture.
TEST(PictureArt, KindSymbolsStayInTheirBox)
{
    for (int kind : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 17, 18, 20, 21, 22, 23, 24, 25, 26, 27 }) {
        Canvas canvas(120, 120);
        const float size = 36;
        DrawKindSymbol(canvas, 60, 60, size, kind, 0.25f);
        int inside = 0;
        for (int y = 0; y < canvas.mHeight; ++y)
            for (int x = 0; x < canvas.mWidth; ++x) {
                if (Alpha(canvas.At(x, y)) == 0)
                    continue;
                ++inside;
                ASSERT_LE(std::abs(x + 0.5f - 60), size * 0.5f + 4) << "kind " << kind << " at " << x << "," << y;
                ASSERT_LE(std::abs(y + 0.5f - 60), size * 0.5f + 4) << "kind " << kind << " at " << x << "," << y;
            }
        EXPECT_GT(inside, 40) << "kind " << kind;
    }
}

namespace {

// The letters of a lettered picture: 4-connected shapes of the letters'
// cream fill (the plate, its gloss and the outline are other colours) of at
// least three pixels, counted in the box (x, y, width, height).
int LetterShapes(const Canvas& image, int x0, int y0, int width, int height)
{
    auto cream = [&](int x, int y) {
        const uint32_t p = image.At(x, y);
        return Alpha(p) == 255 && Red(p) >= 215 && Green(p) >= 210 && Red(p) - Blue(p) >= 12;
    };
    std::vector<char> seen(static_cast<size_t>(width) * height, 0);
    int shapes = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (seen[static_cast<size_t>(y) * width + x] || !cream(x0 + x, y0 + y))
                continue;
            int size = 0;
            std::vector<std::pair<int, int>> stack { { x, y } };
            seen[static_cast<size_t>(y) * width + x] = 1;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                ++size;
                const int next[4][2] = { { cx + 1, cy }, { cx - 1, cy }, { cx, cy + 1 }, { cx, cy - 1 } };
                for (const auto& n : next)
                    if (n[0] >= 0 && n[1] >= 0 && n[0] < width && n[1] < height
                        && !seen[static_cast<size_t>(n[1]) * width + n[0]] && cream(x0 + n[0], y0 + n[1])) {
                        seen[static_cast<size_t>(n[1]) * width + n[0]] = 1;
                        stack.push_back({ n[0], n[1] });
                    }
            }
            shapes += size >= 3 ? 1 : 0;
        }
    return shapes;
}

} // namespace

// The logos show their whole names: "Vorns Project" on the company logo
// has 13 letter shapes (the j's dot apart), "DejaVu" on the credits badge 7.
TEST(PictureArt, TheLogosShowTheirWholeNames)
{
    const CatalogueEntry* company = FindEntry(*FindTable("comp_l"), "comp_logo");
    ASSERT_NE(company, nullptr);
    const Canvas logo = PaintImage(*company);
    EXPECT_EQ(LetterShapes(logo, 0, 0, logo.mWidth, logo.mHeight), 13);
    const Canvas badge = PaintImage(Entry("brask"));
    EXPECT_EQ(LetterShapes(badge, 0, 0, badge.mWidth, badge.mHeight), 7);
}

// Every text lettered on a picture of the catalogue lies whole in its box,
// measured as the data-set check measures it.
TEST(PictureArt, EveryLetteredTextLiesInItsBox)
{
    int texts = 0;
    for (const LayoutTable& table : Catalogue())
        for (const CatalogueEntry& e : table.mEntries)
            if (e.mText != nullptr && e.HasImage()) {
                ++texts;
                EXPECT_TRUE(PictureTextProblems(e).empty()) << table.mName << "/" << e.mKey << ": "
                                                            << PictureTextProblems(e).front();
            }
    EXPECT_EQ(texts, 12);
}

// A text too long for its picture even at the smallest size is named by
// the check, with its box and what leaves it.
TEST(PictureArt, TheCheckNamesATextThatCannotFitItsPicture)
{
    const CatalogueEntry small = Sheet("tiny", 0, 150, 0, 24, "data/images/tiny", 3, Art::BUTTON, 0,
        "Far too many words for so small a button");
    const std::vector<std::string> problems = PictureTextProblems(small);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_EQ(problems[0].rfind("tiny cel 0: \"Far too many words for so small a button\" leaves its 44 x 24 box at 8 "
                                "pixels (",
                  0),
        0u)
        << problems[0];
    const CatalogueEntry fits = Sheet("fits", 0, 450, 0, 24, "data/images/fits", 3, Art::BUTTON, 0, "Fits");
    EXPECT_TRUE(PictureTextProblems(fits).empty());
}
