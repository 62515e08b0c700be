// The screen in an SDL window: its renderer, the route its frames go by and
// the change of route when one fails; and the system's display adapter, with
// its refresh rate, identity and desktop format.

#include "platform/sdl/present/SdlDDScreen.h"

#include "platform/Window.h"
#include "platform/gfx/DDAdapter.h"
#include "platform/gfx/RecordingDDScreen.h"
#include "platform/sdl/present/SdlAdapterIdentity.h"
#include "platform/sdl/present/SdlHeldFrame.h"
#include "platform/sdl/present/SdlWindowReadBack.h"
#include "platform/sdl/renderer/SdlRendererTarget.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace Kolvi {

// Shows frames through one current route, which is replaced when a 3D device comes or goes or when
// a route fails. Present and PresentHeld first settle the route with UseRoute, then ShowBy tries
// it and moves on to the next one on failure. The renderer is made only when first needed and is
// shared by the routes and the 3D device, so Drop takes everything down in a fixed order before
// destroying it. Ruled-out routes are remembered in mFailed, which outlives the renderer.
SdlDDScreen::SdlDDScreen(Window* window, const SdlRouteOptions& options)
    : mOwner(std::this_thread::get_id())
    , mWindow(window)
    , mSdlWindow(static_cast<SDL_Window*>(window->NativeHandle()))
    , mOptions(options)
{
    mRoute
        = MakeSdlPresentRoute(ChooseSdlRoute(SdlRendererKind::None, mFailed, mOptions), mSdlWindow, nullptr);
    // The window can go before the screen. Drop must run while the SDL window is still there; the
    // cleared pointers then make later calls fail early, and the zero hook tells the destructor
    // there is nothing to remove.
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
    // The hook holds this, so it must be gone before the screen is.
    if (mWindow != nullptr && mDestroyHook != 0)
        mWindow->RemoveDestroyHook(mDestroyHook);
    Drop();
}

// Counts each refusal as a side effect, so call it only where a false result makes the caller give
// up.
bool SdlDDScreen::OnOwnerThread()
{
    if (std::this_thread::get_id() == mOwner)
        return true;
    ++mOffThreadCalls;
    return false;
}

// Without a route this names the one that would be chosen for no renderer, given the failures and
// options so far.
SdlRoute SdlDDScreen::GetRoute() const
{
    return mRoute ? mRoute->Kind() : ChooseSdlRoute(SdlRendererKind::None, mFailed, mOptions);
}

const FramePlacement& SdlDDScreen::GetPlacement() const
{
    static const FramePlacement kNone;
    return mRoute ? mRoute->GetPlacement() : kNone;
}

DDPixelFormat SdlDDScreen::GetShownFormat() const
{
    return mRoute ? mRoute->GetFormat() : DDPixelFormat {};
}

SDL_Renderer* SdlDDScreen::GetRenderer()
{
    if (!OnOwnerThread() || mSdlWindow == nullptr)
        return nullptr;
    if (mRenderer == nullptr) {
        mRenderer = SDL_CreateRenderer(mSdlWindow, -1, 0);
        // The first try leaves the choice of driver to SDL; software is asked for by name only
        // when that fails. If both fail, mRenderer stays null and the next call tries again.
        if (mRenderer == nullptr)
            mRenderer = SDL_CreateRenderer(mSdlWindow, -1, SDL_RENDERER_SOFTWARE);
        if (mRenderer != nullptr)
            mTarget = std::make_unique<SdlRendererTarget>(mRenderer);
    }
    return mRenderer;
}

SdlRendererTarget* SdlDDScreen::GetRendererTarget()
{
    return GetRenderer() != nullptr ? mTarget.get() : nullptr;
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
    // This name stays as the answer if OpenGL gives none. The prefix test below also takes in
    // SDL's "opengles" and "opengles2" drivers.
    description = info.name != nullptr ? info.name : "";
    // An OpenGL renderer's context is current on this thread once made.
    if (std::strncmp(description.c_str(), "opengl", 6) == 0 && SDL_GL_GetCurrentContext() != nullptr) {
        using GetString = const unsigned char* (*)(unsigned int);
        constexpr unsigned int kGlRenderer = 0x1F01;
        // Looked up through SDL, so this code needs no direct link to an OpenGL library.
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
        if (name != nullptr && name[0] != 0)
            description = reinterpret_cast<const char*>(name);
    }
    return !description.empty();
}

