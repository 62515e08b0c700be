// Frame rows converted to 0xFFRRGGBB words and written, placed and scaled,
// into the window's surface; only what changed is sent.

#include "platform/sdl/present/SdlSurfacePresenter.h"

#include "platform/gfx/PixelBits.h"
#include "platform/gfx/SurfaceMemory.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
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

// 5 and 6 bits widened by repeating their top bits, as WidenChannel does.
inline uint32_t Widen5(uint32_t v)
{
    return (v << 3) | (v >> 2);
}

inline uint32_t Widen6(uint32_t v)
{
    return (v << 2) | (v >> 4);
}

uint32_t Pixel565(const uint8_t* pixel)
{
    uint16_t v;
    std::memcpy(&v, pixel, 2);
    return 0xFF000000u | Widen5(v >> 11) << 16 | Widen6((v >> 5) & 63) << 8 | Widen5(v & 31);
}

uint32_t Pixel555(const uint8_t* pixel)
{
    uint16_t v;
    std::memcpy(&v, pixel, 2);
    return 0xFF000000u | Widen5((v >> 10) & 31) << 16 | Widen5((v >> 5) & 31) << 8 | Widen5(v & 31);
}

uint32_t PixelX888(const uint8_t* pixel)
{
    uint32_t v;
    std::memcpy(&v, pixel, 4);
    return 0xFF000000u | v;
}

bool IsX888(const DDPixelFormat& format)
{
    return format.mBitCount == 32 && format.mRedMask == 0xFF0000 && format.mGreenMask == 0xFF00
        && format.mBlueMask == 0xFF;
}

template <typename Convert>
void ConvertRun(const uint8_t* pixels, int bytes, int count, uint32_t* out, Convert convert)
{
    for (int i = 0; i < count; ++i)
        out[i] = convert(pixels + static_cast<size_t>(i) * bytes);
}

} // namespace

void ConvertFrameRow(const uint8_t* pixels, const DDPixelFormat& format, int count, uint32_t* out)
{
    if (format == DDPixelFormat::R5G6B5()) {
        ConvertRun(pixels, 2, count, out, [](const uint8_t* pixel) { return Pixel565(pixel); });
    } else if (format == DDPixelFormat::X1R5G5B5()) {
        ConvertRun(pixels, 2, count, out, [](const uint8_t* pixel) { return Pixel555(pixel); });
    } else if (IsX888(format)) {
        ConvertRun(pixels, 4, count, out, [](const uint8_t* pixel) { return PixelX888(pixel); });
    } else {
        ConvertRun(pixels, format.BytesPerPixel(), count, out,
            [&format](const uint8_t* pixel) { return FramePixelToXrgb(pixel, format); });
    }
}

void ConvertPlacedRow(const DDFrame& frame, const FramePlacement& place, int row, int left, int right,
    uint32_t* out, std::vector<uint32_t>& scratch)
{
    if (left >= right)
        return;
    const int bytes = frame.mFormat.BytesPerPixel();
    const uint8_t* source = frame.mPixels + static_cast<size_t>(place.mRows[static_cast<size_t>(row)]) * frame.mPitch;
    if (place.mColumnsUnscaled) {
        ConvertFrameRow(source + static_cast<size_t>(left) * bytes, frame.mFormat, right - left, out);
        return;
    }
    const int* columns = place.mColumns.data();
    if (IsX888(frame.mFormat)) {
        // 32-bit pixels only gain their alpha: gathered straight from the
        // row, one pass where the spread below takes two.
        const auto* row = reinterpret_cast<const uint32_t*>(source);
        for (int c = left; c < right; ++c) {
            uint32_t pixel;
            std::memcpy(&pixel, row + columns[c], 4);
            out[c - left] = 0xFF000000u | pixel;
        }
        return;
    }
    // The source columns the part shows, converted once in one plain run
    // (which the compiler vectorises), then spread: cheaper than converting
    // pixel by pixel as they are spread.
    const int first = columns[left];
    const int last = columns[right - 1];
    scratch.resize(static_cast<size_t>(last - first + 1));
    ConvertFrameRow(source + static_cast<size_t>(first) * bytes, frame.mFormat, last - first + 1, scratch.data());
    const uint32_t* converted = scratch.data() - first;
    for (int c = left; c < right; ++c)
        out[c - left] = converted[columns[c]];
}

SdlSurfacePresenter::SdlSurfacePresenter(SDL_Window* window)
    : mWindow(window)
{
}

GfxResult SdlSurfacePresenter::Present(const DDFrame& frame, const DDRect* changed)
{
    if (frame.mFormat.mBitCount != 32 && frame.mFormat.mBitCount != 16)
        return GFX_ERR_INVALID_PIXEL_FORMAT;
    SDL_Surface* surface = SDL_GetWindowSurface(mWindow);
    if (surface == nullptr || surface->w <= 0 || surface->h <= 0)
        return GFX_ERR_SURFACE_LOST;
    bool whole = changed == nullptr;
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
        const bool xrgb = IsXrgbSurface(surface);
        const int width = area.mRight - area.mLeft;
        if (!xrgb)
            mRow.resize(static_cast<size_t>(width));
        auto* pixels = static_cast<uint8_t*>(surface->pixels);
        const uint8_t* lastSource = nullptr;
        uint32_t* lastRow = nullptr;
        for (int r = area.mTop; r < area.mBottom; ++r) {
            uint8_t* destRow = pixels + static_cast<size_t>(mPlace.mY + r) * surface->pitch;
            const uint8_t* source
                = frame.mPixels + static_cast<size_t>(mPlace.mRows[static_cast<size_t>(r)]) * frame.mPitch;
            if (xrgb) {
                auto* dest = reinterpret_cast<uint32_t*>(destRow) + mPlace.mX + area.mLeft;
                if (source == lastSource) {
                    // A row shown twice is copied from the one above.
                    std::memcpy(dest, lastRow, static_cast<size_t>(width) * 4);
                } else {
                    ConvertPlacedRow(frame, mPlace, r, area.mLeft, area.mRight, dest, mScratch);
                }
                lastSource = source;
                lastRow = dest;
            } else {
                ConvertPlacedRow(frame, mPlace, r, area.mLeft, area.mRight, mRow.data(), mScratch);
                SDL_ConvertPixels(width, 1, SDL_PIXELFORMAT_ARGB8888, mRow.data(), width * 4,
                    surface->format->format,
                    destRow + static_cast<size_t>(mPlace.mX + area.mLeft) * surface->format->BytesPerPixel,
                    surface->pitch);
            }
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
    }

    int result;
    if (whole) {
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
