#pragma once

#include "platform/gfx/DDSurface.h"
#include "platform/gfx/DDTypes.h"
#include "platform/sdl/d3d/SdlD3DAtlas.h"
#include "platform/sdl/present/SdlGLFrameCopy.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;

// What the pieces of the 3D device over SDL's renderer share; for the
// platform/sdl sources only.

namespace Kolvi {

class SdlDDScreen;
class SdlPrimitiveBatch;

// The SDL pixel format that holds a surface format's values as they are
// (RGB565, RGB555 or ARGB8888 for the 32-bit RGB format); 0 for none.
uint32_t SdlSurfaceFormat(const DDPixelFormat& format);

// How a surface format's narrow channels show as 8 bits: the value the
// screen shows for each channel value, as SDL widens it when it shows the
// surface's memory. For 8-bit channels every value stands for itself.
class SdlChannelWidths {
public:
    SdlChannelWidths() = default;
    explicit SdlChannelWidths(const DDPixelFormat& format);
    // The ARGB word the screen shows for a surface value (alpha 255).
    uint32_t Show(uint32_t value) const;
    // An 8-bit colour cut to the surface's channels and shown again: the
    // value a surface of the format keeps of it (alpha kept).
    uint32_t Keep(uint32_t argb) const;
    bool IsIdentity() const { return mIdentity; }

private:
    bool mIdentity = true;
    uint32_t mMasks[3] = { 0xFF0000, 0xFF00, 0xFF };
    int mShifts[3] = { 16, 8, 0 };
    int mBits[3] = { 8, 8, 8 };
    uint8_t mShown[3][256] = {};
};

// What a 3D library shares with the devices made through it: a switch set on
// the library (as SDL's hints are), and counts over the library's life, both
// for tests.
struct SdlD3DLedger {
    // While set, every GL copy of texels counts as failed, so that the
    // renderer draws the copies instead.
    std::atomic<bool> mRefuseTexelCopies { false };
    // Reads of a target texture into memory.
    std::atomic<int> mReadBacks { 0 };
    // Surfaces' memory put into a target texture whole.
    std::atomic<int> mWholeUploads { 0 };
    // Rectangles of texels copied in GL as they are.
    std::atomic<int> mTexelCopies { 0 };
};

// An object made on the core's renderer, told when the renderer goes.
class SdlRendererUser {
public:
    // The renderer went, and the SDL objects made on it with it. What must
    // not be released under the core's lock goes to dropped.
    virtual void RendererGone(std::vector<std::shared_ptr<void>>& dropped) = 0;

protected:
    ~SdlRendererUser() = default;
};

// What the device's objects share for one renderer. The renderer belongs to
// the display's screen; when it goes, every SDL object made on it goes first
// and the device reports itself lost. Whatever puts pixels into a texture or
// reads them out goes through the core, which first draws the primitives
// held back (they may use the old pixels, or be part of what is read).
struct SdlD3DCore {
    explicit SdlD3DCore(std::shared_ptr<SdlD3DLedger> ledger)
        : mLedger(std::move(ledger))
    {
    }
    SdlD3DCore(const SdlD3DCore&) = delete;
    SdlD3DCore& operator=(const SdlD3DCore&) = delete;

    std::thread::id mOwner = std::this_thread::get_id();
    SdlDDScreen* mScreen = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    int mDropHook = 0;
    // The renderer keeps 16-bit textures in their own format (writes to
    // them are cut to its channels); otherwise SDL keeps them in 8 bits.
    bool mNative565 = false;
    bool mNative555 = false;
    // The side of the atlas pages; 0 when the renderer cannot have them.
    int mAtlasSide = 0;
    SdlD3DAtlas mAtlas;
    // Texel copies in GL, where the renderer is OpenGL.
    SdlGLFrameCopy mGLCopy;
    // The batch whose primitives wait to be drawn (owner thread).
    SdlPrimitiveBatch* mBatching = nullptr;
    // What the textures are kept at: a device on a surface whose channels
    // are narrower than the renderer's cuts every texel to them.
    SdlChannelWidths mTexelWidths;
    int mTexelWidthsId = 0;
    const std::shared_ptr<SdlD3DLedger> mLedger;

    std::mutex mMutex; // guards the users and the pending lists
    std::set<SdlRendererUser*> mUsers;
    std::vector<SDL_Texture*> mPending; // released off the owner thread
    std::vector<SdlD3DAtlas::Slot> mPendingSlots;

    bool OnOwner() const { return std::this_thread::get_id() == mOwner; }
    // Puts a user in (or takes it out of) the set that Lost tells, under
    // the lock.
    void Enlist(SdlRendererUser* user);
    void Delist(SdlRendererUser* user);
    bool Alive() const { return mRenderer != nullptr; }

    // Owner thread: draws what a batch holds back, so that whatever comes
    // next lands after it.
    void FlushBatch();
    // Owner thread: pixels into (a rectangle of; null: all of) a texture,
    // after the primitives held back.
    bool UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
    // Owner thread: a rectangle of a target texture into memory of the
    // surface's format, after the primitives held back.
    bool ReadTarget(
        SDL_Texture* texture, const DDRect& rect, const DDSurfaceMemory& memory, std::vector<uint32_t>& scratch);
    // Owner thread: the memory's pixels into a target texture of its size
    // (made in SdlTargetTextureFormat of its format), after the primitives
    // held back.
    bool UploadTarget(SDL_Texture* texture, const DDSurfaceMemory& memory, std::vector<uint32_t>& scratch);
    // Owner thread: destroys and frees what other threads released.
    void DestroyPending();
    void Release(SDL_Texture* texture);
    void Release(const SdlD3DAtlas::Slot& slot);
    // The renderer goes.
    void Lost();
    // Whether the renderer keeps the surface format's values as they are.
    bool IsNative(const DDPixelFormat& format) const;
    // Whether GL copies of texels may be tried (the ledger's switch).
    bool TexelCopiesRefused() const { return mLedger->mRefuseTexelCopies.load(); }
    void CountTexelCopies(int count) { mLedger->mTexelCopies += count; }

    ~SdlD3DCore();
};

// Binds a texture as the render target for a few calls and gives the
// renderer its earlier target back.
class SdlTargetBinding {
public:
    SdlTargetBinding(SDL_Renderer* renderer, SDL_Texture* target, int width, int height);
    ~SdlTargetBinding();
    SdlTargetBinding(const SdlTargetBinding&) = delete;
    SdlTargetBinding& operator=(const SdlTargetBinding&) = delete;
    bool IsBound() const { return mBound; }

private:
    SDL_Renderer* mRenderer;
    SDL_Texture* mPrevious;
    bool mBound = false;
};

// The SDL format of a target texture for a surface format: the surface's own
// for 16 bits, ARGB8888 otherwise.
uint32_t SdlTargetTextureFormat(const DDPixelFormat& format);

} // namespace Kolvi
