#pragma once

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

struct ToolWindowDesc {
    std::string mTitle;
    int mWidth = 0; // dialog units
    int mHeight = 0;
    std::vector<ToolControl> mControls;
};

// How a tool window closed: the id of the button pressed, kToolListChosen
// when a list entry was double-clicked or chosen with Return, 0 when the
// window was closed. mSelected is the list's selected entry (-1 none) and
// mText the edit field's text.
struct ToolWindowAnswer {
    int mCommand = 0;
    int mSelected = -1;
    std::string mText;
};

constexpr int kToolListChosen = -1;

// Small modal windows of plain controls, owned by the program's main window.
// While one is up, the main window's input is dropped and its other events
// wait.
class ToolWindows {
public:
    using Answerer = std::function<ToolWindowAnswer(const ToolWindowDesc& desc)>;

    virtual ~ToolWindows() = default;

    // Runs the window until it closes. Where none can be shown (headless)
    // it answers as if closed at once.
    ToolWindowAnswer Run(const ToolWindowDesc& desc, Window* owner);

    // Answers every following window instead of showing it (tests, and
    // scripted runs under the dummy video driver).
    void SetAnswerer(Answerer answerer) { mAnswerer = std::move(answerer); }

protected:
    // Shows the window and waits; false when none could be shown.
    virtual bool RunWindow(const ToolWindowDesc& desc, Window* owner, ToolWindowAnswer& answer) = 0;

    Answerer mAnswerer;
};

// The back end that shows none: every window answers as closed unless an
// answerer is set.
class NoToolWindows : public ToolWindows {
protected:
    bool RunWindow(const ToolWindowDesc&, Window*, ToolWindowAnswer&) override { return false; }
};

} // namespace Kolvi
