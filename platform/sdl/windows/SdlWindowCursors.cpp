// The window system's mouse cursors: system shapes, black-and-white masks and
// colour images made into SDL cursors, and the one shown.

#include "platform/sdl/windows/SdlWindowSystem.h"

#include "platform/sdl/windows/SdlPixelSurface.h"

#include <algorithm>
#include <vector>

namespace Kolvi {

namespace {

// Owns the SDL cursor and frees it on destruction. It keeps a reference to the window system and
// calls it from the destructor, so the system must outlive each cursor it made.
class SdlCursor : public Cursor {
public:
    SdlCursor(SdlWindowSystem& system, SDL_Cursor* cursor)
        : mSystem(system)
        , mCursor(cursor)
    {
    }
    ~SdlCursor() override
    {
        // The system keeps a plain pointer to the current cursor, which would dangle after this.
        mSystem.ForgetCursor(this);
        // If this cursor is the active one, SDL is switched to its default before the handle is
        // freed.
        if (SDL_GetCursor() == mCursor)
            SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(mCursor);
    }
    SDL_Cursor* Handle() const { return mCursor; }

private:
    SdlWindowSystem& mSystem;
    SDL_Cursor* mCursor;
};

SDL_SystemCursor ToSdl(SystemCursor shape)
{
    switch (shape) {
    case SYSTEM_CURSOR_IBEAM:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case SYSTEM_CURSOR_NO:
        return SDL_SYSTEM_CURSOR_NO;
    case SYSTEM_CURSOR_SIZEALL:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case SYSTEM_CURSOR_SIZENESW:
        return SDL_SYSTEM_CURSOR_SIZENESW;
    case SYSTEM_CURSOR_SIZENS:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case SYSTEM_CURSOR_SIZENWSE:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SYSTEM_CURSOR_SIZEWE:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case SYSTEM_CURSOR_WAIT:
        return SDL_SYSTEM_CURSOR_WAIT;
    case SYSTEM_CURSOR_HAND:
        return SDL_SYSTEM_CURSOR_HAND;
    // A shape not listed above falls back to the arrow.
    case SYSTEM_CURSOR_ARROW:
    default:
        return SDL_SYSTEM_CURSOR_ARROW;
    }
}

} // namespace

// Called by the cursor's destructor. Only the address is compared, and a different current cursor
// stays in place.
void SdlWindowSystem::ForgetCursor(Cursor* cursor)
{
    if (mCurrentCursor == cursor)
        mCurrentCursor = nullptr;
}

// Returns null until video has been started; it does not start it. The origin and shape are
// recorded on the result, so the cursor can still be told apart later.
std::unique_ptr<Cursor> SdlWindowSystem::CreateSystemCursor(SystemCursor shape)
{
    if (!mVideoStarted)
        return nullptr;
    SDL_Cursor* cursor = SDL_CreateSystemCursor(ToSdl(shape));
    if (cursor == nullptr)
        return nullptr;
    auto result = std::make_unique<SdlCursor>(*this, cursor);
    result->mOrigin = CURSOR_ORIGIN_SYSTEM;
    result->mSystemCursor = shape;
    return result;
}

std::unique_ptr<Cursor> SdlWindowSystem::CreateMonochromeCursor(
    const uint8_t* andMask, const uint8_t* xorMask, int width, int height, int hotX, int hotY)
{
    // Rows must fill whole bytes, as the masks are handled eight pixels at a time. Each mask must
    // hold width / 8 * height bytes: 128 for a 32 by 32 cursor.
    if (!mVideoStarted || andMask == nullptr || xorMask == nullptr || width <= 0 || height <= 0
        || width % 8 != 0 || width > 256 || height > 256)
        return nullptr;
    // Windows: AND 1 XOR 0 transparent, 0/0 black, 0/1 white, 1/1 inverted.
    // SDL: mask 0 data 0 transparent, 1/1 black, 1/0 white, 0/1 inverted.
    const size_t bytes = static_cast<size_t>(width / 8) * static_cast<size_t>(height);
    std::vector<uint8_t> data(bytes);
    std::vector<uint8_t> mask(bytes);
    // Whole bytes are converted at once. AND 0xF0 with XOR 0x3C gives mask 0x0F and data 0x33:
    // from the left, two pixels each of transparent, inverted, white and black.
    for (size_t i = 0; i < bytes; ++i) {
        mask[i] = static_cast<uint8_t>(~andMask[i]);
        data[i] = static_cast<uint8_t>(~(andMask[i] ^ xorMask[i]));
    }
    // SDL refuses a hot spot outside the image, so it is clamped to the last pixel. DescribeImage
    // below still receives the values the caller passed.
    SDL_Cursor* cursor = SDL_CreateCursor(data.data(), mask.data(), width, height,
        std::clamp(hotX, 0, width - 1), std::clamp(hotY, 0, height - 1));
    if (cursor == nullptr)
        return nullptr;
    auto result = std::make_unique<SdlCursor>(*this, cursor);
    result->DescribeImage(CURSOR_ORIGIN_MONOCHROME, width, height, hotX, hotY);
    return result;
}

std::unique_ptr<Cursor> SdlWindowSystem::CreateColorCursor(
    const uint32_t* pixels, int width, int height, int hotX, int hotY)
{
    if (!mVideoStarted)
        return nullptr;
    SDL_Surface* surface = SurfaceFromPixels(pixels, width, height);
    if (surface == nullptr)
        return nullptr;
    SDL_Cursor* cursor
        = SDL_CreateColorCursor(surface, std::clamp(hotX, 0, width - 1), std::clamp(hotY, 0, height - 1));
    // SDL's cursor has its own copy of the image, so the surface is freed here, before the null
    // check, and neither path leaks it.
    SDL_FreeSurface(surface);
    if (cursor == nullptr)
        return nullptr;
    auto result = std::make_unique<SdlCursor>(*this, cursor);
    result->DescribeImage(CURSOR_ORIGIN_COLOR, width, height, hotX, hotY);
    return result;
}

// The cursor is remembered but not owned, even while video is not started. Null hides the pointer.
void SdlWindowSystem::SetCursor(Cursor* cursor)
{
    mCurrentCursor = cursor;
    if (!mVideoStarted)
        return;
    if (cursor == nullptr) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    // The cast relies on the cursor having been made by one of this system's Create functions.
    SDL_SetCursor(static_cast<SdlCursor*>(cursor)->Handle());
    // Needed after an earlier null cursor, which left the pointer hidden.
    SDL_ShowCursor(SDL_ENABLE);
}

} // namespace Kolvi
