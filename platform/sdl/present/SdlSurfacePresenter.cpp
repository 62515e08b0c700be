// Frame rows converted to 0xFFRRGGBB words and written, placed and scaled,
// into the window's surface; only what changed is sent.

#include "platform/sdl/present/SdlSurfacePresenter.h"

#include "platform/gfx/PixelBits.h"
#include "platform/gfx/SurfaceMemory.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace Kolvi {

namespace {

bool IsXrgbSurface(const SDL_Surface* surface)
{
    const uint32_t format = surface->format->format;
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

// Black around the placed frame; the frame's own area is written whole
// right after.
void FillBars(SDL_Surface* surface, const FramePlacement& place)
{
    const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
    const int right = place.mX + place.mWidth;
    const int bottom = place.mY + place.mHeight;
    const SDL_Rect bars[] = { { 0, 0, surface->w, place.mY }, { 0, bottom, surface->w, surface->h - bottom },
        { 0, place.mY, place.mX, place.mHeight }, { right, place.mY, surface->w - right, place.mHeight } };
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0)
            SDL_FillRect(surface, &bar, black);
    }
}

} // namespace

uint32_t FramePixelToXrgb(const uint8_t* pixel, const DDPixelFormat& format)
{
    if (format.mBitCount == 32) {
        uint32_t value;
        std::memcpy(&value, pixel, 4);
        return 0xFF000000u | (value & 0xFFFFFFu);
    }
    uint16_t value;
    std::memcpy(&value, pixel, 2);
    return 0xFF000000u | WidenChannel(value, format.mRedMask) << 16 | WidenChannel(value, format.mGreenMask) << 8
        | WidenChannel(value, format.mBlueMask);
}

namespace {

// The loops of the frame's format at the level, null for a format without
// loops of its own (converted pixel by pixel).
const FrameRowLoops* LoopsFor(const DDPixelFormat& format, FrameKernelLevel level)
{
    FrameRowFormat known;
    return FrameRowFormatOf(format, known) ? &GetFrameRowLoops(known, level) : nullptr;
}

// columns: the placement's, for the loops.
void PlaceRow(const DDFrame& frame, const FramePlacement& place, const FrameColumns& columns,
    const FrameRowLoops* loops, int row, int left, int right, uint32_t* out)
{
    if (left >= right)
        return;
    const int bytes = frame.mFormat.BytesPerPixel();
    const uint8_t* source = frame.mPixels + static_cast<size_t>(place.mRows[static_cast<size_t>(row)]) * frame.mPitch;
    if (place.mColumnsUnscaled) {
        if (loops != nullptr) {
            loops->mRun(out, source + static_cast<size_t>(left) * bytes, right - left);
        } else {
            for (int c = left; c < right; ++c)
                out[c - left] = FramePixelToXrgb(source + static_cast<size_t>(c) * bytes, frame.mFormat);
        }
        return;
    }
    if (loops != nullptr) {
        loops->mSpread(out, source, columns, left, right - left);
    } else {
        for (int c = left; c < right; ++c)
            out[c - left] = FramePixelToXrgb(
                source + static_cast<size_t>(place.mColumns[static_cast<size_t>(c)]) * bytes, frame.mFormat);
    }
}

} // namespace

void ConvertFrameRow(const uint8_t* pixels, const DDPixelFormat& format, int count, uint32_t* out,
    FrameKernelLevel level)
{
    if (const FrameRowLoops* loops = LoopsFor(format, level)) {
        loops->mRun(out, pixels, count);
        return;
    }
    const int bytes = format.BytesPerPixel();
    for (int i = 0; i < count; ++i)
        out[i] = FramePixelToXrgb(pixels + static_cast<size_t>(i) * bytes, format);
}

void ConvertPlacedRow(const DDFrame& frame, const FramePlacement& place, int row, int left, int right,
    uint32_t* out, FrameKernelLevel level)
{
    const FrameColumns columns(place.mColumns, frame.mWidth);
    PlaceRow(frame, place, columns, LoopsFor(frame.mFormat, level), row, left, right, out);
}

SdlSurfacePresenter::SdlSurfacePresenter(SDL_Window* window)
    : mWindow(window)
    , mWindowId(SDL_GetWindowID(window))
{
    SDL_AddEventWatch(WatchEvent, this);
}

SdlSurfacePresenter::~SdlSurfacePresenter()
{
    SDL_DelEventWatch(WatchEvent, this);
}

int SdlSurfacePresenter::WatchEvent(void* presenter, SDL_Event* event)
{
    auto* self = static_cast<SdlSurfacePresenter*>(presenter);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_EXPOSED
        && event->window.windowID == self->mWindowId)
        self->mExposed.store(true, std::memory_order_relaxed);
    return 1;
}

