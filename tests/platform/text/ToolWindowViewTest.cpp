/*
 * Drives ToolWindowView with keys, typed text and clicks, and checks the answer it gives and the
 * pixels it draws. Two descriptions feed the tests: a prompt with a field and two buttons, and a
 * window holding one list. A control's index is its place in the description, so in the prompt 0
 * is the field, 1 is Ok and 2 is Cancel. Clicks and pixel checks take their places from
 * GetControlRect and GetRowHeight, because the real sizes depend on the font.
 */
#include "platform/text/ToolWindowView.h"

#include "platform/text/PlainPaint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Kolvi;

namespace {

constexpr int kListId = 100;
constexpr int kEditId = 101;
// Button ids come back as the answer's mCommand. A window that is merely closed answers 0, so no
// button here may have that id.
constexpr int kOkId = 1;
constexpr int kCancelId = 2;

std::unique_ptr<TextFont> SmallFont()
{
    TextFontDesc desc;
    desc.mFace = "SansSerif";
    desc.mPointSize = 8;
    return TextFont::Create(desc);
}

// The time prompt: a field with its last text, Ok (default) and Cancel.
ToolWindowDesc JumpDesc(const std::string& text)
{
    ToolWindowDesc desc;
    desc.mTitle = "Jump To Time";
    desc.mWidth = 200;
    desc.mHeight = 50;
    ToolControl edit = MakeToolControl(TOOL_CONTROL_EDIT, kEditId, 5, 5, 190, 15);
    edit.mText = text;
    desc.mControls.push_back(edit);
    ToolControl ok = MakeToolControl(TOOL_CONTROL_BUTTON, kOkId, 30, 25, 60, 15);
    ok.mText = "Ok";
    // Return pressed in the field answers with this button's id.
    ok.mDefault = true;
    desc.mControls.push_back(ok);
    ToolControl cancel = MakeToolControl(TOOL_CONTROL_BUTTON, kCancelId, 100, 25, 60, 15);
    cancel.mText = "Cancel";
    cancel.mCancel = true;
    desc.mControls.push_back(cancel);
    return desc;
}

// Entry i reads like "0:10 marker 0" for i = 0. No button is added, so Escape finds nothing to
// press here, and 0 items gives an empty list.
ToolWindowDesc ListDesc(int items)
{
    ToolWindowDesc desc;
    desc.mTitle = "Marker List";
    desc.mWidth = 200;
    desc.mHeight = 200;
    ToolControl list = MakeToolControl(TOOL_CONTROL_LIST, kListId, 5, 5, 190, 195);
    for (int i = 0; i < items; ++i)
        list.mItems.push_back("0:" + std::to_string(10 + i) + " marker " + std::to_string(i));
    desc.mControls.push_back(list);
    return desc;
}

// Presses and releases at the centre of r. Both halves are needed, since a button answers on the
// release.
void Press(ToolWindowView& view, const TextClip& r)
{
    view.Click(true, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2, false);
    view.Click(false, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2, false);
}

// Counts the pixels of exactly this colour inside r. The width is that of the whole picture, not
// of r: with width 200 the pixel at x 3, y 2 has index 403. r must lie inside the picture.
int CountColor(const std::vector<uint32_t>& pixels, int width, const TextClip& r, uint32_t color)
{
    int count = 0;
    for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
        for (int x = r.mX; x < r.mX + r.mWidth; ++x)
            count += pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] == color;
    }
    return count;
}

class ToolWindowViewTest : public ::testing::Test {
protected:
    // The font is made while the fixture is constructed, so it exists by now. When this assertion
    // fails, gtest does not run the test's body.
    void SetUp() override { ASSERT_TRUE(mFont->IsLoaded()); }
    std::unique_ptr<TextFont> mFont = SmallFont();
};

} // namespace

