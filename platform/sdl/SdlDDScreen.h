#pragma once

#include "platform/gfx/DDScreen.h"
#include "platform/sdl/SdlGLFrameCopy.h"
#include "platform/sdl/SdlSurfacePresenter.h"

#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace Kolvi {

class DDAdapter;
class Window;
class WindowSystem;

// Shows the primary surface in an SDL window. A frame in memory goes through
// the window's own surface (SdlSurfacePresenter), which needs no renderer;
// while a 3D device draws with the window's renderer, frames go through it
// instead: into a streaming texture of their own format (RGB565, RGB555 or
// RGB888), or a held frame's texture as it is, a full-screen frame keeping
// its size as the renderer's logical size. Every SDL call is made on the
// thread that made the screen (the main thread).
class SdlDDScreen : public DDScreen {
public:
    // window must have a native SDL window.
    explicit SdlDDScreen(Window* window);
    ~SdlDDScreen() override;

    GfxResult Present(const DDFrame& frame) override;
    // Shows the texture of a held frame made on this screen's renderer.
    GfxResult PresentHeld(const std::shared_ptr<DDHeldFrame>& held, const DDFrame& frame) override;
    // Renders the last frame again and reads the renderer's pixels.
    bool ReadBack(std::vector<uint32_t>& pixels, int& width, int& height) override;
    int GetPresentCount() const override { return mPresents; }
    // "SDL software renderer", or OpenGL's GL_RENDERER ("llvmpipe (LLVM
    // 15.0.6, 256 bits)"), or the SDL renderer's name.
    bool DescribeRenderer(std::string& description) override;

    // Calls refused because they came from another thread, over all screens.
    static int GetOffThreadCalls();
    // While set, held frames go through the renderer even where it draws on
    // the CPU (for tests of that route).
    static void KeepHeldFramesInRenderer(bool kept);

    // The window's renderer, made when missing; null when it cannot be made
    // or off the owner thread. A 3D device draws with it too.
    SDL_Renderer* GetRenderer();
    // Hooks run just before the renderer goes (with everything made on it).
    int AddRendererDropHook(std::function<void()> hook);
    void RemoveRendererDropHook(int id);

private:
    bool OnOwnerThread();
    void Drop();
    bool MakeTexture(uint32_t sdlFormat, int width, int height);
    // Clears the window, draws the texture over it and presents.
    GfxResult Show(SDL_Texture* texture, const DDFrame& frame);
    // Where the renderer draws on the CPU, its textures are memory: the
    // texture read out and shown through the window's surface costs a copy
    // where drawing it into the window shades every pixel. False when it
    // cannot: nothing was shown.
    bool ShowThroughSurface(SDL_Texture* texture, const DDFrame& frame);
    SDL_Texture* ShownTexture() const;
    // The window's surface shows frames in memory while no 3D device uses
    // the renderer; a renderer left without one is let go first.
    bool UseSurface();
    // Draws the overlay last shown at its place in the frame, the frame being
    // at area of the output (null: where the renderer puts it).
    void DrawOverlay(const SDL_Rect* area);

    std::thread::id mOwner;
    Window* mWindow;
    SDL_Window* mSdlWindow;
    int mDestroyHook = 0;
    SDL_Renderer* mRenderer = nullptr;
    SdlGLFrameCopy mGLCopy; // a held frame over the whole window, by GL
    SDL_Texture* mTexture = nullptr;
    uint32_t mTextureFormat = 0;
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    bool mLogical = false;
    std::shared_ptr<DDHeldFrame> mShownHeld; // the last frame shown, when held
    bool mHasOverlay = false; // with the last frame
    DDOverlay mOverlay;
    SDL_Texture* mOverlayTexture = nullptr;
    uint32_t mOverlayVersion = 0;
    int mShownWidth = 0;
    int mShownHeight = 0;
    int mPresents = 0;
    SdlSurfacePresenter mSurface;
    bool mShownBySurface = false; // the last frame went through the window's surface
    int mDrawsOnCpu = -1; // whether the renderer does; -1: not asked yet
    std::vector<uint32_t> mHeldPixels; // a held frame read out to be shown
    bool mSurfaceFailed = false; // the window has no surface: the renderer shows everything
    std::vector<std::pair<int, std::function<void()>>> mDropHooks;
    int mNextDropHook = 1;
};

// The adapter of the system platform: SDL windows show the primary; a window
// without a native handle (or no video) gets a recording screen.
std::unique_ptr<DDAdapter> CreateSystemDDAdapter(WindowSystem* windows);

} // namespace Kolvi
