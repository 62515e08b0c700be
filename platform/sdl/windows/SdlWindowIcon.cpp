/*
 * Wraps the icon's pixels in a temporary SDL surface, sets it on the window and frees it again,
 * since SDL keeps its own copy; without a surface the window is left unchanged.
 */
#include "platform/sdl/windows/SdlWindowIcon.h"

#include "platform/Window.h"
#include "platform/sdl/windows/SdlPixelSurface.h"

namespace Kolvi {

void PutWindowIcon(SDL_Window* window, const IconPixels& icon)
{
    SDL_Surface* surface = SurfaceFromPixels(icon.mPixels.data(), icon.mWidth, icon.mHeight);
    if (surface == nullptr)
        return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

} // namespace Kolvi
