/*
 * Checks how a loaded image font measures and draws text. Descriptors are loaded through a fake
 * host, while a second kind of font is built from an image and a plain list of widths. Drawing
 * goes to an image that records its calls, so the tests can compare source rectangles, positions,
 * colours and drawing order instead of pixels. Changes of point size, scale or tags take effect
 * when the font's active layers are next prepared, so tests that look into that list first measure
 * something or call EnsureLayersPrepared.
 */
#include "framework/fonts/ImageFont.h"
#include "FakeFontHost.h"
#include "framework/fonts/FontData.h"
#include "framework/graphics/Graphics.h"
#include "support/RecordingImage.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using Kolvi::Color;
using Kolvi::Graphics;
using Kolvi::ImageFont;
using Kolvi::Rect;

namespace {

// The target is 1 << 20 pixels wide so that long strings are not clipped: 5000 letters of 10
// pixels need only 50000. mG is built on the address of mDest, so mDest must be declared first.
// Fonts are locals of the test bodies and are gone before the host frees its images.
struct FontFixture : ::testing::Test {
    KolviTest::TempDir mDir;
    FakeFontHost mHost;
    RecordingImage mDest { 1 << 20, 1000 };
    Graphics mG { &mDest };

    // Call this before Load, with the name that the descriptor will use; the folder in front makes
    // it match the path the loader asks for. The host owns the returned image.
    Kolvi::MemoryImage* Image(const std::string& name, int width, int height)
    {
        return mHost.AddImage(mDir.Path() + "/" + name, width, height);
    }
    // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is noted,
    // with the first error text, and the test goes on with an unloaded font.
    std::unique_ptr<ImageFont> Load(const std::string& descriptor)
    {
        auto font = std::make_unique<ImageFont>(&mHost, mDir.Write("font.txt", descriptor));
        EXPECT_TRUE(font->IsLoaded()) << (mHost.mErrors.empty() ? "" : mHost.mErrors[0]);
        return font;
    }
    // Only image blits are kept, in the order they were made, so that other recorded calls do not
    // upset the counts and indexes in the tests.
    std::vector<DrawCall> Blits() const
    {
        std::vector<DrawCall> blits;
        for (const DrawCall& call : mDest.mCalls) {
            if (call.mSlot == "Blit")
                blits.push_back(call);
        }
        return blits;
    }
};

// One layer "Main" on a 100 x 20 image with glyphs A (10 wide) and V (12 wide).
const char* const kSimpleFont = "CreateLayer Main; LayerSetImage Main g.png; LayerSetAscent Main 15;"
                                "LayerSetImageMap Main ('A' 'V') ((0 0 10 20) (10 0 12 20));"
                                "LayerSetCharWidths Main ('A' 'V') (10 12);";

} // namespace

using ImageFontTest = FontFixture;

