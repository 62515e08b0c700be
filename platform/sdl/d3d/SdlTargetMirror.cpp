/*
 * Keeps one picture in two places, the target surface's memory and a texture, with a flag on each
 * side saying that its copy was changed last. Ready carries the memory into the texture before
 * drawing, EndDraw marks the texture after a draw that landed, and ReadBack carries the texture
 * into the memory. A third source is the frame last handed over: pixels not yet covered are still
 * owed from it, and InheritNow copies them only when the whole picture is needed.
 */
#include "platform/sdl/d3d/SdlTargetMirror.h"

#include "platform/sdl/d3d/SdlD3DHeldFrame.h"

#include <SDL.h>

// The target surface's picture kept between its memory and its texture.

namespace Kolvi {

SdlTargetMirror::SdlTargetMirror(SdlD3DCore& core, DDSurface* target)
    : mCore(core)
    , mTarget(target)
{
}

SdlTargetMirror::~SdlTargetMirror()
{
    mInherit.Take();
    if (mCore.OnOwner() && mCore.Alive())
        Unbind();
    mCore.Release(mTexture);
}

SDL_Rect SdlTargetMirror::All() const
{
    return { 0, 0, mTarget->GetWidth(), mTarget->GetHeight() };
}

GfxResult SdlTargetMirror::Ready()
{
    if (!mCore.Alive() || mTarget == nullptr)
        return GFX_ERR_SURFACE_LOST;
    if (!mCore.OnOwner())
        return GFX_ERR_WAS_STILL_DRAWING;
    mCore.DestroyPending();
    if (mTexture == nullptr) {
        mTexture = mCore.MakeTexture(SdlTargetTextureFormat(mTarget->GetFormat()), SDL_TEXTUREACCESS_TARGET,
            mTarget->GetWidth(), mTarget->GetHeight());
        if (mTexture == nullptr)
            return GFX_ERR_OUT_OF_VIDEO_MEMORY;
        SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);
        // A new texture has no picture of its own, so the upload below must run even where the
        // memory's flag was clear, as it can be after Forget.
        mMemoryNewer = true;
    }
    if (!mMemoryNewer)
        return GFX_OK;
    // What the batch holds lands before the memory's picture (the upload
    // draws it first).
    DDSurfaceDesc desc;
    const GfxResult locked = mTarget->Lock(nullptr, desc, SURFACE_LOCK_WAIT | SURFACE_LOCK_READ_ONLY);
    if (GfxFailed(locked))
        return locked;
    const bool uploaded = mCore.UploadTarget(mTexture,
        { static_cast<uint8_t*>(desc.mSurface), desc.mPitch, desc.mWidth, desc.mHeight, desc.mPixelFormat },
        mScratch);
    // Unlocked before the result is looked at, so that a failed upload does not leave the surface
    // locked.
    mTarget->Unlock(nullptr);
    if (!uploaded)
        return GFX_ERR_SURFACE_LOST;
    // Cleared only here: a failed lock or upload returns earlier with the flag still set, and the
    // next Ready tries again.
    mMemoryNewer = false;
    // The memory's picture is the whole of the target now.
    mInherit.Take();
    return GFX_OK;
}

void SdlTargetMirror::Unbind()
{
    mCore.GiveBackTarget(mTexture);
}

SDL_Renderer* SdlTargetMirror::BeginDraw(const SDL_Rect& clip, const DDRect* covered)
{
    // Comes before the bind with clip, because InheritNow binds the same texture over its whole
    // area; the other way round the draw would lose its clip.
    if (covered == nullptr)
        InheritNow();
    if (!mCore.BindTarget(mTexture, clip))
        return nullptr;
    // Marked only once the bind has worked. A draw that cannot start leaves these pixels still
    // owed from the frame.
    if (covered != nullptr)
        Cover(*covered);
    return mCore.Renderer();
}

void SdlTargetMirror::EndDraw(bool landed, bool inScene)
{
    if (landed)
        Drawn();
    if (!landed || !inScene)
        Unbind();
}

void SdlTargetMirror::ReadBack(const DDSurfaceMemory& memory)
{
    if (!mTextureNewer || !mCore.Alive() || !mCore.OnOwner() || mTexture == nullptr)
        return;
    Complete();
    // A failed read keeps the flag, so the texture still counts as the newer and a later ReadBack
    // tries again.
    if (mCore.ReadTarget(mTexture, { 0, 0, memory.mWidth, memory.mHeight }, memory, mScratch))
        mTextureNewer = false;
    Unbind();
}

void SdlTargetMirror::Complete()
{
    mCore.LandHeld();
    InheritNow();
}

// The frame gets the texture and nothing else, so held draws and owed pixels must be in it before
// the swap.
void SdlTargetMirror::HandOver(const std::shared_ptr<SdlD3DHeldFrame>& frame)
{
    Complete();
    Unbind();
    frame->TakeWhole(mTexture);
    // The frame's old texture holds the picture only where the next frame
    // draws over it first.
    mInherit.Start(frame, mTarget->GetWidth(), mTarget->GetHeight());
}

void SdlTargetMirror::EndScene()
{
    if (mCore.Alive() && mCore.OnOwner()) {
        mCore.LandHeld();
        Unbind();
    }
}

void SdlTargetMirror::Forget(std::vector<std::shared_ptr<void>>& dropped)
{
    // The pointer is cleared without a Release, as the texture went with its renderer. The frame
    // is passed on in dropped, so the caller decides when this reference to it ends.
    mTexture = nullptr;
    mTextureNewer = false;
    dropped.push_back(mInherit.Take());
}

void SdlTargetMirror::InheritNow()
{
    if (!mInherit.Active())
        return;
    // The local reference keeps the frame, and with it the picture being copied, alive until the
    // copy is done.
    std::shared_ptr<SdlD3DHeldFrame> from = mInherit.Take();
    SDL_Texture* picture = from->GetTexture();
    if (picture == nullptr || mTexture == nullptr || !mCore.Alive() || !mCore.BindTarget(mTexture, All()))
        return;
    mInherit.CopyUncovered(mCore.Renderer(), picture);
}

} // namespace Kolvi
