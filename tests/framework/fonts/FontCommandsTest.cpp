/*
 * Runs font descriptor texts through the loader and checks the layers, glyph tables and defines
 * that result, or the messages shown when a command is refused. The text goes to a temporary file,
 * the loader reads it with a fake host, and the tests then look straight into the font data and
 * the host's list of errors. Errors pile up in the host, so table-driven tests build a fresh
 * Descriptor for each case. The last test loads through ImageFont instead, to see what a failed
 * descriptor means for the font itself.
 */
#include "FakeFontHost.h"
#include "framework/fonts/FontData.h"
#include "framework/fonts/ImageFont.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using Kolvi::Color;
using Kolvi::DescParser;
using Kolvi::FontData;
using Kolvi::FontLayer;
using Kolvi::Rect;

namespace {

// Member order matters on destruction: mData goes first, then the host that owns the images, then
// the folder. The loader is given a plain pointer to mHost, so the host has to be built before the
// data and outlive it.
struct Descriptor {
    KolviTest::TempDir mDir;
    FakeFontHost mHost;
    FontData mData;

    // The result is read from mLoaded and not from the load call, so true means that the data was
    // marked usable. Errors may still have been shown, as with a repeated layer name.
    bool Load(const std::string& text)
    {
        mData.LoadDescriptorFile(&mHost, mDir.Write("font.txt", text));
        return mData.mLoaded;
    }
    // Layers are keyed by their upper-cased name, so a layer created as "Main" is looked up as
    // "MAIN". An absent name makes at() throw, which fails the test instead of adding a null
    // entry.
    FontLayer& Layer(const std::string& name) { return *mData.mLayerMap.at(name); }
    // The message part of each error shown.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const std::string& error : mHost.mErrors) {
            size_t start = error.find("\r\n") + 2;
            messages.push_back(error.substr(start, error.find(" on Line ") - start));
        }
        return messages;
    }
};

using Messages = std::vector<std::string>;

} // namespace

TEST(FontCommands, HorizontalSpanRectangles)
{
    Descriptor d;
    ASSERT_TRUE(d.Load("CreateHorzSpanRectList R (10 20 0 16) (5 7 3);"));
    // The x position starts at 10 and moves on by each width: 10, 10 + 5 = 15, 15 + 7 = 22. The y
    // of 20 and height of 16 are repeated, while the 0 in the width place of the first list is
    // replaced by the span's own width.
    EXPECT_EQ(DescParser::DataElementToString(d.mData.FindDefine("R")),
        "((10, 20, 5, 16), (15, 20, 7, 16), (22, 20, 3, 16))");

    Descriptor bad;
    EXPECT_FALSE(bad.Load("CreateHorzSpanRectList R (10 20 0) (5 7 3);"));
    EXPECT_EQ(bad.Messages(), Messages { "Invalid Paramater Type" });
}

TEST(FontCommands, ColourFactorsAreTruncatedTo255Steps)
{
    Descriptor d;
    ASSERT_TRUE(d.Load("CreateLayer Main; LayerSetColorMult Main (1 0.5 0 1);"
                       "LayerSetColorAdd Main (0 0 0.251 0);"));
    // 0.5 x 255 = 127.5 is cut to 127, not rounded to 128. The 0.251 used below gives 64.005,
    // which lands just above a whole step.
    EXPECT_EQ(d.Layer("MAIN").mColorMult, Color(255, 127, 0, 255));
    EXPECT_EQ(d.Layer("MAIN").mColorAdd, Color(0, 0, 64, 0));

    Descriptor negative;
    // Negative factors are accepted and not clamped to 0. They are cut towards zero: -127.5
    // becomes -127, where rounding down would give -128.
    ASSERT_TRUE(negative.Load("CreateLayer Main; LayerSetColorMult Main (1 -0.5 0 -1);"
                              "LayerSetColorAdd Main (-0.251 0 0 0);"));
    EXPECT_EQ(negative.Layer("MAIN").mColorMult, Color(255, -127, 0, -255));
    EXPECT_EQ(negative.Layer("MAIN").mColorAdd, Color(-64, 0, 0, 0));

    const std::string huge(400, '9'); // reads as infinity
    // The lists cover too few items, a number with trailing text, and infinity of either sign.
    for (const std::string& list : std::vector<std::string> { "(1 1 1)", "(1 1x 1 1)", "(1 " + huge + " 1 1)", "(1 -" + huge + " 1 1)" }) {
        Descriptor bad;
        EXPECT_FALSE(bad.Load("CreateLayer Main; LayerSetColorMult Main " + list + ";")) << list;
        EXPECT_EQ(bad.Messages(), Messages { "Invalid Paramater Type" }) << list;
    }
}

