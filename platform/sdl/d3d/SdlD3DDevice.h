#pragma once

#include "platform/gfx/D3DDeviceBase.h"
#include "platform/gfx/DDSurface.h"
#include "platform/sdl/d3d/SdlChannelWidths.h"
#include "platform/sdl/d3d/SdlD3DCore.h"
#include "platform/sdl/d3d/SdlPrimitiveBatch.h"
#include "platform/sdl/d3d/SdlQuadShape.h"
#include "platform/sdl/d3d/SdlTargetMirror.h"

#include <SDL.h>

#include <memory>
#include <vector>

// The 3D device over SDL's renderer, which the display presents with.

namespace Kolvi {

class SdlD3DHeldFrame;
class SdlD3DSurfaceCopy;
struct SdlTexturePlace;

// What stage 0 takes of the texture and the vertex colour.
struct SdlStageUse {
    bool mTexture = false;
    bool mVertexColor = true;
    bool mVertexAlpha = true;
};

// The 3D device over SDL's renderer, the one the display presents with: its
// render target surface is mirrored by a target texture (SdlTargetMirror).
// Within a frame the memory is neither read nor taken up: blits and fills
// from plain surfaces onto the target are made by the renderer too, from
// copies of those surfaces kept in textures (SdlD3DSurfaceCopy); primitives
// are shaped (SdlQuadShape), converted to SDL's vertices and held back to be
// drawn together (SdlPrimitiveBatch). Pixel centres lie on integers here and
// half a pixel further in SDL: every triangle vertex moves by +0.5.
//
// A frame that goes from the target to the screen (a plain blit onto the
// primary or its back buffer) is copied texture to texture into a held frame
// of that surface, which the screen shows as it is: no read-back unless the
// memory is used afterwards.
class SdlD3DDevice : public D3DDeviceBase, public DDSurfaceSync, public SdlRendererUser {
public:
    SdlD3DDevice(std::shared_ptr<SdlD3DCore> core, DDSurface* target, const D3DDeviceCaps& caps);

    void RendererGone(std::vector<std::shared_ptr<void>>& dropped) override;
    void BeforeMemoryAccess(const DDSurfaceMemory& memory) override;
    void AfterMemoryWrite() override;
    bool BlitOnDevice(const DDBlitSource& source, const DDRect& from, const DDRect& to) override;
    bool FillOnDevice(const DDRect& rect, uint32_t value) override;
    bool CopyToHeldFrame(std::shared_ptr<DDHeldFrame>& held, const DDSurfaceMemory& dest, const DDRect& from,
        const DDRect& to) override;
    GfxResult EndScene() override;

private:
    ~SdlD3DDevice() override;

    GfxResult DoSetRenderTarget() override;
    GfxResult DoClear(uint32_t color) override;
    GfxResult DoDrawTriangles(
        const D3DVertexTL* vertices, const std::vector<int>& indices, const D3DDrawState& state) override;
    GfxResult DoDrawLineStrip(const D3DVertexTL* vertices, int count, const D3DDrawState& state) override;
    GfxResult DoCreateTexture(int width, int height, const DDPixelFormat& format, D3DTexture** out) override;

    // What the shape planner needs to know of a primitive.
    SdlShapeRequest ShapeRequest(const D3DVertexTL* vertices, const std::vector<int>& indices,
        const D3DDrawState& state, const SdlStageUse& stage, const SdlTexturePlace& place, SDL_BlendMode blend);
    // The shape's vertices as SDL draws them, into mConverted; true when
    // every one is opaque, and the texture (if any) too.
    bool Convert(const SdlTexturePlace& place, const SdlStageUse& stage);
    // An inherited picture is kept where the shape writes whole; anywhere
    // else it is made complete first.
    void CoverOrComplete(bool unblended, const DDRect& clip);
    // The device's copy of a blit's source surface, made when it has none
    // that fits.
    SdlD3DSurfaceCopy* SurfaceCopyOf(const DDBlitSource& source);
    // The held frame a copy of the picture goes to: the one held, or a new
    // one (made, with the memory's pixels unless it takes the whole
    // picture); null when neither can be.
    std::shared_ptr<SdlD3DHeldFrame> FrameFor(const std::shared_ptr<DDHeldFrame>& held,
        const DDSurfaceMemory& dest, uint32_t format, bool whole, bool& made);
    SDL_Rect All() const;

    std::shared_ptr<SdlD3DCore> mCore;
    DDPixelFormat mTargetFormat;
    // How the screen shows the target's values, and what the renderer keeps
    // of a colour drawn into it beyond what it keeps itself (the texels of
    // the textures drawn here too).
    SdlChannelWidths mShown;
    SdlChannelWidths mWidths;
    SdlTargetMirror mTarget;
    SdlPrimitiveBatch mBatch;
    SdlShape mShape;
    std::vector<DDRect> mCovered;
    std::vector<SDL_Vertex> mConverted;
    std::vector<SDL_FPoint> mPoints;
    std::vector<uint32_t> mScratch;
};

} // namespace Kolvi
