#include "platform/gfx/D3DDevice.h"

namespace Kolvi {

namespace {

class SdlD3DDriver : public D3DDriver {
public:
    GfxResult CreateDevice(DDSurface*, D3DDevice** out) override
    {
        *out = nullptr;
        return GFX_ERR_NO_3D;
    }
};

class SdlD3DSystem : public D3DSystem {
public:
    GfxResult QueryDriver(DDDevice*, D3DDriver** out) override
    {
        *out = new SdlD3DDriver();
        return GFX_OK;
    }
};

} // namespace

D3DSystem& GetSystemD3DSystem()
{
    static SdlD3DSystem system;
    return system;
}

} // namespace Kolvi
