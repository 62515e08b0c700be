/*
 * Checks how Graphics draws and measures text, with a font that records each string it is asked to
 * draw instead of painting it. The fixture hands this font to a Graphics before each test; a test
 * then calls the single-line or the wrapping function and compares the recorded pieces, positions
 * and colours with values worked out from the font's fixed metrics. The record keeps growing until
 * a test clears it, so indexes into it count from the last clear.
 */
#include "support/RecordingImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <map>

using Kolvi::Color;
using Kolvi::Graphics;
using Kolvi::Rect;

namespace {

struct TextCall {
    std::string mText;
    int mX;
    int mY;
    Color mColor;
};

// Every character is 10 pixels wide unless set otherwise; draws are recorded.
class FakeFont : public Kolvi::Font {
public:
    std::map<char, int> mWidths;
    std::vector<TextCall> mDraws;

    // The expected heights rest on these four numbers: line spacing is 14 + 3 = 17, descent is 14
    // - 10 = 4, and the first baseline lies 10 - 2 = 8 below the top of the rectangle.
    FakeFont()
    {
        mAscent = 10;
        mAscentPadding = 2;
        mHeight = 14;
        mLineSpacingOffset = 3;
    }
    int Width(char c) const
    {
        // Looked up with find because operator[] is not available on a const map and would insert
        // a width of 0 for an unknown character.
        auto found = mWidths.find(c);
        return found != mWidths.end() ? found->second : 10;
    }
    int StringWidth(const std::string& text) override
    {
        int width = 0;
        for (char c : text)
            width += Width(c);
        return width;
    }
    void DrawString(
        Graphics*, int x, int y, const std::string& text, const Color& color, const Rect&) override
    {
        mDraws.push_back({ text, x, y, color });
    }
    Font* Duplicate() override { return new FakeFont(*this); }

    // Leaves out empty pieces, such as the one drawn ahead of an escape that opens the string, so
    // that tests can compare the visible text alone.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const TextCall& call : mDraws) {
            if (!call.mText.empty())
                texts.push_back(call.mText);
        }
        return texts;
    }
};

struct TextFixture : ::testing::Test {
    // Must stay ahead of mG: members are built in declaration order, and the Graphics constructor
    // is given the address of this image.
    RecordingImage mDest { 400, 400 };
    Graphics mG { &mDest };
    FakeFont mFont;

    void SetUp() override { mG.SetFont(&mFont); }
};

} // namespace

using JustifiedText = TextFixture;
using WrappedText = TextFixture;

TEST_F(JustifiedText, EscapeSwitchesColourAndKeepsAlpha)
{
    mG.SetColor(Color(10, 20, 30, 128));
    // The eight characters of the escape add no width, so A and B make 20 and B starts at 5 + 10 =
    // 15. The escape gives red, green and blue only; alpha stays at the caller's 128.
    const int width = mG.DrawJustifiedString("A^FF0000^B", 5, 40, 0, -1);
    EXPECT_EQ(width, 20);
    ASSERT_EQ(mFont.mDraws.size(), 2u);
    EXPECT_EQ(mFont.mDraws[0].mText, "A");
    EXPECT_EQ(mFont.mDraws[0].mX, 5);
    EXPECT_EQ(mFont.mDraws[0].mY, 40);
    EXPECT_EQ(mFont.mDraws[0].mColor, Color(10, 20, 30, 128));
    EXPECT_EQ(mFont.mDraws[1].mText, "B");
    EXPECT_EQ(mFont.mDraws[1].mX, 15);
    EXPECT_EQ(mFont.mDraws[1].mColor, Color(255, 0, 0, 128));
    EXPECT_EQ(mG.GetColor(), Color(255, 0, 0, 128)); // the escape colour stays
}

TEST_F(JustifiedText, WithEscapesOffEveryCharacterIsText)
{
    mG.mColorEscapes = false;
    // With escapes off the string is ten plain characters of 10 pixels, drawn in one piece.
    EXPECT_EQ(mG.DrawJustifiedString("A^FF0000^B", 0, 0, 0, -1), 100);
    ASSERT_EQ(mFont.mDraws.size(), 1u);
    EXPECT_EQ(mFont.mDraws[0].mText, "A^FF0000^B");
}

TEST_F(JustifiedText, CaretPairsAndCutEscapes)
{
    struct Case {
        const char* mText;
        std::vector<std::string> mDrawn;
        int mWidth;
    };
    // A doubled caret draws one caret, so "ab^^" is three characters or 30 wide. A caret with too
    // little text behind it for a full escape ends the output: in "ab^FF00" only five characters
    // are left from the caret on, and none of them is drawn or measured.
    const Case cases[] = {
        { "ab^^", { "ab^" }, 30 },
        { "^^ab", { "^ab" }, 30 },
        { "ab^FF00", { "ab" }, 20 }, // fewer than eight characters left
        { "ab^", { "ab" }, 20 },
    };
    for (const Case& c : cases) {
        mFont.mDraws.clear();
        EXPECT_EQ(mG.DrawJustifiedString(c.mText, 0, 0, 0, -1), c.mWidth) << c.mText;
        EXPECT_EQ(mFont.Texts(), c.mDrawn) << c.mText;
    }
}

