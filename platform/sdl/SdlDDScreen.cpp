/*
 * Shows finished frames in a window, either through the window's own surface or through an SDL
 * renderer. Present prefers the surface and turns to the renderer when the surface is lost or when
 * drop hooks show that something still depends on the renderer. PresentHeld shows a texture that
 * already lives on the renderer, and both renderer paths meet in Show. SDL may be touched only on
 * the thread that made the screen, so the entry points that draw check this first. Drop takes down
 * all that was made on the renderer, and the factory at the end connects these screens to a
 * DDAdapter.
 */
#include "platform/sdl/SdlDDScreen.h"

#include "platform/Window.h"
#include "platform/gfx/DDAdapter.h"
#include "platform/gfx/RecordingDDScreen.h"
#include "platform/sdl/SdlAdapterIdentity.h"
#include "platform/sdl/SdlHeldFrame.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Kolvi {

namespace {

// Both are shared by all screens of the process. The first counts refused calls from wrong
// threads, the second keeps ShowThroughSurface from being used.
std::atomic<int> gOffThreadCalls { 0 };
std::atomic<bool> gHeldFramesKept { false };

// The SDL texture format that holds the surface's pixels as they are.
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

} // namespace

SdlDDScreen::SdlDDScreen(Window* window)
    : mOwner(std::this_thread::get_id())
    , mWindow(window)
    , mSdlWindow(static_cast<SDL_Window*>(window->NativeHandle()))
    , mSurface(mSdlWindow)
{
    // The window may go before the screen does. The renderer is dropped first, while the window
    // still exists, and the cleared members then make later calls fail instead of reaching a dead
    // window.
    mDestroyHook = mWindow->AddDestroyHook([this]() {
        Drop();
        mWindow = nullptr;
        mSdlWindow = nullptr;
        mDestroyHook = 0;
    });
}

SdlDDScreen::~SdlDDScreen()
{
    if (!OnOwnerThread())
        return; // leaks rather than touch SDL from here
    // The hook holds this, so it must not outlive the screen.
    if (mWindow != nullptr && mDestroyHook != 0)
        mWindow->RemoveDestroyHook(mDestroyHook);
    Drop();
}

int SdlDDScreen::GetOffThreadCalls()
{
    return gOffThreadCalls.load();
}

void SdlDDScreen::KeepHeldFramesInRenderer(bool kept)
{
    gHeldFramesKept = kept;
}

// Not a plain question: each call from another thread also raises the count.
bool SdlDDScreen::OnOwnerThread()
{
    if (std::this_thread::get_id() == mOwner)
        return true;
    ++gOffThreadCalls;
    return false;
}

// The renderer is made on first need: SDL's own choice first, then the software one. After a
// failure mRenderer stays null and the next call tries again.
SDL_Renderer* SdlDDScreen::GetRenderer()
{
    if (!OnOwnerThread() || mSdlWindow == nullptr)
        return nullptr;
    if (mRenderer == nullptr) {
        mRenderer = SDL_CreateRenderer(mSdlWindow, -1, 0);
        if (mRenderer == nullptr)
            mRenderer = SDL_CreateRenderer(mSdlWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    return mRenderer;
}

bool SdlDDScreen::DescribeRenderer(std::string& description)
{
    SDL_Renderer* renderer = GetRenderer();
    SDL_RendererInfo info;
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0)
        return false;
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) {
        description = "SDL software renderer";
        return true;
    }
    // SDL's name tells only the kind of renderer, such as "opengl" or "opengles2". Both begin with
    // the six letters tested below, and GL is then asked for the name of what really draws, which
    // DescribeRenderer's caller needs to spot a software rasteriser.
    description = info.name != nullptr ? info.name : "";
    // An OpenGL renderer's context is current on this thread once made.
    if (std::strncmp(description.c_str(), "opengl", 6) == 0 && SDL_GL_GetCurrentContext() != nullptr) {
        using GetString = const unsigned char* (*)(unsigned int);
        constexpr unsigned int kGlRenderer = 0x1F01;
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
        if (name != nullptr && name[0] != 0)
            description = reinterpret_cast<const char*>(name);
    }
    return !description.empty();
}

