#pragma once

#include "platform/gfx/DDSurface.h"
#include "platform/gfx/DDTypes.h"
#include "platform/sdl/d3d/SdlD3DAtlas.h"
#include "platform/sdl/d3d/SdlD3DLedger.h"
#include "platform/sdl/d3d/SdlGLTexelCopy.h"
#include "platform/sdl/d3d/SdlRendererUser.h"
#include "platform/sdl/present/SdlScreenDevice.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;

// The state that the 3D device's objects share for one renderer of the
// display's screen, with its one owner (SdlD3DCore): the renderer and what
// it can keep, the atlas pages, GL texel copies, the batch that holds
// primitives back, and the objects told when the renderer goes.

namespace Kolvi {

class SdlDDScreen;
class SdlPrimitiveBatch;
class SdlRendererTarget;

// What the device's objects share for one renderer: the 3D device attached
// to the screen, one for every device, driver and 3D library on it. The
// renderer and the binder of its target belong to the display's screen;
// when the renderer goes, every SDL object made on it goes first and the
// device reports itself lost.
//
// One rule orders the renderer's work: what a batch holds back lands before
// any other use of the renderer. The core names the batch that holds
// anything, and every method here that binds a target or puts pixels into a
// texture or reads them out draws that batch first; so do the methods that
// say so.
class SdlD3DCore final : public SdlScreenDevice {
public:
    // Owner thread: the core of the screen's renderer: the one attached to
    // the screen, or else one made with the ledger and attached (the screen
    // from then on knows that a 3D device draws with its renderer, and tells
    // the core when the renderer goes). Null when the screen has no
    // renderer, or another kind of device is attached.
    static std::shared_ptr<SdlD3DCore> Of(SdlDDScreen* screen, std::shared_ptr<SdlD3DLedger> ledger);
    ~SdlD3DCore();
    SdlD3DCore(const SdlD3DCore&) = delete;
    SdlD3DCore& operator=(const SdlD3DCore&) = delete;

    bool OnOwner() const { return std::this_thread::get_id() == mOwner; }
    // Whether the renderer is still there.
    bool Alive() const { return mRenderer != nullptr; }
    // The renderer (null once it went); draws with it go onto a target
    // bound here, after what a batch holds.
    SDL_Renderer* Renderer() const { return mRenderer; }
    // Puts a user in (or takes it out of) the set told when the renderer
    // goes, under the lock.
    void Enlist(SdlRendererUser* user);
    void Delist(SdlRendererUser* user);

    // Whether the renderer keeps the surface format's values as they are.
    bool IsNative(const DDPixelFormat& format) const;
    // A texture made on the renderer; null when it cannot be.
    SDL_Texture* MakeTexture(uint32_t format, int access, int width, int height);
    // A place for a width x height texture in the atlas pages; false when
    // it does not fit one.
    bool PlaceInAtlas(int width, int height, SdlD3DAtlas::Slot& slot);
    SDL_Texture* AtlasPage(int page) const { return mAtlas.Page(page); }
    int AtlasSide() const { return mAtlasSide; }
    // Whether rectangles of texels can be copied in GL (an OpenGL
    // renderer).
    bool CanCopyTexels() { return mGLCopy.CanCopyTexels(mRenderer); }
    // The rectangles copied in GL into the target texture (bound or not);
    // false, with the copies for the caller to draw, where GL refused or the
    // library's switch refuses them.
    bool CopyTexels(SDL_Texture* to, const std::vector<SdlTexelCopy>& copies);

    // Owner thread: the batch holds primitives back from now on (drawn by
    // LandHeld); no other batch holds any.
    void Hold(SdlPrimitiveBatch& batch);
    // Owner thread: the batch holds nothing any more.
    void LetGo(SdlPrimitiveBatch& batch);
    // Owner thread: draws what the batch holds back, so that whatever comes
    // next lands after it.
    void LandHeld();

    // Owner thread, after what is held: makes the texture the renderer's
    // target with the clip rectangle, until it is given back or another
    // texture is bound. False when it cannot be bound.
    bool BindTarget(SDL_Texture* texture, const SDL_Rect& clip);
    // Owner thread: the window is the renderer's target again, if the
    // texture is what BindTarget left bound.
    void GiveBackTarget(SDL_Texture* texture);

    // Owner thread, after what is held: pixels into (a rectangle of; null:
    // all of) a texture.
    bool UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
    // Owner thread, after what is held: a rectangle of a target texture
    // into memory of the surface's format.
    bool ReadTarget(SDL_Texture* texture, const DDRect& rect, const DDSurfaceMemory& memory,
        std::vector<uint32_t>& scratch);
    // Owner thread, after what is held: the memory's pixels into a target
    // texture of its size (made in SdlTargetTextureFormat of its format).
    bool UploadTarget(SDL_Texture* texture, const DDSurfaceMemory& memory, std::vector<uint32_t>& scratch);
    // Owner thread, after what is held: from of the picture onto to of a
    // target texture width x height, texel for pixel; the renderer's
    // earlier target is bound again.
    bool CopyOnto(SDL_Texture* target, int width, int height, SDL_Texture* picture, const SDL_Rect& from,
        const SDL_Rect& to);

    // Owner thread: destroys and frees what other threads released.
    void DestroyPending();
    // Destroyed at once on the owner thread, by it later from others.
    void Release(SDL_Texture* texture);
    void Release(const SdlD3DAtlas::Slot& slot);

private:
    SdlD3DCore(std::shared_ptr<SdlD3DLedger> ledger, SdlDDScreen* screen, SdlRendererTarget* target);
    // The renderer's own texture formats and sizes.
    void LearnRenderer();
    // The renderer goes.
    void RendererGoing() override;

    const std::thread::id mOwner = std::this_thread::get_id();
    const std::shared_ptr<SdlD3DLedger> mLedger;
    // The screen the core is attached to, and the binder of its renderer's
    // target; both cleared when the renderer goes.
    SdlDDScreen* mScreen;
    SdlRendererTarget* mTarget;
    SDL_Renderer* mRenderer;
    // The renderer keeps 16-bit textures in their own format (writes to
    // them are cut to its channels); otherwise SDL keeps them in 8 bits.
    bool mNative565 = false;
    bool mNative555 = false;
    // The side of the atlas pages; 0 when the renderer cannot have them.
    int mAtlasSide = 0;
    SdlD3DAtlas mAtlas;
    // Texel copies in GL, where the renderer is OpenGL.
    SdlGLTexelCopy mGLCopy;
    // The batch whose primitives wait to be drawn (owner thread).
    SdlPrimitiveBatch* mHeld = nullptr;

    std::mutex mMutex; // guards the users, the pending lists and, off the owner thread, mRenderer
    std::set<SdlRendererUser*> mUsers;
    std::vector<SDL_Texture*> mPending; // released off the owner thread
    std::vector<SdlD3DAtlas::Slot> mPendingSlots;
};

} // namespace Kolvi