TEST_F(ImageFontTest, LayerPointSizeScalesImageMetricsWidthsAndPositions)
{
    Image("g.png", 80, 40);
    auto font = Load("SetDefaultPointSize 15; CreateLayer Main; LayerSetImage Main g.png;"
                     "LayerSetPointSize Main 20; LayerSetAscent Main 20; LayerSetAscentPadding Main 4;"
                     "LayerSetLineSpacingOffset Main 6; LayerSetCharOffsets Main ('A') ((4 8));"
                     "LayerSetImageMap Main ('A' 'B') ((0 0 40 40) (40 0 20 20));"
                     "LayerSetCharWidths Main ('A' 'B') (40 21);");
    EXPECT_EQ(font->GetPointSize(), 15);
    // The layer's scale is the font's point size over the layer's own: 15 / 20 = 0.75.
    EXPECT_DOUBLE_EQ(font->LayerScale(*font->mActiveLayers.front().mLayer), 0.75);

    // f = 0.75 on the layer's ascent 20, height 48 (40 + offset 8), padding 4, offset 6.
    EXPECT_EQ(font->GetAscent(), 15);
    EXPECT_EQ(font->GetHeight(), 36);
    EXPECT_EQ(font->GetAscentPadding(), 3);
    // 0.75 x 6 = 4.5 is cut to 4. Line spacing is then 36 + 4 = 40 and descent is 36 - 15 = 21,
    // both worked out from the already scaled numbers.
    EXPECT_EQ(font->GetLineSpacingOffset(), 4);
    EXPECT_EQ(font->GetLineSpacing(), 40);
    EXPECT_EQ(font->GetDescent(), 21);

    const Kolvi::ActiveFontLayer& active = font->mActiveLayers.front();
    ASSERT_TRUE(active.mOwnsImage);
    // Only the glyph rectangles go into the scaled image, side by side: 30 for A plus 15 for B.
    // Scaling the whole 80-pixel image would have made it 60 wide.
    EXPECT_EQ(active.mScaledImage->mWidth, 45);
    EXPECT_EQ(active.mScaledImage->mHeight, 30);
    EXPECT_EQ(active.mScaledRects['A'], Rect(0, 0, 30, 30));
    EXPECT_EQ(active.mScaledRects['B'], Rect(30, 0, 15, 15));

    EXPECT_EQ(font->CharWidth('A'), 30);
    // 0.75 x 21 = 15.75 is cut to 15.
    EXPECT_EQ(font->CharWidth('B'), 15);
    int width = 0;
    std::list<Rect> rects;
    font->DrawStringEx(&mG, 100, 50, "AB", Color::White, mG.mClipRect, &rects, &width);
    EXPECT_EQ(width, 45);
    const auto blits = Blits();
    ASSERT_EQ(blits.size(), 2u);
    EXPECT_EQ(blits[0].mSource, active.mScaledImage);
    EXPECT_EQ(blits[0].mX, 103); // 100 + 0.75 x 4
    EXPECT_EQ(blits[0].mY, 41); // 50 - 0.75 x (20 - 8)
    EXPECT_EQ(blits[0].mSourceRect, Rect(0, 0, 30, 30));
    // B starts after A's advance of 30. It has no offset of its own, so its top is 50 - 0.75 x 20
    // = 35.
    EXPECT_EQ(blits[1].mX, 130);
    EXPECT_EQ(blits[1].mY, 35);
    EXPECT_EQ(rects, (std::list<Rect> { Rect(103, 41, 30, 30), Rect(130, 35, 15, 15) }));

    // At the layer's own size the layer image is drawn directly.
    font->SetPointSize(20);
    // Measuring comes first because it prepares the layers for the new size; mActiveLayers is
    // looked at only afterwards. With 20 / 20 = 1 no scaled image is needed, and the font must not
    // own the layer's image.
    EXPECT_EQ(font->CharWidth('A'), 40);
    EXPECT_FALSE(font->mActiveLayers.front().mOwnsImage);
    EXPECT_EQ(
        font->mActiveLayers.front().mScaledImage, font->mActiveLayers.front().mLayer->mImage.GetImage());
}

TEST_F(ImageFontTest, ScaleFactorAppliesWithoutAPointSize)
{
    Image("g.png", 100, 20);
    auto font = Load(kSimpleFont);
    font->SetScale(0.5);
    // With no point size set, the factor alone scales the layer: 12 x 0.5 = 6, and the ascent 15 x
    // 0.5 = 7.5 is cut to 7.
    EXPECT_EQ(font->CharWidth('V'), 6);
    EXPECT_EQ(font->GetAscent(), 7);
    EXPECT_TRUE(font->mActiveLayers.front().mOwnsImage);
}

