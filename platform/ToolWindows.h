#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace Kolvi {

class Window;

enum ToolControlKind {
    TOOL_CONTROL_LIST,
    TOOL_CONTROL_EDIT,
    TOOL_CONTROL_BUTTON,
};

// One control of a tool window. Positions and sizes are dialog units: x
// counts quarters of the font's average character width, y eighths of its
// height.
struct ToolControl {
    ToolControlKind mKind = TOOL_CONTROL_BUTTON;
    int mId = 0;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    // A button's label; an edit field's first text (selected when it opens).
    std::string mText;
    // A list's entries.
    std::vector<std::string> mItems;
    // Return presses the default button, Escape the cancelling one.
    bool mDefault = false;
    bool mCancel = false;
    // Edit fields: several lines, wrapped at the field's width (Return starts
    // a new line), with a vertical scroll bar; read-only ones take no typing.
    bool mMultiLine = false;
    bool mReadOnly = false;
    bool mScrollBar = false;
    // The most characters an edit field holds.
    size_t mMaxText = 255;
    // A disabled button cannot be pressed.
    bool mDisabled = false;
    // The control's own font (points at 96 dots per inch); an empty face
    // keeps the window's.
    std::string mFontFace;
    int mFontPoints = 0;
    bool mFontBold = false;
};

inline ToolControl MakeToolControl(ToolControlKind kind, int id, int x, int y, int width, int height)
{
    ToolControl control;
    control.mKind = kind;
    control.mId = id;
    control.mX = x;
    control.mY = y;
    control.mWidth = width;
    control.mHeight = height;
    return control;
}

// A live window's controls as its handlers see them, by control id.
class ToolWindowControls {
public:
    virtual ~ToolWindowControls() = default;
    virtual std::string GetText(int id) const = 0;
    virtual void SetText(int id, const std::string& text) = 0;
    // Ends the window with this command.
    virtual void End(int command) = 0;
};

// A timer of a live window: fires every mPeriodMs while the window is up.
struct ToolTimer {
    int mId = 0;
    int mPeriodMs = 0;
};

struct ToolWindowDesc {
    std::string mTitle;
    int mWidth = 0; // dialog units
    int mHeight = 0;
    std::vector<ToolControl> mControls;
    // Sizes and places in pixels instead of dialog units, and the window's
    // place on the screen (-1: where the system puts it).
    bool mPixelUnits = false;
    int mX = -1;
    int mY = -1;
    std::vector<ToolTimer> mTimers;
    std::function<void(int timer, ToolWindowControls& controls)> mOnTimer;
    // A button pressed (its id) or the window closed (0): true lets the
    // window end with it. Without a handler every command ends the window.
    std::function<bool(int command, ToolWindowControls& controls)> mOnCommand;
};

// How a tool window closed: the id of the button pressed, kToolListChosen
// when a list entry was double-clicked or chosen with Return, 0 when the
// window was closed. mSelected is the list's selected entry (-1 none) and
// mText the first editable field's text.
struct ToolWindowAnswer {
    int mCommand = 0;
    int mSelected = -1;
    std::string mText;
};

constexpr int kToolListChosen = -1;

// Small modal windows of plain controls, owned by the program's main window.
// While one is up, the main window's input is dropped and its other events
// wait.
class ToolWindowScript;

class ToolWindows {
public:
    using Answerer = std::function<ToolWindowAnswer(const ToolWindowDesc& desc)>;
    // Plays the user of a window that is not shown: presses, types, fires
    // its timers. A window the script leaves open is closed after it.
    using Script = std::function<void(ToolWindowScript& window)>;

    virtual ~ToolWindows() = default;

    // Runs the window until it closes. Where none can be shown (headless)
    // it answers as if closed at once.
    ToolWindowAnswer Run(const ToolWindowDesc& desc, Window* owner);

    // Answers every following window instead of showing it (tests, and
    // scripted runs under the dummy video driver).
    void SetAnswerer(Answerer answerer) { mAnswerer = std::move(answerer); }
    // Plays every following window with script; takes precedence over the
    // answerer.
    void SetScript(Script script) { mScript = std::move(script); }

protected:
    // Shows the window and waits; false when none could be shown.
    virtual bool RunWindow(const ToolWindowDesc& desc, Window* owner, ToolWindowAnswer& answer) = 0;

    Answerer mAnswerer;
    Script mScript;
};

// The back end that shows none: every window answers as closed unless an
// answerer is set.
class NoToolWindows : public ToolWindows {
protected:
    bool RunWindow(const ToolWindowDesc&, Window*, ToolWindowAnswer&) override { return false; }
};

} // namespace Kolvi