TEST_F(ToolWindowViewTest, EveryControlLiesInsideTheWindow)
{
    for (const ToolWindowDesc& desc : { JumpDesc("1:30"), ListDesc(3) }) {
        ToolWindowView view(*mFont, desc);
        for (size_t i = 0; i < desc.mControls.size(); ++i) {
            const TextClip r = view.GetControlRect(i);
            EXPECT_GT(r.mWidth, 0) << desc.mTitle << " " << i;
            EXPECT_GT(r.mHeight, 0) << desc.mTitle << " " << i;
            EXPECT_GE(r.mX, 0);
            EXPECT_LE(r.mX + r.mWidth, view.GetWidth()) << desc.mTitle << " " << i;
            EXPECT_LE(r.mY + r.mHeight, view.GetHeight()) << desc.mTitle << " " << i;
        }
    }
    // The field is one line of text high at least.
    ToolWindowView jump(*mFont, JumpDesc(""));
    EXPECT_GE(jump.GetControlRect(0).mHeight, mFont->GetHeight());
}

TEST_F(ToolWindowViewTest, TheFieldEditsItsTextAndReturnPressesTheDefaultButton)
{
    // The keys go in first, then the typed text, then Return. mResult is the text that the answer
    // must carry.
    struct Case {
        const char* mName;
        std::string mStart;
        std::vector<ToolKey> mKeys;
        // One case splits its literal into "\x7f" "3" because a hex escape takes every hex digit
        // that follows it, and would otherwise swallow the 3.
        std::string mTyped;
        std::string mResult;
    };
    // The opening text starts out selected, which explains the first two cases. In the Left case,
    // Left drops the selection with the caret at 0, Right moves it to 1, and Backspace removes the
    // "1", leaving ":30".
    const std::vector<Case> cases {
        { "typing replaces the text it opened with", "1:30", {}, "45", "45" },
        { "backspace clears the whole opening text", "1:30", { TOOL_KEY_BACKSPACE }, "", "" },
        { "after End typing appends", "1:30", { TOOL_KEY_END }, "5", "1:305" },
        { "Home then Delete drops the first character", "1:30", { TOOL_KEY_HOME, TOOL_KEY_DELETE }, "", ":30" },
        { "Left leaves the caret at the start", "1:30", { TOOL_KEY_LEFT, TOOL_KEY_RIGHT, TOOL_KEY_BACKSPACE }, "", ":30" },
        { "Space types a space", "1", { TOOL_KEY_END, TOOL_KEY_SPACE }, "2", "1 2" },
        { "control bytes are not typed", "", {}, "1\t2\x7f" "3", "123" },
        { "empty field", "", {}, "", "" },
    };
    for (const Case& c : cases) {
        ToolWindowView view(*mFont, JumpDesc(c.mStart));
        for (ToolKey key : c.mKeys)
            view.Key(key);
        view.Text(c.mTyped);
        EXPECT_FALSE(view.IsDone()) << c.mName;
        view.Key(TOOL_KEY_RETURN);
        ASSERT_TRUE(view.IsDone()) << c.mName;
        EXPECT_EQ(view.GetAnswer().mCommand, kOkId) << c.mName;
        EXPECT_EQ(view.GetAnswer().mText, c.mResult) << c.mName;
        // The prompt has no list, so no entry is selected.
        EXPECT_EQ(view.GetAnswer().mSelected, -1) << c.mName;
    }
}

TEST_F(ToolWindowViewTest, TheFieldHoldsAtMost255Characters)
{
    ToolWindowView view(*mFont, JumpDesc(std::string(300, '7')));
    // End drops the selection; without it the 8s would replace the whole text. The 300 opening
    // characters are already cut to 255, so the field is full and both 8s are lost.
    view.Key(TOOL_KEY_END);
    view.Text("88");
    view.Key(TOOL_KEY_RETURN);
    EXPECT_EQ(view.GetAnswer().mText, std::string(255, '7'));
}