// The id is what RemoveRendererDropHook takes. While a hook is registered, UseSurface leaves the
// renderer in place, so users must remove theirs for frames to go back to the surface.
int SdlDDScreen::AddRendererDropHook(std::function<void()> hook)
{
    const int id = mNextDropHook++;
    mDropHooks.emplace_back(id, std::move(hook));
    return id;
}

void SdlDDScreen::RemoveRendererDropHook(int id)
{
    for (auto it = mDropHooks.begin(); it != mDropHooks.end(); ++it) {
        if (it->first == id) {
            mDropHooks.erase(it);
            return;
        }
    }
}

// The order matters: hooks run while the renderer still lives, so their owners can free what they
// made on it, then the screen's own textures go, and the renderer last, because SDL frees a
// renderer's remaining textures with it. A second call finds only null pointers and does no harm.
// mSurfaceFailed is kept.
void SdlDDScreen::Drop()
{
    if (mRenderer != nullptr) {
        // A hook may remove itself: run a copy.
        const auto hooks = mDropHooks;
        for (const auto& hook : hooks)
            hook.second();
    }
    mShownHeld.reset();
    if (mOverlayTexture != nullptr)
        SDL_DestroyTexture(mOverlayTexture);
    mOverlayTexture = nullptr;
    if (mTexture != nullptr)
        SDL_DestroyTexture(mTexture);
    if (mRenderer != nullptr) {
        mGLCopy.Drop();
        SDL_DestroyRenderer(mRenderer);
    }
    mTexture = nullptr;
    mRenderer = nullptr;
    // -1 means not yet known, so ShowThroughSurface asks again about the next renderer.
    mDrawsOnCpu = -1;
    mTextureFormat = 0;
    mLogical = false;
}

// Keeps the texture while format and size stay the same. On failure mTexture is null, so the
// remembered format and size are not trusted by the next call.
bool SdlDDScreen::MakeTexture(uint32_t sdlFormat, int width, int height)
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

// Whether Present may use the window's surface. It may not while a renderer with drop hooks
// exists, nor after the surface was once lost.
bool SdlDDScreen::UseSurface()
{
    if (mSurfaceFailed)
        return false;
    if (mRenderer != nullptr && mDropHooks.empty())
        Drop(); // nothing made on it is left: the surface takes over
    return mRenderer == nullptr;
}

GfxResult SdlDDScreen::Present(const DDFrame& frame)
{
    if (!OnOwnerThread())
        return GFX_ERR_GENERIC;
    if (mSdlWindow == nullptr)
        return GFX_ERR_SURFACE_LOST;
    if (UseSurface()) {
        const GfxResult shown = mSurface.Present(frame, frame.mChanged);
        // Only a lost surface leads on to the renderer, for this frame and all later ones. Other
        // errors go back to the caller.
        if (shown != GFX_ERR_SURFACE_LOST) {
            if (shown == GFX_OK) {
                mShownHeld.reset();
                mShownBySurface = true;
                ++mPresents;
            }
            return shown;
        }
        mSurfaceFailed = true;
    }
    mShownBySurface = false;
    const uint32_t format = SdlFormatOf(frame.mFormat);
    if (format == SDL_PIXELFORMAT_UNKNOWN)
        return GFX_ERR_INVALID_PIXEL_FORMAT;
    if (GetRenderer() == nullptr)
        return GFX_ERR_SURFACE_LOST;
    if (!MakeTexture(format, frame.mWidth, frame.mHeight))
        return GFX_ERR_SURFACE_LOST;
    if (SDL_UpdateTexture(mTexture, nullptr, frame.mPixels, frame.mPitch) != 0)
        return GFX_ERR_SURFACE_LOST;
    // Let go before Show, so that ShownTexture gives mTexture for this frame.
    mShownHeld.reset();
    return Show(mTexture, frame);
}

