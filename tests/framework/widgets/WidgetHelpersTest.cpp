/*
 * Checks the helpers a widget offers for digits, colours, click counts, geometry, text and number
 * strips. Most tests use a bare Widget without a manager, since these helpers need no tree around
 * them. A font with fixed metrics and an image that logs its blits stand in for real resources,
 * which makes each coordinate computable by hand. Both write strings to a log, so the order of
 * drawing is checked along with the positions.
 */
#include "RecordingWidget.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Image.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Kolvi;
using KolviTest::EventLog;
using KolviTest::RecordingWidget;

namespace {

// Every character 7 wide; ascent 8, height 10. Logs what it draws.
class FixedFont : public Font {
public:
    // The log is borrowed. Ascent and height are set here because the text helpers derive the top
    // and height of their rectangles from them.
    explicit FixedFont(EventLog* log)
        : mLog(log)
    {
        mAscent = 8;
        mHeight = 10;
    }
    int StringWidth(const std::string& text) override { return 7 * static_cast<int>(text.size()); }
    // Only the red component is logged, so the colours in these tests differ in red. The suffix
    // shows whether colour escapes were on during the call.
    void DrawString(
        Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect&) override
    {
        mLog->push_back("text " + text + " " + std::to_string(x) + "," + std::to_string(y) + " "
            + std::to_string(color.mRed) + (g->mColorEscapes ? " escapes" : ""));
    }
    // The caller receives a new object that writes to the same log.
    Font* Duplicate() override { return new FixedFont(*this); }

private:
    EventLog* mLog;
};

// Logs every blit: destination point and source rectangle.
class BlitLogImage : public Image {
public:
    BlitLogImage(EventLog* log, int width, int height)
        : mLog(log)
    {
        mWidth = width;
        mHeight = height;
    }
    // The destination is logged as it arrives, after any translation by the graphics.
    void Blit(Image*, int x, int y, const Rect& src, const Color&, int) override
    {
        mLog->push_back("blit " + std::to_string(x) + "," + std::to_string(y) + " src "
            + std::to_string(src.mX) + "," + std::to_string(src.mY) + " " + std::to_string(src.mWidth) + "x"
            + std::to_string(src.mHeight));
    }

private:
    EventLog* mLog;
};

struct CountCase {
    int mNumber;
    int mDigits;
};

// Empty on purpose: it only ties the parameter type to the test below.
class CountDigitsTest : public ::testing::TestWithParam<CountCase> { };

} // namespace

// Zero and negative numbers count as one digit. The number is streamed into the message so that a
// failing case can be identified.
TEST_P(CountDigitsTest, CountsPowersOfTenNotAboveTheNumber)
{
    Widget w;
    EXPECT_EQ(w.CountDigits(GetParam().mNumber), GetParam().mDigits) << GetParam().mNumber;
}

// The interesting cases lie at the ends of int. The power after 1000000000 does not fit in 32
// bits, so counting must stop without computing it, and INT_MIN has no positive counterpart to
// negate into.
INSTANTIATE_TEST_SUITE_P(Widgets, CountDigitsTest,
    ::testing::Values(CountCase { 0, 1 }, CountCase { 9, 1 }, CountCase { 10, 2 }, CountCase { 99, 2 },
        CountCase { 100, 3 }, CountCase { -5, 1 }, CountCase { INT_MIN, 1 }, CountCase { 999999999, 9 },
        CountCase { 1000000000, 10 }, CountCase { INT_MAX, 10 }));

// A fresh widget has no entry for these indexes. Negative ones are treated like those past the
// end.
TEST(WidgetColors, GetColorBeyondTheTableIsOpaqueBlackOrTheFallback)
{
    Widget w;
    EXPECT_EQ(w.GetColor(0), Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColor(-1), Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColor(3, Color(1, 2, 3, 4)), Color(1, 2, 3, 4));
}

