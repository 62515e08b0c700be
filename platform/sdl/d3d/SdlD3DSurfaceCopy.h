#pragma once

#include "platform/gfx/DDSurface.h"
#include "platform/sdl/d3d/SdlD3DCore.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Texture;

// The copy of a plain surface that blits onto a 3D device's target draw from.

namespace Kolvi {

// A plain surface's pixels in an ARGB8888 texture, as a blit onto a target
// writes them: the colour the screen shows for each value, with alpha 0
// where the source key leaves a pixel out.
class SdlD3DSurfaceCopy : public DDSurfaceCopy, public SdlRendererUser {
public:
    SdlD3DSurfaceCopy(std::shared_ptr<SdlD3DCore> core, const DDSurfaceMemory& memory);
    ~SdlD3DSurfaceCopy() override;

    bool Fits(const SdlD3DCore* core, const DDSurfaceMemory& memory) const;
    // The texture with the source's latest pixels and key.
    SDL_Texture* Prepare(const DDBlitSource& source);
    void RendererGone(std::vector<std::shared_ptr<void>>& dropped) override;

private:
    // The source's pixels as ARGB8888 into mScratch, keyed ones clear.
    bool Convert(const DDBlitSource& source);

    std::shared_ptr<SdlD3DCore> mCore;
    SDL_Texture* mTexture = nullptr;
    int mWidth;
    int mHeight;
    DDPixelFormat mFormat;
    bool mMade = false;
    uint32_t mWriteCount = 0;
    bool mKeyed = false;
    DDColorKey mKey;
    std::vector<uint32_t> mScratch;
};

} // namespace Kolvi
