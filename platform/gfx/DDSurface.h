#pragma once

#include "platform/gfx/DDObject.h"
#include "platform/gfx/DDTypes.h"
#include "platform/gfx/GfxResult.h"
#include "platform/gfx/SurfaceMemory.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Kolvi {

class DDClipper;
struct DDDeviceCore;

// The memory of a surface as a 3D device sees it.
struct DDSurfaceMemory {
    uint8_t* mPixels = nullptr;
    int mPitch = 0;
    int mWidth = 0;
    int mHeight = 0;
    DDPixelFormat mFormat;
};

// Pixels of a surface that are newer than its memory and kept by the screen's
// renderer instead (a frame a 3D device drew that went to the screen without
// a read-back). The surface drops it as soon as its memory is used.
class DDHeldFrame {
public:
    virtual ~DDHeldFrame() = default;
    // Puts the held pixels into the memory; false when they are gone (the
    // renderer went, or another thread asks).
    virtual bool WriteTo(const DDSurfaceMemory& memory) = 0;
    // Whether every held pixel lies inside the rectangle (a write over all
    // of it makes the held frame needless).
    virtual bool Within(const DDRect& rect) const = 0;
};

// A copy of a plain surface's pixels that a 3D device keeps in its own
// storage, so that blits from the surface onto the device's target need not
// go through the target's memory. The surface owns it (and drops it with
// itself); the device makes and renews it.
class DDSurfaceCopy {
public:
    virtual ~DDSurfaceCopy() = default;
};

// A plain surface as a blit onto a device's target hands it over: its memory,
// the count of writes it has taken (a copy made at another count is old) and
// the slot for the device's copy.
struct DDBlitSource {
    DDSurfaceMemory mMemory;
    uint32_t mWriteCount = 0;
    std::unique_ptr<DDSurfaceCopy>* mCopy = nullptr;
    // The source colour key when the blit uses it.
    bool mKeyed = false;
    DDColorKey mKey;
};

// A 3D device drawing into a surface keeps the pixels in storage of its own.
// Before the surface's memory is read or written (lock, blit) the device puts
// what it drew there, and a write to the memory tells the device. All are
// called while the surface is held by the calling thread.
class DDSurfaceSync {
public:
    virtual ~DDSurfaceSync() = default;
    virtual void BeforeMemoryAccess(const DDSurfaceMemory& memory) = 0;
    virtual void AfterMemoryWrite() = 0;
    // An unstretched copy of from in a plain surface onto to of the target
    // (the same size, inside both), made by the device in its own storage,
    // pixel for pixel as the memory blit makes it. False when the device
    // cannot: the blit goes through memory.
    virtual bool BlitOnDevice(const DDBlitSource& source, const DDRect& from, const DDRect& to)
    {
        (void)source;
        (void)from;
        (void)to;
        return false;
    }
    // A colour fill of rect of the target with the surface value, made by the
    // device; false when it cannot.
    virtual bool FillOnDevice(const DDRect& rect, uint32_t value)
    {
        (void)rect;
        (void)value;
        return false;
    }
    // A plain copy of `from` onto `to` of a surface on its way to the screen
    // (dest is its memory), made without reading the device's pixels back:
    // held is the destination's held frame, made or added to. False when the
    // device cannot, or when its memory is as new as its pixels (the plain
    // blit costs no read-back then).
    virtual bool CopyToHeldFrame(
        std::shared_ptr<DDHeldFrame>& held, const DDSurfaceMemory& dest, const DDRect& from, const DDRect& to)
    {
        (void)held;
        (void)dest;
        (void)from;
        (void)to;
        return false;
    }
};

// A surface: width x height pixels in memory, rows a deliberately padded
// pitch apart, in one pixel format. The primary surface is the one shown; a
// full-screen primary carries one attached back buffer.
//
// A surface is used by one thread at a time: Lock holds it until Unlock, and
// a blit holds its two surfaces while it runs. Another thread that wants it
// meanwhile waits (with the WAIT flags) or gets GFX_ERR_WAS_STILL_DRAWING; the
// thread that holds a lock gets GFX_ERR_SURFACE_BUSY for a blit or a second
// lock.
class DDSurface : public DDObject {
public:
    // Fills desc with the pixels: mSurface points at the rectangle's first
    // pixel (the whole surface for null), with pitch, size, format and caps.
    GfxResult Lock(const DDRect* rect, DDSurfaceDesc& desc, uint32_t flags);
    GfxResult Unlock(const DDRect* rect);
    // Copies sourceRect of source onto destRect of this surface (null: the
    // whole surface); a size difference stretches with nearest sampling in
    // 16.16 fixed point. BLIT_KEY_SRC leaves out the source pixels whose RGB
    // bits equal the source's colour key; BLIT_COLOR_FILL fills destRect with
    // fx->mFillColor instead. Rectangles must lie inside their surfaces and
    // have a positive size; both surfaces must have the same pixel format.
    GfxResult Blt(const DDRect* destRect, DDSurface* source, const DDRect* sourceRect, uint32_t flags,
        const DDBltFx* fx);
    // Primary only: the back buffer's pixels become the shown ones and the
    // shown ones the back buffer's.
    GfxResult Flip(DDSurface* target, uint32_t flags);
    // The attached surface with these caps, with a reference added.
    GfxResult GetAttachedSurface(uint32_t caps, DDSurface** out);
    GfxResult GetSurfaceDesc(DDSurfaceDesc& desc);
    GfxResult GetPixelFormat(DDPixelFormat& format);
    // COLOR_KEY_SRC_BLT; a null key removes it.
    GfxResult SetColorKey(uint32_t flags, const DDColorKey* key);
    GfxResult GetColorKey(uint32_t flags, DDColorKey& key);
    // A clipper bound to a window keeps later blits onto this surface inside
    // the window's client area and the surface: the rest of the destination
    // rectangle is left out (see DDClipper). The surface holds a reference;
    // null removes it.
    GfxResult SetClipper(DDClipper* clipper);
    // GFX_OK, or GFX_ERR_SURFACE_LOST.
    GfxResult IsLost();
    GfxResult Restore();

