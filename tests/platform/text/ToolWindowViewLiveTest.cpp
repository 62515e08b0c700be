/*
 * Drives a ToolWindowView without a real window: each test builds a description, feeds clicks,
 * keys, text and times into the view, and reads back its state. LiveDesc supplies the same four
 * controls to every test, and the fixture supplies the fonts, which have to outlive the views that
 * refer to them. Time is passed in as plain numbers, so the timer test needs no waiting. Once the
 * view is done, its answer holds the command that ended it and the field's text.
 */
#include "platform/text/ToolWindowView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Windows sized in pixels with fonts of their own, multi-line fields,
// disabled buttons, handlers that keep a window open, and timers.

using namespace Kolvi;

namespace {

// These ids are used by GetText, SetText and the reported commands. GetControlRect, GetFocus,
// GetShownLines and GetTopLine take or return positions in mControls instead: 0 the text, 1 the
// field, 2 Go, 3 Off.
constexpr int kTextId = 10;
constexpr int kFieldId = 11;
constexpr int kGoId = 1;
constexpr int kOffId = 2;

std::unique_ptr<TextFont> Font(const char* face, int points, bool bold)
{
    TextFontDesc desc;
    desc.mFace = face;
    desc.mPointSize = points;
    desc.mBold = bold;
    return TextFont::Create(desc);
}

// A read-only multi-line text, an editable multi-line field, a button and a
// disabled default button, in pixels.
ToolWindowDesc LiveDesc(const std::string& text, size_t maxText = 100)
{
    // The order of the push_back calls fixes both the control positions the tests use and the Tab
    // order, so a new control belongs at the end.
    ToolWindowDesc desc;
    desc.mTitle = "Live";
    desc.mPixelUnits = true;
    desc.mWidth = 200;
    desc.mHeight = 150;
    ToolControl note = MakeToolControl(TOOL_CONTROL_EDIT, kTextId, 4, 4, 192, 40);
    note.mText = text;
    note.mMultiLine = true;
    note.mReadOnly = true;
    note.mMaxText = text.size();
    note.mScrollBar = true;
    desc.mControls.push_back(note);
    ToolControl field = MakeToolControl(TOOL_CONTROL_EDIT, kFieldId, 4, 50, 192, 60);
    field.mMultiLine = true;
    field.mScrollBar = true;
    field.mMaxText = maxText;
    desc.mControls.push_back(field);
    ToolControl go = MakeToolControl(TOOL_CONTROL_BUTTON, kGoId, 4, 120, 90, 24);
    go.mText = "Go";
    // Makes Escape answer with this button's command.
    go.mCancel = true;
    desc.mControls.push_back(go);
    ToolControl off = MakeToolControl(TOOL_CONTROL_BUTTON, kOffId, 104, 120, 90, 24);
    off.mText = "Off";
    off.mDisabled = true;
    // Default and disabled together, so the tests can show that Return does not trigger a disabled
    // default button.
    off.mDefault = true;
    desc.mControls.push_back(off);
    return desc;
}

// Sends both halves of a click at the centre of the rectangle, the first call with true and the
// second with false.
void Press(ToolWindowView& view, const TextClip& r)
{
    view.Click(true, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2, false);
    view.Click(false, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2, false);
}

class ToolWindowViewLiveTest : public ::testing::Test {
protected:
    // The fonts are created by the member initializers before SetUp runs. A failed assertion here
    // keeps the test body from running with fonts that measure zero.
    void SetUp() override { ASSERT_TRUE(mFont->IsLoaded() && mMono->IsLoaded()); }
    std::unique_ptr<TextFont> mFont = Font("Tahoma", 8, false);
    std::unique_ptr<TextFont> mMono = Font("Courier New", 8, false);
};

} // namespace