TEST_F(ImageFontTest, WhitenedScaledImagesKeepOnlyAlpha)
{
    Image("g.png", 100, 20);
    auto font = Load(kSimpleFont);
    // The flag must be set before the scaled image is built. Loading has already prepared the
    // layers at scale 1, so the change of scale is what causes a new image.
    font->mWhitenScaledImages = true;
    font->SetScale(2.0);
    font->EnsureLayersPrepared();
    auto* scaled = static_cast<Kolvi::MemoryImage*>(font->mActiveLayers.front().mScaledImage);
    ASSERT_GT(scaled->GetPixelCount(), 0u);
    // The source image is blank, so white in the lower 24 bits can only come from the whitening.
    // The mask leaves out the alpha byte.
    EXPECT_EQ(scaled->GetBits()[0] & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(ImageFontTest, TagsAreUpperCasedAndPickLayers)
{
    Image("g.png", 100, 20);
    auto font = Load(std::string(kSimpleFont)
        + "CreateLayerFrom Shadow Main; LayerRequireTags Shadow ('shadow'); LayerSetCharWidths Shadow ('A') "
          "(30);"
          "CreateLayerFrom Wide Main; LayerExcludeTags Wide ('narrow'); LayerSetCharWidths Wide ('A') (20);"
          "LayerPointRange Wide 10 12;");
    EXPECT_EQ(font->mActiveLayers.size(), 1u); // point size 0 is below the wide layer's range
    font->SetPointSize(11);
    // At size 11 both Main (10) and Wide (20) are active, and a character is as wide as its widest
    // active layer.
    EXPECT_EQ(font->CharWidth('A'), 20);
    EXPECT_TRUE(font->AddTag("shadow"));
    EXPECT_TRUE(font->HasTag("SHADOW"));
    EXPECT_TRUE(font->HasTag("shadow"));
    EXPECT_FALSE(font->AddTag("Shadow"));
    EXPECT_EQ(font->mTags, (std::vector<std::string> { "SHADOW" }));
    EXPECT_EQ(font->CharWidth('A'), 30);
    EXPECT_TRUE(font->AddTag("Narrow"));
    // Adding a tag does not itself bring the list up to date, so it is prepared before its size is
    // read. "NARROW" has removed Wide, which leaves Main and Shadow.
    font->EnsureLayersPrepared();
    EXPECT_EQ(font->mActiveLayers.size(), 2u);
    EXPECT_TRUE(font->RemoveTag("SHADOW"));
    EXPECT_FALSE(font->RemoveTag("shadow"));
    EXPECT_EQ(font->CharWidth('A'), 10);
    // Size 13 lies above Wide's range of 10 to 12, so Wide stays out even after the tag that
    // excluded it is removed.
    font->SetPointSize(13);
    font->RemoveTag("narrow");
    EXPECT_EQ(font->CharWidth('A'), 10);
}

TEST_F(ImageFontTest, KerningAndSpacingCountOncePerPair)
{
    Image("g.png", 100, 20);
    auto font
        = Load(std::string(kSimpleFont) + "LayerSetKerningPairs Main ('AV') (-2); LayerSetSpacing Main 1;");
    // Spacing (+1) and kerning (-2) apply between the two letters and not after the last one,
    // which gives 21.
    EXPECT_EQ(font->StringWidth("AV"), 10 + 12 - 1);
    // The first argument is the character measured and the second the one before it: 12 + 1 - 2 =
    // 11. Without a previous character, V keeps its plain 12.
    EXPECT_EQ(font->CharWidthKern('V', 'A'), 11);
    EXPECT_EQ(font->CharWidth('V'), 12);
    int width = 0;
    font->DrawStringEx(&mG, 0, 30, "AV", Color::White, mG.mClipRect, nullptr, &width);
    EXPECT_EQ(width, 21);
    const auto blits = Blits();
    ASSERT_EQ(blits.size(), 2u);
    // V starts at 10 + 1 - 2 = 9, the same step that the measured width uses.
    EXPECT_EQ(blits[1].mX, 9);
    EXPECT_EQ(blits[0].mY, 15);
}

TEST_F(ImageFontTest, LowerBaseOrderIsDrawnFirstAcrossTheString)
{
    auto* fill = Image("fill.png", 100, 20);
    auto* shadow = Image("shadow.png", 100, 20);
    auto font
        = Load("CreateLayer Fill; LayerSetImage Fill fill.png;"
               "LayerSetImageMap Fill ('A' 'V') ((0 0 10 20) (10 0 12 20));"
               "CreateLayerFrom Shadow Fill; LayerSetImage Shadow shadow.png; LayerSetBaseOrder Shadow -1;");
    // The copy keeps Fill's rectangles but has its own image. All three shadows come before the
    // first fill, so a letter's shadow cannot cover its neighbour's fill.
    font->DrawString(&mG, 0, 30, "AVA", Color::White, mG.mClipRect);
    const auto blits = Blits();
    ASSERT_EQ(blits.size(), 6u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(blits[i].mSource, shadow) << i;
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(blits[i].mSource, fill) << i;
    EXPECT_EQ(blits[1].mSourceRect, Rect(10, 0, 12, 20));
}

TEST_F(ImageFontTest, OrdersBeyondTheBucketsAreClamped)
{
    auto* high = Image("high.png", 100, 20);
    auto* low = Image("low.png", 100, 20);
    auto* lowest = Image("lowest.png", 100, 20);
    auto font
        = Load("CreateLayer High; LayerSetImage High high.png; LayerSetBaseOrder High 400;"
               "LayerSetImageMap High ('A' 'V') ((0 0 10 20) (10 0 12 20));"
               "CreateLayerFrom Lowest High; LayerSetImage Lowest lowest.png; LayerSetBaseOrder Lowest -500;"
               "CreateLayerFrom Low High; LayerSetImage Low low.png; LayerSetBaseOrder Low -128;"
               "CreateLayerFrom Top High; LayerSetBaseOrder Top 127;");
    font->DrawString(&mG, 0, 30, "AV", Color::White, mG.mClipRect);
    const auto blits = Blits();
    ASSERT_EQ(blits.size(), 8u);
    // Bucket 0 holds -500 and -128, bucket 255 holds 400 and 127: characters
    // first, then layers in their order.
    const Kolvi::Image* expected[] = { lowest, low, lowest, low, high, high, high, high };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(blits[i].mSource, expected[i]) << i;
    EXPECT_EQ(blits[2].mSourceRect.mX, 10);
    // Index 5 is Top's A, drawn before High's V. If 127 and 400 were sorted as they stand, Top
    // would draw both its letters first and V's rectangle would be here.
    EXPECT_EQ(blits[5].mSourceRect.mX, 0);
    EXPECT_EQ(blits[6].mSourceRect.mX, 10);
}

TEST_F(ImageFontTest, AtMost4096GlyphDrawsAreQueued)
{
    Image("g.png", 100, 20);
    auto font = Load(kSimpleFont);
    int width = 0;
    font->DrawStringEx(&mG, 0, 30, std::string(5000, 'A'), Color::White, mG.mClipRect, nullptr, &width);
    EXPECT_EQ(Blits().size(), 4096u);
    // The width stops growing with the queue: 4096 x 10, not 5000 x 10.
    EXPECT_EQ(width, 40960);

    auto twoLayers = Load(std::string(kSimpleFont) + "CreateLayerFrom Copy Main;");
    mDest.mCalls.clear();
    // Two layers use two entries for each letter, so 2048 letters fill the queue. The 2049th is
    // neither drawn nor measured, which gives 20480.
    twoLayers->DrawStringEx(&mG, 0, 30, std::string(2049, 'A'), Color::White, mG.mClipRect, nullptr, &width);
    EXPECT_EQ(Blits().size(), 4096u);
    EXPECT_EQ(width, 20480);
}

TEST_F(ImageFontTest, LayerColourTransformAndDrawMode)
{
    Image("g.png", 100, 20);
    auto font = Load(std::string(kSimpleFont)
        + "LayerSetColorMult Main (1 0 0 1); LayerSetColorAdd Main (0 0 0.251 0); LayerSetDrawMode Main 1;");
    // Colour and draw mode start at values the font does not use, so the checks below can tell
    // that both are put back after drawing.
    mG.SetColor(Color(1, 2, 3, 4));
    mG.SetDrawMode(0);
    font->DrawString(&mG, 0, 30, "A", Color(255, 255, 255, 128), mG.mClipRect);
    const auto blits = Blits();
    ASSERT_EQ(blits.size(), 1u);
    // The multiplier keeps red and alpha, (255, 0, 0, 128), and then the added 0.251 x 255 = 64
    // goes into blue.
    EXPECT_EQ(blits[0].mColor, Color(255, 0, 64, 128));
    EXPECT_EQ(blits[0].mDrawMode, 1);
    EXPECT_EQ(mG.GetColor(), Color(1, 2, 3, 4));
    EXPECT_EQ(mG.GetDrawMode(), 0);
    EXPECT_FALSE(mG.GetColorizeImages());
}

TEST_F(ImageFontTest, GraphicsTranslationAndClipApply)
{
    Image("g.png", 100, 20);
    auto font = Load(kSimpleFont);
    mG.Translate(5, 6);
    // The clip is taken in translated coordinates and covers x 5 to 17 on the target. V starts at
    // 5 + 10 = 15, so only 2 of its 12 columns are left.
    mG.ClipRect(0, 0, 12, 100);
    mG.SetFont(font.get());
    mG.SetColor(Color(9, 9, 9));
    mG.DrawString("AV", 0, 15);
    const auto blits = Blits();
    ASSERT_EQ(blits.size(), 2u);
    EXPECT_EQ(blits[0].mX, 5);
    EXPECT_EQ(blits[0].mY, 6);
    EXPECT_EQ(blits[1].mSourceRect, Rect(10, 0, 2, 20)); // cut by the clip rectangle
    EXPECT_EQ(blits[1].mColor, Color(9, 9, 9));
}

TEST_F(ImageFontTest, CopiesShareDataAndDuplicateScaledImages)
{
    Image("g.png", 100, 20);
    auto font = Load(kSimpleFont);
    font->SetScale(2.0);
    font->AddTag("x");
    // The scaled image must exist before the copy is made, otherwise there would be nothing to
    // duplicate.
    font->EnsureLayersPrepared();
    std::unique_ptr<Kolvi::Font> copy(font->Duplicate());
    auto* imageCopy = static_cast<ImageFont*>(copy.get());
    EXPECT_EQ(imageCopy->mFontData, font->mFontData);
    EXPECT_EQ(font->mFontData->mRefCount.load(), 2);
    EXPECT_EQ(imageCopy->mTags, font->mTags);
    ASSERT_EQ(imageCopy->mActiveLayers.size(), 1u);
    EXPECT_TRUE(imageCopy->mActiveLayers.front().mOwnsImage);
    // Both fonts own their scaled image, so sharing one would leave the copy with a freed image
    // after the reset below.
    EXPECT_NE(imageCopy->mActiveLayers.front().mScaledImage, font->mActiveLayers.front().mScaledImage);
    font.reset();
    EXPECT_EQ(imageCopy->StringWidth("AV"), 44);
    imageCopy->DrawString(&mG, 0, 30, "AV", Color::White, mG.mClipRect);
    EXPECT_EQ(Blits().size(), 2u);
}

TEST_F(ImageFontTest, DefinesReadBackAsText)
{
    Image("g.png", 100, 20);
    auto font = Load(std::string(kSimpleFont) + "Define Colors (1 'two' (3));");
    // Names are looked up without regard to case, and strings come back without their quotes. An
    // unknown name gives an empty string.
    EXPECT_EQ(font->GetDefine("colors"), "(1, two, (3))");
    EXPECT_EQ(font->GetDefine("none"), "");
}

TEST_F(ImageFontTest, AFailedFontMeasuresZeroAndDrawsNothing)
{
    auto font = std::make_unique<ImageFont>(
        &mHost, mDir.Write("bad.txt", "CreateLayer Main; LayerSetImage Main nope.png;"));
    EXPECT_FALSE(font->IsLoaded());
    EXPECT_EQ(font->StringWidth("AV"), 0);
    // The outputs start with leftovers so the test can tell that they are cleared even when
    // nothing is drawn.
    int width = 7;
    std::list<Rect> rects { Rect(1, 1, 1, 1) };
    font->DrawStringEx(&mG, 0, 0, "AV", Color::White, mG.mClipRect, &rects, &width);
    EXPECT_EQ(width, 0);
    EXPECT_TRUE(rects.empty());
    EXPECT_TRUE(mDest.mCalls.empty());
}

TEST_F(ImageFontTest, DrawingFromTwoThreadsIsSerialised)
{
    Image("g.png", 100, 20);
    auto font = Load(kSimpleFont);
    // Each thread draws with its own copy and its own Graphics, but the copies share the font
    // data. Rounds switch between A (10 wide) and V (12 wide), so a position or count mixed up
    // between the threads breaks the expected steps.
    auto run = [&font](RecordingImage* dest, bool* ok) {
        std::unique_ptr<Kolvi::Font> mine(font->Duplicate());
        Graphics g(dest);
        for (int round = 0; round < 100; ++round) {
            dest->mCalls.clear();
            mine->DrawString(&g, 0, 30, std::string(60, round % 2 ? 'A' : 'V'), Color::White, g.mClipRect);
            const int step = round % 2 ? 10 : 12;
            for (size_t i = 0; i < dest->mCalls.size(); ++i)
                *ok = *ok && dest->mCalls[i].mX == static_cast<int>(i) * step;
            *ok = *ok && dest->mCalls.size() == 60;
        }
    };
    // Preparing here means that both threads duplicate a font whose layers are already up to date.
    font->EnsureLayersPrepared();
    RecordingImage first(1 << 16, 100);
    RecordingImage second(1 << 16, 100);
    bool firstOk = true;
    bool secondOk = true;
    std::thread a(run, &first, &firstOk);
    std::thread b(run, &second, &secondOk);
    // The flags may be read only after both joins; until then the threads write to them.
    a.join();
    b.join();
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
}

using WidthsFileFont = FontFixture;

TEST_F(WidthsFileFont, SmallLettersAlsoDrawCapitals)
{
    Kolvi::MemoryImage image;
    image.Create(37, 10);
    // The file gives the blank's width, the ascent, and then pairs of character and width. Glyphs
    // lie side by side in the image: a at 0, b at 10, \xE9 at 30, ending at 37, the image's width.
    ImageFont font(&image, mDir.Write("w.txt", "4 8\na 10\nb 20\n\xE9 7\n"));
    ASSERT_TRUE(font.IsLoaded());
    EXPECT_EQ(font.GetAscent(), 8);
    EXPECT_EQ(font.GetHeight(), 10);
    EXPECT_EQ(font.StringWidth(" "), 4);
    EXPECT_EQ(font.StringWidth("aB"), 30);
    EXPECT_EQ(font.StringWidth("\xE9"), 7);
    // A has no entry, so it is mapped to the small letter that has one. Neither form of c is
    // listed, so c stays mapped to itself.
    EXPECT_EQ(font.mFontData->mCharMap['A'], 'a');
    EXPECT_EQ(font.mFontData->mCharMap['c'], 'c');

    font.DrawString(&mG, 0, 20, "Ab\xE9 ", Color::White, mG.mClipRect);
    const auto blits = Blits();
    ASSERT_EQ(blits.size(), 3u); // the blank has no image rectangle
    EXPECT_EQ(blits[0].mSource, &image);
    EXPECT_EQ(blits[0].mSourceRect, Rect(0, 0, 10, 10));
    EXPECT_EQ(blits[0].mY, 12);
    EXPECT_EQ(blits[1].mX, 10);
    EXPECT_EQ(blits[1].mSourceRect, Rect(10, 0, 20, 10));
    EXPECT_EQ(blits[2].mSourceRect, Rect(30, 0, 7, 10));
}

TEST_F(WidthsFileFont, CapitalsOnlyAlsoDrawSmallLetters)
{
    Kolvi::MemoryImage image;
    image.Create(10, 10);
    // Line breaks are not needed between the items. Only Q is given, so q is mapped to it and both
    // count 10.
    ImageFont font(&image, mDir.Write("w.txt", "4 8 Q 10"));
    ASSERT_TRUE(font.IsLoaded());
    EXPECT_EQ(font.StringWidth("qQ"), 20);
}

TEST_F(WidthsFileFont, BadFilesAreNotLoaded)
{
    Kolvi::MemoryImage image;
    image.Create(10, 10);
    // Refused are missing numbers, negative widths, a width too large for a 32-bit int, and two
    // widths that add up to 1800000.
    const char* files[] = { "", "4", "4 8 a -3", "-1 8 a 3", "4 8 a 99999999999", "4 8 a 900000 b 900000" };
    for (const char* text : files) {
        ImageFont font(&image, mDir.Write("w.txt", text));
        EXPECT_FALSE(font.IsLoaded()) << text;
        EXPECT_EQ(font.StringWidth("a"), 0) << text;
    }
    ImageFont missing(&image, mDir.File("none.txt"));
    EXPECT_FALSE(missing.IsLoaded());
    // The cast chooses the constructor that takes an image; a bare nullptr would fit the one that
    // takes a host as well.
    ImageFont noImage(static_cast<Kolvi::Image*>(nullptr), mDir.Write("w.txt", "4 8 a 3"));
    EXPECT_FALSE(noImage.IsLoaded());
}

TEST_F(WidthsFileFont, GlyphsBeyondTheImageAreNotDrawn)
{
    Kolvi::MemoryImage image;
    image.Create(12, 10);
    // b would cover columns 10 to 20 of a 12-pixel image, so it is left out whole instead of being
    // cut. It still counts when measuring: (10 + 10) x 2 = 40 below.
    ImageFont font(&image, mDir.Write("w.txt", "4 8 a 10 b 10"));
    ASSERT_TRUE(font.IsLoaded());
    font.DrawString(&mG, 0, 20, "ab", Color::White, mG.mClipRect);
    EXPECT_EQ(Blits().size(), 1u);
    font.SetScale(2.0); // building the scaled image reads only what lies inside
    EXPECT_EQ(font.StringWidth("ab"), 40);
}