TEST_F(ToolWindowViewTest, HowEachWindowCloses)
{
    struct Case {
        const char* mName;
        bool mList;
        // The prompt's focus starts on the field, and Tab moves it in the order of the controls:
        // once to Ok, twice to Cancel.
        int mAction; // 0 Escape, 1 Close, 2 click Cancel, 3 Tab to Ok and Space, 4 Tab twice and Return
        int mCommand;
    };
    const std::vector<Case> cases {
        { "Escape presses Cancel", false, 0, kCancelId },
        { "closing the window", false, 1, 0 },
        { "a click on Cancel", false, 2, kCancelId },
        { "Space on the focused Ok", false, 3, kOkId },
        { "Return on the focused Cancel", false, 4, kCancelId },
        { "Escape without a cancelling button closes", true, 0, 0 },
    };
    for (const Case& c : cases) {
        ToolWindowView view(*mFont, c.mList ? ListDesc(4) : JumpDesc("2"));
        switch (c.mAction) {
        case 0:
            view.Key(TOOL_KEY_ESCAPE);
            break;
        case 1:
            view.Close();
            break;
        case 2:
            Press(view, view.GetControlRect(2));
            break;
        case 3:
            view.Key(TOOL_KEY_TAB);
            view.Key(TOOL_KEY_SPACE);
            break;
        case 4:
            view.Key(TOOL_KEY_TAB);
            view.Key(TOOL_KEY_TAB);
            // Ok is the default button, yet Return goes to the button that has the focus, so the
            // answer is Cancel's id.
            view.Key(TOOL_KEY_RETURN);
            break;
        }
        ASSERT_TRUE(view.IsDone()) << c.mName;
        EXPECT_EQ(view.GetAnswer().mCommand, c.mCommand) << c.mName;
        // Nothing more changes the answer.
        view.Key(TOOL_KEY_RETURN);
        EXPECT_EQ(view.GetAnswer().mCommand, c.mCommand) << c.mName;
    }
}

TEST_F(ToolWindowViewTest, AButtonCountsOnlyWhenReleasedOverIt)
{
    ToolWindowView view(*mFont, JumpDesc("9"));
    const TextClip cancel = view.GetControlRect(2);
    const TextClip ok = view.GetControlRect(1);
    // Pressed over Cancel and released over Ok: neither button may answer. The full press that
    // follows shows that the broken one left nothing behind.
    view.Click(true, cancel.mX + 2, cancel.mY + 2, false);
    view.Click(false, ok.mX + 2, ok.mY + 2, false);
    EXPECT_FALSE(view.IsDone());
    Press(view, ok);
    ASSERT_TRUE(view.IsDone());
    EXPECT_EQ(view.GetAnswer().mCommand, kOkId);
    EXPECT_EQ(view.GetAnswer().mText, "9");
}

TEST_F(ToolWindowViewTest, TheListIsChosenByKeysOrADoubleClick)
{
    {
        ToolWindowView view(*mFont, ListDesc(5));
        view.Key(TOOL_KEY_DOWN); // the first entry
        view.Key(TOOL_KEY_DOWN);
        // Down goes from none to 0, 1 and 2, and Up goes back to 1, the index expected below.
        view.Key(TOOL_KEY_DOWN);
        view.Key(TOOL_KEY_UP);
        view.Key(TOOL_KEY_RETURN);
        ASSERT_TRUE(view.IsDone());
        EXPECT_EQ(view.GetAnswer().mCommand, kToolListChosen);
        EXPECT_EQ(view.GetAnswer().mSelected, 1);
    }
    {
        ToolWindowView view(*mFont, ListDesc(5));
        const TextClip r = view.GetControlRect(0);
        // The rows start 2 pixels below the control's top. With rows 10 high the offset is 2 + 30
        // + 5 = 37, the middle of entry 3.
        const int rowY = r.mY + 2 + 3 * view.GetRowHeight() + view.GetRowHeight() / 2;
        view.Click(true, r.mX + 10, rowY, false);
        view.Click(false, r.mX + 10, rowY, false);
        // A single click does not choose. The next press carries the double-click flag and ends
        // the window without waiting for a release.
        EXPECT_FALSE(view.IsDone());
        view.Click(true, r.mX + 10, rowY, true);
        ASSERT_TRUE(view.IsDone());
        EXPECT_EQ(view.GetAnswer().mCommand, kToolListChosen);
        EXPECT_EQ(view.GetAnswer().mSelected, 3);
    }
    {
        // Below the last entry nothing is chosen; Return then answers with none.
        ToolWindowView view(*mFont, ListDesc(2));
        const TextClip r = view.GetControlRect(0);
        view.Click(true, r.mX + 10, r.mY + r.mHeight - 3, true);
        EXPECT_FALSE(view.IsDone());
        view.Key(TOOL_KEY_RETURN);
        EXPECT_EQ(view.GetAnswer().mCommand, kToolListChosen);
        EXPECT_EQ(view.GetAnswer().mSelected, -1);
    }
    {
        // With no entries, Down and End have nothing to select, so Return answers with -1.
        ToolWindowView view(*mFont, ListDesc(0));
        view.Key(TOOL_KEY_DOWN);
        view.Key(TOOL_KEY_END);
        view.Key(TOOL_KEY_RETURN);
        EXPECT_EQ(view.GetAnswer().mSelected, -1);
    }
}

