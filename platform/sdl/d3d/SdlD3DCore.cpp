#include "platform/sdl/d3d/SdlD3DCore.h"

#include "platform/gfx/PixelBits.h"
#include "platform/sdl/present/SdlDDScreen.h"
#include "platform/sdl/d3d/SdlPrimitiveBatch.h"

#include <SDL.h>

#include <bit>

namespace Kolvi {

namespace {

bool ReadTargetPixels(SDL_Renderer* renderer, SDL_Texture* texture, const DDRect& rect,
    const DDSurfaceMemory& memory, std::vector<uint32_t>& scratch)
{
    const int w = rect.Width();
    const int h = rect.Height();
    const DDPixelFormat& f = memory.mFormat;
    const int bytes = f.BytesPerPixel();
    const uint32_t own = SdlSurfaceFormat(f);
    const bool direct = own == SDL_PIXELFORMAT_RGB565 || own == SDL_PIXELFORMAT_RGB555;
    if (!direct)
        scratch.resize(static_cast<size_t>(w) * h);
    {
        SdlTargetBinding binding(renderer, texture, memory.mWidth, memory.mHeight);
        const SDL_Rect area { rect.mLeft, rect.mTop, w, h };
        uint8_t* first = memory.mPixels + static_cast<size_t>(rect.mTop) * memory.mPitch
            + static_cast<size_t>(rect.mLeft) * bytes;
        // A 16-bit surface takes SDL's own conversion, which cuts each
        // channel to its top bits.
        const int read = !binding.IsBound() ? -1
            : direct                        ? SDL_RenderReadPixels(renderer, &area, own, first, memory.mPitch)
                     : SDL_RenderReadPixels(renderer, &area, SDL_PIXELFORMAT_ARGB8888, scratch.data(), w * 4);
        if (read != 0)
            return false;
    }
    if (direct)
        return true;
    const PixelChannels channels(f.mRedMask, f.mGreenMask, f.mBlueMask);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = memory.mPixels + static_cast<size_t>(rect.mTop + y) * memory.mPitch
            + static_cast<size_t>(rect.mLeft) * bytes;
        const uint32_t* in = scratch.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            WriteRawPixel(row + x * bytes, bytes, channels.FromArgb(in[x]));
    }
    return true;
}

bool UploadTargetPixels(SDL_Renderer* renderer, SDL_Texture* texture, const DDSurfaceMemory& memory,
    std::vector<uint32_t>& scratch)
{
    const int w = memory.mWidth;
    const int h = memory.mHeight;
    SDL_RenderFlush(renderer);
    const uint32_t own = SdlSurfaceFormat(memory.mFormat);
    // A 16-bit texture takes the values as they are (SDL widens them as it
    // does for the screen, where it keeps them in 8 bits).
    if (own == SDL_PIXELFORMAT_RGB565 || own == SDL_PIXELFORMAT_RGB555)
        return SDL_UpdateTexture(texture, nullptr, memory.mPixels, memory.mPitch) == 0;
    const int bytes = memory.mFormat.BytesPerPixel();
    scratch.resize(static_cast<size_t>(w) * h);
    const DDPixelFormat& f = memory.mFormat;
    const PixelChannels channels(f.mRedMask, f.mGreenMask, f.mBlueMask);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = memory.mPixels + static_cast<size_t>(y) * memory.mPitch;
        uint32_t* out = scratch.data() + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
            out[x] = channels.OpaqueArgb(ReadRawPixel(row + x * bytes, bytes));
    }
    return SDL_UpdateTexture(texture, nullptr, scratch.data(), w * 4) == 0;
}

} // namespace

uint32_t SdlSurfaceFormat(const DDPixelFormat& format)
{
    if (format == DDPixelFormat::R5G6B5())
        return SDL_PIXELFORMAT_RGB565;
    if (format == DDPixelFormat::X1R5G5B5())
        return SDL_PIXELFORMAT_RGB555;
    if (format.mBitCount == 32 && (format.mFlags & PIXEL_FORMAT_RGB) != 0 && format.mRedMask == 0xFF0000
        && format.mGreenMask == 0xFF00 && format.mBlueMask == 0xFF)
        return SDL_PIXELFORMAT_ARGB8888;
    return 0;
}

uint32_t SdlTargetTextureFormat(const DDPixelFormat& format)
{
    const uint32_t own = SdlSurfaceFormat(format);
    if (own == SDL_PIXELFORMAT_RGB565 || own == SDL_PIXELFORMAT_RGB555)
        return own;
    return SDL_PIXELFORMAT_ARGB8888;
}

SdlChannelWidths::SdlChannelWidths(const DDPixelFormat& format)
{
    const uint32_t sdlFormat = SdlSurfaceFormat(format);
    if (sdlFormat != SDL_PIXELFORMAT_RGB565 && sdlFormat != SDL_PIXELFORMAT_RGB555)
        return;
    mIdentity = false;
    const uint32_t masks[3] = { format.mRedMask, format.mGreenMask, format.mBlueMask };
    for (int c = 0; c < 3; ++c) {
        mMasks[c] = masks[c];
        mShifts[c] = std::countr_zero(masks[c]);
        mBits[c] = std::popcount(masks[c]);
        // SDL widens the values when it shows a surface of the format: ask
        // it, so that both say the same.
        const int values = 1 << mBits[c];
        std::vector<uint16_t> in(static_cast<size_t>(values));
        std::vector<uint32_t> out(static_cast<size_t>(values));
        for (int v = 0; v < values; ++v)
            in[static_cast<size_t>(v)] = static_cast<uint16_t>(static_cast<uint32_t>(v) << mShifts[c]);
        if (SDL_ConvertPixels(
                values, 1, sdlFormat, in.data(), values * 2, SDL_PIXELFORMAT_ARGB8888, out.data(), values * 4)
            != 0) {
            for (int v = 0; v < values; ++v)
                mShown[c][v]
                    = static_cast<uint8_t>(WidenChannel(static_cast<uint32_t>(v) << mShifts[c], masks[c]));
            continue;
        }
        for (int v = 0; v < values; ++v)
            mShown[c][v] = static_cast<uint8_t>(out[static_cast<size_t>(v)] >> (16 - 8 * c));
    }
}

