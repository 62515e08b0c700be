// The route table: a renderer's kind, the route chosen for it and for the
// routes that failed, and the route's object; with the frame placement every
// route shares.

#include "platform/sdl/present/SdlPresentRoute.h"

#include "platform/sdl/present/SdlRendererRoute.h"
#include "platform/sdl/present/SdlSurfaceRoute.h"

#include <cstring>

namespace Kolvi {

const char* SdlRouteName(SdlRoute route)
{
    switch (route) {
    case SdlRoute::WindowSurface:
        return "window surface";
    case SdlRoute::GLReadOut:
        return "GL read-out";
    case SdlRoute::GLBlit:
        return "GL blit";
    case SdlRoute::RendererCopy:
        return "renderer copy";
    }
    return "?";
}

SdlRendererKind ClassifySdlRenderer(const char* name, bool software, const std::string& description)
{
    if (software)
        return SdlRendererKind::SdlSoftware;
    if (name == nullptr || std::strcmp(name, "opengl") != 0)
        return SdlRendererKind::Other;
    return IsSoftwareRasteriser(description) ? SdlRendererKind::GLOnCpu : SdlRendererKind::GLOnGpu;
}

void SdlRouteFailures::RuleOut(SdlRoute route)
{
    switch (route) {
    case SdlRoute::WindowSurface:
        mWindowSurface = true;
        break;
    case SdlRoute::GLReadOut:
        mGLReadOut = true;
        break;
    case SdlRoute::GLBlit:
        mGLBlit = true;
        break;
    case SdlRoute::RendererCopy:
        break; // the last route: its failures are the screen's
    }
}

SdlRoute ChooseSdlRoute(SdlRendererKind kind, const SdlRouteFailures& failed, const SdlRouteOptions& options)
{
    switch (kind) {
    case SdlRendererKind::None:
        return failed.mWindowSurface ? SdlRoute::RendererCopy : SdlRoute::WindowSurface;
    case SdlRendererKind::GLOnCpu:
        if (!failed.mWindowSurface && !failed.mGLReadOut && !options.mKeepHeldFramesInRenderer)
            return SdlRoute::GLReadOut;
        return failed.mGLBlit ? SdlRoute::RendererCopy : SdlRoute::GLBlit;
    case SdlRendererKind::GLOnGpu:
        return failed.mGLBlit ? SdlRoute::RendererCopy : SdlRoute::GLBlit;
    case SdlRendererKind::SdlSoftware:
    case SdlRendererKind::Other:
        break;
    }
    return SdlRoute::RendererCopy;
}

void SdlPresentRoute::Place(const DDFrame& frame, int windowWidth, int windowHeight)
{
    mFormat = frame.mFormat;
    if (mPlace.mFrameWidth == frame.mWidth && mPlace.mFrameHeight == frame.mHeight
        && mFullScreen == frame.mFullScreen && mWindowWidth == windowWidth && mWindowHeight == windowHeight)
        return;
    mPlace = FramePlacement::For(frame.mWidth, frame.mHeight, frame.mFullScreen, windowWidth, windowHeight);
    mFullScreen = frame.mFullScreen;
    mWindowWidth = windowWidth;
    mWindowHeight = windowHeight;
}

std::unique_ptr<SdlPresentRoute> MakeSdlPresentRoute(
    SdlRoute route, SDL_Window* window, SdlRendererTarget* target)
{
    switch (route) {
    case SdlRoute::WindowSurface:
        return std::make_unique<SdlSurfaceRoute>(window, nullptr);
    case SdlRoute::GLReadOut:
        return std::make_unique<SdlSurfaceRoute>(window, target);
    case SdlRoute::GLBlit:
        return std::make_unique<SdlRendererRoute>(*target, true);
    case SdlRoute::RendererCopy:
        return std::make_unique<SdlRendererRoute>(*target, false);
    }
    return nullptr;
}

} // namespace Kolvi
