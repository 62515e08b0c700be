#pragma once

// The display screen in an SDL window, and the system platform's display
// adapter that makes one for each window.

#include "platform/gfx/DDScreen.h"
#include "platform/sdl/present/SdlPresentRoute.h"
#include "platform/sdl/present/SdlScreenDevice.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

struct SDL_Renderer;
struct SDL_Window;

namespace Kolvi {

class DDAdapter;
class SdlRendererTarget;
class Window;
class WindowSystem;

// Shows the primary surface in an SDL window, by a route (SdlPresentRoute)
// chosen when the screen is made (the window's surface, for frames in
// memory) and again when a 3D device is attached to draw with the window's
// renderer or detached (by what the renderer is), and demoted once for good
// where a route fails. The screen owns the renderer and the one binder of
// its target, through which its routes and the 3D device bind. Every route
// places the frame alike (full screen: scaled to fit, centred), and the
// window maps the mouse onto the frame with that placement. Every SDL call
// is made on the thread that made the screen (the main thread).
class SdlDDScreen : public DDScreen {
public:
    // window must have a native SDL window.
    explicit SdlDDScreen(Window* window, const SdlRouteOptions& options = {});
    ~SdlDDScreen() override;

    GfxResult Present(const DDFrame& frame) override;
    // Shows the texture of a held frame made on this screen's renderer.
    GfxResult PresentHeld(const std::shared_ptr<DDHeldFrame>& held, const DDFrame& frame) override;
    // The window as last shown (through a renderer: the last frame drawn
    // again and read back).
    bool ReadBack(std::vector<uint32_t>& pixels, int& width, int& height) override;
    int GetPresentCount() const override { return mPresents; }
    // "SDL software renderer", or OpenGL's GL_RENDERER ("llvmpipe (LLVM
    // 15.0.6, 256 bits)"), or the SDL renderer's name.
    bool DescribeRenderer(std::string& description) override;

    // The route's choices; the route is chosen again for the next frame.
    void SetRouteOptions(const SdlRouteOptions& options) { mOptions = options; }
    // The route frames go by now; where the last frame lies in the window.
    SdlRoute GetRoute() const;
    const FramePlacement& GetPlacement() const;
    // The format of the last frame's pixels as its route took them.
    DDPixelFormat GetShownFormat() const;
    // Calls refused because they came from another thread.
    int GetOffThreadCalls() const { return mOffThreadCalls.load(); }

    // The window's renderer, made when missing; null when it cannot be made
    // or off the owner thread. A 3D device draws with it too.
    SDL_Renderer* GetRenderer();
    // The binder of the renderer's target, made with the renderer (null
    // where GetRenderer is): every binding of the target goes through it.
    SdlRendererTarget* GetRendererTarget();
    // Owner thread: attaches the 3D device that draws with the renderer
    // (made first). While it is attached, frames in memory take the
    // renderer's route too. One at a time: false when another one is
    // attached, or there is no renderer. The device is told just before the
    // renderer goes, and is detached then: frames in memory go back to the
    // window's surface, and a device made later attaches anew.
    bool Attach3DDevice(const std::shared_ptr<SdlScreenDevice>& device);
    // Owner thread: detaches the device, if it is the attached one.
    void Detach3DDevice(const SdlScreenDevice* device);
    // The attached 3D device; null when none is (or it went without
    // detaching, off the owner thread).
    std::shared_ptr<SdlScreenDevice> Get3DDevice() const { return mDevice.lock(); }
    bool Has3DDevice() const { return !mDevice.expired(); }

private:
    bool OnOwnerThread();
    // Lets the renderer go, with the route and everything made on it.
    void Drop();
    SdlRendererKind KindOfRenderer();
    // The route for frames while kind draws with the renderer, made when it
    // is not the current one. A renderer nobody uses any more is let go
    // before the window's surface takes over.
    void UseRoute(SdlRendererKind kind);
    // Shows a frame by show(route), by the next route where one fails.
    template <typename ShowFn> GfxResult ShowBy(SdlRendererKind kind, ShowFn show);

    std::thread::id mOwner;
    std::atomic<int> mOffThreadCalls { 0 };
    Window* mWindow;
    SDL_Window* mSdlWindow;
    int mDestroyHook = 0;
    SdlRouteOptions mOptions;
    SdlRouteFailures mFailed;
    std::unique_ptr<SdlPresentRoute> mRoute;
    SDL_Renderer* mRenderer = nullptr;
    std::unique_ptr<SdlRendererTarget> mTarget; // with mRenderer
    bool mRendererKnown = false;
    SdlRendererKind mRendererKind = SdlRendererKind::Other;
    std::shared_ptr<DDHeldFrame> mShownHeld; // the last frame shown, when held
    int mPresents = 0;
    std::weak_ptr<SdlScreenDevice> mDevice; // the attached 3D device
    const SdlScreenDevice* mDeviceId = nullptr; // which one it is, also once it went
};

// The adapter of the system platform: SDL windows show the primary; a window
// without a native handle (or no video) gets a recording screen.
std::unique_ptr<DDAdapter> CreateSystemDDAdapter(WindowSystem* windows);

} // namespace Kolvi
