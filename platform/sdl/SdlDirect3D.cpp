#include "platform/gfx/D3DDevice.h"

namespace Kolvi {

namespace {

class SdlD3DSystem : public D3DSystem {
public:
    GfxResult QueryDriver(DDDevice*, D3DDriver** out) override
    {
        *out = nullptr;
        return GFX_ERR_NO_3D;
    }
};

} // namespace

D3DSystem& GetSystemD3DSystem()
{
    static SdlD3DSystem system;
    return system;
}

} // namespace Kolvi
