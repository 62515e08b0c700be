// A 3D device's frame copied in GL: blitted into the window, or read into
// memory.

#include "platform/sdl/present/SdlGLFrameCopy.h"

#include <SDL.h>

namespace Kolvi {

namespace {

// The GL names used here, from the GL headers' values.
constexpr unsigned int kColorBufferBit = 0x4000;
constexpr unsigned int kNearest = 0x2600;
constexpr unsigned int kPackRowLength = 0x0D02;
constexpr unsigned int kPackAlignment = 0x0D05;
constexpr unsigned int kBgra = 0x80E1;
constexpr unsigned int kUnsignedByte = 0x1401;

} // namespace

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
        || area.y + area.h > outH || mCopyRefused || !mGL.Load(renderer))
        return false;
    const SdlGL::Functions& gl = mGL.Gl();
    // Bars beside the area: SDL's clear goes first with whatever else SDL
    // queued (the window bound as the target with it).
    if (area.w < outW || area.h < outH) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        if (SDL_RenderClear(renderer) != 0)
            return false;
    }
    if (SDL_RenderFlush(renderer) != 0)
        return false;
    const unsigned int name = mGL.NameOf(texture, SdlGL::Texels::Rgba8);
    if (name == 0)
        return false;
    // SDL keeps a target texture's first row at the bottom of GL's picture,
    // where the window keeps its last; GL counts the window's rows upwards.
    const int top = outH - area.y;
    const int bottom = top - area.h;
    const bool copied = mGL.WithReadFramebuffer(name, [&] {
        gl.BlitFramebuffer(
            0, 0, width, height, area.x, top, area.x + area.w, bottom, kColorBufferBit, kNearest);
    });
    if (!copied)
        mCopyRefused = true; // SDL copies from now on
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
        || w != width || h != height || mReadRefused || !mGL.Load(renderer) || !mGL.CanRead())
        return false;
    if (SDL_RenderFlush(renderer) != 0)
        return false;
    const unsigned int name = mGL.NameOf(texture, SdlGL::Texels::Rgba8);
    if (name == 0)
        return false;
    const SdlGL::Functions& gl = mGL.Gl();
    // A target texture's first row is GL's row 0: read as it lies, it comes
    // out top row first. BGRA bytes are 0xAARRGGBB words on this machine.
    const bool read = mGL.WithReadFramebuffer(name, [&] {
        gl.PixelStorei(kPackRowLength, pitch / 4);
        gl.PixelStorei(kPackAlignment, 4);
        gl.ReadPixels(0, 0, width, height, kBgra, kUnsignedByte, pixels);
        gl.PixelStorei(kPackRowLength, 0);
    });
    if (!read)
        mReadRefused = true;
    return read;
}

} // namespace Kolvi
