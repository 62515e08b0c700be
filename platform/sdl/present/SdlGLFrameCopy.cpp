// Texel copies in GL under SDL's OpenGL renderer: a frame blitted into the
// window, a frame read into memory, rectangles copied between textures;
// GL's own state as SDL left it after each.

#include "platform/sdl/present/SdlGLFrameCopy.h"

#include <SDL.h>

#include <cstring>

namespace Kolvi {

namespace {

// The GL names used here, from the GL headers' values.
constexpr unsigned int kTexture2D = 0x0DE1;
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
constexpr unsigned int kColorBufferBit = 0x4000;
constexpr unsigned int kNearest = 0x2600;
constexpr unsigned int kNoError = 0;
constexpr unsigned int kPackRowLength = 0x0D02;
constexpr unsigned int kPackAlignment = 0x0D05;
constexpr unsigned int kBgra = 0x80E1;
constexpr unsigned int kUnsignedByte = 0x1401;

} // namespace

struct SdlGLFrameCopy::Gl {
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
    void (*CopyImageSubData)(unsigned int, unsigned int, int, int, int, int, unsigned int, unsigned int, int, int,
        int, int, int, int, int) = nullptr;
    void (*PixelStorei)(unsigned int, int) = nullptr;
    void (*ReadPixels)(int, int, int, int, unsigned int, unsigned int, void*) = nullptr;
};

namespace {

template <typename F> bool Find(F& function, const char* name)
{
    function = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
    return function != nullptr;
}

} // namespace

SdlGLFrameCopy::SdlGLFrameCopy() = default;

SdlGLFrameCopy::~SdlGLFrameCopy() = default;

bool SdlGLFrameCopy::Load(SDL_Renderer* renderer)
{
    if (mRenderer == renderer)
        return mUsable;
    Drop();
    mRenderer = renderer;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr || std::strcmp(info.name, "opengl") != 0
        || SDL_GL_GetCurrentContext() == nullptr)
        return false;
    if (!mGl)
        mGl = std::make_unique<Gl>();
    Gl& gl = *mGl;
    mUsable = Find(gl.GetIntegerv, "glGetIntegerv")
        && Find(gl.GetTexLevelParameteriv, "glGetTexLevelParameteriv") && Find(gl.IsEnabled, "glIsEnabled")
        && Find(gl.Enable, "glEnable") && Find(gl.Disable, "glDisable") && Find(gl.GetError, "glGetError")
        && Find(gl.GenFramebuffers, "glGenFramebuffers") && Find(gl.DeleteFramebuffers, "glDeleteFramebuffers")
        && Find(gl.BindFramebuffer, "glBindFramebuffer")
        && Find(gl.FramebufferTexture2D, "glFramebufferTexture2D")
        && Find(gl.CheckFramebufferStatus, "glCheckFramebufferStatus")
        && Find(gl.BlitFramebuffer, "glBlitFramebuffer");
    mCopyImage = mUsable && SDL_GL_ExtensionSupported("GL_ARB_copy_image")
        && Find(gl.CopyImageSubData, "glCopyImageSubData");
    mRead = mUsable && Find(gl.PixelStorei, "glPixelStorei") && Find(gl.ReadPixels, "glReadPixels");
    return mUsable;
}

unsigned int SdlGLFrameCopy::NameOf(SDL_Texture* texture, Texels texels)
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
    mGl->GetIntegerv(kTextureBinding2D, &name);
    bool eightBits = true;
    if (texels == Texels::Rgba8) {
        for (const unsigned int channel :
            { kTextureRedSize, kTextureGreenSize, kTextureBlueSize, kTextureAlphaSize }) {
            int bits = 0;
            mGl->GetTexLevelParameteriv(kTexture2D, 0, channel, &bits);
            eightBits = eightBits && bits == 8;
        }
    }
    SDL_GL_UnbindTexture(texture);
    return eightBits ? static_cast<unsigned int>(name) : 0;
}

bool SdlGLFrameCopy::CanCopyTexels(SDL_Renderer* renderer)
{
    return renderer != nullptr && Load(renderer) && mCopyImage;
}

bool SdlGLFrameCopy::CopyTexels(SDL_Renderer* renderer, SDL_Texture* to, const std::vector<SdlTexelCopy>& copies)
{
    if (!CanCopyTexels(renderer))
        return false;
    if (copies.empty())
        return true;
    // What SDL queued goes first.
    if (SDL_RenderFlush(renderer) != 0)
        return false;
    Gl& gl = *mGl;
    // A target of another format than ARGB8888 (a 16-bit display's) takes
    // copies where GL keeps it in 8-bit texels too.
    const unsigned int target = NameOf(to, Texels::Rgba8);
    SDL_Texture* from = nullptr;
    unsigned int source = 0;
    if (target == 0)
        return false;
    for (int i = 0; i < 16 && gl.GetError() != kNoError; ++i) {
    }
    for (const SdlTexelCopy& copy : copies) {
        if (copy.mFrom != from) {
            from = copy.mFrom;
            source = NameOf(from, Texels::Argb8888);
        }
        if (source == 0) {
            mCopyImage = false;
            return false;
        }
        gl.CopyImageSubData(source, kTexture2D, 0, copy.mFromX, copy.mFromY, 0, target, kTexture2D, 0, copy.mToX,
            copy.mToY, 0, copy.mWidth, copy.mHeight, 1);
    }
    if (gl.GetError() != kNoError) {
        mCopyImage = false; // drawn by the caller from now on
        return false;
    }
    return true;
}