SdlRendererKind SdlDDScreen::KindOfRenderer()
{
    // The answer is kept until Drop. A failure below returns Other without being kept, so the next
    // call asks again.
    if (mRendererKnown)
        return mRendererKind;
    SDL_Renderer* renderer = GetRenderer();
    SDL_RendererInfo info;
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0)
        return SdlRendererKind::Other;
    std::string description;
    DescribeRenderer(description);
    mRendererKind = ClassifySdlRenderer(info.name, (info.flags & SDL_RENDERER_SOFTWARE) != 0, description);
    mRendererKnown = true;
    return mRendererKind;
}

bool SdlDDScreen::Attach3DDevice(const std::shared_ptr<SdlScreenDevice>& device)
{
    // Tests mRenderer itself rather than GetRenderer, so attaching never makes a renderer. A
    // device that was destroyed without detaching counts as gone and does not block a new one.
    if (!OnOwnerThread() || device == nullptr || mRenderer == nullptr || Has3DDevice())
        return false;
    mDevice = device;
    // Kept only for comparing: once the device's last owner lets go, the weak pointer can no
    // longer tell which device it was.
    mDeviceId = device.get();
    return true;
}

void SdlDDScreen::Detach3DDevice(const SdlScreenDevice* device)
{
    // A late call from a device that has since been replaced must not detach its successor.
    if (!OnOwnerThread() || device == nullptr || device != mDeviceId)
        return;
    mDevice.reset();
    mDeviceId = nullptr;
}

void SdlDDScreen::Drop()
{
    // The device goes first, with what it made on the renderer; it is lost
    // for good, not to be attached again.
    std::shared_ptr<SdlScreenDevice> device = mDevice.lock();
    // Cleared before the device is told, so a Detach3DDevice call made from RendererGoing finds no
    // match and does nothing.
    mDevice.reset();
    mDeviceId = nullptr;
    if (device && mRenderer != nullptr)
        device->RendererGoing();
    mShownHeld.reset();
    // The route's textures and GL objects go while the renderer lives.
    mRoute.reset();
    mTarget.reset();
    if (mRenderer != nullptr)
        SDL_DestroyRenderer(mRenderer);
    mRenderer = nullptr;
    // The next renderer may be of another kind, so it has to be classified anew.
    mRendererKnown = false;
}

void SdlDDScreen::UseRoute(SdlRendererKind kind)
{
    const SdlRoute route = ChooseSdlRoute(kind, mFailed, mOptions);
    // Keeping a route of the same kind avoids remaking it for every frame.
    if (mRoute && mRoute->Kind() == route)
        return;
    if (route == SdlRoute::WindowSurface && mRenderer != nullptr && !Has3DDevice())
        Drop(); // nothing made on the renderer is left: the surface takes over
    mRoute.reset();
    // If the renderer cannot be made, mRoute stays null: ShowBy then reports a lost surface, and
    // the next frame tries again.
    SdlRendererTarget* target = route == SdlRoute::WindowSurface ? nullptr : GetRendererTarget();
    if (route == SdlRoute::WindowSurface || target != nullptr)
        mRoute = MakeSdlPresentRoute(route, mSdlWindow, target);
}

// For example, if the window surface fails on the first try, it is ruled out, UseRoute picks
// another route and the second try shows the same frame there. Only a shown frame counts in
// mPresents.
template <typename ShowFn> GfxResult SdlDDScreen::ShowBy(SdlRendererKind kind, ShowFn show)
{
    // Each failure rules a route out for good, so the tries end.
    for (int tries = 0; tries < 4 && mRoute; ++tries) {
        switch (show(*mRoute)) {
        case SdlShown::Yes:
            ++mPresents;
            if (mWindow != nullptr) {
                const PointerMapping mapping = mRoute->GetPlacement().Pointer();
                // The mapping is set only when it changed, not on every frame.
                if (!(mapping == mWindow->GetPointerMapping()))
                    mWindow->SetPointerMapping(mapping);
            }
            return GFX_OK;
        // A bad format or a lost surface is returned at once and rules no route out, so the next
        // frame can use the same one.
        case SdlShown::BadFormat:
            return GFX_ERR_INVALID_PIXEL_FORMAT;
        case SdlShown::Lost:
            return GFX_ERR_SURFACE_LOST;
        // Rules out the window surface whichever route reported this, while RouteFailed rules out
        // the route just tried.
        case SdlShown::NoWindowSurface:
            mFailed.RuleOut(SdlRoute::WindowSurface);
            break;
        case SdlShown::RouteFailed:
            mFailed.RuleOut(mRoute->Kind());
            break;
        }
        UseRoute(kind);
    }
    return GFX_ERR_SURFACE_LOST;
}

