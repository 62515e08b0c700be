#pragma once

#include <cstdint>

namespace Kolvi {

// The full-window black veil that every screen draws over itself.
enum FadeState : uint8_t {
    FADE_NONE = 0,
    FADE_DARKEN = 1, // alpha + 5 per tick up to 255
    FADE_LIGHTEN = 2, // alpha - 5 per tick down to 0
    FADE_HOLD = 3, // alpha kept
};

// Shared by all screens, so a fade goes on across a screen change.
extern FadeState gFadeState;
extern int32_t gFadeAlpha; // 0 to 255

// One tick of the fade; the state returns to FADE_NONE when the alpha lands
// exactly on its end value.
void StepScreenFade();

} // namespace Kolvi
