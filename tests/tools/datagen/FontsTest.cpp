#include "framework/fonts/FontData.h"
#include "framework/fonts/FontHost.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/imagefiles/ImageLib.h"
#include "support/TempDir.h"
#include "tools/datagen/FontStyles.h"
#include "tools/datagen/Fonts.h"
#include "tools/datagen/Generator.h"
#include "tools/datagen/Output.h"
#include "tools/datagen/Typeface.h"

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
        for (unsigned char c : FontCharacters(style))
            EXPECT_GT(font.CharWidth(static_cast<char>(c)), 0) << style.mId << " byte " << int(c);
        // The quote characters and the backslash come through the tokens.
        EXPECT_GT(LayerOf(font, 0).mGlyphs['\''].mImageRect.mWidth, 0) << style.mId;
        EXPECT_GT(LayerOf(font, 0).mGlyphs['\\'].mImageRect.mWidth, 0) << style.mId;
        EXPECT_GT(LayerOf(font, 0).mGlyphs['"'].mImageRect.mWidth, 0) << style.mId;
        EXPECT_EQ(font.mFontData->mLayers.size(), style.mShadow ? 3u : 2u) << style.mId;
        EXPECT_GE(font.GetHeight(), style.mPixelSize) << style.mId;
    }
}

// Accented capitals rise above the line the texts' characters span: their
// cells have room for the accent (nothing is cut), while the font's ascent
// and height stay those of the texts' characters, so no text moves.
TEST_F(Fonts, AccentedCapitalsAreWholeAndTheMetricsStay)
{
    for (const char* id : { "FONT_GENERAL", "FONT_MINI_SCORE", "FONT_STAT_TEXT", "FONT_STAGE" }) {
        const FontStyle& style = *FindFontStyle(id);
        ErrorBoxes host;
        ImageFont font(&host, File(FontPath(style)));
        ASSERT_TRUE(font.mFontData->mLoaded) << id;
        Typeface face(style.mBold, style.mPixelSize);
        int ascent = face.Ascender(), below = face.Descender();
        for (unsigned char c : TextCharacters()) {
            ascent = std::max(ascent, face.GetGlyph(c).mTop);
            below = std::max(below, face.GetGlyph(c).mRows - face.GetGlyph(c).mTop);
        }
        EXPECT_EQ(font.GetAscent(), ascent) << id;
        EXPECT_EQ(font.GetHeight(), ascent + below) << id;
        // Drawn, "\xC3" (A tilde) shows its tilde above the capital A, as
        // high as FreeType draws it: the rows of the light fill (not the
        // dark outline) are compared.
        auto inkRows = [&font](const std::string& text, int& top, int& bottom) {
            MemoryImage canvas;
            canvas.Create(100, 100);
            Graphics g(&canvas);
            font.DrawString(&g, 20, 60, text, Color::White, g.mClipRect);
            const uint32_t* bits = canvas.GetBits();
            top = -1;
            bottom = -1;
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x)
                    if ((bits[y * 100 + x] >> 24) > 128 && ((bits[y * 100 + x] >> 16) & 255) > 150) {
                        if (top < 0)
                            top = y;
                        bottom = y;
                    }
        };
        int aTop = 0, aBottom = 0, tildeTop = 0, tildeBottom = 0;
        inkRows("A", aTop, aBottom);
        inkRows("\xC3", tildeTop, tildeBottom);
        ASSERT_GE(aTop, 0) << id;
        EXPECT_LT(tildeTop, aTop) << id;
        EXPECT_EQ(tildeBottom, aBottom) << id;
        EXPECT_EQ(60 - tildeTop, face.GetGlyph(0xC3).mTop) << id;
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

// Under the fill: the outline, coloured by the layer alone, and the soft
// shadow, moved down and right, under both.
TEST_F(Fonts, TheOutlineAndTheShadowLieUnderTheFill)
{
    ErrorBoxes host;
    ImageFont font(&host, File(FontPath(*FindFontStyle("FONT_GENERAL"))));
    ASSERT_EQ(font.mFontData->mLayers.size(), 3u);
    const FontLayer& main = LayerOf(font, 0);
    const FontLayer& outline = LayerOf(font, 1);
    const FontLayer& shadow = LayerOf(font, 2);
    EXPECT_EQ(outline.mColorMult.mRed, 0);
    EXPECT_EQ(outline.mColorAdd.mRed, 35);
    EXPECT_EQ(outline.mColorAdd.mAlpha, 0);
    EXPECT_EQ(shadow.mColorMult.mRed, 0);
    EXPECT_EQ(shadow.mColorMult.mAlpha, 114);
    EXPECT_EQ(shadow.mOffsetX, 2);
    EXPECT_EQ(shadow.mOffsetY, 2);
    EXPECT_LT(shadow.mBaseOrder, outline.mBaseOrder);
    EXPECT_LT(outline.mBaseOrder, main.mBaseOrder);
    // The layers' glyph cells are the same size; the fill's height is the
    // line's, as before the outline came.
    EXPECT_EQ(outline.mGlyphs['H'].mImageRect.mWidth, main.mGlyphs['H'].mImageRect.mWidth);
    EXPECT_GT(outline.mGlyphs['H'].mImageRect.mY, main.mGlyphs['H'].mImageRect.mY);
    EXPECT_EQ(main.mHeight, outline.mHeight);
}

// Drawn in white, a stroke of an "I" shows the fill in its middle and the
// dark outline at its edge: the fill lies over the outline.
TEST_F(Fonts, TheFillIsDrawnOverTheOutline)
{
    ErrorBoxes host;
    const FontStyle& style = *FindFontStyle("FONT_STAGE");
    ImageFont font(&host, File(FontPath(style)));
    ASSERT_TRUE(font.mFontData->mLoaded);
    MemoryImage canvas;
    canvas.Create(60, 60);
    Graphics g(&canvas);
    font.DrawString(&g, 20, 50, "I", Color::White, g.mClipRect);
    const uint32_t* bits = canvas.GetBits();
    const int row = 50 - 12; // inside the letter's stroke
    int first = -1, last = -1;
    for (int x = 0; x < 60; ++x)
        if ((bits[row * 60 + x] >> 24) != 0) {
            if (first < 0)
                first = x;
            last = x;
        }
    ASSERT_GE(first, 0);
    ASSERT_GT(last - first, 6);
    const uint32_t edge = bits[row * 60 + first + 1];
    const uint32_t middle = bits[row * 60 + (first + last) / 2];
    EXPECT_LT((edge >> 16) & 255, 140u) << std::hex << edge;
    EXPECT_EQ(middle >> 24, 255u) << std::hex << middle;
    // Between the top's white and the bottom's orange.
    EXPECT_GE((middle >> 16) & 255, 240u) << std::hex << middle;
    EXPECT_LT(middle & 255, 255u) << std::hex << middle;
    EXPECT_GT(middle & 255, 100u) << std::hex << middle;
}

// The fills are shaded from the style's top colour to its bottom colour.
TEST_F(Fonts, GlyphFillsRunFromTheTopColourToTheBottomColour)
{
    for (const char* id : { "FONT_GENERAL", "FONT_GENERAL_BLACK", "FONT_STAT_YELOW" }) {
        const FontStyle& style = *FindFontStyle(id);
        std::unique_ptr<ImageLib::Image> image(ImageLib::GetImage(File(FontImagePath(style)), false));
        ASSERT_NE(image, nullptr) << id;
        // The first opaque pixel of the vertical bar "|", which spans the line.
        ErrorBoxes host;
        ImageFont font(&host, File(FontPath(style)));
        const Rect cell = LayerOf(font, 0).mGlyphs['|'].mImageRect;
        uint32_t top = 0, bottom = 0;
        for (int y = cell.mY; y < cell.mY + cell.mHeight; ++y)
            for (int x = cell.mX; x < cell.mX + cell.mWidth; ++x) {
                const uint32_t p = image->mPixels[y * image->mWidth + x];
                if ((p >> 24) == 255) {
                    if (top == 0)
                        top = p;
                    bottom = p;
                }
            }
        auto near = [](uint32_t a, uint32_t b) {
            for (int shift = 0; shift < 24; shift += 8)
                if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > 40)
                    return false;
            return true;
        };
        EXPECT_TRUE(near(top, style.mColor)) << id << std::hex << " " << top;
        EXPECT_TRUE(near(bottom, style.mColorLow)) << id << std::hex << " " << bottom;
        EXPECT_NE(top & 0xFFFFFFu, bottom & 0xFFFFFFu) << id;
    }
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
    for (unsigned char c : FontCharacters(style))
        EXPECT_GT(font.CharWidth(static_cast<char>(c)), 0) << int(c);
    EXPECT_EQ(font.StringWidth("1,234"), 4 * font.CharWidth('1') + font.CharWidth(','));
    // The glyphs stand side by side from the left, each its advance wide.
    const FontLayer& layer = LayerOf(font, 0);
    EXPECT_EQ(layer.mGlyphs['!'].mImageRect.mX, 0);
    EXPECT_EQ(layer.mGlyphs['"'].mImageRect.mX, layer.mGlyphs['!'].mWidth);
}

