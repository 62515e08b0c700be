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
// back end feeds it events and shows its pixels until IsDone.
class ToolWindowView {
public:
    ToolWindowView(const TextFont& font, const ToolWindowDesc& desc);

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

private:
    struct State {
        int mSelected = -1; // lists
        int mTop = 0; // lists: first row shown
        std::string mText; // edit fields
        size_t mCaret = 0;
        bool mAllSelected = false;
    };

    int VisibleRows(size_t index) const;
    void Finish(int command);
    void MoveFocus(int step);
    void Select(size_t index, int row);
    void ListKey(size_t index, ToolKey key);
    void EditKey(State& state, ToolKey key);
    int FindButton(bool wantDefault) const;
    int HitTest(int x, int y) const;
    void DrawList(std::vector<uint32_t>& pixels, size_t index) const;
    void DrawEdit(std::vector<uint32_t>& pixels, size_t index) const;
    void DrawButton(std::vector<uint32_t>& pixels, size_t index) const;

    const TextFont& mFont;
    ToolWindowDesc mDesc;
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
