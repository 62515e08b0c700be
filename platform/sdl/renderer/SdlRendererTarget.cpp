/*
 * Switches an SDL renderer between its window and textures. Bind records the texture asked for and
 * the one SDL then reports, so binding the same target again costs no switch, and GiveBack acts
 * only while that binding still stands. SdlTargetBinding bypasses the record and restores the
 * earlier target when it ends.
 */
#include "platform/sdl/renderer/SdlRendererTarget.h"

#include <SDL.h>

// Bindings of the renderer's target: lasting, the window, and for a few
// calls.

namespace Kolvi {

bool SdlRendererTarget::Bind(SDL_Texture* texture, const SDL_Rect& clip)
{
    SDL_Texture* current = SDL_GetRenderTarget(mRenderer);
    // A null current target means the window, or a texture destroyed while bound, so the texture
    // is bound again even if the pointer matches the record.
    if (current == nullptr || current != mBoundAs || texture != mTexture) {
        if (SDL_SetRenderTarget(mRenderer, texture) != 0)
            return false;
        mTexture = texture;
        // SDL names a texture it keeps in another format by the texture
        // that stands in for it.
        mBoundAs = SDL_GetRenderTarget(mRenderer);
    }
    SDL_Rect set;
    SDL_RenderGetClipRect(mRenderer, &set);
    if (!SDL_RenderIsClipEnabled(mRenderer) || !SDL_RectEquals(&set, &clip))
        SDL_RenderSetClipRect(mRenderer, &clip);
    return true;
}

void SdlRendererTarget::BindWindow()
{
    SDL_SetRenderTarget(mRenderer, nullptr);
    mTexture = nullptr;
    mBoundAs = nullptr;
}

void SdlRendererTarget::GiveBack(SDL_Texture* texture)
{
    if (mRenderer != nullptr && texture != nullptr && texture == mTexture && mBoundAs != nullptr
        && SDL_GetRenderTarget(mRenderer) == mBoundAs) {
        // The clip is lifted before the switch, while it still applies to the texture and not to
        // the window.
        SDL_RenderSetClipRect(mRenderer, nullptr);
        BindWindow();
    }
}

// The earlier target is read in the initializers, before the body replaces it.
SdlTargetBinding::SdlTargetBinding(SdlRendererTarget& target, SDL_Texture* texture, int width, int height)
    : mRenderer(target.Renderer())
    , mPrevious(SDL_GetRenderTarget(mRenderer))
{
    mBound = SDL_SetRenderTarget(mRenderer, texture) == 0;
    const SDL_Rect clip { 0, 0, width, height };
    if (mBound)
        SDL_RenderSetClipRect(mRenderer, &clip);
}

SdlTargetBinding::~SdlTargetBinding()
{
    if (mBound)
        SDL_RenderSetClipRect(mRenderer, nullptr);
    SDL_SetRenderTarget(mRenderer, mPrevious);
}

} // namespace Kolvi
