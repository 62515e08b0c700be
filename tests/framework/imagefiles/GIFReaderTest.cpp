/*
 * Checks the GIF reader by building small files from recipes, writing them to a temporary
 * directory and comparing the decoded pixels, which are 0xAARRGGBB words. Some recipes give
 * palette indices to be encoded; others spell out the LZW codes with their bit widths, to reach
 * streams an ordinary encoder wouldn't write. The tests draw a line between two kinds of damage:
 * compressed data that ends early still gives an image with the rest at nought, while a file with
 * a bad header, table, index or size gives null.
 */
#include "framework/imagefiles/ImageLib.h"

#include "ImageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using Kolvi::ImageLib::Image;
using KolviFixtures::GifCode;
using KolviFixtures::GifRecipe;

namespace {

// The raw pointer from ReadGIF goes straight into a unique_ptr, so the image is freed with the
// result, and a refused file comes back as an empty pointer.
std::unique_ptr<Image> Decode(const GifRecipe& recipe)
{
    KolviTest::TempDir dir;
    return std::unique_ptr<Image>(
        Kolvi::ImageLib::ReadGIF(dir.Write("t.gif", KolviFixtures::MakeGIF(recipe))));
}

// Copies the rows from top to bottom into one vector. The image must not be null, so callers
// assert that first.
std::vector<uint32_t> Pixels(const Image& image)
{
    return std::vector<uint32_t>(image.mPixels, image.mPixels + image.mWidth * image.mHeight);
}

// Colour i has red, green and blue all equal to i, so a decoded pixel tells its index: 4 gives
// 0x040404. The count must not pass 256, or the product would outgrow 24 bits.
std::vector<uint32_t> Grey(int count)
{
    std::vector<uint32_t> colors;
    for (int i = 0; i < count; ++i)
        colors.push_back(static_cast<uint32_t>(i) * 0x010101u);
    return colors;
}

// Four colours need two bits, which fixes the codes used by hand below: 0 to 3 are indices, 4
// clears the table, 5 ends the data, 6 is the first free code, and codes start at three bits.
GifRecipe Simple(int width, int height, std::vector<uint8_t> indices)
{
    GifRecipe recipe;
    recipe.mWidth = width;
    recipe.mHeight = height;
    recipe.mColors = { 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF };
    recipe.mMinCodeSize = 2;
    recipe.mIndices = std::move(indices);
    return recipe;
}

} // namespace

TEST(ReadGIF, DecodesColoursFromTheGlobalOrLocalTable)
{
    GifRecipe recipe = Simple(3, 2, { 0, 1, 2, 3, 3, 0 });
    std::vector<uint32_t> expected
        = { 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFF0000 };
    std::unique_ptr<Image> image = Decode(recipe);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), expected);

    // Table place, signature and a comment before the image all change together, yet the pixels
    // must stay the same.
    recipe.mLocalTable = true;
    recipe.mSignature = "GIF87a";
    recipe.mCommentBefore = true;
    image = Decode(recipe);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), expected);
}

// The transparent entry has a colour of its own, 0x123456, so clearing only the alpha would leave
// 0x00123456 and fail.
TEST(ReadGIF, TransparentIndexGivesZero)
{
    GifRecipe recipe;
    recipe.mWidth = 4;
    recipe.mHeight = 1;
    recipe.mColors = Grey(8);
    recipe.mColors[5] = 0x123456;
    recipe.mMinCodeSize = 3;
    recipe.mTransparentIndex = 5;
    recipe.mIndices = { 5, 4, 5, 7 };
    std::unique_ptr<Image> image = Decode(recipe);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t> { 0, 0xFF040404, 0, 0xFF070707 }));
}