TEST(WidgetColors, SetColorGrowsTheTableWithOpaqueBlack)
{
    Widget w;
    const Color c(10, 20, 30, 40);
    // Index 5 needs six entries, so the five before it are filled in. Once an entry exists, the
    // fallback passed to GetColor is ignored.
    w.SetColor(5, c);
    ASSERT_EQ(w.mColors.size(), 6u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w.mColors[static_cast<size_t>(i)], Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColor(5), c);
    EXPECT_EQ(w.GetColor(5, Color::White), c);
    EXPECT_TRUE(w.mDirty);

    w.SetColor(-1, c); // no such entry
    EXPECT_EQ(w.mColors.size(), 6u);
}

// The old table had eight entries and the new one has two, so nothing of the old is kept. Rows of
// three numbers get an alpha of 255.
TEST(WidgetColors, SetColorsReplacesTheTable)
{
    Widget w;
    w.SetColor(7, Color::White);
    const int rgba[][4] = { { 1, 2, 3, 4 }, { 5, 6, 7, 8 } };
    w.SetColors(rgba, 2);
    EXPECT_EQ(w.mColors, (std::vector<Color> { Color(1, 2, 3, 4), Color(5, 6, 7, 8) }));
    const int rgb[][3] = { { 9, 10, 11 } };
    w.SetColors(rgb, 1);
    EXPECT_EQ(w.mColors, (std::vector<Color> { Color(9, 10, 11, 255) }));
}

struct ButtonCase {
    int mClickCount;
    const char* mDown;
    const char* mUp;
};

class ButtonTranslation : public ::testing::TestWithParam<ButtonCase> { };

// A press logs the plain event and then the translated one. The release adds MouseReleased between
// its two, which makes five entries, with the translated ones at 1 and 4.
TEST_P(ButtonTranslation, ClickCountsBecomeButtonAndClicks)
{
    EventLog log;
    RecordingWidget w(&log, "w");
    w.MouseDown(1, 2, GetParam().mClickCount);
    w.MouseUp(3, 4, GetParam().mClickCount);
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[1], GetParam().mDown);
    EXPECT_EQ(log[3], "w:MouseReleased 3,4");
    EXPECT_EQ(log[4], GetParam().mUp);
}

// A count of 3 means one click of button 2, not three clicks of button 0. Otherwise the sign
// selects the button, negative for 1 and positive for 0, and the size is the number of clicks.
INSTANTIATE_TEST_SUITE_P(Widgets, ButtonTranslation,
    ::testing::Values(ButtonCase { 3, "w:MouseButtonDown 1,2 2 1", "w:MouseButtonUp 3,4 2 1" },
        ButtonCase { -2, "w:MouseButtonDown 1,2 1 2", "w:MouseButtonUp 3,4 1 2" },
        ButtonCase { -1, "w:MouseButtonDown 1,2 1 1", "w:MouseButtonUp 3,4 1 1" },
        ButtonCase { 1, "w:MouseButtonDown 1,2 0 1", "w:MouseButtonUp 3,4 0 1" },
        ButtonCase { 2, "w:MouseButtonDown 1,2 0 2", "w:MouseButtonUp 3,4 0 2" }));

// The right and bottom edges lie outside: columns 10 to 39 and rows 20 to 59 are hit. The insets
// run left, top, right, bottom, so the inner size is 30 - 1 - 3 = 26 by 40 - 2 - 4 = 34.
TEST(WidgetGeometry, ContainsAndInnerRect)
{
    Widget w;
    w.mX = 10;
    w.mY = 20;
    w.mWidth = 30;
    w.mHeight = 40;
    EXPECT_TRUE(w.Contains(10, 20));
    EXPECT_TRUE(w.Contains(39, 59));
    EXPECT_FALSE(w.Contains(40, 20));
    EXPECT_FALSE(w.Contains(10, 60));
    w.mMouseInsets = Insets(1, 2, 3, 4);
    EXPECT_EQ(w.GetInnerRect(), Rect(11, 22, 26, 34));
}

