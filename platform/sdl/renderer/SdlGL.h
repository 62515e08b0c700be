#pragma once

// What the GL copies under SDL's OpenGL renderer share: GL's functions and
// the few steps every copy takes.

#include <memory>

struct SDL_Renderer;
struct SDL_Texture;

namespace Kolvi {

// GL's functions for one OpenGL renderer of SDL's, looked up in its context,
// with the GL name of a texture's texels and a read framebuffer over one.
// The screen's routes copy frames with it, the 3D device rectangles of
// texels. Owner thread of the renderer only.
class SdlGL {
public:
    // The functions the copies call, from GL's own declarations.
    struct Functions {
        void (*GetIntegerv)(unsigned int, int*) = nullptr;
        void (*GetTexLevelParameteriv)(unsigned int, int, unsigned int, int*) = nullptr;
        unsigned char (*IsEnabled)(unsigned int) = nullptr;
        void (*Enable)(unsigned int) = nullptr;
        void (*Disable)(unsigned int) = nullptr;
        unsigned int (*GetError)() = nullptr;
        void (*GenFramebuffers)(int, unsigned int*) = nullptr;
        void (*DeleteFramebuffers)(int, const unsigned int*) = nullptr;
        void (*BindFramebuffer)(unsigned int, unsigned int) = nullptr;
        void (*FramebufferTexture2D)(unsigned int, unsigned int, unsigned int, unsigned int, int) = nullptr;
        unsigned int (*CheckFramebufferStatus)(unsigned int) = nullptr;
        void (*BlitFramebuffer)(int, int, int, int, int, int, int, int, unsigned int, unsigned int) = nullptr;
        void (*CopyImageSubData)(unsigned int, unsigned int, int, int, int, int, unsigned int, unsigned int,
            int, int, int, int, int, int, int)
            = nullptr;
        void (*PixelStorei)(unsigned int, int) = nullptr;
        void (*ReadPixels)(int, int, int, int, unsigned int, unsigned int, void*) = nullptr;
    };

    // What a texture must hold for a copy.
    enum class Texels {
        // SDL's ARGB8888.
        Argb8888,
        // 8-bit red, green, blue and alpha in GL, whatever SDL's format: a
        // 16-bit display's target texture is one (SDL's GL renderer has no
        // RGB565 texture and draws into an 8-bit one standing in for it).
        Rgba8,
    };

    // GL's GL_TEXTURE_2D.
    static constexpr unsigned int kTexture2D = 0x0DE1;

    SdlGL();
    ~SdlGL();
    SdlGL(const SdlGL&) = delete;
    SdlGL& operator=(const SdlGL&) = delete;

    // Looks the functions up for the renderer (again for another one than
    // last time): false where it is not OpenGL, its context is not current
    // or it has not the framebuffer functions every copy needs.
    bool Load(SDL_Renderer* renderer);
    // After Load: whether the context copies between textures, and whether
    // it reads framebuffers into memory.
    bool CanCopyImage() const { return mCopyImage; }
    bool CanRead() const { return mRead; }
    // After Load.
    const Functions& Gl() const { return *mGl; }

    // The GL name of the texture of the renderer that holds the texture's
    // texels; 0 for none, or when they are not as asked.
    unsigned int NameOf(SDL_Texture* texture, Texels texels);
    // Forgets the errors earlier calls left (bounded: a lost context may
    // keep answering with one).
    void ClearErrors();
    // Whether GL refused nothing since the errors were last asked for.
    bool NoErrors();
    // Runs work with the texture as the read framebuffer (scissor off),
    // then puts GL's bindings back; false when GL refused any of it.
    template <typename Work> bool WithReadFramebuffer(unsigned int texture, Work work);
    // The renderer is about to go (its GL context still current): frees
    // what was made on it.
    void Drop();

private:
    // Binds the texture as the read framebuffer, keeping what was bound;
    // false when it is not complete.
    bool BeginRead(unsigned int texture);
    // Puts back what BeginRead found; true when the read was complete and
    // GL refused nothing.
    bool EndRead(bool complete);

    SDL_Renderer* mRenderer = nullptr; // the renderer the functions were looked up for
    bool mLoaded = false;
    bool mCopyImage = false;
    bool mRead = false;
    unsigned int mFramebuffer = 0;
    int mReadBound = 0; // the framebuffers bound before BeginRead
    int mDrawBound = 0;
    bool mScissorOff = false; // BeginRead turned the scissor test off
    std::unique_ptr<Functions> mGl; // once looked up
};

template <typename Work> bool SdlGL::WithReadFramebuffer(unsigned int texture, Work work)
{
    const bool complete = BeginRead(texture);
    if (complete)
        work();
    return EndRead(complete);
}

} // namespace Kolvi