// Unsupported means that the held frame is of another kind or belongs to another renderer; a lost
// surface means that the window, the renderer or the frame's texture is gone.
GfxResult SdlDDScreen::PresentHeld(const std::shared_ptr<DDHeldFrame>& held, const DDFrame& frame)
{
    auto* sdlHeld = dynamic_cast<SdlHeldFrame*>(held.get());
    if (sdlHeld == nullptr)
        return GFX_ERR_UNSUPPORTED;
    if (!OnOwnerThread())
        return GFX_ERR_GENERIC;
    if (mSdlWindow == nullptr || mRenderer == nullptr || sdlHeld->GetTexture() == nullptr)
        return GFX_ERR_SURFACE_LOST;
    if (sdlHeld->GetRenderer() != mRenderer)
        return GFX_ERR_UNSUPPORTED;
    // Shared ownership keeps the held frame alive after the caller lets go, because ReadBack draws
    // it again.
    mShownHeld = held;
    return Show(sdlHeld->GetTexture(), frame);
}

GfxResult SdlDDScreen::Show(SDL_Texture* texture, const DDFrame& frame)
{
    // The window is drawn into, whatever a 3D device bound last (a bound
    // texture keeps its own scaling too).
    SDL_SetRenderTarget(mRenderer, nullptr);
    if (ShowThroughSurface(texture, frame))
        return GFX_OK;
    mShownBySurface = false;
    if (frame.mFullScreen != mLogical) {
        // In full screen SDL scales the frame to fit the window and centres it; a size of 0 by 0
        // turns that off.
        SDL_RenderSetLogicalSize(
            mRenderer, frame.mFullScreen ? frame.mWidth : 0, frame.mFullScreen ? frame.mHeight : 0);
        mLogical = frame.mFullScreen;
    }
    mShownWidth = frame.mWidth;
    mShownHeight = frame.mHeight;
    mHasOverlay = frame.mOverlay != nullptr;
    // Copied, since ReadBack draws the overlay again after this call.
    if (mHasOverlay)
        mOverlay = *frame.mOverlay;
    // A held frame the size of the window goes by a plain copy where GL has
    // one; otherwise the window is cleared and the frame drawn over it.
    if (!mGLCopy.Copy(mRenderer, texture, frame.mWidth, frame.mHeight)) {
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
        if (SDL_RenderClear(mRenderer) != 0 || SDL_RenderCopy(mRenderer, texture, nullptr, nullptr) != 0)
            return GFX_ERR_SURFACE_LOST;
    }
    DrawOverlay(nullptr);
    SDL_RenderPresent(mRenderer);
    ++mPresents;
    return GFX_OK;
}

// For a renderer that draws on the CPU: the texture is read into memory and shown through the
// window's surface. False means that nothing was shown and Show must go on with the renderer.
bool SdlDDScreen::ShowThroughSurface(SDL_Texture* texture, const DDFrame& frame)
{
    if (mSurfaceFailed || gHeldFramesKept || frame.mWidth <= 0 || frame.mHeight <= 0)
        return false;
    // Asked once for each renderer and remembered as 1 or 0.
    if (mDrawsOnCpu < 0) {
        std::string description;
        mDrawsOnCpu = DescribeRenderer(description) && IsSoftwareRasteriser(description) ? 1 : 0;
    }
    if (mDrawsOnCpu == 0)
        return false;
    mHeldPixels.resize(static_cast<size_t>(frame.mWidth) * static_cast<size_t>(frame.mHeight));
    if (!mGLCopy.Read(mRenderer, texture, frame.mWidth, frame.mHeight, mHeldPixels.data(), frame.mWidth * 4))
        return false;
    // The overlay is mixed into the pixels here, so the frame passed on carries none and
    // mHasOverlay is cleared below.
    if (frame.mOverlay != nullptr)
        DDComposeOverlay(*frame.mOverlay, mHeldPixels, frame.mWidth, frame.mHeight);
    DDFrame shown = frame;
    shown.mPixels = reinterpret_cast<const uint8_t*>(mHeldPixels.data());
    shown.mPitch = frame.mWidth * 4;
    shown.mFormat = DDPixelFormat::X8R8G8B8();
    shown.mChanged = nullptr;
    shown.mOverlay = nullptr;
    const GfxResult result = mSurface.Present(shown, nullptr);
    if (result != GFX_OK) {
        // Any other error sends just this frame through the renderer, and the next one tries the
        // surface again.
        mSurfaceFailed = result == GFX_ERR_SURFACE_LOST; // the renderer shows everything from now on
        return false;
    }
    mShownWidth = frame.mWidth;
    mShownHeight = frame.mHeight;
    mHasOverlay = false;
    mShownBySurface = true;
    ++mPresents;
    return true;
}

