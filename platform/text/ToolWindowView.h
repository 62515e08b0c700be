#pragma once

#include "platform/ToolWindows.h"
#include "platform/text/TextFont.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi {

// Keys a tool window answers to, whatever the window system calls them.
enum ToolKey {
    TOOL_KEY_RETURN,
    TOOL_KEY_ESCAPE,
    TOOL_KEY_TAB,
    TOOL_KEY_BACKTAB,
    TOOL_KEY_SPACE,
    TOOL_KEY_UP,
    TOOL_KEY_DOWN,
    TOOL_KEY_LEFT,
    TOOL_KEY_RIGHT,
    TOOL_KEY_HOME,
    TOOL_KEY_END,
    TOOL_KEY_PAGE_UP,
    TOOL_KEY_PAGE_DOWN,
    TOOL_KEY_BACKSPACE,
    TOOL_KEY_DELETE,
};

// A tool window's controls laid out in pixels, their state, the input that
// changes it and the picture of it, with no window system in sight: the
// back end feeds it events and the time, and shows its pixels until IsDone.
class ToolWindowView : public ToolWindowControls {
public:
    // controlFonts, where given, holds each control's own font (null: font).
    ToolWindowView(
        const TextFont& font, const ToolWindowDesc& desc, std::vector<const TextFont*> controlFonts = {});

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // A control's place in pixels.
    TextClip GetControlRect(size_t index) const { return mRects[index]; }
    int GetRowHeight() const { return mRowHeight; }

    void Key(ToolKey key);
    // Typed text in Windows-1252; only an edit field takes it.
    void Text(const std::string& text);
    void Click(bool down, int x, int y, bool doubleClick);
    void Wheel(int rows);
    void Close();

    bool IsDone() const { return mDone; }
    const ToolWindowAnswer& GetAnswer() const { return mAnswer; }
    int GetFocus() const { return mFocus; }
    ToolControlKind GetControlKind(size_t index) const { return mDesc.mControls[index].mKind; }

    // Draws the window into 32-bit pixels of GetWidth x GetHeight.
    void Draw(std::vector<uint32_t>& pixels) const;

    // The timers count from now (milliseconds of any steady clock).
    void StartTimers(uint32_t now);
    // Milliseconds until the next timer is due; -1 without timers.
    int NextTimerDelay(uint32_t now) const;
    // Fires each timer that is due, once, and sets its next time.
    void RunTimers(uint32_t now);

    // The first line a multi-line field shows.
    int GetTopLine(size_t index) const { return mStates[index].mTop; }
    // A multi-line field's text broken into the lines it shows.
    std::vector<std::string> GetShownLines(size_t index) const;

    std::string GetText(int id) const override;
    void SetText(int id, const std::string& text) override;
    void End(int command) override;

private:
    struct State {
        int mSelected = -1; // lists
        int mTop = 0; // lists, multi-line fields: first row shown
        std::string mText; // edit fields
        size_t mCaret = 0;
        bool mAllSelected = false;
    };

    // A line of a multi-line field: where it starts in the text, its length.
    struct Line {
        size_t mStart;
        size_t mLength;
    };

    const TextFont& FontOf(size_t index) const;
    int RowHeightOf(size_t index) const;
    int VisibleRows(size_t index) const;
    TextClip TextArea(size_t index) const;
    std::vector<Line> WrapLines(size_t index) const;
    void ScrollLines(size_t index, int rows);
    void KeepCaretShown(size_t index);
    bool IsEditable(size_t index) const;
    bool IsPressable(size_t index) const;
    // A command from the user: the window's handler may keep it open.
    void Command(int command);
    void Finish(int command);
    void MoveFocus(int step);
    void Select(size_t index, int row);
    void ListKey(size_t index, ToolKey key);
    void EditKey(State& state, ToolKey key);
    int FindButton(bool wantDefault) const;
    int HitTest(int x, int y) const;
    void DrawList(std::vector<uint32_t>& pixels, size_t index) const;
    void DrawEdit(std::vector<uint32_t>& pixels, size_t index) const;
    void DrawMultiLine(std::vector<uint32_t>& pixels, size_t index) const;
    void DrawButton(std::vector<uint32_t>& pixels, size_t index) const;

    struct Timer {
        int mId;
        uint32_t mPeriod;
        uint32_t mDue;
    };

    const TextFont& mFont;
    ToolWindowDesc mDesc;
    std::vector<const TextFont*> mControlFonts;
    std::vector<Timer> mTimers;
    std::vector<TextClip> mRects;
    std::vector<State> mStates;
    int mWidth = 0;
    int mHeight = 0;
    int mRowHeight = 0;
    int mFocus = -1;
    int mPressed = -1;
    bool mDone = false;
    ToolWindowAnswer mAnswer;
};

} // namespace Kolvi
