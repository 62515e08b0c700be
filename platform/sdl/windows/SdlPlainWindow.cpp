// A plain window painted through a software renderer, the window an event
// belongs to, and the video start of a box or tool window shown on its own.

#include "platform/sdl/windows/SdlPlainWindow.h"

#include "platform/sdl/windows/SdlVideoStart.h"
#include "platform/sdl/windows/SdlWindowIcon.h"
#include "platform/sdl/x11/X11ConnectionLoss.h"
#include "platform/sdl/x11/X11SendErrors.h"

namespace Kolvi {

namespace {

int DropWindowEvents(void* window, SDL_Event* event)
{
    return WindowOfEvent(*event) == *static_cast<uint32_t*>(window) ? 0 : 1;
}

} // namespace

uint32_t WindowOfEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_TEXTEDITING:
        return event.edit.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    default:
        return 0;
    }
}

bool IsInputEvent(uint32_t type)
{
    return (type >= SDL_KEYDOWN && type < SDL_JOYAXISMOTION)
        || (type >= SDL_FINGERDOWN && type < SDL_CLIPBOARDUPDATE);
}

SdlPlainWindow::SdlPlainWindow(
    const std::string& utf8Title, int width, int height, const IconPixels* icon, int x, int y)
    : mWidth(width)
{
    // Shown only once it carries its icon, as the program's main windows.
    mWindow = SDL_CreateWindow(utf8Title.c_str(), x < 0 ? SDL_WINDOWPOS_CENTERED : x,
        y < 0 ? SDL_WINDOWPOS_CENTERED : y, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP);
    if (mWindow == nullptr)
        return;
    if (icon != nullptr)
        PutWindowIcon(mWindow, *icon);
    SDL_ShowWindow(mWindow);
    mId = SDL_GetWindowID(mWindow);
    mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
    if (mRenderer != nullptr)
        mTexture = SDL_CreateTexture(
            mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
}

SdlPlainWindow::~SdlPlainWindow()
{
    if (mTexture != nullptr)
        SDL_DestroyTexture(mTexture);
    if (mRenderer != nullptr)
        SDL_DestroyRenderer(mRenderer);
    if (mWindow != nullptr) {
        SDL_DestroyWindow(mWindow);
        SDL_FilterEvents(DropWindowEvents, &mId);
    }
}

void SdlPlainWindow::SetOwner(SDL_Window* parent)
{
    if (mWindow != nullptr && parent != nullptr)
        SDL_SetWindowModalFor(mWindow, parent);
}

void SdlPlainWindow::TakeFocus()
{
    SDL_RaiseWindow(mWindow);
    SDL_SetWindowInputFocus(mWindow);
}

void SdlPlainWindow::Present(const std::vector<uint32_t>& pixels)
{
    SDL_UpdateTexture(mTexture, nullptr, pixels.data(), mWidth * 4);
    SDL_RenderClear(mRenderer);
    SDL_RenderCopy(mRenderer, mTexture, nullptr, nullptr);
    SDL_RenderPresent(mRenderer);
}

PlainWindowSession::PlainWindowSession()
{
    mStarted = SDL_WasInit(SDL_INIT_VIDEO) == 0;
    if (mStarted) {
        DropSendErrorsForGoneWindows();
        // A lost display ends the program through its one way out for that
        // (a crash window's tidying included), not through exit() inside
        // the X library.
        EndProgramOnLostX11Connection();
        std::string error;
        mReady = StartVideoOnDisplay(error);
        mStarted = mReady;
    } else {
        mReady = !IsVideoOnFallbackDriver();
    }
}

PlainWindowSession::~PlainWindowSession()
{
    if (mStarted)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    for (SDL_Event& event : mWaiting)
        SDL_PushEvent(&event);
}

} // namespace Kolvi
