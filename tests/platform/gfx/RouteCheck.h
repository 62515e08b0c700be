#pragma once

#include "platform/Window.h"
#include "platform/gfx/DDScreen.h"
#include "platform/sdl/present/SdlHeldFrame.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace KolviTest {

// A frame whose every pixel names itself: bit 23 set (black is no frame
// pixel), the column in bits 10-19 and the row in bits 0-9.
std::vector<uint32_t> NamingPixels(int width, int height);
// A frame over X8R8G8B8 pixels (rows of width, no gaps).
Kolvi::DDFrame XrgbFrame(const std::vector<uint32_t>& pixels, int width, int height, bool fullScreen);

// Empty when the window's pixels (0xRRGGBB or 0xFFRRGGBB, rows of width)
// show, at every step-th pixel each way, the frame pixel the mapping takes
// that window pixel to (at most tolerance away each way), and black beside
// the picture; else the first pixel that does not.
std::string CheckShownAsMapped(const std::vector<uint32_t>& window, int width, int height,
    const Kolvi::PointerMapping& mapping, int step, int tolerance);

// A 3D device's frame as the screen sees it: a texture of its renderer.
class TextureFrame : public Kolvi::SdlHeldFrame {
public:
    TextureFrame(SDL_Renderer* renderer, SDL_Texture* texture)
        : mRenderer(renderer)
        , mTexture(texture)
    {
    }
    SDL_Renderer* GetRenderer() const override { return mRenderer; }
    SDL_Texture* GetTexture() const override { return mTexture; }
    bool WriteTo(const Kolvi::DDSurfaceMemory&) override { return false; }
    bool Within(const Kolvi::DDRect&) const override { return false; }

private:
    SDL_Renderer* mRenderer;
    SDL_Texture* mTexture;
};

} // namespace KolviTest
