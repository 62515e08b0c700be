/*
 * Checks how GetImage turns a name into a picture: which file it opens, in what order it tries the
 * formats, and how a second image supplies the alpha. The tests write tiny pictures into a
 * temporary folder through the fixture's helpers, read them back with Get, and compare whole
 * 0xAARRGGBB words. Files that compete for one name get different colours, so the word that comes
 * back tells which of them was used.
 */
#include "framework/imagefiles/ImageLib.h"

#include "ImageFixtures.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using Kolvi::ImageLib::GetImage;
using Kolvi::ImageLib::Image;

namespace {

class GetImageTest : public ::testing::Test {
protected:
    KolviTest::TempDir mDir;

    std::string Path(const std::string& name) const { return mDir.File(name); }

    // Returns void because ASSERT_TRUE leaves with a plain return. A failure here ends the helper,
    // while the calling test goes on.
    void WritePng(const std::string& name, int width, int height, uint32_t fill)
    {
        Image image(width, height);
        std::fill_n(image.mPixels, width * height, fill);
        mDir.Write(name, ""); // makes the folders
        ASSERT_TRUE(Kolvi::ImageLib::WritePNG(Path(name), &image));
    }

    void WriteTga(const std::string& name, int width, int height, uint32_t fill)
    {
        mDir.Write(name, KolviFixtures::MakeTGA(width, height, std::vector<uint32_t>(width * height, fill)));
    }

    std::unique_ptr<Image> Get(const std::string& name, bool alpha = false)
    {
        return std::unique_ptr<Image>(GetImage(Path(name), alpha));
    }
};

} // namespace

TEST_F(GetImageTest, ExtensionOrderAndMatching)
{
    WriteTga("title.tga", 1, 1, 0xFF111111);
    WritePng("title.png", 1, 1, 0xFF222222);

    std::unique_ptr<Image> image = Get("title");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPixels[0], 0xFF111111u) << "the TGA comes first";

    // The file on disk has a lower-case extension, so on a case-sensitive file system this needs
    // the extension matched without regard to case.
    image = Get("title.PNG");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPixels[0], 0xFF222222u);

    // An extension in the name rules out the other formats: title.tga and title.png both exist,
    // yet these three give null.
    EXPECT_EQ(Get("title.bmp"), nullptr);
    EXPECT_EQ(Get("title.jpeg"), nullptr);
    EXPECT_EQ(Get("title.jpg"), nullptr);
}

TEST_F(GetImageTest, UnreadableFileCountsAsMissing)
{
    // A depth of 24 makes the TGA reader refuse the file. TGA is tried before PNG, so the search
    // has to go on past the failure.
    mDir.Write("logo.tga", KolviFixtures::MakeTGA(1, 1, { 0xFF000000 }, 24));
    WritePng("logo.png", 1, 1, 0xFF333333);
    std::unique_ptr<Image> image = Get("logo");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPixels[0], 0xFF333333u);
}

TEST_F(GetImageTest, AlphaCompanionSuppliesAlphaFromBlue)
{
    WritePng("images/title.png", 2, 1, 0xFF102030);
    // Blue is 0x7F while alpha and green are 0xFF and red is 0, so the expected alpha of 0x7F can
    // come from blue alone.
    WritePng("images/_title.png", 2, 1, 0xFF00FF7F);

    std::unique_ptr<Image> image = Get("images/title", true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPixels[0], 0x7F102030u);
    EXPECT_EQ(image->mPixels[1], 0x7F102030u);

    image = Get("images/title.png", true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPixels[0], 0x7F102030u);

    image = Get("images/title", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPixels[0], 0xFF102030u);
}

TEST_F(GetImageTest, AlphaCompanionOfAnotherSizeIsIgnored)
{
    WritePng("title.png", 2, 1, 0xFF102030);
    // If this black pixel were used, alpha would drop to 0. The expected 0xFF shows that the
    // larger picture kept its own.
    WritePng("_title.png", 1, 1, 0xFF000000);
    std::unique_ptr<Image> image = Get("title", true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPixels[0], 0xFF102030u);
    EXPECT_EQ(image->mPixels[1], 0xFF102030u);
}

TEST_F(GetImageTest, OnlyTheAlphaImage)
{
    KolviFixtures::GifRecipe recipe;
    recipe.mWidth = 2;
    recipe.mHeight = 1;
    recipe.mColors = { 0x000040, 0x0000C0 };
    // GIF has no code size below 2, even for a table of two colours.
    recipe.mMinCodeSize = 2;
    recipe.mIndices = { 0, 1 };
    mDir.Write("images/_title.gif", KolviFixtures::MakeGIF(recipe));

    std::unique_ptr<Image> image = Get("images/title", true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPixels[0], 0x40FFFFFFu);
    EXPECT_EQ(image->mPixels[1], 0xC0FFFFFFu);

    Kolvi::ImageLib::gAlphaImageColor = 0x123456;
    image = Get("images/title", true);
    // Restored before the assertion, which may leave the test early and would then pass the
    // changed global on to later tests.
    Kolvi::ImageLib::gAlphaImageColor = 0xFFFFFF;
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPixels[0], 0x40123456u);

    EXPECT_EQ(Get("images/nothing", true), nullptr);
}

TEST_F(GetImageTest, OtherAlphaNamesForNamesWithoutExtension)
{
    WritePng("title.png", 1, 1, 0xFF000000);
    // Here the underscore follows the whole name. In the second half it replaces the last letter,
    // so "logo" finds "log_".
    WritePng("title_.png", 1, 1, 0xFF000011);
    std::unique_ptr<Image> image = Get("title", true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPixels[0], 0x11000000u);

    WritePng("logo.png", 1, 1, 0xFF000000);
    WritePng("log_.png", 1, 1, 0xFF000022);
    image = Get("logo", true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPixels[0], 0x22000000u);
}

TEST_F(GetImageTest, LaterOfTheTwoSeparators)
{
    // On this file system "\" is an ordinary character of a folder's name.
    WritePng("data\\images/title.png", 1, 1, 0xFF000000);
    // The underscore goes after the later separator, here the slash. In the second half that is
    // the backslash: looking for a slash alone would give data/_images\title and miss the file.
    WritePng("data\\images/_title.png", 1, 1, 0xFF000033);
    std::unique_ptr<Image> image = Get("data\\images/title", true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPixels[0], 0x33000000u);

    WritePng("data/images\\title.png", 1, 1, 0xFF000000);
    WritePng("data/images\\_title.png", 1, 1, 0xFF000044);
    image = Get("data/images\\title", true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mPixels[0], 0x44000000u);
}
