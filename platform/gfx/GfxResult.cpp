/*
 * Passes the code unchanged to the shared name table's lookup.
 */
#include "platform/gfx/GfxResult.h"

#include "platform/gfx/DirectXNames.h"

namespace Kolvi {

const char* GfxResultName(GfxResult result)
{
    return DirectXResultName(result);
}

} // namespace Kolvi
