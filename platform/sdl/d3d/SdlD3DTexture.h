#pragma once

#include "platform/gfx/D3DDevice.h"
#include "platform/sdl/d3d/SdlChannelWidths.h"
#include "platform/sdl/d3d/SdlD3DCore.h"
#include "platform/sdl/d3d/SdlQuadShape.h"
#include "platform/sdl/d3d/SdlTexelBlit.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Texture;

// A 3D device's texture over SDL's renderer, and where its texels are for a
// draw.

namespace Kolvi {

// Where a texture's texels are for a draw: the SDL texture and the part of it
// that coordinates 0..1 run over.
struct SdlTexturePlace {
    SDL_Texture* mTexture = nullptr;
    float mU0 = 0;
    float mV0 = 0;
    float mUScale = 1;
    float mVScale = 1;
    int mTexelX = 0; // where texel (0, 0) is in the SDL texture
    int mTexelY = 0;
    SdlQuadTexels mTexels; // what the texels hold
};

// A device texture: its pixels in memory, and in an ARGB8888 SDL texture
// when they changed, most textures in a place of a shared atlas page, so
// that the primitives of one image (and of many) that follow one another
// with the same states are drawn in one call.
class SdlD3DTexture : public D3DTexture, public SdlRendererUser {
public:
    SdlD3DTexture(std::shared_ptr<SdlD3DCore> core, int width, int height, const DDPixelFormat& format);

    // Owner thread: the texels are current in their SDL texture, as the
    // device's target keeps them (widths); false when it cannot be made.
    bool Prepare(SdlTexturePlace& place, const SdlChannelWidths& widths);
    void RendererGone(std::vector<std::shared_ptr<void>>& dropped) override;

private:
    ~SdlD3DTexture() override;

    // Converts the texels to ARGB8888 (cut to the target's channels, as
    // widths keep them) and puts them in place, with the border of an atlas
    // place repeating the edge.
    bool Upload(const SdlChannelWidths& widths);

    std::shared_ptr<SdlD3DCore> mCore;
    SDL_Texture* mSdl = nullptr; // a texture of its own, or
    SdlD3DAtlas::Slot mSlot; // a place in the atlas
    uint32_t mUploaded = 0;
    // The key of the widths the texels were uploaded as (none yet).
    uint64_t mUploadedAs = ~uint64_t { 0 };
    bool mOpaque = false;
    bool mClear = false;
    std::vector<SdlTexelRow> mRows;
    std::vector<uint32_t> mScratch;
};

} // namespace Kolvi
