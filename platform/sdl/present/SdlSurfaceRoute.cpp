// The surface routes: a frame in memory, or a 3D device's frame read out of
// GL, with its overlay blended in, handed to the window's surface.

#include "platform/sdl/present/SdlSurfaceRoute.h"

#include "platform/sdl/renderer/SdlRendererTarget.h"

#include <SDL.h>

namespace Kolvi {

SdlSurfaceRoute::SdlSurfaceRoute(SDL_Window* window, SdlRendererTarget* target)
    : mTarget(target)
    , mSurface(window)
{
}

SdlSurfaceRoute::~SdlSurfaceRoute()
{
    mGL.Drop();
}

SdlRoute SdlSurfaceRoute::Kind() const
{
    return mTarget != nullptr ? SdlRoute::GLReadOut : SdlRoute::WindowSurface;
}

SdlShown SdlSurfaceRoute::Show(const DDFrame& frame)
{
    if (frame.mOverlay == nullptr)
        return Done(mSurface.Present(frame, frame.mChanged), frame.mFormat);
    if (frame.mFormat.mBitCount != 32 && frame.mFormat.mBitCount != 16)
        return SdlShown::BadFormat;
    DDFrameToArgb(frame, mWords);
    DDComposeOverlay(*frame.mOverlay, mWords, frame.mWidth, frame.mHeight);
    return ShowWords(frame, frame.mFormat);
}

SdlShown SdlSurfaceRoute::ShowHeld(SDL_Texture* texture, const DDFrame& frame)
{
    if (mTarget == nullptr || frame.mWidth <= 0 || frame.mHeight <= 0)
        return SdlShown::RouteFailed;
    // The window is the renderer's target again, whatever a 3D device bound.
    mTarget->BindWindow();
    mWords.resize(static_cast<size_t>(frame.mWidth) * static_cast<size_t>(frame.mHeight));
    if (!mGL.Read(mTarget->Renderer(), texture, frame.mWidth, frame.mHeight, mWords.data(), frame.mWidth * 4))
        return SdlShown::RouteFailed;
    if (frame.mOverlay != nullptr)
        DDComposeOverlay(*frame.mOverlay, mWords, frame.mWidth, frame.mHeight);
    return ShowWords(frame, DDPixelFormat::X8R8G8B8());
}

SdlShown SdlSurfaceRoute::ShowWords(const DDFrame& frame, const DDPixelFormat& taken)
{
    DDFrame shown = frame;
    shown.mPixels = reinterpret_cast<const uint8_t*>(mWords.data());
    shown.mPitch = frame.mWidth * 4;
    shown.mFormat = DDPixelFormat::X8R8G8B8();
    shown.mChanged = nullptr;
    shown.mOverlay = nullptr;
    return Done(mSurface.Present(shown, nullptr), taken);
}

SdlShown SdlSurfaceRoute::Done(GfxResult result, const DDPixelFormat& taken)
{
    switch (result) {
    case GFX_OK:
        break;
    case GFX_ERR_SURFACE_LOST:
        return SdlShown::NoWindowSurface;
    case GFX_ERR_INVALID_PIXEL_FORMAT:
        return SdlShown::BadFormat;
    default:
        return SdlShown::Lost;
    }
    // The same size as a rule: the copy keeps its buffers.
    mPlace = mSurface.GetPlacement();
    mFormat = taken;
    return SdlShown::Yes;
}

} // namespace Kolvi
