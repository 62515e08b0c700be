#pragma once

#include <string>

namespace Kolvi {

class CriticalSection;
class Dialog;
class DialogListener;
class Graphics;
class WidgetContainer;

// What the widgets ask of the application that runs them: the pointer shape,
// the 3D state, the modifier keys, the clipboard, the main loop and dialog
// table that a dialog waiting for its result turns to, and the game's own
// cursor. The application implements it and hands it to its widget manager,
// through which every widget reaches it; main thread only.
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

    // The game keeps its own record of the mouse and draws its own software
    // cursor on top of every frame; without a game both do nothing.
    // The mouse position in client coordinates of the main window, for every
    // queued mouse message right after the widget manager's MouseMove.
    virtual void SetGameCursorPos(int, int) { }
    // Draws the cursor into a copy of the screen Graphics, once per drawn
    // frame, after the dirty top-level widgets and before the queued overlays.
    virtual void DrawGameCursor(Graphics*) { }
};

// The application of the widget manager the widget is in; null when it is
// in none or the manager has no application.
WidgetHost* HostOf(const WidgetContainer* widget);

// Asks the widget's application for a pointer shape; nothing without one.
void RequestCursorNumber(const WidgetContainer* widget, int cursorNumber);

} // namespace Kolvi