// With no area the overlay is placed in the frame's own coordinates. ReadBack passes the area
// where it put the frame, and the overlay is moved and scaled with it.
void SdlDDScreen::DrawOverlay(const SDL_Rect* area)
{
    if (!mHasOverlay || mOverlay.mWidth <= 0 || mOverlay.mHeight <= 0)
        return;
    int width = 0;
    int height = 0;
    if (mOverlayTexture != nullptr)
        SDL_QueryTexture(mOverlayTexture, nullptr, nullptr, &width, &height);
    if (mOverlayTexture == nullptr || width != mOverlay.mWidth || height != mOverlay.mHeight) {
        if (mOverlayTexture != nullptr)
            SDL_DestroyTexture(mOverlayTexture);
        mOverlayTexture = SDL_CreateTexture(
            mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, mOverlay.mWidth, mOverlay.mHeight);
        if (mOverlayTexture == nullptr)
            return;
        SDL_SetTextureBlendMode(mOverlayTexture, SDL_BLENDMODE_BLEND);
        // Made to differ from the current version, so that the new, still empty texture is filled
        // below.
        mOverlayVersion = mOverlay.mVersion - 1;
    }
    if (mOverlayVersion != mOverlay.mVersion) {
        if (SDL_UpdateTexture(mOverlayTexture, nullptr, mOverlay.mPixels.data(), mOverlay.mWidth * 4) != 0)
            return;
        mOverlayVersion = mOverlay.mVersion;
    }
    SDL_Rect place { mOverlay.mX, mOverlay.mY, mOverlay.mWidth, mOverlay.mHeight };
    if (area != nullptr && mShownWidth > 0 && mShownHeight > 0) {
        // Multiplying before dividing keeps fractions of the scale. A frame 640 wide in an area
        // 960 wide puts an overlay from x = 10 at 10 * 960 / 640 = 15, where 960 / 640 alone would
        // be cut to 1.
        place
            = { area->x + mOverlay.mX * area->w / mShownWidth, area->y + mOverlay.mY * area->h / mShownHeight,
                  mOverlay.mWidth * area->w / mShownWidth, mOverlay.mHeight * area->h / mShownHeight };
    }
    SDL_RenderCopy(mRenderer, mOverlayTexture, nullptr, &place);
}

SDL_Texture* SdlDDScreen::ShownTexture() const
{
    // The cast needs no check, as PresentHeld tested the type before storing the frame.
    if (mShownHeld)
        return static_cast<SdlHeldFrame*>(mShownHeld.get())->GetTexture();
    return mTexture;
}

