#pragma once

// A 3D device's frame copied in GL under SDL's OpenGL renderer: into the
// window, or into memory.

#include "platform/sdl/renderer/SdlGL.h"

#include <cstdint>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;

namespace Kolvi {

// Copies a target texture of SDL's OpenGL renderer whole in GL: into the
// window with a framebuffer blit (scaled to its place there), or into
// memory. On a rasteriser that runs on the CPU (llvmpipe) SDL's own copy
// shades every pixel of a textured quad; these are plain copies of the same
// values, alpha included. Owner thread of the renderer only.
class SdlGLFrameCopy {
public:
    // The texture (width x height, made for rendering into, 8-bit texels in
    // GL: ARGB8888, or RGB565 that SDL keeps in an 8-bit texture) into the
    // area of the renderer's window (inside its output), each window
    // pixel the texel nearest its centre, the rest of the window black.
    // False, with nothing drawn, where the renderer is not OpenGL, has no
    // framebuffer blit, or GL refuses (later calls too then): the caller
    // copies as SDL does.
    bool Copy(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height, const SDL_Rect& area);
    // The texture (as for Copy) read into pixels as 0xAARRGGBB words (the
    // alpha of a texture without one is GL's), top row first, rows pitch bytes apart
    // (a multiple of 4). Meant where GL draws on the CPU, so that its
    // textures are memory. False, with later calls false too, where the
    // renderer is not OpenGL or GL refuses.
    bool Read(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height, uint32_t* pixels, int pitch);
    // The renderer is about to go (its GL context still current): frees
    // what was made on it.
    void Drop() { mGL.Drop(); }

private:
    SdlGL mGL;
    bool mCopyRefused = false;
    bool mReadRefused = false;
};

} // namespace Kolvi