TEST(FontCharacters, AreThePrintableAsciiAndEveryOtherByteOfTheTexts)
{
    const std::vector<unsigned char> chars = TextCharacters();
    EXPECT_EQ(chars.front(), ' ');
    EXPECT_EQ(std::count(chars.begin(), chars.end(), 0xA9), 1); // the copyright sign
    EXPECT_EQ(std::count_if(chars.begin(), chars.end(), [](unsigned char c) { return c >= 32 && c <= 126; }), 95);
    EXPECT_EQ(FontCharacters(*FindFontStyle("FONT_NUMBER_SMALL")), chars);
}

// A name may hold every printable Windows-1252 character: the 95 of ASCII
// and the 123 above 127 (not the five bytes without a character); every
// descriptor font carries them all.
TEST(FontCharacters, NamesMayHoldEveryPrintableWindows1252Character)
{
    const std::vector<unsigned char> names = NameCharacters();
    EXPECT_EQ(names.size(), 95u + 123u);
    for (unsigned char absent : { 0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D })
        EXPECT_EQ(std::count(names.begin(), names.end(), absent), 0) << int(absent);
    for (unsigned char present : { 0x80, 0x8A, 0x9F, 0xA0, 0xC9, 0xEB, 0xFF })
        EXPECT_EQ(std::count(names.begin(), names.end(), present), 1) << int(present);
    for (const FontStyle& style : FontStyles())
        if (!style.mWidthsFile) {
            const std::vector<unsigned char> chars = FontCharacters(style);
            for (unsigned char c : names)
                EXPECT_EQ(std::count(chars.begin(), chars.end(), c), 1) << style.mId << " " << int(c);
        }
}
