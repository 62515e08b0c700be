#pragma once

// Plain windows for the program's own boxes and tool windows, and the video
// start they need when nothing else made one.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi {

struct IconPixels;

// The window a platform box or tool window is painted in: a window of its
// own above the others with a software renderer and one streaming texture.
// Its leftover events are dropped when it goes.
class SdlPlainWindow {
public:
    // x and y place the window's client area on the screen; -1 centres it.
    // It carries icon (the program's, as its other windows do) from its
    // first appearance; none when null or empty.
    SdlPlainWindow(
        const std::string& utf8Title, int width, int height, const IconPixels* icon, int x = -1, int y = -1);
    ~SdlPlainWindow();
    SdlPlainWindow(const SdlPlainWindow&) = delete;
    SdlPlainWindow& operator=(const SdlPlainWindow&) = delete;

    bool IsReady() const { return mTexture != nullptr; }
    uint32_t GetId() const { return mId; }
    // Belongs to parent (null: to none): the window manager keeps it above
    // that window, a full-screen one included.
    void SetOwner(SDL_Window* parent);
    void TakeFocus();
    // Shows 32-bit pixels of the window's size.
    void Present(const std::vector<uint32_t>& pixels);

private:
    SDL_Window* mWindow = nullptr;
    uint32_t mId = 0;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    int mWidth = 0;
};

// The window an event belongs to; 0 for events of no window.
uint32_t WindowOfEvent(const SDL_Event& event);
// Keys, text, mouse and touch.
bool IsInputEvent(uint32_t type);

// Starts the video system for a plain window where nothing else has, and
// stops it again at the end; the events meant for other windows that came
// meanwhile are queued again. Not ready where no display can be reached
// (SdlVideoStart.h): nobody could answer the window.
class PlainWindowSession {
public:
    PlainWindowSession();
    ~PlainWindowSession();
    PlainWindowSession(const PlainWindowSession&) = delete;
    PlainWindowSession& operator=(const PlainWindowSession&) = delete;

    bool IsReady() const { return mReady; }
    // Keeps an event that is neither input nor the plain window's for the
    // rest of the program.
    void Keep(const SDL_Event& event) { mWaiting.push_back(event); }

private:
    bool mStarted = false;
    bool mReady = false;
    std::vector<SDL_Event> mWaiting;
};

} // namespace Kolvi
