/*
 * Exercises the EditWidget from the keyboard, the mouse and the clipboard, and checks its text,
 * caret and selection after each step. Keys and characters go to the WidgetManager, which passes
 * them to the edit because the fixture gives it the focus. A key and the character it produces are
 * separate events, so the tests send them separately through Key and Type. The caret is read from
 * mCursorPos and the other end of the selection from mHilitePos, which is -1 when nothing is
 * selected. Copied text is observed in the clipboard of the fake platform.
 */
#include "ControlTestSupport.h"
#include "TestWidgetHost.h"
#include "support/RecordingImage.h"

#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

using namespace Kolvi;
using KolviTest::FixedFont;
using KolviTest::ListenerLog;

namespace {

// Logs every ProcessKey call as "key,char".
class LoggingEdit : public EditWidget {
public:
    using EditWidget::EditWidget;
    std::vector<std::string> mKeys;

    // Logs before passing the call on, so a key is recorded even if the edit then refuses it. The
    // base call keeps normal editing working, which lets the other tests use this class too.
    void ProcessKey(int key, char c) override
    {
        mKeys.push_back(std::to_string(key) + "," + std::to_string(static_cast<int>(c)));
        EditWidget::ProcessKey(key, c);
    }
};

// The platform is declared first, so it exists before the widgets are built and outlives them. The
// edit lies at (10, 10), so mouse positions given to the manager are 10 greater than those inside
// the edit.
struct EditFixture : ::testing::Test {
    ScopedFakePlatform platform { 5000 };
    KolviTest::TestWidgetHost host;
    WidgetManager manager { &host };
    ListenerLog listener;
    FixedFont font;
    LoggingEdit edit { 6, &listener };

    void SetUp() override
    {
        manager.SetSize(300, 100);
        edit.SetFont(&font, nullptr);
        edit.Resize(10, 10, 200, 20);
        manager.AddWidget(&edit);
        manager.SetFocus(&edit);
    }
    void TearDown() override { manager.RemoveAllWidgets(false, true); }

    // Sends characters without key events. Control combinations are typed as their control
    // characters: "\x1a" is Ctrl+Z, "\x16" Ctrl+V, "\x03" Ctrl+C and "\x18" Ctrl+X.
    void Type(const std::string& text)
    {
        for (char c : text)
            manager.KeyChar(c);
    }
    // Sends a key without a character. To hold a modifier such as Shift (16) or Ctrl (17), tests
    // call KeyDown and KeyUp on the manager themselves, around calls to this.
    void Key(int key)
    {
        manager.KeyDown(key);
        manager.KeyUp(key);
    }
    FakeClipboard& Clipboard() { return platform->GetFakeClipboard(); }
};

} // namespace

TEST_F(EditFixture, ATypingRunIsOneUndoStep)
{
    Type("abc");
    EXPECT_EQ(edit.mString, "abc");
    EXPECT_EQ(edit.mCursorPos, 3);
    Type("\x1a");
    EXPECT_EQ(edit.mString, "");
    // A second undo takes back the first one, so the text and the caret return to where they were
    // after typing.
    Type("\x1a");
    EXPECT_EQ(edit.mString, "abc");
    EXPECT_EQ(edit.mCursorPos, 3);
}

TEST_F(EditFixture, TheTextIsCutToMaxChars)
{
    edit.mMaxChars = 3;
    Type("abcd");
    EXPECT_EQ(edit.mString, "abc");
    // The caret must be cut along with the text, or it would stand past the end at 4.
    EXPECT_EQ(edit.mCursorPos, 3);
}

TEST_F(EditFixture, MaxPixelsDropsTheLastCharacters)
{
    edit.mMaxPixels = 20; // two characters of 7
    Type("abcd");
    // "ab" is 14 pixels wide and fits into 20, while "abc" would need 21.
    EXPECT_EQ(edit.mString, "ab");
}

TEST_F(EditFixture, APasteKeepsWhatComesBeforeTheLineBreak)
{
    Clipboard().SetText("ab\ncd");
    Type("x");
    Type("\x16");
    EXPECT_EQ(edit.mString, "xab");
    EXPECT_EQ(edit.mCursorPos, 3);
}

