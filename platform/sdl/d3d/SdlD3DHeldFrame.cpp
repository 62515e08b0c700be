/*
 * Keeps pixels that are newer than a surface's memory in a renderer texture, beside a list of the
 * rectangles where they are newer. Copies add to that list and a whole-texture trade resets it;
 * WriteTo later walks it to bring the memory up to date. Once the renderer is gone the texture
 * pointer is null, so Fits and WriteTo answer false.
 */
#include "platform/sdl/d3d/SdlD3DHeldFrame.h"

#include <SDL.h>

#include <utility>

// A held frame's texture: copied into, traded whole, and read into memory.

namespace Kolvi {

namespace {

// The most separate rectangles a held frame keeps before a copy takes the
// memory path instead.
constexpr size_t kMaxHeldRects = 16;

} // namespace

SdlD3DHeldFrame::SdlD3DHeldFrame(std::shared_ptr<SdlD3DCore> core, int width, int height, uint32_t format)
    : mCore(std::move(core))
    , mWidth(width)
    , mHeight(height)
    , mFormat(format)
{
    mTexture = mCore->MakeTexture(format, SDL_TEXTUREACCESS_TARGET, width, height);
    if (mTexture != nullptr)
        SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);
    mCore->Enlist(this);
}

SdlD3DHeldFrame::~SdlD3DHeldFrame()
{
    mCore->Delist(this);
    mCore->Release(mTexture);
}

SDL_Renderer* SdlD3DHeldFrame::GetRenderer() const
{
    return mTexture != nullptr ? mCore->Renderer() : nullptr;
}

bool SdlD3DHeldFrame::Fits(int width, int height, uint32_t format) const
{
    // A full list refuses even a matching picture: with 16 rectangles held the answer is false,
    // which bounds the reads WriteTo makes.
    return mTexture != nullptr && mWidth == width && mHeight == height && mFormat == format
        && mRects.size() < kMaxHeldRects;
}

void SdlD3DHeldFrame::AddRect(const DDRect& rect)
{
    // A rectangle over the whole frame replaces the list: in a 640x480 frame, {0, 0, 640, 480}
    // leaves one entry. Otherwise a rectangle is skipped when a single kept one contains it, so
    // partial overlaps stay.
    if (rect.mLeft == 0 && rect.mTop == 0 && rect.mRight == mWidth && rect.mBottom == mHeight)
        mRects.clear();
    for (const DDRect& kept : mRects) {
        if (kept.mLeft <= rect.mLeft && kept.mTop <= rect.mTop && kept.mRight >= rect.mRight
            && kept.mBottom >= rect.mBottom)
            return;
    }
    mRects.push_back(rect);
}

bool SdlD3DHeldFrame::WriteTo(const DDSurfaceMemory& memory)
{
    if (mTexture == nullptr || !mCore->Alive() || !mCore->OnOwner() || memory.mWidth != mWidth
        || memory.mHeight != mHeight)
        return false;
    std::vector<uint32_t> pixels;
    // An empty list succeeds without a read; the first failed read ends the walk with false.
    for (const DDRect& rect : mRects) {
        if (!mCore->ReadTarget(mTexture, rect, memory, pixels))
            return false;
    }
    return true;
}

bool SdlD3DHeldFrame::Within(const DDRect& area) const
{
    for (const DDRect& rect : mRects) {
        if (rect.mLeft < area.mLeft || rect.mTop < area.mTop || rect.mRight > area.mRight
            || rect.mBottom > area.mBottom)
            return false;
    }
    return true;
}

bool SdlD3DHeldFrame::CopyIn(SDL_Texture* picture, const DDRect& from, const DDRect& to)
{
    const SDL_Rect source { from.mLeft, from.mTop, from.Width(), from.Height() };
    const SDL_Rect place { to.mLeft, to.mTop, to.Width(), to.Height() };
    if (!mCore->CopyOnto(mTexture, mWidth, mHeight, picture, source, place))
        return false;
    // Recorded after the copy succeeded, since WriteTo would otherwise read back texels that were
    // never copied in.
    AddRect(to);
    return true;
}

void SdlD3DHeldFrame::TakeWhole(SDL_Texture*& texture)
{
    // The size and format fields do not change here, so the texture traded in must match them.
    std::swap(mTexture, texture);
    mRects.assign(1, DDRect { 0, 0, mWidth, mHeight });
}

void SdlD3DHeldFrame::RendererGone(std::vector<std::shared_ptr<void>>&)
{
    mTexture = nullptr;
}

} // namespace Kolvi
