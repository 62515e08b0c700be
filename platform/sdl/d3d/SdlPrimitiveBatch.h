#pragma once

#include "platform/gfx/D3DResult.h"
#include "platform/sdl/d3d/SdlD3DCore.h"
#include "platform/sdl/d3d/SdlGLTexelCopy.h"
#include "platform/sdl/d3d/SdlTexelBlit.h"

#include <SDL.h>

#include <vector>

// A device's primitives held back to be drawn together: the batch, and how
// its rectangles of texels and triangles reach the target texture.

namespace Kolvi {

struct SdlTexturePlace;

// A device's primitives held back to be drawn in one call: one target
// texture, texture, blend, filter and clip; with rectangles of texels copied
// as they are before them. The core names the one batch that holds anything
// and draws it before any other use of the renderer (SdlD3DCore::LandHeld).
class SdlPrimitiveBatch {
public:
    explicit SdlPrimitiveBatch(SdlD3DCore& core);
    ~SdlPrimitiveBatch();
    SdlPrimitiveBatch(const SdlPrimitiveBatch&) = delete;
    SdlPrimitiveBatch& operator=(const SdlPrimitiveBatch&) = delete;

    // Takes primitives of these states, for the target texture, from now
    // on; what any batch holds is drawn first. Fails when the renderer
    // cannot blend so.
    GfxResult Open(SDL_Texture* target, SDL_Texture* texture, SDL_BlendMode blend, SDL_ScaleMode scale,
        const SDL_Rect& clip);
    // Holds copies of the place's texels; one that lands on a primitive
    // held before it waits for that primitive to be drawn.
    void HoldCopies(const SdlTexturePlace& place, const std::vector<SdlTexelBlit>& copies);
    // Holds triangles, three vertices each.
    void Hold(const std::vector<SDL_Vertex>& vertices);
    // The renderer went: what is held goes with it.
    void Forget();

private:
    friend class SdlD3DCore;

    // Draws what is held into the target; nothing more is taken until the
    // batch is opened again. The core calls it, having let the batch go.
    void Land();
    // The pixels the triangles may touch, held for the copies that may
    // follow (none without GL copies).
    void HoldArea(const std::vector<SDL_Vertex>& vertices);
    // The held copies drawn by the renderer, texel for pixel (where GL
    // could not copy them).
    void DrawCopies();

    SdlD3DCore& mCore;
    bool mOpen = false;
    SDL_Texture* mTarget = nullptr;
    SDL_Texture* mTexture = nullptr;
    SDL_BlendMode mBlend = SDL_BLENDMODE_NONE;
    SDL_ScaleMode mScale = SDL_ScaleModeNearest;
    SDL_Rect mClip {};
    std::vector<SDL_Vertex> mVertices;
    // Texels copied as they are before the primitives are drawn, and where
    // the primitives held so far may draw.
    std::vector<SdlTexelCopy> mCopies;
    std::vector<SDL_Rect> mAreas;
};

} // namespace Kolvi