// The y argument is the baseline. The returned rectangle begins one ascent higher, 30 - 8 = 22.
TEST(WidgetText, CenteredLineIsPlacedByTheFontWidth)
{
    EventLog log;
    FixedFont font(&log);
    Graphics g;
    g.SetFont(&font);
    Widget w;
    w.mWidth = 100;
    // "abc" is 21 wide: x = (100 - 21) / 2 = 39.
    EXPECT_EQ(w.DrawCenteredLine(&g, 30, "abc"), Rect(39, 22, 21, 10));
    // Truncation toward zero when the text is wider than the widget.
    w.mWidth = 10;
    EXPECT_EQ(w.DrawCenteredLine(&g, 30, "abc").mX, -5);
    EXPECT_EQ(log, (EventLog { "text abc 39,30 0 escapes", "text abc -5,30 0 escapes" }));
}

TEST(WidgetText, CenteredLineWithShadowDrawsTheShadowFirst)
{
    EventLog log;
    FixedFont font(&log);
    Graphics g;
    g.SetFont(&font);
    Widget w;
    w.mWidth = 100;
    // The shadow is drawn at 39 + 2, 30 - 3. The result covers both copies, so it grows by the
    // size of the offset and its top moves up by 3. The text is drawn second to lie on top, and
    // its colour stays set in the graphics.
    const Rect r = w.DrawCenteredLine(&g, 30, "abc", Color(200, 0, 0), Color(50, 0, 0), Point { 2, -3 });
    EXPECT_EQ(r, Rect(39, 30 - 3 - 8, 21 + 2, 10 + 3));
    EXPECT_EQ(log, (EventLog { "text abc 41,27 50 escapes", "text abc 39,30 200 escapes" }));
    EXPECT_EQ(g.GetColor(), Color(200, 0, 0));
}

// Escapes are off beforehand so that restoring them can be observed. The doubled caret prints as
// one, leaving four characters, 4 x 7 = 28.
TEST(WidgetText, DrawStringSwitchesColourEscapesOnForTheCallOnly)
{
    EventLog log;
    FixedFont font(&log);
    Graphics g;
    g.SetFont(&font);
    g.mColorEscapes = false;
    Widget w;
    EXPECT_EQ(w.DrawString(&g, "ab^^c", 5, 6, 0, -1), 28);
    EXPECT_FALSE(g.mColorEscapes);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "text ab^c 5,6 0 escapes");
}

// The text counts as 0 wide, so x is 50 / 2 = 25 and the rectangle is empty at the baseline. No
// font pointer may be followed here.
TEST(WidgetText, MeasuringWithoutAFontGivesZero)
{
    Graphics g;
    Widget w;
    w.mWidth = 50;
    EXPECT_EQ(w.DrawCenteredLine(&g, 10, "abc"), Rect(25, 10, 0, 0));
    EXPECT_EQ(w.MeasureWordWrapped(&g, 100, "abc"), 0);
}

// The strip is ten cells side by side, so digit 4 starts at 40 and digit 2 at 20. The second digit
// is placed one cell and the gap further, at 5 + 10 + 2 = 17.
TEST(WidgetNumbers, EachDigitShowsItsCellOfTheStrip)
{
    EventLog log;
    BlitLogImage dest(&log, 200, 100);
    Image strip;
    strip.mWidth = 100; // cells of 10
    strip.mHeight = 12;
    Graphics g(&dest);
    Widget w;
    w.DrawNumberFromStrip(&g, 42, 5, 7, &strip, 2);
    EXPECT_EQ(log, (EventLog { "blit 5,7 src 40,0 10x12", "blit 17,7 src 20,0 10x12" }));

    log.clear();
    // A negative number and a missing strip both draw nothing.
    w.DrawNumberFromStrip(&g, -3, 5, 7, &strip, 2);
    w.DrawNumberFromStrip(&g, 3, 5, 7, nullptr, 2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 200, 100)); // copies were clipped, not g
}
