#include "framework/display/D3DInterface.h"

#include "framework/display/DDInterface.h"
#include "platform/gfx/DDDevice.h"

namespace Kolvi {

std::string gD3DErrorText;

D3DInterface::~D3DInterface()
{
    Cleanup();
}

bool D3DInterface::CheckDXError(GfxResult result, const char* step)
{
    if (!GfxFailed(result))
        return false;
    if (gD3DErrorText.empty())
        gD3DErrorText = std::string(step) + ": " + GetDirectXErrorString(result);
    return true;
}

bool D3DInterface::InitFromDDInterface(DDInterface* display)
{
    gD3DErrorText.clear();
    mDD = display->mDD7 != nullptr ? display->mDD7 : display->mDD;
    mHWnd = display->mHWnd;
    mWidth = display->mWidth;
    mHeight = display->mHeight;
    if (mDD == nullptr || display->mDrawSurface == nullptr) {
        CheckDXError(GFX_ERR_NOT_INITIALIZED, "Query DrawSurface");
        return false;
    }
    const GfxResult result = mDD->Create3DDevice(display->mDrawSurface, &mD3DDevice);
    if (CheckDXError(result, "CreateDevice IID_IDirect3DHALDevice"))
        return false;
    return true;
}

void D3DInterface::Cleanup()
{
    Flush();
    ReleaseDDObject(mD3DDevice);
    mDD = nullptr;
}

void D3DInterface::Flush() { }

void D3DInterface::Remove3DData(MemoryImage*) { }

} // namespace Kolvi