// Rows arrive in four passes: every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from
// 1. With height 10 that is 0 8, 4, 2 6, 1 3 5 7 9. With height 3 the second pass has no row and
// must be passed over.
TEST(ReadGIF, InterlacedRowOrder)
{
    struct Case {
        int height;
        std::vector<int> order;
    } cases[] = {
        { 10, { 0, 8, 4, 2, 6, 1, 3, 5, 7, 9 } },
        { 3, { 0, 2, 1 } },
    };
    for (const Case& c : cases) {
        GifRecipe recipe;
        recipe.mWidth = 2;
        recipe.mHeight = c.height;
        recipe.mColors = Grey(16);
        recipe.mMinCodeSize = 4;
        recipe.mInterlaced = true;
        // The k-th row of the stream is all index k.
        for (int k = 0; k < c.height; ++k)
            recipe.mIndices.insert(recipe.mIndices.end(), 2, static_cast<uint8_t>(k));
        std::unique_ptr<Image> image = Decode(recipe);
        ASSERT_NE(image, nullptr);
        for (int k = 0; k < c.height; ++k) {
            uint32_t expected = 0xFF000000u | (static_cast<uint32_t>(k) * 0x010101u);
            // Stream row k belongs at image row order[k], and a row is two pixels wide.
            EXPECT_EQ(image->mPixels[c.order[k] * 2], expected) << "stream row " << k;
            EXPECT_EQ(image->mPixels[c.order[k] * 2 + 1], expected) << "stream row " << k;
        }
    }
}

// A code may name the very entry it is about to create; its string is then the previous string
// plus that string's first index. Code 6 gives "bb" this way, and the next 'b' adds entry 7, so
// the free code becomes 8 and the end code takes four bits.
TEST(ReadGIF, RepeatedStringCode)
{
    // clear, 'b', then code 6 (the next free code: "bb"), then 'b', end: "bbbb".
    GifRecipe recipe = Simple(4, 1, {});
    recipe.mCodes = { { 4, 3 }, { 1, 3 }, { 6, 3 }, { 1, 3 }, { 5, 4 } }; // the table reached 8: 4 bits
    std::unique_ptr<Image> image = Decode(recipe);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), std::vector<uint32_t>(4, 0xFF00FF00u));

    // The encoder produces the same case for a long run.
    GifRecipe run = Simple(64, 3, std::vector<uint8_t>(192, 2));
    image = Decode(run);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), std::vector<uint32_t>(192, 0xFF0000FFu));
}

// Noise of 19200 pixels fills the 4096 codes that GIF's 12-bit limit allows. The encoder then
// either clears the table and starts over or goes on with the full one, in which case the decoder
// must add no entries and keep the width at 12 bits.
TEST(ReadGIF, FullTableWithAndWithoutClearCode)
{
    std::vector<uint8_t> noise = KolviFixtures::NoiseBytes(160 * 120, 7, 256);
    std::vector<uint32_t> colors;
    for (int i = 0; i < 256; ++i)
        colors.push_back(static_cast<uint32_t>(i) * 0x010203u & 0xFFFFFFu);
    std::vector<uint32_t> expected;
    for (uint8_t i : noise)
        expected.push_back(0xFF000000u | colors[i]);

    for (bool deferred : { false, true }) {
        GifRecipe recipe;
        recipe.mWidth = 160;
        recipe.mHeight = 120;
        recipe.mColors = colors;
        recipe.mIndices = noise;
        recipe.mDeferredClear = deferred;
        std::vector<GifCode> codes = KolviFixtures::EncodeLZW(noise, 8, deferred);
        int clears = 0;
        // Code 256 is the clear code for 8-bit indices. One at the start is usual, so only a
        // second shows that the table filled up.
        for (const GifCode& c : codes)
            clears += c.mCode == 256;
        EXPECT_EQ(clears > 1, !deferred); // the stream really fills the table
        std::unique_ptr<Image> image = Decode(recipe);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(Pixels(*image), expected) << (deferred ? "deferred clear" : "clear when full");
    }
}