GfxResult SdlSurfacePresenter::Present(const DDFrame& frame, const DDRect* changed)
{
    if (frame.mFormat.mBitCount != 32 && frame.mFormat.mBitCount != 16)
        return GFX_ERR_INVALID_PIXEL_FORMAT;
    SDL_Surface* surface = SDL_GetWindowSurface(mWindow);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0)
        return GFX_ERR_SURFACE_LOST;
    bool whole = changed == nullptr;
    // The bars are sent only with the frame that paints them: a whole frame
    // otherwise sends its own place and nothing around it.
    bool bars = false;
    if (surface != mSurface || surface->w != mSurfaceWidth || surface->h != mSurfaceHeight
        || frame.mWidth != mFrameWidth || frame.mHeight != mFrameHeight || frame.mFullScreen != mFullScreen) {
        mSurface = surface;
        mSurfaceWidth = surface->w;
        mSurfaceHeight = surface->h;
        mFrameWidth = frame.mWidth;
        mFrameHeight = frame.mHeight;
        mFullScreen = frame.mFullScreen;
        // A new surface is written whole below: its pages are mapped at
        // once rather than fault one by one.
        if (surface->pixels != nullptr && surface->pitch > 0)
            PrefaultSurfaceMemory(
                surface->pixels, static_cast<size_t>(surface->pitch) * static_cast<size_t>(surface->h));
        // A full-screen frame keeps its proportions; a window shows the
        // frame stretched over all of it (the same size, as a rule).
        mPlace = FramePlacement::For(frame.mWidth, frame.mHeight, frame.mFullScreen, surface->w, surface->h);
        mColumns = FrameColumns(mPlace.mColumns, frame.mWidth);
        bars = true;
    }
    if (mExposed.exchange(false, std::memory_order_relaxed))
        bars = true;
    if (bars) {
        FillBars(surface, mPlace);
        whole = true;
    }

    DDRect area { 0, 0, mPlace.mWidth, mPlace.mHeight };
    if (!whole) {
        const DDRect cut { std::max(changed->mLeft, 0), std::max(changed->mTop, 0),
            std::min(changed->mRight, frame.mWidth), std::min(changed->mBottom, frame.mHeight) };
        const DDRect placed = mPlace.WindowRectOf(cut);
        area = { placed.mLeft - mPlace.mX, placed.mTop - mPlace.mY, placed.mRight - mPlace.mX,
            placed.mBottom - mPlace.mY };
    }
    if (area.mLeft < area.mRight && area.mTop < area.mBottom) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return GFX_ERR_SURFACE_LOST;
        const FrameRowLoops* loops = LoopsFor(frame.mFormat, mLevel);
        const bool xrgb = IsXrgbSurface(surface);
        const int width = area.mRight - area.mLeft;
        const int destBytes = surface->format->BytesPerPixel;
        if (!xrgb)
            mRow.resize(static_cast<size_t>(width));
        auto* pixels = static_cast<uint8_t*>(surface->pixels);
        int lastSourceRow = -1;
        const uint8_t* lastDest = nullptr;
        for (int r = area.mTop; r < area.mBottom; ++r) {
            uint8_t* dest = pixels + static_cast<size_t>(mPlace.mY + r) * surface->pitch
                + static_cast<size_t>(mPlace.mX + area.mLeft) * destBytes;
            const int sourceRow = mPlace.mRows[static_cast<size_t>(r)];
            if (sourceRow == lastSourceRow) {
                // A row shown twice is copied from the one above.
                std::memcpy(dest, lastDest, static_cast<size_t>(width) * destBytes);
            } else if (xrgb) {
                PlaceRow(frame, mPlace, mColumns, loops, r, area.mLeft, area.mRight, reinterpret_cast<uint32_t*>(dest));
            } else {
                PlaceRow(frame, mPlace, mColumns, loops, r, area.mLeft, area.mRight, mRow.data());
                SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_ARGB8888, mRow.data(), width * 4,
                    surface->format->format, dest, surface->pitch);
            }
            lastSourceRow = sourceRow;
            lastDest = dest;
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
    }

    int result;
    if (bars) {
        result = SDL_UpdateWindowSurface(mWindow);
    } else {
        const SDL_Rect rect { mPlace.mX + area.mLeft, mPlace.mY + area.mTop, area.mRight - area.mLeft,
            area.mBottom - area.mTop };
        result = rect.w > 0 && rect.h > 0 ? SDL_UpdateWindowSurfaceRects(mWindow, &rect, 1) : 0;
    }
    if (result != 0)
        return GFX_ERR_SURFACE_LOST;
    return GFX_OK;
}

} // namespace Kolvi