TEST_F(ToolWindowViewLiveTest, PixelUnitsAreTakenAsTheyAre)
{
    ToolWindowView view(*mFont, LiveDesc("x"));
    EXPECT_EQ(view.GetWidth(), 200);
    EXPECT_EQ(view.GetHeight(), 150);
    const TextClip field = view.GetControlRect(1);
    EXPECT_EQ(field.mX, 4);
    EXPECT_EQ(field.mY, 50);
    EXPECT_EQ(field.mWidth, 192);
    EXPECT_EQ(field.mHeight, 60);
    std::vector<uint32_t> pixels;
    view.Draw(pixels);
    EXPECT_EQ(pixels.size(), 200u * 150u);
}

TEST_F(ToolWindowViewLiveTest, LinesBreakAtLineEndsAndWrapAtTheWidth)
{
    // Monospaced: every character has one advance, so the breaks are exact.
    const int advance = mMono->GetAdvance('a');
    ASSERT_GT(advance, 0);
    // The text area: 192 wide less the insets (2 + 2), the bar and its gap
    // (4 + 1) and one pixel each side of the text.
    const int perLine = (192 - 4 - 5 - 2) / advance;
    // With its trailing space the word takes perLine - 2 columns, leaving two, so "next" has to
    // wrap. The run of z is two characters longer than a line and has no space to break at, so it
    // is cut at the full width and leaves "zz".
    const std::string word(static_cast<size_t>(perLine) - 3, 'w');
    const std::string text
        = "one\r\ntwo\r\n\r\n" + word + " next " + std::string(static_cast<size_t>(perLine) + 2, 'z');
    ToolWindowView view(*mFont, LiveDesc(text), { mMono.get(), nullptr, nullptr, nullptr });
    // An empty line between two breaks is kept, and the space at a wrap stays at the end of the
    // upper line instead of starting the next one.
    EXPECT_EQ(view.GetShownLines(0),
        (std::vector<std::string> {
            "one", "two", "", word + " ", "next ", std::string(static_cast<size_t>(perLine), 'z'), "zz" }));
}

TEST_F(ToolWindowViewLiveTest, TheFieldTakesLinesUpToItsLimitAndTheTextStaysReadOnly)
{
    ToolWindowView view(*mFont, LiveDesc("fixed", 8));
    EXPECT_EQ(view.GetFocus(), 1); // the editable field, not the read-only text
    view.Text("ab");
    view.Key(TOOL_KEY_RETURN); // a new line, not the default button
    // The field already holds "ab" and a two-byte line end, 4 of its 8 characters. The tab is
    // dropped, "cdef" fills the rest, and the second line end and "gh" no longer fit.
    view.Text("cd\tef\r\ngh");
    EXPECT_FALSE(view.IsDone());
    EXPECT_EQ(view.GetText(kFieldId), "ab\r\ncdef");
    view.Key(TOOL_KEY_BACKTAB);
    EXPECT_EQ(view.GetFocus(), 0);
    // Read-only text can take the focus, but typing and Backspace leave it unchanged.
    view.Text("zz");
    view.Key(TOOL_KEY_BACKSPACE);
    EXPECT_EQ(view.GetText(kTextId), "fixed");
    Press(view, view.GetControlRect(2));
    ASSERT_TRUE(view.IsDone());
    EXPECT_EQ(view.GetAnswer().mCommand, kGoId);
    EXPECT_EQ(view.GetAnswer().mText, "ab\r\ncdef");
}

TEST_F(ToolWindowViewLiveTest, ADisabledButtonCannotBePressed)
{
    ToolWindowView view(*mFont, LiveDesc("x"));
    Press(view, view.GetControlRect(3));
    EXPECT_EQ(view.GetFocus(), 1);
    view.Key(TOOL_KEY_TAB); // Go
    EXPECT_EQ(view.GetFocus(), 2);
    view.Key(TOOL_KEY_TAB); // past Off
    EXPECT_EQ(view.GetFocus(), 0);
    // The focus is on the read-only text, which takes no new line, so Return would go to the
    // default button.
    view.Key(TOOL_KEY_RETURN); // the default button is disabled
    EXPECT_FALSE(view.IsDone());
    view.Key(TOOL_KEY_ESCAPE);
    ASSERT_TRUE(view.IsDone());
    EXPECT_EQ(view.GetAnswer().mCommand, kGoId);
}

