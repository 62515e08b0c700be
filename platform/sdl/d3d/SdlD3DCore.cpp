/*
 * Orders the work of several 3D objects on one SDL renderer and keeps track of what they made on
 * it. BindTarget, UpdateTexture, ReadTarget, UploadTarget and CopyOnto go through LandHeld first,
 * so primitives waiting in a batch are drawn before the renderer is used for something else. SDL
 * calls stay on the owner thread; other threads only queue textures and atlas slots under mMutex,
 * and DestroyPending empties those queues later. Once RendererGoing has cleared mRenderer and
 * mTarget, releases do nothing and target calls fail.
 */
#include "platform/sdl/d3d/SdlD3DCore.h"

#include "platform/sdl/d3d/SdlPrimitiveBatch.h"
#include "platform/sdl/d3d/SdlSurfaceFormat.h"
#include "platform/sdl/d3d/SdlTargetPixels.h"
#include "platform/sdl/present/SdlDDScreen.h"
#include "platform/sdl/renderer/SdlRendererTarget.h"

#include <SDL.h>

#include <algorithm>

// The shared state of the 3D device's objects for one renderer: made and
// attached to the screen, used under the order rule, and let go with the
// renderer.

namespace Kolvi {

namespace {

// The side of the atlas pages, where the renderer allows it.
constexpr int kAtlasSide = 2048;

} // namespace

// A core that is already attached wins, and the ledger passed in is then dropped. The cast gives
// null for an attached device of another kind, so no second core is made beside it.
std::shared_ptr<SdlD3DCore> SdlD3DCore::Of(SdlDDScreen* screen, std::shared_ptr<SdlD3DLedger> ledger)
{
    SdlRendererTarget* target = screen->GetRendererTarget();
    if (target == nullptr)
        return nullptr;
    // Every device on the renderer shares its core: one batch holds
    // primitives back, and one record of atlas pages and copies serves all.
    if (std::shared_ptr<SdlScreenDevice> attached = screen->Get3DDevice())
        return std::dynamic_pointer_cast<SdlD3DCore>(attached);
    // The constructor is private, so std::make_shared cannot be used here.
    std::shared_ptr<SdlD3DCore> core(new SdlD3DCore(std::move(ledger), screen, target));
    if (!screen->Attach3DDevice(core))
        return nullptr;
    return core;
}

SdlD3DCore::SdlD3DCore(std::shared_ptr<SdlD3DLedger> ledger, SdlDDScreen* screen, SdlRendererTarget* target)
    : mLedger(std::move(ledger))
    , mScreen(screen)
    , mTarget(target)
    , mRenderer(target->Renderer())
{
    LearnRenderer();
}

SdlD3DCore::~SdlD3DCore()
{
    if (mScreen != nullptr && OnOwner())
        mScreen->Detach3DDevice(this);
    if (OnOwner()) {
        // Queued slots go back to the atlas before its pages are destroyed.
        DestroyPending();
        if (mRenderer != nullptr)
            mAtlas.Destroy();
    }
}

void SdlD3DCore::LearnRenderer()
{
    SDL_RendererInfo info;
    // On failure the defaults stand: no native 16-bit formats and no atlas.
    if (SDL_GetRendererInfo(mRenderer, &info) != 0)
        return;
    for (uint32_t i = 0; i < info.num_texture_formats; ++i) {
        mNative565 = mNative565 || info.texture_formats[i] == SDL_PIXELFORMAT_RGB565;
        mNative555 = mNative555 || info.texture_formats[i] == SDL_PIXELFORMAT_RGB555;
    }
    // A reported maximum of 0 counts as no limit. The smaller side decides: 4096 x 1024 gives
    // 1024, which is below 2048, so mAtlasSide becomes 0; 16384 x 16384 gives 2048.
    const int largest = std::min(info.max_texture_width > 0 ? info.max_texture_width : kAtlasSide,
        info.max_texture_height > 0 ? info.max_texture_height : kAtlasSide);
    mAtlasSide = largest >= kAtlasSide ? kAtlasSide : 0;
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

// Only the two 16-bit formats depend on what LearnRenderer found; beyond them ARGB8888 alone
// counts as native.
bool SdlD3DCore::IsNative(const DDPixelFormat& format) const
{
    const uint32_t own = SdlSurfaceFormat(format);
    if (own == SDL_PIXELFORMAT_RGB565)
        return mNative565;
    if (own == SDL_PIXELFORMAT_RGB555)
        return mNative555;
    return own == SDL_PIXELFORMAT_ARGB8888;
}

SDL_Texture* SdlD3DCore::MakeTexture(uint32_t format, int access, int width, int height)
{
    return mRenderer != nullptr ? SDL_CreateTexture(mRenderer, format, access, width, height) : nullptr;
}

bool SdlD3DCore::PlaceInAtlas(int width, int height, SdlD3DAtlas::Slot& slot)
{
    return mAtlas.Allocate(mRenderer, mAtlasSide, width, height, slot);
}

bool SdlD3DCore::CopyTexels(SDL_Texture* to, const std::vector<SdlTexelCopy>& copies)
{
    // The ledger's switch is tested first, so a refusal never reaches GL. Unlike UpdateTexture
    // this lands nothing, which leaves the order against held primitives to the caller.
    if (mLedger->mRefuseTexelCopies.load() || !mGLCopy.CopyTexels(mRenderer, to, copies))
        return false;
    mLedger->mTexelCopies += static_cast<int>(copies.size());
    return true;
}

void SdlD3DCore::Hold(SdlPrimitiveBatch& batch)
{
    // An earlier batch is replaced here without being drawn, so it must have landed before another
    // one holds.
    mHeld = &batch;
}

void SdlD3DCore::LetGo(SdlPrimitiveBatch& batch)
{
    // The comparison keeps a batch that lets go late from clearing another batch's hold.
    if (mHeld == &batch)
        mHeld = nullptr;
}

void SdlD3DCore::LandHeld()
{
    // Let go before it draws: its own binding lands nothing again.
    SdlPrimitiveBatch* held = mHeld;
    mHeld = nullptr;
    if (held != nullptr)
        held->Land();
}

bool SdlD3DCore::BindTarget(SDL_Texture* texture, const SDL_Rect& clip)
{
    // What is held was meant for the target bound before, so it has to be drawn ahead of the
    // switch.
    LandHeld();
    return mTarget != nullptr && mTarget->Bind(texture, clip);
}

void SdlD3DCore::GiveBackTarget(SDL_Texture* texture)
{
    if (mTarget != nullptr)
        mTarget->GiveBack(texture);
}

bool SdlD3DCore::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch)
{
    LandHeld();
    return SDL_UpdateTexture(texture, rect, pixels, pitch) == 0;
}

bool SdlD3DCore::ReadTarget(
    SDL_Texture* texture, const DDRect& rect, const DDSurfaceMemory& memory, std::vector<uint32_t>& scratch)
{
    LandHeld();
    if (mTarget == nullptr || !ReadTargetPixels(*mTarget, texture, rect, memory, scratch))
        return false;
    // Counts successful reads only, whereas UploadTarget counts its attempts.
    ++mLedger->mReadBacks;
    return true;
}

bool SdlD3DCore::UploadTarget(
    SDL_Texture* texture, const DDSurfaceMemory& memory, std::vector<uint32_t>& scratch)
{
    LandHeld();
    ++mLedger->mWholeUploads;
    return UploadTargetPixels(mRenderer, texture, memory, scratch);
}

bool SdlD3DCore::CopyOnto(SDL_Texture* target, int width, int height, SDL_Texture* picture,
    const SDL_Rect& from, const SDL_Rect& to)
{
    LandHeld();
    if (mTarget == nullptr)
        return false;
    // The binding lives until the return value is known, so the copy runs while the target is
    // bound and the earlier target comes back afterwards.
    SdlTargetBinding binding(*mTarget, target, width, height);
    return binding.IsBound() && SDL_RenderCopy(mRenderer, picture, &from, &to) == 0;
}

void SdlD3DCore::RendererGoing()
{
    // Declared before the lock and so destroyed after it is released: destructors of dropped
    // objects may call Delist, which takes the same non-recursive mutex. By then mRenderer is
    // null, so their releases do nothing.
    std::vector<std::shared_ptr<void>> dropped;
    std::lock_guard<std::mutex> lock(mMutex);
    for (SdlRendererUser* user : mUsers)
        user->RendererGone(dropped);
    // SDL destroys a renderer's textures along with it, so the queues are emptied without
    // destroying anything.
    mPending.clear();
    mPendingSlots.clear();
    mAtlas.Forget();
    mGLCopy.Drop();
    mHeld = nullptr;
    mRenderer = nullptr;
    mTarget = nullptr;
    mScreen = nullptr;
}

void SdlD3DCore::DestroyPending()
{
    std::vector<SDL_Texture*> pending;
    std::vector<SdlD3DAtlas::Slot> slots;
    {
        // The lists are swapped out so that drawing and destroying run without the lock, and other
        // threads can go on queueing.
        std::lock_guard<std::mutex> lock(mMutex);
        pending.swap(mPending);
        slots.swap(mPendingSlots);
    }
    if (mRenderer == nullptr)
        return;
    // Held primitives may still draw from these textures. Slots alone need no landing, since their
    // texels stay until an upload reuses the place.
    if (!pending.empty())
        LandHeld();
    for (SDL_Texture* texture : pending)
        SDL_DestroyTexture(texture);
    for (const SdlD3DAtlas::Slot& slot : slots)
        mAtlas.Free(slot);
}

void SdlD3DCore::Release(SDL_Texture* texture)
{
    if (texture == nullptr)
        return;
    // No lock is needed to read mRenderer here, as it changes only on this thread.
    if (OnOwner()) {
        if (mRenderer == nullptr)
            return;
        LandHeld();
        SDL_DestroyTexture(texture);
        return;
    }
    // The renderer goes on the owner thread, under the lock.
    std::lock_guard<std::mutex> lock(mMutex);
    if (mRenderer != nullptr)
        mPending.push_back(texture);
}

void SdlD3DCore::Release(const SdlD3DAtlas::Slot& slot)
{
    if (slot.mPage < 0)
        return;
    // A freed place is only taken again by an upload, which draws what waits
    // first: the waiting primitives still see the old texels.
    if (OnOwner()) {
        if (mRenderer != nullptr)
            mAtlas.Free(slot);
        return;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    if (mRenderer != nullptr)
        mPendingSlots.push_back(slot);
}

} // namespace Kolvi
