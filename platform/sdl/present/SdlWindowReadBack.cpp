// Reading the window back: its surface as it is, or the renderer's last
// frame drawn again and read out.

#include "platform/sdl/present/SdlWindowReadBack.h"

#include "platform/sdl/present/SdlPresentRoute.h"
#include "platform/sdl/present/SdlRendererRoute.h"
#include "platform/sdl/renderer/SdlRendererTarget.h"

#include <SDL.h>

namespace Kolvi {

namespace {

bool ReadSurface(SDL_Window* window, std::vector<uint32_t>& pixels, int& width, int& height)
{
    // SDL_GetWindowSurface makes a surface for a window that has none, so the caller first checks
    // that the route has shown a frame.
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0)
        return false;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
        return false;
    pixels.assign(static_cast<size_t>(surface->w) * surface->h, 0);
    // Source rows step by the surface's pitch, which may include padding, while the output is
    // packed at w * 4 bytes a row. The result is kept in ok and tested only after the unlock, so a
    // failed conversion does not leave the surface locked.
    const bool ok = SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                        surface->pitch, SDL_PIXELFORMAT_ARGB8888, pixels.data(), surface->w * 4)
        == 0;
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (!ok)
        return false;
    // The size is written only on success; a failed conversion may already have changed pixels.
    width = surface->w;
    height = surface->h;
    return true;
}

bool ReadRenderer(SdlRendererTarget* target, const SdlRendererRoute& route, SDL_Texture* held,
    std::vector<uint32_t>& pixels, int& width, int& height)
{
    const SdlRendererRoute::Drawn& drawn = route.GetDrawn();
    // A held frame is not the route's own texture, so the caller passes it in; null ends the read
    // here.
    SDL_Texture* frame = drawn.mHeld ? held : drawn.mFrame;
    if (target == nullptr || frame == nullptr)
        return false;
    // This must come before the size is asked: with a texture still bound, the size, the clear,
    // the copies and the read would all be that texture's and not the window's.
    target->BindWindow();
    SDL_Renderer* renderer = target->Renderer();
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return false;
    // The frame placed as it was shown (the window may have changed size
    // since), the overlay over it.
    const FramePlacement& place = route.GetPlacement();
    const SDL_Rect area { place.mX, place.mY, place.mWidth, place.mHeight };
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    if (SDL_RenderClear(renderer) != 0 || SDL_RenderCopy(renderer, frame, nullptr, &area) != 0)
        return false;
    if (drawn.mOverlay != nullptr) {
        const SDL_Rect overlay { drawn.mOverlayPlace.mLeft, drawn.mOverlayPlace.mTop,
            drawn.mOverlayPlace.Width(), drawn.mOverlayPlace.Height() };
        SDL_RenderCopy(renderer, drawn.mOverlay, nullptr, &overlay);
    }
    // The pixels are read straight after drawing and nothing is presented, because a back buffer's
    // content cannot be relied on after a present.
    pixels.assign(static_cast<size_t>(w) * h, 0);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) != 0)
        return false;
    width = w;
    height = h;
    return true;
}

} // namespace

bool ReadBackSdlWindow(SDL_Window* window, SdlRendererTarget* target, const SdlPresentRoute& route,
    SDL_Texture* held, std::vector<uint32_t>& pixels, int& width, int& height)
{
    bool read = false;
    // The type of the route decides where the pixels come from. In both branches the left-hand
    // test stops a route that has shown nothing before any SDL call is made.
    if (const auto* rendered = dynamic_cast<const SdlRendererRoute*>(&route))
        read = rendered->GetDrawn().mAny && ReadRenderer(target, *rendered, held, pixels, width, height);
    else
        read = route.GetPlacement().mFrameWidth > 0 && ReadSurface(window, pixels, width, height);
    if (!read)
        return false;
    // A held frame carries the 3D device's alpha, a surface its own: the
    // screen shows none.
    for (uint32_t& pixel : pixels)
        pixel |= 0xFF000000u;
    return true;
}

} // namespace Kolvi
