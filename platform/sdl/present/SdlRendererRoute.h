#pragma once

// Showing a screen's frames through its window's renderer.

#include "platform/sdl/present/SdlGLFrameCopy.h"
#include "platform/sdl/present/SdlPresentRoute.h"

struct SDL_Rect;

namespace Kolvi {

// The renderer routes: a frame in memory goes into a streaming texture of
// its own format (RGB565, RGB555 or RGB888) and a 3D device's frame is its
// texture as it is; the window is cleared and the texture drawn at its
// placement, the overlay over it. With the GL blit, a 3D device's frame is
// copied into the window by a GL framebuffer blit instead of being drawn.
// The window is bound as the target through the renderer's binder.
class SdlRendererRoute : public SdlPresentRoute {
public:
    SdlRendererRoute(SdlRendererTarget& target, bool glBlit);
    ~SdlRendererRoute() override;

    SdlRoute Kind() const override { return mGLBlit ? SdlRoute::GLBlit : SdlRoute::RendererCopy; }
    SdlShown Show(const DDFrame& frame) override;
    SdlShown ShowHeld(SDL_Texture* texture, const DDFrame& frame) override;

    // What the last frame put in the window, which is not kept once shown:
    // the frame's texture, and the overlay's texture (null: none) at its
    // place in the window. ReadBackSdlWindow draws it again from these.
    struct Drawn {
        bool mAny = false; // nothing before the first frame
        bool mHeld = false; // a 3D device's frame, whose texture it keeps
        SDL_Texture* mFrame = nullptr; // a frame in memory's
        SDL_Texture* mOverlay = nullptr;
        DDRect mOverlayPlace;
    };
    const Drawn& GetDrawn() const { return mDrawn; }

private:
    bool MakeTexture(uint32_t sdlFormat, int width, int height);
    // Clears the window, puts the texture at the frame's placement (by a
    // blit when blit is set) and presents.
    SdlShown Draw(SDL_Texture* texture, const DDFrame& frame, bool blit);
    // Draws the overlay (null: none) at its place in the frame, the frame
    // being at area of the output.
    void DrawOverlay(const DDOverlay* overlay, const SDL_Rect& area);

    SdlRendererTarget& mTarget;
    SDL_Renderer* mRenderer;
    bool mGLBlit;
    SdlGLFrameCopy mGL;
    SDL_Texture* mTexture = nullptr; // frames in memory
    uint32_t mTextureFormat = 0;
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    SDL_Texture* mOverlayTexture = nullptr;
    uint32_t mOverlayVersion = 0;
    Drawn mDrawn;
};

} // namespace Kolvi
