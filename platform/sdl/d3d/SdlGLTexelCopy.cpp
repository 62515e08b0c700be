#include "platform/sdl/d3d/SdlGLTexelCopy.h"

#include <SDL.h>

// Rectangles of texels copied in GL, after what SDL queued.

namespace Kolvi {

bool SdlGLTexelCopy::CanCopyTexels(SDL_Renderer* renderer)
{
    return renderer != nullptr && !mRefused && mGL.Load(renderer) && mGL.CanCopyImage();
}

bool SdlGLTexelCopy::CopyTexels(
    SDL_Renderer* renderer, SDL_Texture* to, const std::vector<SdlTexelCopy>& copies)
{
    if (!CanCopyTexels(renderer))
        return false;
    if (copies.empty())
        return true;
    // What SDL queued goes first.
    if (SDL_RenderFlush(renderer) != 0)
        return false;
    const SdlGL::Functions& gl = mGL.Gl();
    // A target of another format than ARGB8888 (a 16-bit display's) takes
    // copies where GL keeps it in 8-bit texels too.
    const unsigned int target = mGL.NameOf(to, SdlGL::Texels::Rgba8);
    SDL_Texture* from = nullptr;
    unsigned int source = 0;
    if (target == 0)
        return false;
    mGL.ClearErrors();
    for (const SdlTexelCopy& copy : copies) {
        if (copy.mFrom != from) {
            from = copy.mFrom;
            source = mGL.NameOf(from, SdlGL::Texels::Argb8888);
        }
        if (source == 0) {
            mRefused = true;
            return false;
        }
        gl.CopyImageSubData(source, SdlGL::kTexture2D, 0, copy.mFromX, copy.mFromY, 0, target,
            SdlGL::kTexture2D, 0, copy.mToX, copy.mToY, 0, copy.mWidth, copy.mHeight, 1);
    }
    if (!mGL.NoErrors()) {
        mRefused = true; // drawn by the caller from now on
        return false;
    }
    return true;
}

} // namespace Kolvi