TEST(FontCommands, IntegerArguments)
{
    Descriptor d;
    // Mixed case shows that command and layer names ignore case. The values also cover hexadecimal
    // (0x1F is 31), negative numbers and a list with a comma between its items.
    ASSERT_TRUE(d.Load("createlayer Main; layersetspacing Main 0x1F; LAYERSETASCENT main -3;"
                       "LayerSetDrawMode Main 1; LayerPointRange Main 10 -1; LayerSetOffset Main (2, -4);"
                       "SetDefaultPointSize 16; LayerSetPointSize Main 20; LayerSetBaseOrder Main -7;"
                       "LayerSetAscentPadding Main 2; LayerSetLineSpacingOffset Main 5;"));
    const FontLayer& layer = d.Layer("MAIN");
    EXPECT_EQ(layer.mSpacing, 31);
    EXPECT_EQ(layer.mAscent, -3);
    EXPECT_EQ(layer.mDrawMode, 1);
    EXPECT_EQ(layer.mMinPointSize, 10);
    EXPECT_EQ(layer.mMaxPointSize, -1);
    EXPECT_EQ(layer.mOffsetX, 2);
    EXPECT_EQ(layer.mOffsetY, -4);
    EXPECT_EQ(d.mData.mDefaultPointSize, 16);
    EXPECT_EQ(layer.mPointSize, 20);
    EXPECT_EQ(layer.mBaseOrder, -7);
    EXPECT_EQ(layer.mAscentPadding, 2);
    EXPECT_EQ(layer.mLineSpacingOffset, 5);

    // X is defined as 4 before each of these runs, yet "LayerSetSpacing Main X" is refused: a bare
    // name is not replaced by its value where an integer is wanted. 99999999 is refused although
    // it fits a 32-bit int. The last two show that a define's name may not start with a digit or
    // be quoted.
    const char* invalid[] = {
        "LayerSetSpacing Main +5",
        "LayerSetDrawMode Main 2",
        "LayerSetDrawMode Main -1",
        "LayerSetSpacing Main X",
        "LayerSetSpacing Main (1)",
        "LayerSetSpacing Main 99999999",
        "LayerSetPointSize Main -1",
        "LayerSetOffset Main (1 2 3)",
        "Define 1abc 5",
        "Define 'x' 5",
    };
    for (const char* command : invalid) {
        Descriptor bad;
        EXPECT_FALSE(bad.Load(std::string("CreateLayer Main; Define X 4;") + command + ";")) << command;
        EXPECT_EQ(bad.Messages(), Messages { "Invalid Paramater Type" }) << command;
    }
}

TEST(FontCommands, CountsAndUnknownNames)
{
    // Two messages appear where a parameter fails for a reason of its own: first the inner cause,
    // such as the undefined layer, then the command's complaint about the parameter.
    const std::pair<const char*, Messages> cases[] = {
        { "CreateLayer", { "Invalid Number of Parameters" } },
        { "CreateLayer A B", { "Invalid Number of Parameters" } },
        { "MakeLayer A", { "Unknown Command" } },
        { "LayerSetSpacing Nope 1", { "Undefined Layer", "Invalid Paramater Type" } },
        { "LayerSetCharWidths Main ('a' 'b') (1)", { "List Size Mismatch" } },
        { "LayerSetCharWidths Main Undefined (1)",
            { "Unable to Dereference \"Undefined\"", "Invalid Paramater Type" } },
    };
    for (const auto& [command, expected] : cases) {
        Descriptor d;
        EXPECT_FALSE(d.Load(std::string("CreateLayer Main;") + command + ";")) << command;
        EXPECT_EQ(d.Messages(), expected) << command;
    }
}