GfxResult SdlDDScreen::Present(const DDFrame& frame)
{
    if (!OnOwnerThread())
        return GFX_ERR_GENERIC;
    if (mSdlWindow == nullptr)
        return GFX_ERR_SURFACE_LOST;
    // While a 3D device draws with the renderer, frames in memory take its
    // route too.
    const SdlRendererKind kind = Has3DDevice() ? KindOfRenderer() : SdlRendererKind::None;
    UseRoute(kind);
    const GfxResult result = ShowBy(kind, [&frame](SdlPresentRoute& route) { return route.Show(frame); });
    // A frame from memory is now the last one shown, so ReadBack must not draw the older held
    // texture.
    if (result == GFX_OK)
        mShownHeld.reset();
    return result;
}

GfxResult SdlDDScreen::PresentHeld(const std::shared_ptr<DDHeldFrame>& held, const DDFrame& frame)
{
    // A null frame or one of another class ends here as unsupported.
    auto* sdlHeld = dynamic_cast<SdlHeldFrame*>(held.get());
    if (sdlHeld == nullptr)
        return GFX_ERR_UNSUPPORTED;
    if (!OnOwnerThread())
        return GFX_ERR_GENERIC;
    if (mSdlWindow == nullptr || mRenderer == nullptr || sdlHeld->GetTexture() == nullptr)
        return GFX_ERR_SURFACE_LOST;
    // An SDL texture can be drawn only by the renderer that made it.
    if (sdlHeld->GetRenderer() != mRenderer)
        return GFX_ERR_UNSUPPORTED;
    const SdlRendererKind kind = KindOfRenderer();
    UseRoute(kind);
    SDL_Texture* texture = sdlHeld->GetTexture();
    const GfxResult result
        = ShowBy(kind, [&](SdlPresentRoute& route) { return route.ShowHeld(texture, frame); });
    // Holding a reference keeps the frame alive for ReadBack to draw again.
    if (result == GFX_OK)
        mShownHeld = held;
    return result;
}

bool SdlDDScreen::ReadBack(std::vector<uint32_t>& pixels, int& width, int& height)
{
    // Before the first successful present there is nothing to read.
    if (!OnOwnerThread() || !mRoute || mPresents == 0)
        return false;
    // The static cast holds because only PresentHeld sets mShownHeld, after its dynamic cast
    // succeeded.
    SDL_Texture* held = mShownHeld ? static_cast<SdlHeldFrame*>(mShownHeld.get())->GetTexture() : nullptr;
    return ReadBackSdlWindow(mSdlWindow, mTarget.get(), *mRoute, held, pixels, width, height);
}

namespace {

// KOLVI_DISPLAY_FORMAT picks the desktop's format: "32" (default), "565",
// "555", "24" or "8"; "555" also makes 16-bit display modes 555.
void ApplyFormatSetting(DDAdapterConfig& config)
{
    // Unset, "32" and unknown values all leave the configuration as it was.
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
            // Checked for each window as its screen is made, so one adapter can hand out both
            // kinds of screen.
            if (window != nullptr && window->NativeHandle() != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0)
                return std::make_unique<SdlDDScreen>(window);
            return std::make_unique<RecordingDDScreen>();
        },
        windows);
    adapter->SetFrequencySource([](Window* window) {
        // Zero stands for an unknown rate, here and where the mode query fails.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
            return 0;
        int index = 0;
        if (window != nullptr && window->NativeHandle() != nullptr)
            index = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(window->NativeHandle()));
        SDL_DisplayMode mode;
        // Without a native window the first display is asked; a failed index lookup gives a
        // negative number and falls back to it too.
        if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) != 0)
            return 0;
        return mode.refresh_rate;
    });
    // A reference into the adapter, so the two calls below change its own configuration.
    DDAdapterConfig& config = adapter->GetConfig();
    FillSystemAdapterIdentifier(config.mIdentifier);
    ApplyFormatSetting(config);
    return adapter;
}

} // namespace Kolvi