TEST_F(EditFixture, APasteSkipsCharactersTheFontCannotDraw)
{
    font.mZeroWidth = "#";
    edit.SetFont(&font, nullptr);
    Clipboard().SetText("a#b\rc");
    Type("\x16");
    // '#' measures 0 and is skipped, and the carriage return ends the paste as a line feed does,
    // so 'c' doesn't arrive.
    EXPECT_EQ(edit.mString, "ab");
}

TEST_F(EditFixture, CopyingAPasswordCopiesPasswordCharacters)
{
    edit.mPasswordChar = '*';
    edit.SetText("secret", true);
    EXPECT_EQ(edit.mHilitePos, 0);
    EXPECT_EQ(edit.mCursorPos, 6);
    Type("\x03");
    EXPECT_EQ(Clipboard().mText, "******");
    // The copy keeps the selection.
    EXPECT_EQ(edit.mHilitePos, 0);
}

TEST_F(EditFixture, CutRemovesTheSelectionToTheClipboard)
{
    Type("hello");
    // Shift is held for two steps to the left: the caret goes from 5 to 3 while the other end
    // stays at 5, which selects "lo".
    manager.KeyDown(16);
    Key(37);
    Key(37);
    manager.KeyUp(16);
    Type("\x18");
    EXPECT_EQ(Clipboard().mText, "lo");
    EXPECT_EQ(edit.mString, "hel");
    EXPECT_EQ(edit.mHilitePos, -1);
}

TEST_F(EditFixture, ShiftRightSelectsAndLeftCollapsesToTheStart)
{
    edit.SetText("hello", true);
    Key(36); // Home
    EXPECT_EQ(edit.mCursorPos, 0);
    EXPECT_EQ(edit.mHilitePos, -1);
    manager.KeyDown(16);
    Key(39);
    Key(39);
    Key(39);
    manager.KeyUp(16);
    EXPECT_EQ(edit.mHilitePos, 0);
    EXPECT_EQ(edit.mCursorPos, 3);
    // Without Shift, Left goes to the start of the selection at 0, not one character back from the
    // caret to 2.
    Key(37);
    EXPECT_EQ(edit.mCursorPos, 0);
    EXPECT_EQ(edit.mHilitePos, -1);
}

TEST_F(EditFixture, CtrlMovesByWords)
{
    Type("ab cd");
    manager.KeyDown(17);
    Key(37);
    // From the end at 5 the caret stops before "cd" at 3, then at 0. Going right it skips the
    // space as well and stops at the next word, again at 3.
    EXPECT_EQ(edit.mCursorPos, 3);
    Key(37);
    EXPECT_EQ(edit.mCursorPos, 0);
    Key(39);
    EXPECT_EQ(edit.mCursorPos, 3);
    manager.KeyUp(17);
}

TEST_F(EditFixture, SetTextSelectsAllSoTheNextCharacterReplacesIt)
{
    edit.SetText("old", true);
    Type("n");
    EXPECT_EQ(edit.mString, "n");
}

TEST_F(EditFixture, BackspaceAndDeleteRunsAreOneUndoStepEach)
{
    Type("abcd");
    Key(36);
    Key(46);
    Key(46);
    EXPECT_EQ(edit.mString, "cd");
    // A single undo brings back both deleted characters, so the two Delete presses were joined
    // into one step.
    Type("\x1a");
    EXPECT_EQ(edit.mString, "abcd");
    // End puts the caret behind 'd' explicitly, so the backspace doesn't depend on where the undo
    // left it.
    Key(35);
    Key(8);
    EXPECT_EQ(edit.mString, "abc");
    EXPECT_EQ(edit.mCursorPos, 3);
}

TEST_F(EditFixture, AVetoedEditLeavesTextCaretAndSelection)
{
    Type("ab");
    listener.mAcceptText = false;
    Type("c");
    // Home changes no text, yet the caret is expected to stay at 2: the listener's refusal holds
    // for this key as well.
    Key(36);
    EXPECT_EQ(edit.mString, "ab");
    EXPECT_EQ(edit.mCursorPos, 2);
    EXPECT_EQ(edit.mHilitePos, -1);
}

TEST_F(EditFixture, ReturnReportsTheText)
{
    Type("hi");
    Key(13);
    // One press of Return yields both a key and a character. Just one report may result from the
    // two, and no character may enter the text.
    Type("\r");
    EXPECT_EQ(listener.mCalls, (std::vector<std::string> { "EditTextEntered 6 hi" }));
    EXPECT_EQ(edit.mString, "hi");
}

