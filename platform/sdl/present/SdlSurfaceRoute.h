#pragma once

// The routes that show a screen's frames through its window's surface.

#include "platform/sdl/present/SdlGLFrameCopy.h"
#include "platform/sdl/present/SdlPresentRoute.h"
#include "platform/sdl/present/SdlSurfacePresenter.h"

namespace Kolvi {

// The window-surface routes: frames go through the window's own surface
// (SdlSurfacePresenter), which reaches the display server without a
// renderer. With a renderer (the GL read-out), a 3D device's frame is read
// out of GL into memory first; without one, only frames in memory are
// shown. An overlay is blended into a copy of the frame.
class SdlSurfaceRoute : public SdlPresentRoute {
public:
    // target: the binder of the renderer's target, for the GL read-out.
    SdlSurfaceRoute(SDL_Window* window, SdlRendererTarget* target);
    ~SdlSurfaceRoute() override;

    SdlRoute Kind() const override;
    SdlShown Show(const DDFrame& frame) override;
    SdlShown ShowHeld(SDL_Texture* texture, const DDFrame& frame) override;

private:
    // The frame's pixels are those of mWords, whole; taken is the format
    // the route took the frame in.
    SdlShown ShowWords(const DDFrame& frame, const DDPixelFormat& taken);
    SdlShown Done(GfxResult result, const DDPixelFormat& taken);

    SdlRendererTarget* mTarget;
    SdlSurfacePresenter mSurface;
    SdlGLFrameCopy mGL;
    std::vector<uint32_t> mWords; // a frame read out, or blended with its overlay
};

} // namespace Kolvi