TEST(FontCommands, ASecondLayerOfTheSameNameIsShownButLoadingGoesOn)
{
    Descriptor d;
    // The second "main" is reported and still takes a place in mLayers, which makes three layers
    // with Copy. The name stays with the first layer, so the later spacing of 2 goes there and
    // Copy inherits it.
    EXPECT_TRUE(d.Load("CreateLayer Main; LayerSetSpacing Main 1; CreateLayer main; LayerSetSpacing Main 2;"
                       "CreateLayerFrom Copy Main;"));
    EXPECT_EQ(d.Messages(), Messages { "Layer Already Exists" });
    ASSERT_EQ(d.mData.mLayers.size(), 3u);
    EXPECT_EQ(d.mData.mLayers.front().mSpacing, 2);
    EXPECT_EQ(d.Layer("COPY").mSpacing, 2);
    EXPECT_EQ(d.Layer("COPY").mOwner, &d.mData);
    EXPECT_EQ(d.mData.mLayers.back().mSpacing, 2);
}

TEST(FontCommands, PerCharacterTablesAndTags)
{
    Descriptor d;
    // Lists may be written in place or named through Define, as Chars and Small are. The two lists
    // of a command are matched item by item, so 'A' gets width 7 and 'B' width 8.
    ASSERT_TRUE(d.Load("CreateLayer Main;"
                       "Define Chars ('A' 'B');"
                       "LayerSetCharWidths Main Chars (7 8);"
                       "LayerSetCharOrders Main ('A') (3);"
                       "LayerSetCharOffsets Main ('A' 'B') ((1 2) (-3 4));"
                       "LayerSetKerningPairs Main ('AV' 'Vo') (-2 300);"
                       "LayerRequireTags Main ('shadow' \"Big\");"
                       "Define Small ('small'); LayerExcludeTags Main Small;"
                       "SetCharMap ('x' 'y') ('A' 'B');"));
    const FontLayer& layer = d.Layer("MAIN");
    EXPECT_EQ(layer.mGlyphs['A'].mWidth, 7);
    EXPECT_EQ(layer.mGlyphs['B'].mWidth, 8);
    EXPECT_EQ(layer.mGlyphs['A'].mOrder, 3);
    EXPECT_EQ(layer.mGlyphs['B'].mOffsetX, -3);
    EXPECT_EQ(layer.mGlyphs['B'].mOffsetY, 4);
    // The first character of a pair picks the glyph and the second indexes that glyph's kerning
    // table, so 'AV' is stored under A.
    EXPECT_EQ(layer.mGlyphs['A'].mKerning['V'], -2);
    EXPECT_EQ(layer.mGlyphs['V'].mKerning['o'], 44); // kept as a signed 8-bit value
    EXPECT_EQ(layer.mRequiredTags, (std::vector<std::string> { "SHADOW", "BIG" }));
    EXPECT_EQ(layer.mExcludedTags, (std::vector<std::string> { "SMALL" }));
    EXPECT_EQ(d.mData.mCharMap['x'], 'A');
    EXPECT_EQ(d.mData.mCharMap['y'], 'B');
    EXPECT_EQ(d.mData.mCharMap['z'], 'z');
}

TEST(FontCommands, BadCharacterItemsAreSkippedAndTheCommandFailsAtTheEnd)
{
    Descriptor d;
    // 'BC' is not a single character, so its width is dropped, but the lists stay in step: 'D'
    // still gets the third width, 3, and not the 2. One error is shown for the whole command.
    EXPECT_FALSE(d.Load("CreateLayer Main; LayerSetCharWidths Main ('A' 'BC' 'D') (1 2 3);"));
    EXPECT_EQ(d.Messages(), Messages { "Invalid Paramater Type" });
    EXPECT_EQ(d.Layer("MAIN").mGlyphs['A'].mWidth, 1);
    EXPECT_EQ(d.Layer("MAIN").mGlyphs['D'].mWidth, 3);
}

TEST(FontCommands, HighBytesIndexTheTablesUnsigned)
{
    Descriptor d;
    // Where char is signed, '\xE9' is -23, so these bytes must be turned into 0 to 255 before they
    // index a table.
    ASSERT_TRUE(d.Load("CreateLayer Main; LayerSetCharWidths Main ('\xE9' '\xFF') (9 4);"
                       "LayerSetKerningPairs Main ('\xE9\xFF') (-1); SetCharMap ('\x80') ('\xE9');"));
    EXPECT_EQ(d.Layer("MAIN").mGlyphs[0xE9].mWidth, 9);
    EXPECT_EQ(d.Layer("MAIN").mGlyphs[0xFF].mWidth, 4);
    EXPECT_EQ(d.Layer("MAIN").mGlyphs[0xE9].mKerning[0xFF], -1);
    EXPECT_EQ(d.mData.mCharMap[0x80], 0xE9);
}

