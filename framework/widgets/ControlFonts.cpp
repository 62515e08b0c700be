/*
 * Makes a new system font at every call, so no two controls share one.
 */
#include "framework/widgets/ControlFonts.h"

#include "framework/fonts/FontHost.h"
#include "framework/fonts/SysFont.h"

namespace Kolvi {

Font* MakeControlFont(int pointSize, int charSet)
{
    return new SysFont(&DefaultFontHost(), "SansSerif", pointSize, charSet, false, false, false);
}

} // namespace Kolvi
