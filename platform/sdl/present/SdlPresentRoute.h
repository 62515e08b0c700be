#pragma once

// The routes by which a screen's frames reach its SDL window, and the choice
// among them.

#include "platform/gfx/DDScreen.h"
#include "platform/gfx/FramePlacement.h"

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Texture;
struct SDL_Window;

namespace Kolvi {

class SdlRendererTarget;

// The ways a screen shows frames in its SDL window.
enum class SdlRoute {
    // Frames in memory through the window's own surface; no renderer.
    WindowSurface,
    // As WindowSurface; a 3D device's frame is read out of GL into memory
    // first (where GL draws on the CPU, its textures are memory: a copy
    // where drawing into the window shades every pixel).
    GLReadOut,
    // Through the renderer; a 3D device's frame goes by a GL framebuffer
    // blit, a plain copy of its texels.
    GLBlit,
    // Through the renderer: a texture drawn over the window.
    RendererCopy,
};

// "window surface", "GL read-out", "GL blit", "renderer copy".
const char* SdlRouteName(SdlRoute route);

// What the window's renderer is, for a route that uses it.
enum class SdlRendererKind {
    // No 3D device draws with the renderer: frames are in memory.
    None,
    // OpenGL rasterising on the CPU (Mesa's llvmpipe, softpipe; SwiftShader).
    GLOnCpu,
    // OpenGL on a graphics card.
    GLOnGpu,
    // SDL's own software renderer (it draws into the window's surface).
    SdlSoftware,
    // Any other renderer of SDL's (OpenGL ES, Vulkan, ...).
    Other,
};

// The kind of a renderer from SDL's name for it ("opengl"), whether SDL
// calls it software, and its description (GL_RENDERER for OpenGL).
SdlRendererKind ClassifySdlRenderer(const char* name, bool software, const std::string& description);

// Choices for the route, given when the screen is made or set on it (as
// SDL's hints are): for tests of a route a machine would not take.
struct SdlRouteOptions {
    // A 3D device's frames stay in the renderer to be shown even where it
    // draws on the CPU (no GL read-out).
    bool mKeepHeldFramesInRenderer = false;
};

// Routes a screen found it cannot use: each failure rules one out for the
// screen's life.
struct SdlRouteFailures {
    bool mWindowSurface = false; // the window has no surface (rules out GL read-out too)
    bool mGLReadOut = false;
    bool mGLBlit = false;

    void RuleOut(SdlRoute route);
};

// The route a screen shows its frames by: the window's surface while frames
// are in memory; for a 3D device's frames, by what its renderer is; the next
// one where a route failed.
SdlRoute ChooseSdlRoute(SdlRendererKind kind, const SdlRouteFailures& failed, const SdlRouteOptions& options);

// What showing a frame came to.
enum class SdlShown {
    Yes,
    // This route cannot show frames here: the screen rules it out and
    // shows the frame by the next one.
    RouteFailed,
    // The window has no surface: routes through it are ruled out.
    NoWindowSurface,
    // Nothing can be shown: the renderer or the window is gone.
    Lost,
    // A pixel format no route shows.
    BadFormat,
};

// One way of showing frames in a window (SdlRoute), made by the screen when
// it chooses the route and kept until it fails or what draws with the
// renderer changes. Each keeps where the frame lies in the window (the same
// placement on every route, by which the mouse is mapped too) and the
// format of the frames it shows. Owner thread of the screen only.
class SdlPresentRoute {
public:
    virtual ~SdlPresentRoute() = default;

    virtual SdlRoute Kind() const = 0;
    // A frame in memory.
    virtual SdlShown Show(const DDFrame& frame) = 0;
    // A 3D device's frame: texture (ARGB8888, the frame's size, made for
    // rendering into) of the route's renderer; frame gives its size,
    // placement and overlay.
    virtual SdlShown ShowHeld(SDL_Texture* texture, const DDFrame& frame) = 0;

    // Where the last frame lies in the window.
    const FramePlacement& GetPlacement() const { return mPlace; }
    // The format of the last frame's pixels as the route took them: the
    // frame's own for frames in memory, 32-bit for a 3D device's.
    const DDPixelFormat& GetFormat() const { return mFormat; }

protected:
    // The placement for a frame in a window of this size, made again only
    // when either changed.
    void Place(const DDFrame& frame, int windowWidth, int windowHeight);

    FramePlacement mPlace;
    DDPixelFormat mFormat;
    bool mFullScreen = false;
    int mWindowWidth = 0;
    int mWindowHeight = 0;
};

// The route's object over the window and the binder of its renderer's target
// (null for the window surface).
std::unique_ptr<SdlPresentRoute> MakeSdlPresentRoute(
    SdlRoute route, SDL_Window* window, SdlRendererTarget* target);

} // namespace Kolvi