TEST(FontCommands, ImagesAreFoundBesideTheDescriptor)
{
    Descriptor d;
    const std::string folder = d.mDir.Path();
    // The image has to be registered under the full path before loading, because the loader puts
    // the descriptor's folder in front of the name it was given.
    d.mHost.AddImage(folder + "/images/glyphs.png", 40, 20);
    ASSERT_TRUE(d.Load("CreateLayer Main; LayerSetImage Main 'images/glyphs.png';"
                       "LayerSetCharOffsets Main ('B') ((0 3));"
                       "LayerSetImageMap Main ('A' 'B') ((0 0 10 12) (10 0 30 20));"));
    EXPECT_EQ(d.mHost.mRequests, (std::vector<std::string> { folder + "/images/glyphs.png" }));
    const FontLayer& layer = d.Layer("MAIN");
    EXPECT_NE(layer.mImage.GetImage(), nullptr);
    EXPECT_EQ(layer.mGlyphs['B'].mImageRect, Rect(10, 0, 30, 20));
    EXPECT_EQ(layer.mHeight, 23); // tallest rectangle plus its y offset
}

TEST(FontCommands, ImageFailures)
{
    const std::pair<const char*, Messages> cases[] = {
        { "LayerSetImage Main 'missing.png'", { "Failed to Load Image" } },
        { "LayerSetImageMap Main ('A') ((0 0 1 1))", { "Layer image not set" } },
    };
    for (const auto& [command, expected] : cases) {
        Descriptor d;
        EXPECT_FALSE(d.Load(std::string("CreateLayer Main;") + command + ";")) << command;
        EXPECT_EQ(d.Messages(), expected) << command;
    }
}

TEST(FontCommands, AnOutOfBoundsImageMapFailsAtOnce)
{
    // In a 20 x 20 image the middle rectangle of each row is bad: right edge 15 + 10 = 25, a
    // negative x, a negative height, only three numbers, and bottom edge 15 + 6 = 21.
    const char* maps[] = {
        "('A' 'B' 'C') ((0 0 10 10) (15 0 10 10) (0 0 5 5))",
        "('A' 'B' 'C') ((0 0 10 10) (-1 0 5 5) (0 0 5 5))",
        "('A' 'B' 'C') ((0 0 10 10) (0 0 5 -5) (0 0 5 5))",
        "('A' 'B' 'C') ((0 0 10 10) (0 0 5) (0 0 5 5))",
        "('A' 'B' 'C') ((0 0 10 10) (0 15 5 6) (0 0 5 5))",
    };
    for (const char* map : maps) {
        Descriptor d;
        d.mHost.AddImage(d.mDir.Path() + "/g.png", 20, 20);
        EXPECT_FALSE(d.Load(std::string("CreateLayer Main; LayerSetImage Main g.png; LayerSetImageMap Main ")
            + map + "; CreateLayer Next;"))
            << map;
        // Unlike a bad item in the width list, this stops the command on the spot: A keeps its
        // rectangle, C is not reached, and the following CreateLayer is not run.
        EXPECT_EQ(d.Messages(), Messages { "Image rectangle out of bounds" }) << map;
        EXPECT_EQ(d.Layer("MAIN").mGlyphs['A'].mImageRect, Rect(0, 0, 10, 10)) << map;
        EXPECT_EQ(d.Layer("MAIN").mGlyphs['C'].mImageRect, Rect()) << map;
        EXPECT_EQ(d.mData.mLayers.size(), 1u) << map;
    }
}

TEST(FontCommands, AFailedDescriptorLeavesTheFontUnloaded)
{
    KolviTest::TempDir dir;
    FakeFontHost host;
    // The commands before "Oops" are valid and give 'a' a width of 5, so the zero width checked
    // below comes from the failed load and not from missing data.
    Kolvi::ImageFont font(
        &host, dir.Write("f.txt", "CreateLayer Main; LayerSetCharWidths Main ('a') (5); Oops;"));
    EXPECT_FALSE(font.IsLoaded());
    ASSERT_EQ(host.mErrors.size(), 1u);
    // The full text holds the path, the message, the line number and, after a blank line, the
    // command without its semicolon.
    EXPECT_EQ(host.mErrors[0],
        "Font Descriptor Error in " + dir.Path() + "/f.txt\r\nUnknown Command on Line 1:\r\n\r\nOops");
    EXPECT_EQ(font.StringWidth("aaa"), 0);
}
