// GL's functions under SDL's OpenGL renderer, looked up in its context; a
// texture's GL name; a read framebuffer over a texture, GL's bindings put
// back after it.

#include "platform/sdl/renderer/SdlGL.h"

#include <SDL.h>

#include <cstdint>
#include <cstring>

namespace Kolvi {

namespace {

// The GL names used here, from the GL headers' values.
constexpr unsigned int kTextureBinding2D = 0x8069;
constexpr unsigned int kTextureRedSize = 0x805C;
constexpr unsigned int kTextureGreenSize = 0x805D;
constexpr unsigned int kTextureBlueSize = 0x805E;
constexpr unsigned int kTextureAlphaSize = 0x805F;
constexpr unsigned int kScissorTest = 0x0C11;
constexpr unsigned int kReadFramebuffer = 0x8CA8;
constexpr unsigned int kDrawFramebuffer = 0x8CA9;
constexpr unsigned int kReadFramebufferBinding = 0x8CAA;
constexpr unsigned int kDrawFramebufferBinding = 0x8CA6;
constexpr unsigned int kColorAttachment0 = 0x8CE0;
constexpr unsigned int kFramebufferComplete = 0x8CD5;
constexpr unsigned int kNoError = 0;

// Leaves function null and answers false when SDL has no address for the name.
template <typename F> bool Find(F& function, const char* name)
{
    function = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return function != nullptr;
}

} // namespace

SdlGL::SdlGL() = default;

SdlGL::~SdlGL() = default;

bool SdlGL::Load(SDL_Renderer* renderer)
{
    // A failed look-up is remembered too: mRenderer is set before the checks, so asking again for
    // the same renderer answers false without another try until Drop or a different renderer comes
    // between.
    if (mRenderer == renderer)
        return mLoaded;
    Drop();
    mRenderer = renderer;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr
        || std::strcmp(info.name, "opengl") != 0 || SDL_GL_GetCurrentContext() == nullptr)
        return false;
    if (!mGl)
        mGl = std::make_unique<Functions>();
    Functions& gl = *mGl;
    // The chain stops at the first name not found, and the pointers after it keep what they held
    // before. Only mLoaded tells whether the set can be called.
    mLoaded = Find(gl.GetIntegerv, "glGetIntegerv")
        && Find(gl.GetTexLevelParameteriv, "glGetTexLevelParameteriv") && Find(gl.IsEnabled, "glIsEnabled")
        && Find(gl.Enable, "glEnable") && Find(gl.Disable, "glDisable") && Find(gl.GetError, "glGetError")
        && Find(gl.GenFramebuffers, "glGenFramebuffers")
        && Find(gl.DeleteFramebuffers, "glDeleteFramebuffers")
        && Find(gl.BindFramebuffer, "glBindFramebuffer")
        && Find(gl.FramebufferTexture2D, "glFramebufferTexture2D")
        && Find(gl.CheckFramebufferStatus, "glCheckFramebufferStatus")
        && Find(gl.BlitFramebuffer, "glBlitFramebuffer");
    // These functions are optional, so their absence clears only their own flag and Load still
    // succeeds. The extension is asked for as well because GL loaders may return an address for a
    // function the context does not support.
    mCopyImage = mLoaded && SDL_GL_ExtensionSupported("GL_ARB_copy_image")
        && Find(gl.CopyImageSubData, "glCopyImageSubData");
    mRead = mLoaded && Find(gl.PixelStorei, "glPixelStorei") && Find(gl.ReadPixels, "glReadPixels");
    return mLoaded;
}