TEST_F(EditFixture, TheCaretShowsFor41UpdatesAndHidesFor41)
{
    EXPECT_TRUE(edit.mShowingCursor);
    std::vector<int> flips;
    bool showing = edit.mShowingCursor;
    for (int update = 1; update <= 130; ++update) {
        edit.Update();
        if (edit.mShowingCursor != showing) {
            flips.push_back(update);
            showing = edit.mShowingCursor;
        }
    }
    // The caret changes at each multiple of 41. Counting to 130 takes in three changes and ends
    // before the fourth at 164.
    EXPECT_EQ(flips, (std::vector<int> { 41, 82, 123 }));
}

TEST_F(EditFixture, LetterKeysArriveAsCharactersButZAlsoAsAKey)
{
    manager.KeyDown(65);
    manager.KeyChar('a');
    manager.KeyUp(65);
    manager.KeyDown(90);
    // The Z key has already been passed to ProcessKey here, but without Ctrl it adds nothing. The
    // text changes with the character that follows.
    EXPECT_EQ(edit.mString, "a");
    manager.KeyChar('z');
    manager.KeyUp(90);
    EXPECT_EQ(edit.mKeys, (std::vector<std::string> { "0,97", "90,0", "0,122" }));
    EXPECT_EQ(edit.mString, "az");
}

TEST_F(EditFixture, ScrollingStopsWhenOneCharacterFillsTheField)
{
    FixedFont wide(nullptr, 50);
    edit.SetFont(&wide, nullptr);
    edit.Resize(10, 10, 40, 20);
    Type("w");
    EXPECT_EQ(edit.mString, "w");
    // A character 50 wide can't fit into a field of 40, so no scrolling would bring the caret into
    // view. The first character must stay at position 0, and with a second one the scrolling stops
    // at 1.
    EXPECT_EQ(edit.mLeftPos, 0);
    Type("x");
    EXPECT_EQ(edit.mLeftPos, 1);
}

TEST_F(EditFixture, ClicksPlaceTheCaretAndADoubleClickSelectsAWord)
{
    Type("ab cd");
    // Characters 7 wide: past 'a' from (0 + 7) / 2 + 5 = 8 on.
    manager.MouseMove(10 + 7, 15);
    manager.MouseDown(10 + 7, 15, 1);
    manager.MouseUp(10 + 7, 15, 1);
    EXPECT_EQ(edit.mCursorPos, 0);
    manager.MouseDown(10 + 8, 15, 1);
    manager.MouseUp(10 + 8, 15, 1);
    EXPECT_EQ(edit.mCursorPos, 1);
    EXPECT_EQ(edit.mHilitePos, -1);
    manager.MouseDown(10 + 30, 15, 2); // on 'd'
    // The word "cd" runs from 3 up to, but not including, 5.
    EXPECT_EQ(edit.mHilitePos, 3);
    EXPECT_EQ(edit.mCursorPos, 5);
    manager.MouseUp(10 + 30, 15, 2);
}

TEST_F(EditFixture, DrawingMarksTheSelectionWithColoursThreeAndFour)
{
    std::vector<std::string> text;
    font.mLog = &text;
    // Passed again after the log was attached, so the edit draws with a font that logs.
    edit.SetFont(&font, nullptr);
    edit.SetText("abc", true); // all selected, caret at 3
    RecordingImage screen(300, 100);
    Graphics g(&screen);
    edit.Draw(&g);
    ASSERT_EQ(screen.Count("FillRect"), 1);
    EXPECT_EQ(screen.mCalls[0].mColor, Color(255, 255, 255));
    // Clipped to the selection: x 4 to 4 + 21, rows (20 - 10) / 2 on.
    EXPECT_EQ(screen.mCalls[0].mRect, Rect(4, 5, 21, 10));
    // The whole string is drawn in white, then again in black for the selected part. FixedFont
    // ignores the clip, so both entries hold the full text. The y of 13 is the row's top, 5, plus
    // the ascent of 8.
    EXPECT_EQ(
        text, (std::vector<std::string> { "text abc 4,13 255,255,255,255", "text abc 4,13 0,0,0,255" }));
}