// In each of the three streams the pixels decoded before the stop are kept and the image is still
// returned.
TEST(ReadGIF, EarlyEndsLeaveTheRestUndecoded)
{
    // End code after two pixels of a 3 x 2 image.
    GifRecipe recipe = Simple(3, 2, {});
    // The index 2 after the end code must not be drawn; it would show as blue.
    recipe.mCodes = { { 4, 3 }, { 0, 3 }, { 1, 3 }, { 5, 3 }, { 2, 3 } };
    std::unique_ptr<Image> image = Decode(recipe);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t> { 0xFFFF0000, 0xFF00FF00, 0, 0, 0, 0 }));

    // A code beyond the next free code ends the decoding too.
    recipe.mCodes = { { 4, 3 }, { 0, 3 }, { 7, 3 }, { 1, 3 } };
    image = Decode(recipe);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t> { 0xFFFF0000, 0, 0, 0, 0, 0 }));

    // The data simply stops.
    recipe.mCodes = { { 4, 3 }, { 3, 3 } };
    image = Decode(recipe);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(image->mPixels[1], 0u);
}

// Right after a clear there is no previous string, so code 6 can't be built from one as it could
// later. Decoding stops there and both pixels stay nought.
TEST(ReadGIF, FirstCodeAfterClearMustBeAnIndex)
{
    GifRecipe recipe = Simple(2, 1, {});
    recipe.mCodes = { { 4, 3 }, { 6, 3 }, { 0, 3 }, { 5, 3 } };
    std::unique_ptr<Image> image = Decode(recipe);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t> { 0, 0 }));
}

// Forty pixels are encoded for an image of two. The strings grow by one each time, so the second
// already holds two pixels with one place left and has to be cut in the middle.
TEST(ReadGIF, StringsStopAtTheImageEnd)
{
    GifRecipe recipe = Simple(2, 1, std::vector<uint8_t>(40, 1));
    std::unique_ptr<Image> image = Decode(recipe);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t> { 0xFF00FF00, 0xFF00FF00 }));
}

TEST(ReadGIF, BadFilesGiveNull)
{
    // The good recipe must decode first; each later case starts from a copy of it, so its own
    // change is what makes the file fail.
    GifRecipe good = Simple(2, 1, { 0, 1 });
    ASSERT_NE(Decode(good), nullptr);

    GifRecipe recipe = good;
    recipe.mSignature = "GIF90a";
    EXPECT_EQ(Decode(recipe), nullptr) << "signature";

    recipe = good;
    recipe.mNoTable = true;
    EXPECT_EQ(Decode(recipe), nullptr) << "no colour table";

    // Three-bit indices can reach 7, but the table still ends at 3. Unlike a bad code, an index
    // without a colour refuses the whole file.
    recipe = good;
    recipe.mMinCodeSize = 3;
    recipe.mIndices = { 0, 6 }; // the table has four colours
    EXPECT_EQ(Decode(recipe), nullptr) << "index beyond the table";

    // Codes would start at 13 bits, one more than GIF's limit of 12.
    recipe = good;
    recipe.mMinCodeSize = 12;
    recipe.mCodes = { { 1, 13 } };
    EXPECT_EQ(Decode(recipe), nullptr) << "minimum code size 12";

    recipe = good;
    recipe.mWidth = 0;
    EXPECT_EQ(Decode(recipe), nullptr) << "zero width";

    KolviTest::TempDir dir;
    std::string bytes = KolviFixtures::MakeGIF(good);
    // The comma, byte 44, opens the image block. The search takes the first such byte, so no
    // earlier size or colour in the recipe may hold 44.
    size_t imageStart = bytes.find(',');
    // The cuts fall inside the signature, inside the 13-byte header, just before the image block
    // and inside its descriptor.
    for (size_t cut : { size_t(3), size_t(10), imageStart, imageStart + 5 }) {
        std::string path = dir.Write("cut.gif", bytes.substr(0, cut));
        EXPECT_EQ(std::unique_ptr<Image>(Kolvi::ImageLib::ReadGIF(path)), nullptr) << cut;
    }
    // Only a trailer: no image.
    std::string noImage = bytes.substr(0, 13 + 12) + ";";
    EXPECT_EQ(std::unique_ptr<Image>(Kolvi::ImageLib::ReadGIF(dir.Write("n.gif", noImage))), nullptr);
}