TEST_F(ToolWindowViewTest, TheSelectedEntryIsAlwaysShownHighlighted)
{
    const int count = 60;
    ToolWindowView view(*mFont, ListDesc(count));
    const TextClip r = view.GetControlRect(0);
    // Counts whole rows only, after taking off 2 pixels above and 2 below. A list 100 high with
    // rows 9 high shows 96 / 9 = 10.
    const int rows = (r.mHeight - 4) / view.GetRowHeight();
    ASSERT_LT(rows, count); // the list scrolls
    std::vector<uint32_t> pixels;
    // Draws the window afresh and returns the visible row that is highlighted, or -1. This is a
    // row on the screen, not an entry's index, so it tells whether scrolling kept the selection in
    // view.
    const auto highlightedRow = [&]() {
        view.Draw(pixels);
        int found = -1;
        for (int row = 0; row < rows; ++row) {
            // A strip 2 pixels wide at the row's left edge. All of it must have the highlight
            // colour, so a row covered in part does not count.
            const TextClip band { r.mX + 2, r.mY + 2 + row * view.GetRowHeight(), 2, view.GetRowHeight() };
            if (CountColor(pixels, view.GetWidth(), band, kPlainHighlight) == band.mWidth * band.mHeight)
                found = row;
        }
        return found;
    };
    EXPECT_EQ(highlightedRow(), -1);
    view.Key(TOOL_KEY_HOME);
    EXPECT_EQ(highlightedRow(), 0);
    view.Key(TOOL_KEY_END);
    // Entry 59 is selected, and the list has scrolled just far enough to show it in the last row.
    EXPECT_EQ(highlightedRow(), rows - 1);
    // Page Up moves by the number of visible rows. With 20 rows, entries 40 to 59 were showing;
    // the selection goes to 39, and the list scrolls by one to show it at the top.
    view.Key(TOOL_KEY_PAGE_UP);
    EXPECT_EQ(highlightedRow(), 0);
    view.Key(TOOL_KEY_RETURN);
    EXPECT_EQ(view.GetAnswer().mSelected, count - 1 - rows);
}

TEST_F(ToolWindowViewTest, TheOpeningTextIsShownSelectedUntilTheCaretMoves)
{
    ToolWindowView view(*mFont, JumpDesc("1:30"));
    const TextClip rect = view.GetControlRect(0);
    // Inside the border, which has the focus colour.
    const TextClip field { rect.mX + 1, rect.mY + 1, rect.mWidth - 2, rect.mHeight - 2 };
    std::vector<uint32_t> pixels;
    view.Draw(pixels);
    // An assertion rather than an expectation, because CountColor indexes the pixels by this size.
    ASSERT_EQ(pixels.size(), static_cast<size_t>(view.GetWidth()) * static_cast<size_t>(view.GetHeight()));
    EXPECT_GT(CountColor(pixels, view.GetWidth(), field, kPlainHighlight), 0);
    view.Key(TOOL_KEY_END);
    view.Draw(pixels);
    EXPECT_EQ(CountColor(pixels, view.GetWidth(), field, kPlainHighlight), 0);
    // The caret: a black column of the text's height after the text.
    const int caretX = rect.mX + 3 + mFont->MeasureString("1:30");
    // The column spans the field's full inner height, but only the caret's part of it may be
    // black, so the count equals the font's height exactly.
    EXPECT_EQ(CountColor(pixels, view.GetWidth(), { caretX, field.mY, 1, field.mHeight }, 0xFF000000),
        mFont->GetHeight());
}