uint32_t SdlChannelWidths::Show(uint32_t value) const
{
    if (mIdentity)
        return 0xFF000000u | (value & 0xFFFFFFu);
    uint32_t argb = 0xFF000000u;
    for (int c = 0; c < 3; ++c)
        argb |= static_cast<uint32_t>(mShown[c][(value & mMasks[c]) >> mShifts[c]]) << (16 - 8 * c);
    return argb;
}

uint32_t SdlChannelWidths::Keep(uint32_t argb) const
{
    if (mIdentity)
        return argb;
    uint32_t out = argb & 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        const uint32_t channel = (argb >> (16 - 8 * c)) & 0xFF;
        out |= static_cast<uint32_t>(mShown[c][channel >> (8 - mBits[c])]) << (16 - 8 * c);
    }
    return out;
}

bool SdlD3DCore::IsNative(const DDPixelFormat& format) const
{
    const uint32_t own = SdlSurfaceFormat(format);
    if (own == SDL_PIXELFORMAT_RGB565)
        return mNative565;
    if (own == SDL_PIXELFORMAT_RGB555)
        return mNative555;
    return own == SDL_PIXELFORMAT_ARGB8888;
}

void SdlD3DCore::Enlist(SdlRendererUser* user)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mUsers.insert(user);
}

void SdlD3DCore::Delist(SdlRendererUser* user)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mUsers.erase(user);
}

void SdlD3DCore::FlushBatch()
{
    if (mBatching != nullptr)
        mBatching->Flush();
}

bool SdlD3DCore::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch)
{
    FlushBatch();
    return SDL_UpdateTexture(texture, rect, pixels, pitch) == 0;
}

bool SdlD3DCore::ReadTarget(
    SDL_Texture* texture, const DDRect& rect, const DDSurfaceMemory& memory, std::vector<uint32_t>& scratch)
{
    FlushBatch();
    if (!ReadTargetPixels(mRenderer, texture, rect, memory, scratch))
        return false;
    ++mLedger->mReadBacks;
    return true;
}

bool SdlD3DCore::UploadTarget(SDL_Texture* texture, const DDSurfaceMemory& memory, std::vector<uint32_t>& scratch)
{
    FlushBatch();
    ++mLedger->mWholeUploads;
    return UploadTargetPixels(mRenderer, texture, memory, scratch);
}

void SdlD3DCore::Lost()
{
    std::vector<std::shared_ptr<void>> dropped;
    std::lock_guard<std::mutex> lock(mMutex);
    for (SdlRendererUser* user : mUsers)
        user->RendererGone(dropped);
    mPending.clear();
    mPendingSlots.clear();
    mAtlas.Forget();
    mGLCopy.Drop();
    mBatching = nullptr;
    mRenderer = nullptr;
    mScreen = nullptr;
    mDropHook = 0;
}

void SdlD3DCore::DestroyPending()
{
    std::vector<SDL_Texture*> pending;
    std::vector<SdlD3DAtlas::Slot> slots;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        pending.swap(mPending);
        slots.swap(mPendingSlots);
    }
    if (mRenderer == nullptr)
        return;
    if (!pending.empty())
        FlushBatch();
    for (SDL_Texture* texture : pending)
        SDL_DestroyTexture(texture);
    for (const SdlD3DAtlas::Slot& slot : slots)
        mAtlas.Free(slot);
}

void SdlD3DCore::Release(SDL_Texture* texture)
{
    if (texture == nullptr || mRenderer == nullptr)
        return;
    if (OnOwner()) {
        FlushBatch();
        SDL_DestroyTexture(texture);
    } else {
        std::lock_guard<std::mutex> lock(mMutex);
        mPending.push_back(texture);
    }
}

void SdlD3DCore::Release(const SdlD3DAtlas::Slot& slot)
{
    if (slot.mPage < 0 || mRenderer == nullptr)
        return;
    // A freed place is only taken again by an upload, which draws what waits
    // first: the waiting primitives still see the old texels.
    if (OnOwner()) {
        mAtlas.Free(slot);
    } else {
        std::lock_guard<std::mutex> lock(mMutex);
        mPendingSlots.push_back(slot);
    }
}

SdlD3DCore::~SdlD3DCore()
{
    if (mScreen != nullptr && mDropHook != 0 && OnOwner())
        mScreen->RemoveRendererDropHook(mDropHook);
    if (OnOwner()) {
        DestroyPending();
        if (mRenderer != nullptr)
            mAtlas.Destroy();
    }
}

SdlTargetBinding::SdlTargetBinding(SDL_Renderer* renderer, SDL_Texture* target, int width, int height)
    : mRenderer(renderer)
    , mPrevious(SDL_GetRenderTarget(renderer))
{
    mBound = SDL_SetRenderTarget(renderer, target) == 0;
    const SDL_Rect clip { 0, 0, width, height };
    if (mBound)
        SDL_RenderSetClipRect(renderer, &clip);
}

SdlTargetBinding::~SdlTargetBinding()
{
    if (mBound)
        SDL_RenderSetClipRect(mRenderer, nullptr);
    SDL_SetRenderTarget(mRenderer, mPrevious);
}

} // namespace Kolvi