template <typename Work> bool SdlGLFrameCopy::WithReadFramebuffer(unsigned int texture, Work work)
{
    Gl& gl = *mGl;
    // Errors left by earlier calls are not this one's (bounded: a lost
    // context may keep answering with one).
    for (int i = 0; i < 16 && gl.GetError() != kNoError; ++i) {
    }
    int readBound = 0;
    int drawBound = 0;
    gl.GetIntegerv(kReadFramebufferBinding, &readBound);
    gl.GetIntegerv(kDrawFramebufferBinding, &drawBound);
    const bool scissor = gl.IsEnabled(kScissorTest) != 0;
    if (mFramebuffer == 0)
        gl.GenFramebuffers(1, &mFramebuffer);
    gl.BindFramebuffer(kReadFramebuffer, mFramebuffer);
    gl.FramebufferTexture2D(kReadFramebuffer, kColorAttachment0, kTexture2D, texture, 0);
    bool done = mFramebuffer != 0 && gl.CheckFramebufferStatus(kReadFramebuffer) == kFramebufferComplete;
    if (done) {
        if (scissor)
            gl.Disable(kScissorTest);
        work();
        if (scissor)
            gl.Enable(kScissorTest);
    }
    gl.FramebufferTexture2D(kReadFramebuffer, kColorAttachment0, kTexture2D, 0, 0);
    gl.BindFramebuffer(kReadFramebuffer, static_cast<unsigned int>(readBound));
    gl.BindFramebuffer(kDrawFramebuffer, static_cast<unsigned int>(drawBound));
    return done && gl.GetError() == kNoError;
}

bool SdlGLFrameCopy::Copy(
    SDL_Renderer* renderer, SDL_Texture* texture, int width, int height, const SDL_Rect& area)
{
    int access = 0;
    int w = 0;
    int h = 0;
    int outW = 0;
    int outH = 0;
    if (renderer == nullptr || texture == nullptr || SDL_QueryTexture(texture, nullptr, &access, &w, &h) != 0
        || access != SDL_TEXTUREACCESS_TARGET || w != width || h != height
        || SDL_GetRenderTarget(renderer) != nullptr || SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0
        || area.w <= 0 || area.h <= 0 || area.x < 0 || area.y < 0 || area.x + area.w > outW
        || area.y + area.h > outH || !Load(renderer))
        return false;
    Gl& gl = *mGl;
    // Bars beside the area: SDL's clear goes first with whatever else SDL
    // queued (the window bound as the target with it).
    if (area.w < outW || area.h < outH) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        if (SDL_RenderClear(renderer) != 0)
            return false;
    }
    if (SDL_RenderFlush(renderer) != 0)
        return false;
    const unsigned int name = NameOf(texture, Texels::Rgba8);
    if (name == 0)
        return false;
    // SDL keeps a target texture's first row at the bottom of GL's picture,
    // where the window keeps its last; GL counts the window's rows upwards.
    const int top = outH - area.y;
    const int bottom = top - area.h;
    const bool copied = WithReadFramebuffer(name, [&] {
        gl.BlitFramebuffer(
            0, 0, width, height, area.x, top, area.x + area.w, bottom, kColorBufferBit, kNearest);
    });
    if (!copied)
        mUsable = false; // SDL copies from now on
    return copied;
}

bool SdlGLFrameCopy::Read(
    SDL_Renderer* renderer, SDL_Texture* texture, int width, int height, uint32_t* pixels, int pitch)
{
    int access = 0;
    int w = 0;
    int h = 0;
    if (renderer == nullptr || texture == nullptr || pixels == nullptr || pitch < width * 4 || pitch % 4 != 0
        || SDL_QueryTexture(texture, nullptr, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_TARGET
        || w != width || h != height || !Load(renderer) || !mRead)
        return false;
    if (SDL_RenderFlush(renderer) != 0)
        return false;
    const unsigned int name = NameOf(texture, Texels::Rgba8);
    if (name == 0)
        return false;
    Gl& gl = *mGl;
    // A target texture's first row is GL's row 0: read as it lies, it comes
    // out top row first. BGRA bytes are 0xAARRGGBB words on this machine.
    const bool read = WithReadFramebuffer(name, [&] {
        gl.PixelStorei(kPackRowLength, pitch / 4);
        gl.PixelStorei(kPackAlignment, 4);
        gl.ReadPixels(0, 0, width, height, kBgra, kUnsignedByte, pixels);
        gl.PixelStorei(kPackRowLength, 0);
    });
    if (!read)
        mRead = false;
    return read;
}

void SdlGLFrameCopy::Drop()
{
    if (mGl && mGl->DeleteFramebuffers != nullptr && mFramebuffer != 0 && SDL_GL_GetCurrentContext() != nullptr)
        mGl->DeleteFramebuffers(1, &mFramebuffer);
    mFramebuffer = 0;
    mRenderer = nullptr;
    mUsable = false;
    mCopyImage = false;
    mRead = false;
}

} // namespace Kolvi
