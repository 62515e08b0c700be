#include "platform/sdl/d3d/SdlD3DAtlas.h"

#include <SDL.h>

// Atlas pages filled shelf by shelf, and places given back kept for the next
// texture of their size.

namespace Kolvi {

namespace {

// A texture takes at most this share of a page's side; bigger ones get SDL
// textures of their own.
constexpr int kLargestShare = 2;
// Shelf heights are rounded up to this, so that near sizes share shelves.
constexpr int kShelfStep = 8;

} // namespace

bool SdlD3DAtlas::Place(PageInfo& page, int side, int width, int height, int& x, int& y)
{
    for (Shelf& shelf : page.mShelves) {
        // A shelf much higher than the texture would waste the rest.
        if (shelf.mHeight >= height && shelf.mHeight <= height + height / 2 + kShelfStep
            && side - shelf.mUsed >= width) {
            x = shelf.mUsed;
            y = shelf.mY;
            shelf.mUsed += width;
            return true;
        }
    }
    const int shelfHeight = (height + kShelfStep - 1) / kShelfStep * kShelfStep;
    if (page.mBottom + shelfHeight > side)
        return false;
    page.mShelves.push_back({ page.mBottom, shelfHeight, width });
    x = 0;
    y = page.mBottom;
    page.mBottom += shelfHeight;
    return true;
}

bool SdlD3DAtlas::Allocate(SDL_Renderer* renderer, int side, int width, int height, Slot& slot)
{
    slot = Slot();
    const int paddedWidth = width + 2;
    const int paddedHeight = height + 2;
    if (side <= 0 || width < 1 || height < 1 || paddedWidth > side / kLargestShare
        || paddedHeight > side / kLargestShare)
        return false;
    auto free = mFree.find({ width, height });
    if (free != mFree.end() && !free->second.empty()) {
        slot = free->second.back();
        free->second.pop_back();
        return true;
    }
    int x = 0;
    int y = 0;
    for (size_t i = 0; i < mPages.size(); ++i) {
        if (Place(mPages[i], side, paddedWidth, paddedHeight, x, y)) {
            slot = { static_cast<int>(i), x + 1, y + 1, width, height };
            return true;
        }
    }
    PageInfo page;
    page.mTexture
        = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, side, side);
    if (page.mTexture == nullptr)
        return false;
    mPages.push_back(page);
    if (!Place(mPages.back(), side, paddedWidth, paddedHeight, x, y))
        return false;
    slot = { static_cast<int>(mPages.size()) - 1, x + 1, y + 1, width, height };
    return true;
}

void SdlD3DAtlas::Free(const Slot& slot)
{
    if (slot.mPage < 0 || slot.mPage >= static_cast<int>(mPages.size()))
        return;
    mFree[{ slot.mWidth, slot.mHeight }].push_back(slot);
}

SDL_Texture* SdlD3DAtlas::Page(int index) const
{
    return index >= 0 && index < static_cast<int>(mPages.size()) ? mPages[static_cast<size_t>(index)].mTexture
                                                                 : nullptr;
}

void SdlD3DAtlas::Destroy()
{
    for (PageInfo& page : mPages) {
        if (page.mTexture != nullptr)
            SDL_DestroyTexture(page.mTexture);
    }
    Forget();
}

void SdlD3DAtlas::Forget()
{
    mPages.clear();
    mFree.clear();
}

} // namespace Kolvi
