#pragma once

// Frames shown through the window's own surface, and the conversions of
// frame pixels into 32-bit words.

#include "platform/gfx/DDScreen.h"
#include "platform/gfx/FramePlacement.h"
#include "platform/sdl/present/FrameRowKernels.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct SDL_Surface;
struct SDL_Window;
union SDL_Event;

namespace Kolvi {

// The 0xFFRRGGBB word of one frame pixel (formats a screen shows: 32-bit
// X8R8G8B8, 16-bit 565 and 555); a 5- or 6-bit channel is widened by
// repeating its top bits.
uint32_t FramePixelToXrgb(const uint8_t* pixel, const DDPixelFormat& format);
// Converts count frame pixels of one row to 0xFFRRGGBB words, with the
// formats' own loops at the level given (FramePixelToXrgb is their
// reference).
void ConvertFrameRow(const uint8_t* pixels, const DDPixelFormat& format, int count, uint32_t* out,
    FrameKernelLevel level = BestFrameKernelLevel());
// Writes window row `row` of the placement's part [left, right) as
// 0xFFRRGGBB words into out (out[0] is column left), in one pass: each
// frame pixel is read where the columns show it and widened on the way.
void ConvertPlacedRow(const DDFrame& frame, const FramePlacement& place, int row, int left, int right,
    uint32_t* out, FrameKernelLevel level = BestFrameKernelLevel());

// Shows frames through the window's own surface, which SDL hands to the
// display server without a renderer (on X11 through shared memory): the
// cheap way for a frame drawn in memory. Only the rectangles that changed
// are copied and sent; the black bars around a full-screen frame only when
// they are painted (a new surface, or the window exposed). Main thread only.
class SdlSurfacePresenter {
public:
    explicit SdlSurfacePresenter(SDL_Window* window);
    ~SdlSurfacePresenter();
    SdlSurfacePresenter(const SdlSurfacePresenter&) = delete;
    SdlSurfacePresenter& operator=(const SdlSurfacePresenter&) = delete;

    // Copies the changed part of the frame (null: all of it) into the
    // window's surface and shows it. GFX_ERR_SURFACE_LOST when the window
    // has no surface.
    GfxResult Present(const DDFrame& frame, const DDRect* changed);
    // Where the last frame went.
    const FramePlacement& GetPlacement() const { return mPlace; }
    // The instruction level of the conversion (held to what the CPU runs):
    // the best one unless set lower.
    void SetKernelLevel(FrameKernelLevel level) { mLevel = level; }

private:
    static int WatchEvent(void* presenter, SDL_Event* event);

    SDL_Window* mWindow;
    uint32_t mWindowId;
    FrameKernelLevel mLevel = BestFrameKernelLevel();
    // The window's pixels were lost (exposed): everything is painted and
    // sent again. Set where events are pumped or pushed.
    std::atomic<bool> mExposed { false };
    SDL_Surface* mSurface = nullptr; // the surface the placement was made for
    int mSurfaceWidth = 0;
    int mSurfaceHeight = 0;
    int mFrameWidth = 0;
    int mFrameHeight = 0;
    bool mFullScreen = false;
    FramePlacement mPlace;
    FrameColumns mColumns; // mPlace's, for the row loops
    std::vector<uint32_t> mRow; // one converted row for surfaces of another format
};

} // namespace Kolvi
