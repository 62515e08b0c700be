#pragma once

// Texel copies made in GL under SDL's OpenGL renderer.

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;

namespace Kolvi {

// A rectangle of texels copied from one texture into another as they are.
struct SdlTexelCopy {
    SDL_Texture* mFrom = nullptr;
    int mFromX = 0;
    int mFromY = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mToX = 0;
    int mToY = 0;
};

// Copies between textures of SDL's OpenGL renderer and its window in GL: a
// target texture whole into the window with a framebuffer blit (scaled to
// its place there), and rectangles of texels, texel for texel, into a
// target texture. On a rasteriser
// that runs on the CPU (llvmpipe) SDL's own copy shades every pixel of a
// textured quad; these are plain copies of the same values, alpha included.
// Owner thread of the renderer only.
class SdlGLFrameCopy {
public:
    SdlGLFrameCopy();
    ~SdlGLFrameCopy();
    SdlGLFrameCopy(const SdlGLFrameCopy&) = delete;
    SdlGLFrameCopy& operator=(const SdlGLFrameCopy&) = delete;

    // The texture (width x height, made for rendering into, 8-bit texels in
    // GL: ARGB8888, or RGB565 that SDL keeps in an 8-bit texture) into the
    // area of the renderer's window (inside its output), each window
    // pixel the texel nearest its centre, the rest of the window black.
    // False, with nothing drawn, where the renderer is not OpenGL, has no
    // framebuffer blit, or GL refuses: the caller copies as SDL does.
    bool Copy(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height, const SDL_Rect& area);
    // The texture (as for Copy) read into pixels as 0xAARRGGBB words (the
    // alpha of a texture without one is GL's), top row first, rows pitch bytes apart
    // (a multiple of 4). Meant where GL draws on the CPU, so that its
    // textures are memory. False, with later calls false too, where the
    // renderer is not OpenGL or GL refuses.
    bool Read(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height, uint32_t* pixels, int pitch);
    // Whether CopyTexels can work on the renderer.
    bool CanCopyTexels(SDL_Renderer* renderer);
    // The rectangles (inside both textures; the sources ARGB8888, the target
    // with 8-bit texels in GL, as for Copy) into the target texture, after
    // what the renderer has queued. False, with nothing copied, for a target
    // of other texels; false when GL refused: what was not copied is for the
    // caller to draw, and later calls answer false.
    bool CopyTexels(SDL_Renderer* renderer, SDL_Texture* to, const std::vector<SdlTexelCopy>& copies);
    // The renderer is about to go (its GL context still current): frees
    // what was made on it.
    void Drop();

private:
    struct Gl;
    bool Load(SDL_Renderer* renderer);
    // What a texture must hold for a copy.
    enum class Texels {
        // SDL's ARGB8888.
        Argb8888,
        // 8-bit red, green, blue and alpha in GL, whatever SDL's format: a
        // 16-bit display's target texture is one (SDL's GL renderer has no
        // RGB565 texture and draws into an 8-bit one standing in for it).
        Rgba8,
    };
    // The GL name of the texture of the renderer that holds the texture's
    // texels; 0 for none, or when they are not as asked.
    unsigned int NameOf(SDL_Texture* texture, Texels texels);
    // Runs work with the texture as the read framebuffer (scissor off),
    // then puts GL's bindings back; false when GL refused any of it.
    template <typename Work> bool WithReadFramebuffer(unsigned int texture, Work work);

    SDL_Renderer* mRenderer = nullptr; // the renderer the functions were looked at for
    bool mUsable = false;
    bool mCopyImage = false; // the context copies between textures
    bool mRead = false; // the context reads target textures into memory
    unsigned int mFramebuffer = 0;
    std::unique_ptr<Gl> mGl; // the functions, once looked up
};

} // namespace Kolvi
