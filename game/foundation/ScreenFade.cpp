/*
 * Steps the shared veil's alpha by 5 per tick, so a full fade from 0 to 255 takes 51 ticks.
 */
#include "game/foundation/ScreenFade.h"

namespace Kolvi {

FadeState gFadeState = FADE_NONE;
int32_t gFadeAlpha = 0;

void StepScreenFade()
{
    if (gFadeState == FADE_LIGHTEN) {
        if (gFadeAlpha > 0) {
            gFadeAlpha -= 5;
            // Met only from a multiple of 5.
            if (gFadeAlpha == 0)
                gFadeState = FADE_NONE;
        }
    } else if (gFadeState == FADE_DARKEN) {
        if (gFadeAlpha < 255) {
            gFadeAlpha += 5;
            if (gFadeAlpha == 255)
                gFadeState = FADE_NONE;
        }
    }
}

} // namespace Kolvi
