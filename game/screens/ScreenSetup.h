#pragma once

#include "framework/widgets/WidgetManager.h"
#include "game/foundation/BaseMenu.h"

namespace Kolvi {

class ButtonWidget;
class ScreenHost;

// The text of key, or "" when the table has none.
const char* TextOrEmpty(CBaseMenu& screen, const char* key);

// A button moved by the slide offset to its rectangle: an image button one
// cel of the shared button rectangle (width / 3 by its height), a text
// button at the rectangle its label was fitted to. Null does nothing.
void PlaceMenuButton(ButtonWidget* button, const LayoutRect& rect, int slideX, const LayoutRect& buttonRect);

// A screen takes no input while it slides: its controls (null entries
// skipped) are disabled exactly while its slide offset is not 0, so a press
// then reaches nothing and plays nothing.
template <typename Controls> void DisableWhileSliding(const CBaseMenu& screen, const Controls& controls)
{
    for (Widget* control : controls) {
        if (control != nullptr)
            control->SetDisabled(screen.mSlideX != 0);
    }
}

// Takes a screen's controls (null entries skipped) out of the manager.
template <typename Controls> void RemoveControls(WidgetManager* manager, const Controls& controls)
{
    for (Widget* control : controls) {
        if (control != nullptr)
            manager->RemoveWidget(control);
    }
}

} // namespace Kolvi