// Gives the window as ARGB pixels in the window's size, not the frame's. On the renderer path the
// picture is drawn afresh, because SDL does not promise what the back buffer holds after a
// present.
bool SdlDDScreen::ReadBack(std::vector<uint32_t>& pixels, int& width, int& height)
{
    if (mShownBySurface)
        return OnOwnerThread() && mSurface.ReadBack(pixels, width, height);
    SDL_Texture* shown = ShownTexture();
    if (!OnOwnerThread() || mRenderer == nullptr || shown == nullptr || mPresents == 0)
        return false;
    SDL_SetRenderTarget(mRenderer, nullptr);
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(mRenderer, &w, &h) != 0 || w <= 0 || h <= 0)
        return false;
    // The whole window is read: a logical size is set aside for it and the
    // frame placed as it places it, centred and scaled to fit.
    SDL_Rect place { 0, 0, w, h };
    if (mLogical) {
        SDL_RenderSetLogicalSize(mRenderer, 0, 0);
        // The smaller ratio fits both ways: a 640 by 480 frame in a 1920 by 1080 window has 3 and
        // 2.25, so it becomes 1440 by 1080 and starts at x = 240.
        const float scale = std::min(static_cast<float>(w) / static_cast<float>(mShownWidth),
            static_cast<float>(h) / static_cast<float>(mShownHeight));
        place.w = static_cast<int>(static_cast<float>(mShownWidth) * scale);
        place.h = static_cast<int>(static_cast<float>(mShownHeight) * scale);
        place.x = (w - place.w) / 2;
        place.y = (h - place.h) / 2;
    }
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    bool ok = SDL_RenderClear(mRenderer) == 0 && SDL_RenderCopy(mRenderer, shown, nullptr, &place) == 0;
    if (ok) {
        DrawOverlay(&place);
        pixels.assign(static_cast<size_t>(w) * h, 0);
        ok = SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) == 0;
        // A held frame carries the 3D device's alpha; the screen shows none.
        for (uint32_t& pixel : pixels)
            pixel |= 0xFF000000u;
    }
    // Done after a failure too: mLogical still says that the size is set, so Show would not set it
    // again.
    if (mLogical)
        SDL_RenderSetLogicalSize(mRenderer, mShownWidth, mShownHeight);
    if (!ok)
        return false;
    width = w;
    height = h;
    return true;
}

namespace {

// KOLVI_DISPLAY_FORMAT picks the desktop's format: "32" (default), "565",
// "555", "24" or "8"; "555" also makes 16-bit display modes 555.
void ApplyFormatSetting(DDAdapterConfig& config)
{
    // An unset or unknown value leaves the configuration as it is.
    const char* setting = std::getenv("KOLVI_DISPLAY_FORMAT");
    if (setting == nullptr)
        return;
    if (std::strcmp(setting, "565") == 0) {
        config.mDesktopFormat = DDPixelFormat::R5G6B5();
    } else if (std::strcmp(setting, "555") == 0) {
        config.mDesktopFormat = DDPixelFormat::X1R5G5B5();
        config.mSixteenBitFormat = DDPixelFormat::X1R5G5B5();
    } else if (std::strcmp(setting, "24") == 0) {
        config.mDesktopFormat = DDPixelFormat::R8G8B8();
    } else if (std::strcmp(setting, "8") == 0) {
        config.mDesktopFormat = DDPixelFormat::Palette8();
    }
}

} // namespace

std::unique_ptr<DDAdapter> CreateSystemDDAdapter(WindowSystem* windows)
{
    // A window's own surface goes to the display server as it is (X11:
    // shared memory); by default SDL would put a GL texture behind it,
    // which on a machine without a GPU draws on the CPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    auto adapter = std::make_unique<DDAdapter>(
        [](Window* window) -> std::unique_ptr<DDScreen> {
            // Without a native window or running SDL video the adapter gets a screen that needs
            // neither.
            if (window != nullptr && window->NativeHandle() != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0)
                return std::make_unique<SdlDDScreen>(window);
            return std::make_unique<RecordingDDScreen>();
        },
        windows);
    adapter->SetFrequencySource([](Window* window) {
        // 0 is the answer when the frequency is not known.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
            return 0;
        int index = 0;
        if (window != nullptr && window->NativeHandle() != nullptr)
            index = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(window->NativeHandle()));
        SDL_DisplayMode mode;
        // A negative index means that SDL could not tell the window's display, and the first one
        // is asked instead.
        if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) != 0)
            return 0;
        return mode.refresh_rate;
    });
    // A reference, so the changes below reach the adapter itself.
    DDAdapterConfig& config = adapter->GetConfig();
    FillSystemAdapterIdentifier(config.mIdentifier);
    ApplyFormatSetting(config);
    return adapter;
}

} // namespace Kolvi
