#pragma once

#include "platform/gfx/DDTypes.h"

#include <SDL.h>

// A draw onto a 3D device's target texture outside the primitive batch, open
// for the life of an object.

namespace Kolvi {

class SdlTargetMirror;

// Opened when made (SdlTargetMirror::BeginDraw: what the batch holds drawn
// first, the texture bound with the clip, covered marked as written whole or
// the picture under the draw made complete) and closed when it goes, on
// every path (SdlTargetMirror::EndDraw): a draw that landed leaves the
// texture's picture the newer one, and the texture bound only while the
// scene goes on; one that did not leaves the renderer to the screen.
class SdlTargetDraw {
public:
    SdlTargetDraw(SdlTargetMirror& target, const SDL_Rect& clip, const DDRect* covered, bool inScene);
    ~SdlTargetDraw();
    SdlTargetDraw(const SdlTargetDraw&) = delete;
    SdlTargetDraw& operator=(const SdlTargetDraw&) = delete;

    // False when the texture could not be bound: nothing may be drawn.
    bool IsOpen() const { return mRenderer != nullptr; }
    // The renderer to draw with, while open.
    SDL_Renderer* Renderer() const { return mRenderer; }
    // Whether the draw was made; returns it.
    bool Landed(bool landed)
    {
        mLanded = landed;
        return landed;
    }

private:
    SdlTargetMirror& mTarget;
    SDL_Renderer* mRenderer;
    bool mInScene;
    bool mLanded = false;
};

} // namespace Kolvi
