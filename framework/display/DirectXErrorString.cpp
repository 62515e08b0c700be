/*
 * Gives a result code its symbolic name, or its hexadecimal value when it has none.
 */
#include "framework/display/DDInterface.h"
#include "platform/gfx/DirectXNames.h"

#include <cstdio>

namespace Kolvi {

std::string GetDirectXErrorString(GfxResult result)
{
    if (const char* name = DirectXResultName(result))
        return name;
    // Eight digits and the terminator fit easily.
    char text[16];
    std::snprintf(text, sizeof(text), "%x", static_cast<unsigned int>(result));
    return text;
}

} // namespace Kolvi
