/*
 * Drives tool windows through ToolWindowScript, which plays the user without a display, and checks
 * the button tables of message boxes. A description of controls, timers and optional handlers goes
 * in; presses, typing and timer ticks act on it until a command ends the window and fixes the
 * answer. The calls return whether the action was accepted, so a refused one shows up as false.
 */
#include "platform/ToolWindowScript.h"
#include "platform/MessageBoxes.h"
#include "platform/Win32Codes.h"

#include <gtest/gtest.h>

using namespace Kolvi;

namespace {

// A field, a read-only text, an enabled and a disabled button, one timer.
ToolWindowDesc LiveDesc()
{
    // Gives no handlers, so a test sees the default behaviour unless it adds its own. The
    // read-only text comes before the field on purpose: the answer's text must come from the
    // editable one, not simply from the first edit control.
    ToolWindowDesc desc;
    desc.mTitle = "Live";
    ToolControl note = MakeToolControl(TOOL_CONTROL_EDIT, 10, 0, 0, 100, 20);
    note.mText = "read only";
    note.mReadOnly = true;
    desc.mControls.push_back(note);
    ToolControl field = MakeToolControl(TOOL_CONTROL_EDIT, 11, 0, 20, 100, 20);
    field.mText = "start";
    // One less than the length of "start", so even the initial text has to be cut.
    field.mMaxText = 4;
    desc.mControls.push_back(field);
    ToolControl go = MakeToolControl(TOOL_CONTROL_BUTTON, 1, 0, 40, 50, 20);
    desc.mControls.push_back(go);
    ToolControl off = MakeToolControl(TOOL_CONTROL_BUTTON, 2, 50, 40, 50, 20);
    off.mDisabled = true;
    desc.mControls.push_back(off);
    desc.mTimers = { { 7, 20 } };
    return desc;
}

} // namespace

TEST(ToolWindowScript, PressesTypingAndDisabledButtons)
{
    ToolWindowScript window(LiveDesc());
    EXPECT_EQ(window.GetText(11), "star"); // cut to the field's limit
    EXPECT_FALSE(window.Type(10, "x")); // read-only
    // Typing replaces the text rather than adding to it: "abcdef" over "star" leaves "abcd".
    EXPECT_TRUE(window.Type(11, "abcdef"));
    EXPECT_EQ(window.GetText(11), "abcd");
    EXPECT_FALSE(window.Press(2)); // disabled
    EXPECT_FALSE(window.Press(11)); // not a button
    EXPECT_FALSE(window.Fire(7)); // no timer handler
    EXPECT_FALSE(window.IsDone());
    // Without a command handler a press ends the window, and the button's id becomes the answer's
    // command.
    EXPECT_TRUE(window.Press(1));
    EXPECT_TRUE(window.IsDone());
    EXPECT_EQ(window.GetAnswer().mCommand, 1);
    EXPECT_EQ(window.GetAnswer().mText, "abcd"); // the editable field, not the read-only one
    // Once the window is done, even an enabled button is refused.
    EXPECT_FALSE(window.Press(1));
}

TEST(ToolWindowScript, HandlersKeepTheWindowOpenAndTimersEndIt)
{
    ToolWindowDesc desc = LiveDesc();
    std::vector<int> commands;
    int ticks = 0;
    // Returning false keeps the window open after a press and also after Close, which arrives here
    // as command 0.
    desc.mOnCommand = [&](int command, ToolWindowControls& controls) {
        commands.push_back(command);
        controls.SetText(10, "asked " + std::to_string(command));
        return false;
    };
    desc.mOnTimer = [&](int timer, ToolWindowControls& controls) {
        // The first two ticks leave the window open; the third ends it with 100 + 7 = 107. A
        // fourth is refused, so the handler is not called again.
        if (++ticks == 3)
            controls.End(100 + timer);
    };
    ToolWindowScript window(desc);
    EXPECT_TRUE(window.Press(1));
    window.Close();
    EXPECT_FALSE(window.IsDone());
    EXPECT_EQ(commands, (std::vector<int> { 1, 0 }));
    EXPECT_EQ(window.GetText(10), "asked 0");
    EXPECT_FALSE(window.Fire(8)); // no such timer
    EXPECT_TRUE(window.Fire(7));
    EXPECT_TRUE(window.Fire(7));
    EXPECT_TRUE(window.Fire(7));
    EXPECT_TRUE(window.IsDone());
    EXPECT_EQ(window.GetAnswer().mCommand, 107);
    EXPECT_FALSE(window.Fire(7));
}

TEST(ToolWindowScript, RunPlaysTheScriptAndClosesWhatItLeavesOpen)
{
    NoToolWindows windows;
    // The script types but presses nothing, so Run itself has to close the window. That gives
    // command 0, and the typed text is still in the answer.
    windows.SetScript([](ToolWindowScript& window) { window.Type(11, "ab"); });
    const ToolWindowAnswer answer = windows.Run(LiveDesc(), nullptr);
    EXPECT_EQ(answer.mCommand, 0);
    EXPECT_EQ(answer.mText, "ab");
}

TEST(MessageBoxButtons, EveryKindOfBox)
{
    // The default is the first button unless MB_DEFBUTTON2 moves it: a yes/no box gives IDYES
    // without the flag and IDNO with it. The icon flag must change neither buttons nor default.
    const struct {
        uint32_t mFlags;
        std::vector<int> mIds;
        std::vector<std::string> mLabels;
        int mDefault;
    } cases[] = {
        { MB_OK, { IDOK }, { "OK" }, IDOK },
        { MB_OKCANCEL, { IDOK, IDCANCEL }, { "OK", "Cancel" }, IDOK },
        { MB_YESNO | MB_DEFBUTTON2, { IDYES, IDNO }, { "Yes", "No" }, IDNO },
        { MB_RETRYCANCEL, { IDRETRY, IDCANCEL }, { "Retry", "Cancel" }, IDRETRY },
        { MB_RETRYCANCEL | MB_ICONERROR | MB_DEFBUTTON2, { IDRETRY, IDCANCEL }, { "Retry", "Cancel" },
            IDCANCEL },
    };
    for (const auto& c : cases) {
        std::vector<int> ids;
        std::vector<std::string> labels;
        int escape = 0;
        for (const MessageBoxButton& button : MessageBoxButtons(c.mFlags)) {
            ids.push_back(button.mId);
            labels.push_back(button.mLabel);
            if (button.mEscape)
                escape = button.mId;
        }
        EXPECT_EQ(ids, c.mIds) << c.mFlags;
        EXPECT_EQ(labels, c.mLabels) << c.mFlags;
        EXPECT_EQ(DefaultMessageBoxAnswer(c.mFlags), c.mDefault) << c.mFlags;
        // Escape belongs to the last button in each case, so in a box with only OK it gives IDOK.
        EXPECT_EQ(escape, c.mIds.back()) << c.mFlags;
    }
    // These two match the Win32 values, which the comparisons above would not notice changing.
    EXPECT_EQ(MB_RETRYCANCEL, 5u);
    EXPECT_EQ(IDRETRY, 4);
}
