#pragma once

#include <string>

namespace Kolvi {

class CriticalSection;
class Dialog;
class DialogListener;

// What the widgets ask of the application that runs them: the pointer shape,
// the 3D state, the modifier keys, the clipboard, and the main loop and
// dialog table that a dialog waiting for its result turns to. The
// application implements it; main thread only.
class WidgetHost {
public:
    virtual ~WidgetHost() = default;

    // The pointer shape by number: 0 arrow, 1 hand, 2 dragging, 3 text.
    virtual void SetCursorNumber(int cursorNumber) = 0;
    // Drawing goes to hardware 3D (copies then filter instead of stretching
    // fast).
    virtual bool IsHardware3DOn() const = 0;
    // Control and Alt held when the focus went are forgotten.
    virtual void ClearModifierKeys() = 0;
    virtual void CopyToClipboard(const std::string& text) = 0;
    virtual std::string GetClipboard() = 0;

    // Where a new dialog's buttons report (null: nowhere).
    virtual DialogListener* GetDialogListener() = 0;
    // One step of the main loop; false once the program is closing.
    virtual bool PumpStep(bool& updated) = 0;
    virtual Dialog* GetDialog(int id) = 0;
    virtual bool CloseDialog(int id) = 0;
    // The display lock, under which cursor images are drawn; null without a
    // display.
    virtual CriticalSection* GetDisplayLock() { return nullptr; }
};

// The application for widgets that are not (or not yet) in its widget
// manager; the application sets it when it is made and clears it when it
// goes.
extern WidgetHost* gWidgetHost;

// Asks the application for a pointer shape; nothing without one.
void RequestCursorNumber(int cursorNumber);

} // namespace Kolvi
