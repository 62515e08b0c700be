#pragma once

#include "game/foundation/BaseMenu.h"

namespace Kolvi {

class ScreenHost;

// The poles "stolb_left" and "stolb_right" of the screen's own layout, sized
// to the current stage's pole image of the profile's pass.
void LoadScreenPoles(CBaseMenu& screen, ScreenHost& host);

// The text of key, or "" when the table has none.
const char* TextOrEmpty(CBaseMenu& screen, const char* key);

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

} // namespace Kolvi
