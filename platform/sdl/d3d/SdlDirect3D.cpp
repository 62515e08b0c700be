/*
 * Makes 3D devices for a display whose screen draws through an SDL renderer. QueryDriver hands out
 * a driver bound to the display; its CreateDevice finds the screen's renderer, obtains the core
 * for it, and builds the device with the renderer's caps. One ledger passes from the system
 * through the drivers to the cores, so the test switch and the counts cover the devices of every
 * driver made here.
 */
#include "platform/sdl/d3d/SdlDirect3D.h"

#include "platform/gfx/D3DResult.h"
#include "platform/gfx/DDDevice.h"
#include "platform/sdl/d3d/SdlD3DCore.h"
#include "platform/sdl/d3d/SdlD3DDevice.h"
#include "platform/sdl/present/SdlDDScreen.h"

#include <SDL.h>

// The 3D library over SDL's renderer: a driver per display device, which
// makes the devices (SdlD3DDevice) on the renderer of the display's screen;
// what they share for one renderer is the core (SdlD3DCore).

namespace Kolvi {

namespace {

// What the renderer can do, as device caps.
D3DDeviceCaps RendererCaps(SDL_Renderer* renderer)
{
    D3DDeviceCaps caps;
    SDL_RendererInfo info;
    // If the query fails, the maximum sizes keep the defaults of D3DDeviceCaps.
    if (SDL_GetRendererInfo(renderer, &info) == 0) {
        caps.mMaxTextureWidth = info.max_texture_width;
        caps.mMaxTextureHeight = info.max_texture_height;
    }
    caps.mMinTextureWidth = 1;
    caps.mMinTextureHeight = 1;
    caps.mMaxTextureAspectRatio = 0;
    caps.mAlphaPalettes = false;
    // SDL tells whether a custom blend mode is supported when it is set, so a 1x1 texture is made
    // to try adding source and destination at full weight.
    SDL_Texture* probe = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (probe != nullptr) {
        const SDL_BlendMode oneOne = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE,
            SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
        caps.mOneOneBlend = SDL_SetTextureBlendMode(probe, oneOne) == 0;
        SDL_DestroyTexture(probe);
    }
    return caps;
}

class SdlD3DDriver : public D3DDriver {
public:
    SdlD3DDriver(DDDevice* display, std::shared_ptr<SdlD3DLedger> ledger)
        : mDisplay(display)
        , mLedger(std::move(ledger))
    {
        // The driver holds its own reference to the display, given back in its destructor.
        if (mDisplay != nullptr)
            mDisplay->AddRef();
    }

    GfxResult CreateDevice(DDSurface* target, D3DDevice** out) override
    {
        *out = nullptr;
        if (target == nullptr)
            return GFX_ERR_INVALID_PARAMS;
        // A missing display, a screen of another kind, or a renderer without target textures ends
        // in GFX_ERR_NO_3D, with the output left null.
        auto* screen = mDisplay != nullptr ? dynamic_cast<SdlDDScreen*>(mDisplay->GetScreen()) : nullptr;
        SDL_Renderer* renderer = screen != nullptr ? screen->GetRenderer() : nullptr;
        if (renderer == nullptr || !SDL_RenderTargetSupported(renderer))
            return GFX_ERR_NO_3D;
        std::shared_ptr<SdlD3DCore> core = SdlD3DCore::Of(screen, mLedger);
        if (!core)
            return GFX_ERR_NO_3D;
        // The caps belong to a core, so they are probed again when the screen yields a different
        // one and reused otherwise; devices already made share ownership of the old core.
        if (core != mCore) {
            mCore = std::move(core);
            mCaps = RendererCaps(renderer);
        }
        *out = new SdlD3DDevice(mCore, target, mCaps);
        return GFX_OK;
    }

private:
    ~SdlD3DDriver() override { ReleaseDDObject(mDisplay); }

    DDDevice* mDisplay;
    std::shared_ptr<SdlD3DLedger> mLedger;
    std::shared_ptr<SdlD3DCore> mCore;
    D3DDeviceCaps mCaps;
};

} // namespace

SdlD3DSystem::SdlD3DSystem()
    : mLedger(std::make_shared<SdlD3DLedger>())
{
}

SdlD3DSystem::~SdlD3DSystem() = default;

GfxResult SdlD3DSystem::QueryDriver(DDDevice* display, D3DDriver** out)
{
    *out = new SdlD3DDriver(display, mLedger);
    return GFX_OK;
}

void SdlD3DSystem::RefuseTexelCopies(bool refused)
{
    // The flag is atomic and shared, so it also reaches drivers and devices that already exist.
    mLedger->mRefuseTexelCopies = refused;
}

SdlD3DCounts SdlD3DSystem::GetCounts() const
{
    SdlD3DCounts counts;
    // The counters are loaded one after another, so counts taken while a device is working may not
    // belong to one moment.
    counts.mReadBacks = mLedger->mReadBacks.load();
    counts.mWholeUploads = mLedger->mWholeUploads.load();
    counts.mTexelCopies = mLedger->mTexelCopies.load();
    return counts;
}

} // namespace Kolvi
