#pragma once

// Reading back what a screen's route last put in its SDL window.

#include <cstdint>
#include <vector>

struct SDL_Texture;
struct SDL_Window;

namespace Kolvi {

class SdlPresentRoute;
class SdlRendererTarget;

// The whole window as the route last showed it, as 0xFFRRGGBB words, top
// row first: the window's surface for the surface routes; for the renderer
// routes the last frame drawn again as it was (the renderer's window is
// not kept after it is shown, the window bound through target) and read out
// of the renderer. held: the
// texture of the 3D device's frame last shown, as it is now (null when
// none, or gone). False before the route showed anything. Tests and
// DDScreen::ReadBack read the window so; owner thread of the screen only.
bool ReadBackSdlWindow(SDL_Window* window, SdlRendererTarget* target, const SdlPresentRoute& route,
    SDL_Texture* held, std::vector<uint32_t>& pixels, int& width, int& height);

} // namespace Kolvi
