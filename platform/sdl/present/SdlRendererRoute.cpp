// The renderer routes: frames drawn, or blitted in GL, into the window with
// the overlay over them, and what was drawn kept for reading back.

#include "platform/sdl/present/SdlRendererRoute.h"

#include "platform/sdl/renderer/SdlRendererTarget.h"

#include <SDL.h>

namespace Kolvi {

namespace {

// The SDL texture format that holds the frame's pixels as they are.
uint32_t SdlFormatOf(const DDPixelFormat& format)
{
    if (format == DDPixelFormat::R5G6B5())
        return SDL_PIXELFORMAT_RGB565;
    if (format == DDPixelFormat::X1R5G5B5())
        return SDL_PIXELFORMAT_RGB555;
    if (format.mBitCount == 32 && format.mRedMask == 0xFF0000 && format.mGreenMask == 0xFF00
        && format.mBlueMask == 0xFF)
        return SDL_PIXELFORMAT_RGB888;
    return SDL_PIXELFORMAT_UNKNOWN;
}

SDL_Rect AreaOf(const FramePlacement& place)
{
    return { place.mX, place.mY, place.mWidth, place.mHeight };
}

} // namespace

SdlRendererRoute::SdlRendererRoute(SdlRendererTarget& target, bool glBlit)
    : mTarget(target)
    , mRenderer(target.Renderer())
    , mGLBlit(glBlit)
{
}

SdlRendererRoute::~SdlRendererRoute()
{
    if (mOverlayTexture != nullptr)
        SDL_DestroyTexture(mOverlayTexture);
    if (mTexture != nullptr)
        SDL_DestroyTexture(mTexture);
    mGL.Drop();
}

bool SdlRendererRoute::MakeTexture(uint32_t sdlFormat, int width, int height)
{
    if (mTexture != nullptr && mTextureFormat == sdlFormat && mTextureWidth == width
        && mTextureHeight == height)
        return true;
    if (mTexture != nullptr)
        SDL_DestroyTexture(mTexture);
    mTexture = SDL_CreateTexture(mRenderer, sdlFormat, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (mTexture == nullptr)
        return false;
    mTextureFormat = sdlFormat;
    mTextureWidth = width;
    mTextureHeight = height;
    return true;
}

SdlShown SdlRendererRoute::Show(const DDFrame& frame)
{
    const uint32_t format = SdlFormatOf(frame.mFormat);
    if (format == SDL_PIXELFORMAT_UNKNOWN)
        return SdlShown::BadFormat;
    if (!MakeTexture(format, frame.mWidth, frame.mHeight)
        || SDL_UpdateTexture(mTexture, nullptr, frame.mPixels, frame.mPitch) != 0)
        return SdlShown::Lost;
    const SdlShown shown = Draw(mTexture, frame, false);
    if (shown == SdlShown::Yes) {
        mFormat = frame.mFormat;
        mDrawn.mHeld = false;
        mDrawn.mFrame = mTexture;
    }
    return shown;
}

SdlShown SdlRendererRoute::ShowHeld(SDL_Texture* texture, const DDFrame& frame)
{
    const SdlShown shown = Draw(texture, frame, mGLBlit);
    if (shown == SdlShown::Yes) {
        mFormat = DDPixelFormat::X8R8G8B8();
        mDrawn.mHeld = true;
        mDrawn.mFrame = nullptr;
    }
    return shown;
}

SdlShown SdlRendererRoute::Draw(SDL_Texture* texture, const DDFrame& frame, bool blit)
{
    // The window is drawn into, whatever a 3D device bound last.
    mTarget.BindWindow();
    int width = 0;
    int height = 0;
    if (SDL_GetRendererOutputSize(mRenderer, &width, &height) != 0 || width <= 0 || height <= 0)
        return SdlShown::Lost;
    Place(frame, width, height);
    const SDL_Rect area = AreaOf(mPlace);
    if (blit) {
        if (!mGL.Copy(mRenderer, texture, frame.mWidth, frame.mHeight, area))
            return SdlShown::RouteFailed;
    } else {
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
        if (SDL_RenderClear(mRenderer) != 0 || SDL_RenderCopy(mRenderer, texture, nullptr, &area) != 0)
            return SdlShown::Lost;
    }
    mDrawn.mAny = true;
    DrawOverlay(frame.mOverlay, area);
    SDL_RenderPresent(mRenderer);
    return SdlShown::Yes;
}

void SdlRendererRoute::DrawOverlay(const DDOverlay* overlay, const SDL_Rect& area)
{
    mDrawn.mOverlay = nullptr;
    if (overlay == nullptr || overlay->mWidth <= 0 || overlay->mHeight <= 0 || mPlace.mFrameWidth <= 0
        || mPlace.mFrameHeight <= 0)
        return;
    const DDOverlay& shown = *overlay;
    int width = 0;
    int height = 0;
    if (mOverlayTexture != nullptr)
        SDL_QueryTexture(mOverlayTexture, nullptr, nullptr, &width, &height);
    if (mOverlayTexture == nullptr || width != shown.mWidth || height != shown.mHeight) {
        if (mOverlayTexture != nullptr)
            SDL_DestroyTexture(mOverlayTexture);
        mOverlayTexture = SDL_CreateTexture(
            mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, shown.mWidth, shown.mHeight);
        if (mOverlayTexture == nullptr)
            return;
        SDL_SetTextureBlendMode(mOverlayTexture, SDL_BLENDMODE_BLEND);
        mOverlayVersion = shown.mVersion - 1;
    }
    if (mOverlayVersion != shown.mVersion) {
        if (SDL_UpdateTexture(mOverlayTexture, nullptr, shown.mPixels.data(), shown.mWidth * 4) != 0)
            return;
        mOverlayVersion = shown.mVersion;
    }
    const int frameWidth = mPlace.mFrameWidth;
    const int frameHeight = mPlace.mFrameHeight;
    const SDL_Rect place { area.x + shown.mX * area.w / frameWidth,
        area.y + shown.mY * area.h / frameHeight, shown.mWidth * area.w / frameWidth,
        shown.mHeight * area.h / frameHeight };
    if (SDL_RenderCopy(mRenderer, mOverlayTexture, nullptr, &place) != 0)
        return;
    mDrawn.mOverlay = mOverlayTexture;
    mDrawn.mOverlayPlace = { place.x, place.y, place.x + place.w, place.y + place.h };
}

} // namespace Kolvi
