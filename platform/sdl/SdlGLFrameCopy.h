#pragma once

#include <memory>

struct SDL_Renderer;
struct SDL_Texture;

namespace Kolvi {

// Copies a target texture of SDL's OpenGL renderer whole into the window it
// draws to, texel for pixel, with a framebuffer blit. On a rasteriser that
// runs on the CPU (llvmpipe) SDL's own copy shades every pixel of a textured
// quad; the blit is a plain copy of the same values, alpha included. Owner
// thread of the renderer only.
class SdlGLFrameCopy {
public:
    SdlGLFrameCopy();
    ~SdlGLFrameCopy();
    SdlGLFrameCopy(const SdlGLFrameCopy&) = delete;
    SdlGLFrameCopy& operator=(const SdlGLFrameCopy&) = delete;

    // The texture (ARGB8888, width x height, made for rendering into) over
    // the whole of the renderer's window, whose output is the same size.
    // False, with nothing drawn, where the renderer is not OpenGL, has no
    // framebuffer blit, or GL refuses: the caller copies as SDL does.
    bool Copy(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height);
    // The renderer is about to go (its GL context still current): frees
    // what was made on it.
    void Drop();

private:
    struct Gl;
    bool Load(SDL_Renderer* renderer);

    SDL_Renderer* mRenderer = nullptr; // the renderer the functions were looked at for
    bool mUsable = false;
    unsigned int mFramebuffer = 0;
    std::unique_ptr<Gl> mGl; // the functions, once looked up
};

} // namespace Kolvi