    // A name for recordings ("Primary", "DrawSurface"...).
    void SetName(const std::string& name);
    std::string GetName() const;
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetPitch() const { return mPitch; }
    uint32_t GetCaps() const { return mCaps; }
    const DDPixelFormat& GetFormat() const { return mFormat; }
    bool IsPrimary() const { return (mCaps & SURFACE_CAPS_PRIMARY) != 0; }

    // The padded pitch for a row of this many pixels and bytes per pixel.
    static int PaddedPitch(int width, int bytesPerPixel);

    // The 3D device drawing into this surface (null: none).
    void SetSync(DDSurfaceSync* sync);

private:
    friend class DDDevice;
    friend struct DDDeviceCore;

    DDSurface(std::shared_ptr<DDDeviceCore> core, int width, int height, const DDPixelFormat& format,
        uint32_t caps, uint32_t caps2);
    ~DDSurface() override;

    // Holding a surface (see above). Acquire answers GFX_OK or the code the
    // caller returns.
    GfxResult Acquire(bool wait, bool forLock);
    void Free(bool wasLock);
    bool HeldByThisThread();
    GfxResult CheckUsable();
    // The part of a destination rectangle a blit writes: all of it without a
    // clipper; GFX_ERR_INVALID_RECT for a rectangle no blit takes.
    GfxResult VisiblePart(const DDRect& dest, DDRect& visible);
    // Writes the visible part of dest as the whole of dest would be written.
    GfxResult BlitLocked(const DDRect& dest, const DDRect& visible, DDSurface* source, const DDRect& src,
        uint32_t flags, const DDBltFx* fx);
    void Record(const std::string& text);
    // The 3D device's step before the memory is used, while held; a held
    // frame goes into the memory first.
    void SyncBeforeAccess();
    void SyncAfterWrite();
    void ResolveHeldFrame();
    // Whether the device of source put the copy in this surface's held frame.
    bool CopyHeld(
        DDSurface* source, const DDRect& src, const DDRect& dest, const DDRect& visible, uint32_t flags);
    // Whether this surface's device made the blit (or fill) in its own
    // storage.
    bool BlitOnDevice(DDSurface* source, const DDRect& src, const DDRect& dest, const DDRect& visible,
        uint32_t flags, const DDBltFx* fx);
    // The memory changed: copies made of it are old.
    void MemoryWritten() { mWriteCount.fetch_add(1); }
    DDSurfaceMemory Memory() const { return { mPixels.get(), mPitch, mWidth, mHeight, mFormat }; }

    std::shared_ptr<DDDeviceCore> mCore;
    int mWidth;
    int mHeight;
    int mPitch;
    DDPixelFormat mFormat;
    uint32_t mCaps;
    uint32_t mCaps2;
    SurfaceMemoryPtr mPixels;
    size_t mVideoBytes = 0; // taken from the adapter's video memory
    std::atomic<uint32_t> mGeneration { 0 }; // the device's loss count when last usable
    DDSurface* mBackBuffer = nullptr; // attached, one reference held
    DDSurface* mFrontBuffer = nullptr; // the primary a back buffer belongs to (not held)
    // Pixels newer than the memory (primary and back buffer only); used while
    // the surface is held, and travels with the memory on a flip.
    std::shared_ptr<DDHeldFrame> mHeldFrame;
    // Writes to the memory so far, and a 3D device's copy of it; both used
    // while the surface is held.
    std::atomic<uint32_t> mWriteCount { 0 };
    std::unique_ptr<DDSurfaceCopy> mDeviceCopy;

    mutable std::mutex mMutex; // guards the fields below
    std::condition_variable mFreed;
    bool mHeld = false;
    bool mLocked = false; // held through Lock
    bool mLockReadOnly = false;
    std::thread::id mHolder;
    DDSurfaceSync* mSync = nullptr;
    DDClipper* mClipper = nullptr; // one reference held
    bool mHasSrcKey = false;
    DDColorKey mSrcKey;
    std::string mName;
};

} // namespace Kolvi
