#include "platform/sdl/d3d/SdlPrimitiveBatch.h"

#include "platform/sdl/d3d/SdlD3DTexture.h"

#include <algorithm>
#include <cmath>

// A device's primitives held back and drawn together, under the core's
// order rule.

namespace Kolvi {

namespace {

// The most copies a batch holds back.
constexpr size_t kMaxHeldCopies = 256;

} // namespace

SdlPrimitiveBatch::SdlPrimitiveBatch(SdlD3DCore& core)
    : mCore(core)
{
}

SdlPrimitiveBatch::~SdlPrimitiveBatch()
{
    // What is held is not drawn: the target goes with the device.
    if (mCore.OnOwner() && mCore.Alive())
        mCore.LetGo(*this);
}

GfxResult SdlPrimitiveBatch::Open(
    SDL_Texture* target, SDL_Texture* texture, SDL_BlendMode blend, SDL_ScaleMode scale, const SDL_Rect& clip)
{
    // The core holds this batch while it is open.
    if (mOpen && mTarget == target && mTexture == texture && mBlend == blend && SDL_RectEquals(&mClip, &clip)
        && (texture == nullptr || mScale == scale))
        return GFX_OK;
    // Before the states change: the held primitives keep theirs.
    mCore.LandHeld();
    if (texture != nullptr) {
        SDL_ScaleMode current = SDL_ScaleModeNearest;
        SDL_GetTextureScaleMode(texture, &current);
        if (current != scale) {
            // Draws made with this texture keep the filter they were made
            // with.
            SDL_RenderFlush(mCore.Renderer());
            SDL_SetTextureScaleMode(texture, scale);
        }
        if (SDL_SetTextureBlendMode(texture, blend) != 0)
            return GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE;
    } else if (SDL_SetRenderDrawBlendMode(mCore.Renderer(), blend) != 0) {
        return GFX_D3D_ERR_UNSUPPORTED_FACTOR_VALUE;
    }
    mOpen = true;
    mTarget = target;
    mTexture = texture;
    mBlend = blend;
    mScale = scale;
    mClip = clip;
    mCore.Hold(*this);
    return GFX_OK;
}

void SdlPrimitiveBatch::HoldCopies(const SdlTexturePlace& place, const std::vector<SdlTexelBlit>& copies)
{
    for (const SdlTexelBlit& copy : copies) {
        const SDL_Rect area { copy.mPixels.mLeft, copy.mPixels.mTop, copy.mPixels.Width(), copy.mPixels.Height() };
        const bool under = std::any_of(mAreas.begin(), mAreas.end(),
            [&](const SDL_Rect& held) { return SDL_HasIntersection(&held, &area) == SDL_TRUE; });
        if (under || mCopies.size() >= kMaxHeldCopies) {
            // Drawn, and open again with the same states.
            mCore.LandHeld();
            mOpen = true;
            mCore.Hold(*this);
        }
        mCopies.push_back({ place.mTexture, place.mTexelX + copy.mTexelX, place.mTexelY + copy.mTexelY, area.w,
            area.h, area.x, area.y });
    }
}

void SdlPrimitiveBatch::Hold(const std::vector<SDL_Vertex>& vertices)
{
    HoldArea(vertices);
    mVertices.insert(mVertices.end(), vertices.begin(), vertices.end());
    // The software renderer draws pairs of triangles that make a rectangle
    // as one: a primitive of an odd count goes alone, so that the pairs of
    // the next one stay together.
    if ((vertices.size() / 3) % 2 != 0)
        mCore.LandHeld();
}

void SdlPrimitiveBatch::HoldArea(const std::vector<SDL_Vertex>& vertices)
{
    if (vertices.empty() || !mCore.CanCopyTexels())
        return;
    float minX = vertices[0].position.x, maxX = minX, minY = vertices[0].position.y, maxY = minY;
    for (const SDL_Vertex& v : vertices) {
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    constexpr float kFar = 1e6f;
    minX = std::clamp(std::floor(minX), -kFar, kFar);
    minY = std::clamp(std::floor(minY), -kFar, kFar);
    maxX = std::clamp(std::ceil(maxX), -kFar, kFar);
    maxY = std::clamp(std::ceil(maxY), -kFar, kFar);
    // A pixel is drawn when its centre is inside.
    mAreas.push_back({ static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX - minX),
        static_cast<int>(maxY - minY) });
}

void SdlPrimitiveBatch::Land()
{
    if (!mOpen)
        return;
    mOpen = false;
    if ((!mVertices.empty() || !mCopies.empty()) && mCore.Alive() && mTarget != nullptr
        && mCore.BindTarget(mTarget, mClip)) {
        SDL_Renderer* renderer = mCore.Renderer();
        // The copies land on none of the primitives held before them.
        if (!mCopies.empty() && !mCore.CopyTexels(mTarget, mCopies))
            DrawCopies();
        if (!mVertices.empty()) {
            if (mTexture == nullptr)
                SDL_SetRenderDrawBlendMode(renderer, mBlend);
            SDL_RenderGeometry(
                renderer, mTexture, mVertices.data(), static_cast<int>(mVertices.size()), nullptr, 0);
        }
    }
    mVertices.clear();
    mCopies.clear();
    mAreas.clear();
}

void SdlPrimitiveBatch::Forget()
{
    mVertices.clear();
    mCopies.clear();
    mAreas.clear();
    mOpen = false;
}

void SdlPrimitiveBatch::DrawCopies()
{
    SDL_Renderer* renderer = mCore.Renderer();
    SDL_RenderSetClipRect(renderer, nullptr);
    for (const SdlTexelCopy& copy : mCopies) {
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_ScaleMode scale = SDL_ScaleModeNearest;
        SDL_GetTextureBlendMode(copy.mFrom, &blend);
        SDL_GetTextureScaleMode(copy.mFrom, &scale);
        SDL_RenderFlush(renderer);
        SDL_SetTextureScaleMode(copy.mFrom, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(copy.mFrom, SDL_BLENDMODE_NONE);
        const SDL_Rect from { copy.mFromX, copy.mFromY, copy.mWidth, copy.mHeight };
        const SDL_Rect to { copy.mToX, copy.mToY, copy.mWidth, copy.mHeight };
        SDL_RenderCopy(renderer, copy.mFrom, &from, &to);
        SDL_RenderFlush(renderer);
        SDL_SetTextureScaleMode(copy.mFrom, scale);
        SDL_SetTextureBlendMode(copy.mFrom, blend);
    }
    SDL_RenderSetClipRect(renderer, &mClip);
}

} // namespace Kolvi
