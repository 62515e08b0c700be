#pragma once

#include "platform/sdl/d3d/SdlD3DCore.h"
#include "platform/sdl/present/SdlHeldFrame.h"

#include <cstdint>
#include <memory>
#include <vector>

// The held frame the 3D device over SDL's renderer copies its pictures into.

namespace Kolvi {

// A surface's newer pixels in a target texture of the surface's size and
// format; the rectangles the device copied in are the ones newer than the
// memory.
class SdlD3DHeldFrame : public SdlHeldFrame, public SdlRendererUser {
public:
    SdlD3DHeldFrame(std::shared_ptr<SdlD3DCore> core, int width, int height, uint32_t format);
    ~SdlD3DHeldFrame() override;

    SDL_Renderer* GetRenderer() const override;
    SDL_Texture* GetTexture() const override { return mTexture; }
    const SdlD3DCore* GetCore() const { return mCore.get(); }
    // Whether the frame can take a copy of a picture of the size and format.
    bool Fits(int width, int height, uint32_t format) const;
    bool WriteTo(const DDSurfaceMemory& memory) override;
    bool Within(const DDRect& area) const override;

    // Copies from of the picture onto to of the frame (the same size).
    bool CopyIn(SDL_Texture* picture, const DDRect& from, const DDRect& to);
    // Takes a whole picture by trading textures with its owner (who gets
    // this frame's old one).
    void TakeWhole(SDL_Texture*& texture);
    void RendererGone(std::vector<std::shared_ptr<void>>& dropped) override;

private:
    void AddRect(const DDRect& rect);

    std::shared_ptr<SdlD3DCore> mCore;
    SDL_Texture* mTexture = nullptr;
    int mWidth;
    int mHeight;
    uint32_t mFormat;
    std::vector<DDRect> mRects;
};

} // namespace Kolvi
