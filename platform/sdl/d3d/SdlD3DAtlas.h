#pragma once

#include <map>
#include <utility>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace Kolvi {

// Pages of SDL textures that many small device textures share: the pieces
// of one image, and of many, draw from one SDL texture and so in few calls.
// Each place has a border of one texel around it that repeats the texture's
// edge, so that filtering at the edge sees the edge texel as clamping does.
// Owner thread only.
class SdlD3DAtlas {
public:
    struct Slot {
        int mPage = -1; // -1: none
        int mX = 0; // the texture's first texel in the page
        int mY = 0;
        int mWidth = 0;
        int mHeight = 0;
    };

    SdlD3DAtlas() = default;
    SdlD3DAtlas(const SdlD3DAtlas&) = delete;
    SdlD3DAtlas& operator=(const SdlD3DAtlas&) = delete;

    // A place for a width x height texture in pages of side x side texels;
    // false when it does not fit a page (or no page can be made).
    bool Allocate(SDL_Renderer* renderer, int side, int width, int height, Slot& slot);
    void Free(const Slot& slot);
    SDL_Texture* Page(int index) const;
    // Destroys the pages (the renderer still lives).
    void Destroy();
    // The renderer went, and the pages with it.
    void Forget();
    int PageCount() const { return static_cast<int>(mPages.size()); }

private:
    struct Shelf {
        int mY = 0;
        int mHeight = 0;
        int mUsed = 0; // width taken from the left
    };
    struct PageInfo {
        SDL_Texture* mTexture = nullptr;
        std::vector<Shelf> mShelves;
        int mBottom = 0; // height taken by shelves
    };

    bool Place(PageInfo& page, int side, int width, int height, int& x, int& y);

    std::vector<PageInfo> mPages;
    // Places given back, by size, for the next texture of that size.
    std::map<std::pair<int, int>, std::vector<Slot>> mFree;
};

} // namespace Kolvi
