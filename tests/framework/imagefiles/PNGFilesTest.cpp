/*
 * Checks that ReadPNG turns the various PNG layouts into 0xAARRGGBB words and that WritePNG stores
 * such words without loss. PNG is lossless, so the tests compare whole pictures exactly. Layouts
 * that WritePNG is not used for here are described in a PngRecipe, written from raw row bytes by
 * WriteRawPNG and read back through ReadRecipe. The last tests cover damaged files and failed
 * writes.
 */
#include "framework/imagefiles/ImageLib.h"

#include "ImageFixtures.h"
#include "support/TempDir.h"

#include <png.h>

#include <gtest/gtest.h>

#include <memory>

using Kolvi::ImageLib::Image;
using KolviFixtures::PngRecipe;

namespace {

// Copies the pixels into a vector, so that a comparison covers the whole picture and a failure
// prints the words.
std::vector<uint32_t> Pixels(const Image& image)
{
    return std::vector<uint32_t>(image.mPixels, image.mPixels + image.mWidth * image.mHeight);
}

// Null means that either the writing or the reading failed. The file is read before dir goes out
// of scope.
std::unique_ptr<Image> ReadRecipe(const PngRecipe& recipe)
{
    KolviTest::TempDir dir;
    std::string path = dir.File("t.png");
    if (!KolviFixtures::WriteRawPNG(path, recipe))
        return nullptr;
    return std::unique_ptr<Image>(Kolvi::ImageLib::ReadPNG(path));
}

} // namespace

TEST(PNGFiles, WriteThenReadGivesTheSameWords)
{
    KolviTest::TempDir dir;
    Image image(3, 2);
    // Includes colours under zero or very low alpha, such as 0x01FFFFFF, which would change if
    // colour were multiplied by alpha on the way.
    const uint32_t words[] = { 0xFF102030, 0x80405060, 0x00000000, 0x01FFFFFF, 0xFFABCDEF, 0x7F00FF00 };
    std::copy(std::begin(words), std::end(words), image.mPixels);
    ASSERT_TRUE(Kolvi::ImageLib::WritePNG(dir.File("out.png"), &image));
    std::unique_ptr<Image> back(Kolvi::ImageLib::ReadPNG(dir.File("out.png")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mWidth, 3);
    EXPECT_EQ(back->mHeight, 2);
    EXPECT_EQ(Pixels(*back), Pixels(image));
}

TEST(PNGFiles, EveryColourTypeComesOutAsArgb)
{
    // Packed samples start at the high bits: 0xA0 is 1010 followed by unused bits, giving white,
    // black, white, black, and 0x1B is 0, 1, 2, 3, spread to 0x00, 0x55, 0xAA, 0xFF. Palette
    // entries past the end of the tRNS list are opaque. Of 16-bit samples the high byte is kept
    // without rounding: 0x1299 gives 0x12, where scaling to the nearest value would give 0x13.
    struct Case {
        const char* what;
        // Filled by position in the table, so the order of PngRecipe's fields matters here.
        PngRecipe recipe;
        std::vector<uint32_t> expected;
    } cases[] = {
        { "palette with tRNS",
            { 3, 1, PNG_COLOR_TYPE_PALETTE, 8, false, { { 0, 1, 2 } }, { 0xFF0000, 0x00FF00, 0x0000FF },
                { 0, 128 } },
            { 0x00FF0000, 0x8000FF00, 0xFF0000FF } },
        { "grey", { 2, 1, PNG_COLOR_TYPE_GRAY, 8, false, { { 0x80, 0x01 } }, {}, {} },
            { 0xFF808080, 0xFF010101 } },
        { "grey with alpha", { 1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, { { 0x40, 0x7F } }, {}, {} },
            { 0x7F404040 } },
        { "RGB", { 1, 1, PNG_COLOR_TYPE_RGB, 8, false, { { 1, 2, 3 } }, {}, {} }, { 0xFF010203 } },
        { "1-bit grey", { 4, 1, PNG_COLOR_TYPE_GRAY, 1, false, { { 0xA0 } }, {}, {} },
            { 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000 } },
        { "2-bit grey", { 4, 1, PNG_COLOR_TYPE_GRAY, 2, false, { { 0x1B } }, {}, {} },
            { 0xFF000000, 0xFF555555, 0xFFAAAAAA, 0xFFFFFFFF } },
        { "4-bit palette",
            { 2, 1, PNG_COLOR_TYPE_PALETTE, 4, false, { { 0x10 } }, { 0x111111, 0x222222 }, {} },
            { 0xFF222222, 0xFF111111 } },
        { "16-bit RGBA",
            { 1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, false,
                { { 0x12, 0x99, 0x34, 0x99, 0x56, 0x99, 0x78, 0x99 } }, {}, {} },
            { 0x78123456 } },
        { "16-bit grey", { 1, 1, PNG_COLOR_TYPE_GRAY, 16, false, { { 0xAB, 0xCD } }, {}, {} },
            { 0xFFABABAB } },
    };
    for (const Case& c : cases) {
        std::unique_ptr<Image> image = ReadRecipe(c.recipe);
        ASSERT_NE(image, nullptr) << c.what;
        EXPECT_EQ(Pixels(*image), c.expected) << c.what;
    }
}

TEST(PNGFiles, InterlacedFilesReadWhole)
{
    // Adam7 works in 8 x 8 blocks. A 9 x 7 picture leaves partial blocks on both sides, where some
    // passes have few pixels or none.
    PngRecipe recipe { 9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, {}, {}, {} };
    std::vector<uint32_t> expected;
    for (int y = 0; y < 7; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < 9; ++x) {
            // Red depends on x and green on y, so no two pixels are equal and a misplaced one
            // shows up.
            uint8_t r = static_cast<uint8_t>(x * 20), g = static_cast<uint8_t>(y * 30), b = 7,
                    a = static_cast<uint8_t>(255 - x);
            row.insert(row.end(), { r, g, b, a });
            expected.push_back((uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b);
        }
        recipe.mRows.push_back(row);
    }
    std::unique_ptr<Image> image = ReadRecipe(recipe);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), expected);
}

TEST(PNGFiles, BadFilesGiveNull)
{
    KolviTest::TempDir dir;
    Image image(4, 4);
    ASSERT_TRUE(Kolvi::ImageLib::WritePNG(dir.File("good.png"), &image));
    std::string bytes = KolviTest::ReadFileBytes(dir.File("good.png"));

    std::string flipped = bytes;
    // The header data starts at 8 + 4 + 4 = 16 with four bytes of width, so byte 20 is the top
    // byte of the height.
    flipped[20] ^= 0x40; // inside the header chunk: its checksum no longer matches
    for (const std::string& bad :
        { bytes.substr(0, bytes.size() / 2), flipped, std::string("not a png at all") }) {
        std::string path = dir.Write("bad.png", bad);
        EXPECT_EQ(std::unique_ptr<Image>(Kolvi::ImageLib::ReadPNG(path)), nullptr);
    }
    EXPECT_EQ(Kolvi::ImageLib::ReadPNG(dir.File("missing.png")), nullptr);
}

TEST(PNGFiles, WriteFailures)
{
    KolviTest::TempDir dir;
    Image image(2, 2);
    EXPECT_FALSE(Kolvi::ImageLib::WritePNG(dir.File("no/such/folder/x.png"), &image));
    EXPECT_FALSE(Kolvi::ImageLib::WritePNG(dir.File("null.png"), nullptr));
    // A picture without a size is refused as well, as is the null pointer above.
    Image empty;
    EXPECT_FALSE(Kolvi::ImageLib::WritePNG(dir.File("empty.png"), &empty));
}
