#include "framework/fonts/FontData.h"
#include "framework/fonts/FontHost.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/imagefiles/ImageLib.h"
#include "support/TempDir.h"
#include "tools/datagen/FontStyles.h"
#include "tools/datagen/Fonts.h"
#include "tools/datagen/Generator.h"
#include "tools/datagen/Output.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kolvi;
using namespace Kolvi::Datagen;
using KolviTest::TempDir;

namespace {

class ErrorBoxes : public FontHost {
public:
    void ShowFatalError(const std::string& text) override { mErrors.push_back(text); }
    std::vector<std::string> mErrors;
};

// The fonts written into one folder for all the tests.
class Fonts : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sFolder = new TempDir;
        std::string error;
        ASSERT_TRUE(Generate(sFolder->Path(), FAMILY_FONTS, &error)) << error;
    }
    static void TearDownTestSuite()
    {
        delete sFolder;
        sFolder = nullptr;
    }

    static std::string File(const std::string& relative) { return sFolder->File(relative); }

    static TempDir* sFolder;
};

TempDir* Fonts::sFolder = nullptr;

const FontLayer& LayerOf(const ImageFont& font, size_t index)
{
    auto it = font.mFontData->mLayers.begin();
    std::advance(it, index);
    return *it;
}

} // namespace

TEST_F(Fonts, EveryDescriptorLoadsWithoutAnErrorBoxAndHasEveryCharacter)
{
    for (const FontStyle& style : FontStyles()) {
        if (style.mWidthsFile)
            continue;
        ErrorBoxes host;
        ImageFont font(&host, File(FontPath(style)));
        ASSERT_TRUE(font.mFontData->mLoaded) << style.mId;
        EXPECT_TRUE(host.mErrors.empty()) << style.mId << ": " << host.mErrors.front();
        for (unsigned char c : FontCharacters())
            EXPECT_GT(font.CharWidth(static_cast<char>(c)), 0) << style.mId << " byte " << int(c);
        // The quote characters and the backslash come through the tokens.
        EXPECT_GT(LayerOf(font, 0).mGlyphs['\''].mImageRect.mWidth, 0) << style.mId;
        EXPECT_GT(LayerOf(font, 0).mGlyphs['\\'].mImageRect.mWidth, 0) << style.mId;
        EXPECT_GT(LayerOf(font, 0).mGlyphs['"'].mImageRect.mWidth, 0) << style.mId;
        EXPECT_EQ(font.mFontData->mLayers.size(), style.mShadow ? 2u : 1u) << style.mId;
        EXPECT_GE(font.GetHeight(), style.mPixelSize) << style.mId;
    }
}

// Kerning comes from the face: a capital A before a V pulls it closer.
TEST_F(Fonts, PairsTakeTheFacesKerning)
{
    ErrorBoxes host;
    ImageFont font(&host, File(FontPath(*FindFontStyle("FONT_STAGE"))));
    ASSERT_TRUE(font.mFontData->mLoaded);
    EXPECT_LT(font.StringWidth("AV"), font.CharWidth('A') + font.CharWidth('V'));
    EXPECT_EQ(font.StringWidth("HH"), 2 * font.CharWidth('H'));
}

// The shadow layer is the same glyphs, dark and under the letters.
TEST_F(Fonts, TheShadowLayerIsDarkAndDrawnFirst)
{
    ErrorBoxes host;
    ImageFont font(&host, File(FontPath(*FindFontStyle("FONT_GENERAL"))));
    ASSERT_EQ(font.mFontData->mLayers.size(), 2u);
    const FontLayer& shadow = LayerOf(font, 1);
    EXPECT_EQ(shadow.mColorMult.mRed, 0);
    EXPECT_EQ(shadow.mColorMult.mAlpha, 140);
    EXPECT_LT(shadow.mBaseOrder, LayerOf(font, 0).mBaseOrder);
    EXPECT_EQ(shadow.mOffsetX, 1);
}

TEST_F(Fonts, GlyphImagesAreWhiteExceptTheBlackAndTheYellowFont)
{
    auto colourOf = [](const std::string& path) {
        std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(path, false));
        EXPECT_NE(image, nullptr) << path;
        for (int i = 0; image != nullptr && i < image->mWidth * image->mHeight; ++i)
            if ((image->mPixels[i] >> 24) == 255)
                return image->mPixels[i] & 0xFFFFFFu;
        return 0xFFFFFFFFu;
    };
    EXPECT_EQ(colourOf(File(FontImagePath(*FindFontStyle("FONT_GENERAL")))), 0xFFFFFFu);
    EXPECT_EQ(colourOf(File(FontImagePath(*FindFontStyle("FONT_GENERAL_BLACK")))), 0x000000u);
    EXPECT_EQ(colourOf(File(FontImagePath(*FindFontStyle("FONT_STAT_YELOW")))), 0xFFDE28u);
}

// One font is an image of glyphs side by side with a widths file.
TEST_F(Fonts, TheWidthsFileFontReadsFromItsImage)
{
    const FontStyle& style = *FindFontStyle("FONT_NUMBER_SMALL");
    ASSERT_TRUE(style.mWidthsFile);
    std::unique_ptr<ImageLib::Image> file(ImageLib::GetImage(File(FontImagePath(style)), true));
    ASSERT_NE(file, nullptr);
    MemoryImage image;
    image.SetBits(file->GetBits(), file->GetWidth(), file->GetHeight(), true);
    ImageFont font(&image, File(FontPath(style)));
    ASSERT_TRUE(font.mFontData->mLoaded);
    for (unsigned char c : FontCharacters())
        EXPECT_GT(font.CharWidth(static_cast<char>(c)), 0) << int(c);
    EXPECT_EQ(font.StringWidth("1,234"), 4 * font.CharWidth('1') + font.CharWidth(','));
    // The glyphs stand side by side from the left, each its advance wide.
    const FontLayer& layer = LayerOf(font, 0);
    EXPECT_EQ(layer.mGlyphs['!'].mImageRect.mX, 0);
    EXPECT_EQ(layer.mGlyphs['"'].mImageRect.mX, layer.mGlyphs['!'].mWidth);
}

TEST(FontCharacters, AreThePrintableAsciiAndEveryOtherByteOfTheTexts)
{
    const std::vector<unsigned char> chars = FontCharacters();
    EXPECT_EQ(chars.front(), ' ');
    EXPECT_EQ(std::count(chars.begin(), chars.end(), 0xA9), 1); // the copyright sign
    EXPECT_EQ(std::count_if(chars.begin(), chars.end(), [](unsigned char c) { return c >= 32 && c <= 126; }), 95);
}