TEST_F(JustifiedText, NonHexDigitsCountAsZero)
{
    mG.SetColor(Color(200, 200, 200, 77));
    mG.DrawJustifiedString("^GG0000^x", 0, 0, 0, -1);
    // The piece before the opening escape is empty but still drawn, which puts "x" at index 1.
    ASSERT_EQ(mFont.mDraws.size(), 2u);
    EXPECT_EQ(mFont.mDraws[1].mText, "x");
    EXPECT_EQ(mFont.mDraws[1].mColor, Color(0, 0, 0, 77));

    mFont.mDraws.clear();
    // The eighth character of an escape is consumed whatever it is, here '!', and the digits may
    // be of either case. Alpha 77 is still the one set before the first draw.
    mG.DrawJustifiedString("^a1B2c3!y", 0, 0, 0, -1);
    EXPECT_EQ(mFont.mDraws.back().mColor, Color(0xA1, 0xB2, 0xC3, 77));
}

TEST_F(JustifiedText, CentringAndRightAlignment)
{
    // An odd width shows the rounding: centred is 100 + (20 - 11) / 2 = 104, right-aligned is 100
    // + (20 - 11) = 109. The unknown justification 7 falls back to the left edge.
    mFont.mWidths['w'] = 11;
    mG.DrawJustifiedString("w", 100, 0, 20, 0);
    mG.DrawJustifiedString("w", 100, 0, 20, 1);
    mG.DrawJustifiedString("w", 100, 0, 20, 7);
    ASSERT_EQ(mFont.mDraws.size(), 3u);
    EXPECT_EQ(mFont.mDraws[0].mX, 104);
    EXPECT_EQ(mFont.mDraws[1].mX, 109);
    EXPECT_EQ(mFont.mDraws[2].mX, 100);
}

TEST_F(JustifiedText, MeasuringDrawsNothingAndKeepsTheColour)
{
    mG.SetColor(Color(1, 2, 3));
    // The 'x' closes the escape and is not text, so "abcd" is measured as 40. With drawing off,
    // the escape must not leave its green behind in the Graphics.
    EXPECT_EQ(mG.DrawJustifiedString("ab^00FF00xcd", 0, 0, 0, 0, false), 40);
    EXPECT_TRUE(mFont.mDraws.empty());
    EXPECT_EQ(mG.GetColor(), Color(1, 2, 3));
}

TEST_F(JustifiedText, OffsetAndLengthPickTheRange)
{
    EXPECT_EQ(mG.DrawJustifiedString("abcdef", 0, 0, 0, -1, true, 2, 3), 30);
    // A length that reaches past the end is cut to the text: from offset 4 only "ef" remains.
    EXPECT_EQ(mG.DrawJustifiedString("abcdef", 0, 0, 0, -1, true, 4, 10), 20);
    EXPECT_EQ(mFont.Texts(), (std::vector<std::string> { "cde", "ef" }));
}

TEST_F(WrappedText, EmptyTextHasOneLineOfMetrics)
{
    // Starts at -1 so that the 0 expected below proves the function wrote to it even for empty
    // text.
    int widest = -1;
    // ascent - padding + descent - line spacing = 10 - 2 + 4 - 17
    EXPECT_EQ(mG.DrawWrappedText(Rect(0, 0, 100, 0), "", -1, -1, &widest), -5);
    EXPECT_EQ(widest, 0);
    EXPECT_TRUE(mFont.mDraws.empty());
}

TEST_F(WrappedText, LinesGoDownByTheLineSpacing)
{
    int widest = 0;
    // "aaa bb" would be 60 wide and "bb cccc" 70, both over 45, so each word gets its own line.
    // Baselines are 20 + 8 = 28, then 17 further down each time.
    const int height = mG.DrawWrappedText(Rect(7, 20, 45, 0), "aaa bb cccc", -1, -1, &widest);
    EXPECT_EQ(mFont.Texts(), (std::vector<std::string> { "aaa", "bb", "cccc" }));
    EXPECT_EQ(mFont.mDraws[0].mX, 7);
    EXPECT_EQ(mFont.mDraws[0].mY, 28);
    EXPECT_EQ(mFont.mDraws[1].mY, 45);
    EXPECT_EQ(mFont.mDraws[2].mY, 62);
    EXPECT_EQ(widest, 40);
    EXPECT_EQ(height, 10 - 2 + 2 * 17 + 4);

    mFont.mDraws.clear();
    // An explicit line spacing of 5 replaces the font's 17: the second baseline is 8 + 5 = 13.
    mG.DrawWrappedText(Rect(0, 0, 45, 0), "aaa bb", 5);
    EXPECT_EQ(mFont.mDraws[1].mY, 13);
}

