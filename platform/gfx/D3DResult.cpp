/*
 * Gives the name of a 3D device result code, or null outside the Direct3D group.
 */
#include "platform/gfx/D3DResult.h"

#include "platform/gfx/DirectXNames.h"

namespace Kolvi {

const char* D3DResultName(GfxResult result)
{
    const DirectXName* entry = FindDirectXName(result);
    if (entry == nullptr || entry->mGroup != DXGROUP_DIRECT3D)
        return nullptr;
    return entry->mName;
}

} // namespace Kolvi