TEST_F(ToolWindowViewLiveTest, ReadOnlyTextScrollsLineByLine)
{
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    ToolWindowView view(*mFont, LiveDesc(text));
    // The control is 40 high less 2 pixels of inset at top and bottom; only whole lines count
    // towards a page.
    const int rows = (40 - 4) / mFont->GetHeight();
    view.Key(TOOL_KEY_BACKTAB);
    ASSERT_EQ(view.GetFocus(), 0);
    view.Key(TOOL_KEY_DOWN);
    view.Key(TOOL_KEY_DOWN);
    EXPECT_EQ(view.GetTopLine(0), 2);
    view.Key(TOOL_KEY_PAGE_DOWN);
    EXPECT_EQ(view.GetTopLine(0), 2 + rows);
    // More pages than there are lines, so the view reaches the end whatever the font height. The
    // top then stops where the last line is at the bottom of the control.
    for (int i = 0; i < 13; ++i)
        view.Key(TOOL_KEY_PAGE_DOWN);
    EXPECT_EQ(view.GetTopLine(0), 13 - rows); // 12 lines and the empty one after the last break
    view.Wheel(100);
    EXPECT_EQ(view.GetTopLine(0), 0);
}

TEST_F(ToolWindowViewLiveTest, HandlersAndTimers)
{
    ToolWindowDesc desc = LiveDesc("x");
    // Timer 0 runs every 20 and timer 1 every 1000, in the same unit as the times passed to
    // StartTimers and RunTimers.
    desc.mTimers = { { 0, 20 }, { 1, 1000 } };
    std::vector<int> fired;
    std::vector<int> commands;
    desc.mOnTimer = [&](int timer, ToolWindowControls& controls) {
        fired.push_back(timer);
        controls.SetText(kTextId, "tick " + std::to_string(fired.size()));
        if (fired.size() == 4)
            controls.End(42);
    };
    desc.mOnCommand = [&](int command, ToolWindowControls&) {
        commands.push_back(command);
        // Returning false keeps the window open. Close is also routed through this handler, as
        // command 0, so it can be turned down in the same way.
        return false;
    };
    ToolWindowView view(*mFont, desc);
    EXPECT_EQ(view.NextTimerDelay(0), -1); // not started
    view.StartTimers(5000);
    EXPECT_EQ(view.NextTimerDelay(5000), 20);
    EXPECT_EQ(view.NextTimerDelay(5015), 5);
    view.Close();
    Press(view, view.GetControlRect(2));
    EXPECT_FALSE(view.IsDone());
    EXPECT_EQ(commands, (std::vector<int> { 0, kGoId }));
    view.RunTimers(5019);
    EXPECT_TRUE(fired.empty());
    view.RunTimers(5020);
    // Timer 0 was due at 5040, and several periods have passed by now. The missed ones are not
    // made up, and the next is counted from this call: 5100 + 20 = 5120.
    view.RunTimers(5100); // late: fires once
    EXPECT_EQ(fired, (std::vector<int> { 0, 0 }));
    EXPECT_EQ(view.NextTimerDelay(5100), 20);
    // Both timers are due and fire in the order they are listed. Timer 1 brings the total to four,
    // at which point the handler ends the window with 42.
    view.RunTimers(6000);
    EXPECT_EQ(fired, (std::vector<int> { 0, 0, 0, 1 }));
    EXPECT_EQ(view.GetText(kTextId), "tick 4");
    ASSERT_TRUE(view.IsDone());
    EXPECT_EQ(view.GetAnswer().mCommand, 42);
    // A finished view fires no more timers, however late it is called.
    view.RunTimers(9000);
    EXPECT_EQ(fired.size(), 4u);
}