TEST_F(WrappedText, LongWordsAreCutBetweenCharacters)
{
    // Two characters take 20 of the 25 pixels and a third would need 30, so a word with no blank
    // is cut after every second one.
    mG.DrawWrappedText(Rect(0, 0, 25, 0), "abcdef");
    EXPECT_EQ(mFont.Texts(), (std::vector<std::string> { "ab", "cd", "ef" }));

    mFont.mDraws.clear();
    // A line takes at least one character even when that does not fit; without this rule the text
    // would never be used up.
    mG.DrawWrappedText(Rect(0, 0, 5, 0), "abc"); // every character is too wide
    EXPECT_EQ(mFont.Texts(), (std::vector<std::string> { "a", "b", "c" }));
}

TEST_F(WrappedText, LineFeedsSplitAndKeepTheirBlanks)
{
    mG.DrawWrappedText(Rect(0, 0, 100, 0), "ab\ncd");
    EXPECT_EQ(mFont.Texts(), (std::vector<std::string> { "ab", "cd" }));

    mFont.mDraws.clear();
    // Blanks at a break made by wrapping are dropped, all three of them here. Those after a line
    // feed, in the next case, belong to the new line and are drawn.
    mG.DrawWrappedText(Rect(0, 0, 25, 0), "aa   bb");
    EXPECT_EQ(mFont.Texts(), (std::vector<std::string> { "aa", "bb" }));

    mFont.mDraws.clear();
    mG.DrawWrappedText(Rect(0, 0, 100, 0), "aa\n  bb");
    EXPECT_EQ(mFont.Texts(), (std::vector<std::string> { "aa", "  bb" }));
}

TEST_F(WrappedText, LineFeedEndsTheLineEvenWithNegativeKerning)
{
    struct KerningFont : FakeFont {
        // Kerning takes 20 off each character that has a predecessor, so summing "ab" and the line
        // feed goes 10, 0, -20. The width stays far below 100, which leaves the line feed itself
        // as the only reason to break.
        int CharWidthKern(char c, char previous) override { return previous != 0 ? Width(c) - 20 : Width(c); }
    } font;
    font.mWidths['\n'] = 0;
    mG.SetFont(&font);
    mG.DrawWrappedText(Rect(0, 0, 100, 0), "ab\ncd");
    EXPECT_EQ(font.Texts(), (std::vector<std::string> { "ab", "cd" }));
}

TEST_F(WrappedText, EscapesCarryOverLinesAndTheCallerColourReturns)
{
    mG.SetColor(Color(1, 2, 3, 200));
    // "ab cc" is 50 wide and wraps at 25, so "cc" is drawn on a later line than the escape and
    // must still be green. Unlike the single-line function, wrapping puts the caller's colour back
    // at the end.
    mG.DrawWrappedText(Rect(0, 0, 25, 0), "a^00FF00!b cc");
    ASSERT_GE(mFont.mDraws.size(), 3u);
    EXPECT_EQ(mFont.mDraws.back().mText, "cc");
    EXPECT_EQ(mFont.mDraws.back().mColor, Color(0, 255, 0, 200));
    EXPECT_EQ(mG.GetColor(), Color(1, 2, 3, 200));
}

TEST_F(WrappedText, CentredLinesUseTheRectangleWidth)
{
    // Each line is centred by its own width within 45: (45 - 20) / 2 = 12 and (45 - 40) / 2 = 2,
    // halves rounded down.
    mG.DrawWrappedText(Rect(10, 0, 45, 0), "aa bbbb", -1, 0);
    EXPECT_EQ(mFont.Texts(), (std::vector<std::string> { "aa", "bbbb" }));
    EXPECT_EQ(mFont.mDraws[0].mX, 10 + 12);
    EXPECT_EQ(mFont.mDraws[1].mX, 10 + 2);
}

TEST_F(WrappedText, HeightIsMeasuredWithoutDrawingHere)
{
    mG.mColorEscapes = false;
    int widest = 0;
    // Escapes are off in mG, yet the measurement treats them as on. Taken as plain text, the ten
    // characters would fill five lines and give 8 + 4 * 17 + 4 = 80 instead of 12.
    const int height = mG.GetWrappedTextHeight(25, "a^00FF00!b", -1, &widest);
    // With escapes on the escape has no width: "ab" fits one line.
    EXPECT_EQ(height, 10 - 2 + 4);
    EXPECT_EQ(widest, 20);
    EXPECT_TRUE(mDest.mCalls.empty());
    for (const TextCall& call : mFont.mDraws)
        EXPECT_EQ(call.mY, 8);
}

TEST(GraphicsText, WithoutAFontNothingHappens)
{
    // No font is set, so both measuring calls return 0, and the last call passes simply by
    // returning.
    Graphics g;
    EXPECT_EQ(g.DrawJustifiedString("abc", 0, 0, 10, 0), 0);
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 10, 0), "abc"), 0);
    g.DrawString("abc", 0, 0);
}