unsigned int SdlGL::NameOf(SDL_Texture* texture, Texels texels)
{
    uint32_t format = 0;
    if (texture == nullptr || SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0
        || (texels == Texels::Argb8888 && format != SDL_PIXELFORMAT_ARGB8888))
        return 0;
    // SDL binds the texture on its context and keeps track of it; for a
    // format GL has not, it binds the texture standing in for it.
    int name = 0;
    float scaleW = 0;
    float scaleH = 0;
    if (SDL_GL_BindTexture(texture, &scaleW, &scaleH) != 0)
        return 0;
    // SDL_GL_BindTexture hands out scales but no name, so the name is read from GL's own binding
    // while the texture is bound.
    mGl->GetIntegerv(kTextureBinding2D, &name);
    bool eightBits = true;
    if (texels == Texels::Rgba8) {
        for (const unsigned int channel :
            { kTextureRedSize, kTextureGreenSize, kTextureBlueSize, kTextureAlphaSize }) {
            int bits = 0;
            mGl->GetTexLevelParameteriv(kTexture2D, 0, channel, &bits);
            // One channel of another size is enough to refuse the texture: channels of 5, 6, 5 and
            // 0 bits give name 0.
            eightBits = eightBits && bits == 8;
        }
    }
    // Unbinding comes before the result is judged, so a refused texture does not stay bound
    // either.
    SDL_GL_UnbindTexture(texture);
    return eightBits ? static_cast<unsigned int>(name) : 0;
}

void SdlGL::ClearErrors()
{
    // At most 16 errors are taken, which ends the loop even where GetError never answers kNoError.
    for (int i = 0; i < 16 && mGl->GetError() != kNoError; ++i) { }
}

bool SdlGL::NoErrors()
{
    // Asking also removes the error found, so a second call may answer true right after a false
    // one.
    return mGl->GetError() == kNoError;
}

bool SdlGL::BeginRead(unsigned int texture)
{
    Functions& gl = *mGl;
    // Old errors are cleared first so that the check in EndRead speaks only of the calls made from
    // here on.
    ClearErrors();
    gl.GetIntegerv(kReadFramebufferBinding, &mReadBound);
    gl.GetIntegerv(kDrawFramebufferBinding, &mDrawBound);
    const bool scissor = gl.IsEnabled(kScissorTest) != 0;
    // One framebuffer serves every read until Drop; each read attaches its own texture to it.
    if (mFramebuffer == 0)
        gl.GenFramebuffers(1, &mFramebuffer);
    gl.BindFramebuffer(kReadFramebuffer, mFramebuffer);
    gl.FramebufferTexture2D(kReadFramebuffer, kColorAttachment0, kTexture2D, texture, 0);
    // A zero name is ruled out explicitly: binding 0 selects the default framebuffer, which could
    // report itself complete without holding the texture.
    const bool complete
        = mFramebuffer != 0 && gl.CheckFramebufferStatus(kReadFramebuffer) == kFramebufferComplete;
    // The scissor test would cut what a blit writes. It is noted only when turned off here, so
    // EndRead does not enable a test that was off before.
    mScissorOff = complete && scissor;
    if (mScissorOff)
        gl.Disable(kScissorTest);
    return complete;
}

bool SdlGL::EndRead(bool complete)
{
    // Runs after an incomplete BeginRead as well, since the bindings have changed by then in
    // either case.
    Functions& gl = *mGl;
    if (mScissorOff)
        gl.Enable(kScissorTest);
    mScissorOff = false;
    // The texture is detached while this framebuffer is still the read one; after the next line
    // the call would act on somebody else's framebuffer.
    gl.FramebufferTexture2D(kReadFramebuffer, kColorAttachment0, kTexture2D, 0, 0);
    gl.BindFramebuffer(kReadFramebuffer, static_cast<unsigned int>(mReadBound));
    // BeginRead leaves the draw binding alone, but the work run in between may bind its own target
    // for a blit.
    gl.BindFramebuffer(kDrawFramebuffer, static_cast<unsigned int>(mDrawBound));
    return complete && NoErrors();
}

void SdlGL::Drop()
{
    // DeleteFramebuffers can be null when a look-up stopped before reaching it, and no GL call may
    // be made without a current context. The fields are reset either way, so the next Load starts
    // afresh.
    if (mGl && mGl->DeleteFramebuffers != nullptr && mFramebuffer != 0
        && SDL_GL_GetCurrentContext() != nullptr)
        mGl->DeleteFramebuffers(1, &mFramebuffer);
    mFramebuffer = 0;
    mRenderer = nullptr;
    mLoaded = false;
    mCopyImage = false;
    mRead = false;
}

} // namespace Kolvi
