#pragma once

#include "game/foundation/BaseMenu.h"

namespace Kolvi {

class ButtonListener;
class ButtonWidget;
class Image;
class ScreenHost;

// What every menu screen's constructor does first: the host, the slide width
// (the window's), the slide mode with the stop at offset 0, and the start two
// window widths away on the side the slide comes from.
void StartScreenSlide(CBaseMenu& screen, ScreenHost* host, int slide);

// The pole image the screens size their poles by: the current profile's pass
// of the current mode, pass 0 without a profile.
int ScreenPolePass(CBaseMenu& screen);

// The poles "stolb_left" and "stolb_right" of the screen's own layout, each
// taking the size of the current stage's pole image (left as laid out when
// there is none).
void LoadScreenPoles(CBaseMenu& screen);

// The text of key, or "" when the table has none.
const char* TextOrEmpty(CBaseMenu& screen, const char* key);

// The button look of the game's screens: FONT_GENERAL, label colours 0
// (255, 255, 255, 215), 1 (255, 255, 255), 2 (245, 245, 245), no frame, the
// face cut from the three side-by-side cels of face, the hand cursor. The
// caller owns it, adds it to the manager and places it.
ButtonWidget* MakeMenuButton(int id, ButtonListener* listener, Image* face);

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
