#pragma once

#include "platform/sdl/renderer/SdlGL.h"

#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

// Rectangles of texels copied between textures in GL under SDL's OpenGL
// renderer, for the 3D device's batches.

namespace Kolvi {

// A rectangle of texels copied from one texture into another as they are.
struct SdlTexelCopy {
    SDL_Texture* mFrom = nullptr;
    int mFromX = 0;
    int mFromY = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mToX = 0;
    int mToY = 0;
};

// Copies rectangles of texels, texel for texel, into a target texture in GL,
// where SDL's own copy would shade every pixel of a textured quad (on a
// rasteriser that runs on the CPU, llvmpipe). Owner thread of the renderer
// only.
class SdlGLTexelCopy {
public:
    // Whether CopyTexels can work on the renderer.
    bool CanCopyTexels(SDL_Renderer* renderer);
    // The rectangles (inside both textures; the sources ARGB8888, the target
    // with 8-bit texels in GL) into the target texture, after what the
    // renderer has queued. False, with nothing copied, for a target of other
    // texels; false when GL refused: what was not copied is for the caller
    // to draw, and later calls answer false.
    bool CopyTexels(SDL_Renderer* renderer, SDL_Texture* to, const std::vector<SdlTexelCopy>& copies);
    // The renderer is about to go (its GL context still current).
    void Drop() { mGL.Drop(); }

private:
    SdlGL mGL;
    bool mRefused = false;
};

} // namespace Kolvi
