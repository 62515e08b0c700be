#pragma once

namespace Kolvi {

class CriticalSection;
class KolviAppBase;

// The few application services the widgets use, kept in one place.
namespace AppLink {

// Asks the application (gAppBase) for a cursor number; nothing without one.
void SetCursorNumber(int cursorNumber);
// The display's hardware 3D flag; false without an application.
bool IsHardware3DOn(KolviAppBase* app);
// Forgets held Control and Alt after the application lost the focus.
void ClearModifierKeys(KolviAppBase* app);
// The display lock, under which the cursor images are drawn; null without an
// application or display.
CriticalSection* GetDisplayLock(KolviAppBase* app);

} // namespace AppLink
} // namespace Kolvi
