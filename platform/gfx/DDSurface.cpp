/*
 * Keeps a surface's pixels in memory and carries out locks, blits and flips on them. Each such
 * operation first acquires the surface, brings memory up to date when pixels live elsewhere (in a
 * held frame or behind the attached sync), does its work, marks the write, frees the surface and,
 * for the primary, tells the core to show it. A blit tries the device first and falls back to
 * memory. mMutex guards only short reads and changes of fields; the mHeld mark, set by Acquire,
 * covers the long work on pixels. mHeld and mHeldFrame are unrelated.
 */
#include "platform/gfx/DDSurface.h"

#include "platform/gfx/DDCore.h"
#include "platform/gfx/DDDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace Kolvi {

namespace {

// How far outside a clipped surface a destination rectangle may reach.
constexpr int kMaxClipSpan = 1 << 20;

// Also refuses an empty or inverted rectangle, so a caller that passes this check has at least one
// pixel to work on.
bool RectInside(const DDRect& rect, int width, int height)
{
    return rect.mLeft >= 0 && rect.mTop >= 0 && rect.mLeft < rect.mRight && rect.mTop < rect.mBottom
        && rect.mRight <= width && rect.mBottom <= height;
}

std::string RectText(const DDRect& rect)
{
    char text[64];
    std::snprintf(text, sizeof(text), "(%d,%d,%d,%d)", rect.mLeft, rect.mTop, rect.mRight, rect.mBottom);
    return text;
}

} // namespace

int DDSurface::PaddedPitch(int width, int bytesPerPixel)
{
    // Rows never touch: a 16-byte aligned row plus 16 bytes the surface's
    // users must skip, as display memory often has.
    const int row = width * bytesPerPixel;
    // 100 pixels of 2 bytes make 200, rounded up to 208, plus 16: a pitch of 224. A row that is
    // already aligned still gets the extra 16.
    return ((row + 15) & ~15) + 16;
}

DDSurface::DDSurface(std::shared_ptr<DDDeviceCore> core, int width, int height, const DDPixelFormat& format,
    uint32_t caps, uint32_t caps2)
    : mCore(std::move(core))
    , mWidth(width)
    , mHeight(height)
    , mPitch(PaddedPitch(width, format.BytesPerPixel()))
    , mFormat(format)
    , mCaps(caps)
    , mCaps2(caps2)
{
    // Zeroed pages from the system: a big surface costs nothing until its
    // rows are written, and the screen's are drawn over at once.
    mPixels = AllocateSurfaceMemory(static_cast<size_t>(mHeight), static_cast<size_t>(mPitch));
    // Starting at the core's present generation makes a new surface usable at once; a later change
    // of that number makes it lost.
    mGeneration = mCore->mGeneration.load();
    std::lock_guard<std::mutex> lock(mCore->mState->mMutex);
    ++mCore->mState->mLiveSurfaces;
}

DDSurface::~DDSurface()
{
    if (IsPrimary()) {
        std::lock_guard<std::mutex> lock(mCore->mMutex);
        // The core may already point at another primary, which must stay registered.
        if (mCore->mPrimary == this)
            mCore->mPrimary = nullptr;
    }
    if (mBackBuffer != nullptr) {
        // GetAttachedSurface hands out references, so the back buffer can outlive this object. Its
        // link back is cut first so that it does not point at a destroyed front surface.
        mBackBuffer->mFrontBuffer = nullptr;
        mBackBuffer->Release();
        mBackBuffer = nullptr;
    }
    if (mVideoBytes != 0)
        mCore->mState->GiveVideoMemory(mVideoBytes);
    ReleaseDDObject(mClipper);
    std::lock_guard<std::mutex> lock(mCore->mState->mMutex);
    --mCore->mState->mLiveSurfaces;
}

void DDSurface::SetName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mName = name;
}

std::string DDSurface::GetName() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    // An unnamed surface appears in recorded lines as "Surface".
    return mName.empty() ? "Surface" : mName;
}

void DDSurface::SetSync(DDSurfaceSync* sync)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The pointer is stored without taking ownership; null detaches the sync.
    mSync = sync;
}

// Brings the newest pixels from the held frame into memory and drops the frame, after which memory
// is the one current copy. Does nothing when no frame is held.
void DDSurface::ResolveHeldFrame()
{
    if (!mHeldFrame)
        return;
    if (mPixels)
        mHeldFrame->WriteTo(Memory());
    mHeldFrame.reset();
    MemoryWritten();
}

// Tries to keep the copy as a held frame instead of moving pixels through memory. The source must
// have a sync and this surface must have none; false sends the caller on to the memory path.
bool DDSurface::CopyHeld(
    DDSurface* source, const DDRect& src, const DDRect& dest, const DDRect& visible, uint32_t flags)
{
    // Only a whole, unkeyed, unstretched copy onto a surface the screen shows.
    if (source == nullptr || source == this || (flags & (BLIT_KEY_SRC | BLIT_COLOR_FILL)) != 0
        || !(visible == dest) || src.Width() != dest.Width() || src.Height() != dest.Height()
        || (!IsPrimary() && mFrontBuffer == nullptr) || !mPixels)
        return false;
    DDSurfaceSync* sourceSync;
    {
        // The two mutexes are taken one after the other, not together, so two threads copying in
        // opposite directions cannot block each other here.
        std::lock_guard<std::mutex> lock(source->mMutex);
        sourceSync = source->mSync;
    }
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mSync != nullptr)
            return false;
    }
    return sourceSync != nullptr && sourceSync->CopyToHeldFrame(mHeldFrame, Memory(), src, dest);
}

// Lets this surface's sync do the fill or copy without touching memory. False means that nothing
// was settled here and the caller must go on with another path.
bool DDSurface::BlitOnDevice(DDSurface* source, const DDRect& src, const DDRect& dest, const DDRect& visible,
    uint32_t flags, const DDBltFx* fx)
{
    DDSurfaceSync* sync;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        sync = mSync;
    }
    if (sync == nullptr || !mPixels)
        return false;
    if ((flags & BLIT_COLOR_FILL) != 0)
        return fx != nullptr && sync->FillOnDevice(visible, fx->mFillColor);
    // A plain surface of the same size: the device copies it as it is.
    if (source == nullptr || source == this || source->mHeldFrame || !source->mPixels
        || src.Width() != dest.Width() || src.Height() != dest.Height())
        return false;
    DDBlitSource from;
    {
        std::lock_guard<std::mutex> lock(source->mMutex);
        // A source with its own sync may have newer pixels than its memory shows, and this path
        // reads that memory directly. The same reason rules out a source with a held frame above.
        if (source->mSync != nullptr)
            return false;
        if ((flags & BLIT_KEY_SRC) != 0) {
            // Without a key the memory path gives the error.
            if (!source->mHasSrcKey)
                return false;
            from.mKeyed = true;
            from.mKey = source->mSrcKey;
        }
    }
    from.mMemory = source->Memory();
    // The write count goes along with the source's device copy, so that a copy made from older
    // memory can be told from a current one.
    from.mWriteCount = source->mWriteCount.load();
    from.mCopy = &source->mDeviceCopy;
    // Moves the source rectangle by as much as clipping moved the destination. With src
    // (0,0,100,50), dest (10,20,110,70) and visible (30,20,110,60), the part is (20,0,100,40).
    // This holds only because both sizes were checked to be equal.
    const DDRect part { src.mLeft + (visible.mLeft - dest.mLeft), src.mTop + (visible.mTop - dest.mTop),
        src.mLeft + (visible.mRight - dest.mLeft), src.mTop + (visible.mBottom - dest.mTop) };
    return sync->BlitOnDevice(from, part, visible);
}

// Must run while the surface is acquired and before its memory is read or written. The held frame
// is written out first, so the sync then works on memory that already includes it.
void DDSurface::SyncBeforeAccess()
{
    ResolveHeldFrame();
    DDSurfaceSync* sync;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        sync = mSync;
    }
    if (sync != nullptr && mPixels) {
        // The sync is called after mMutex is let go, so it may call methods that take that mutex.
        sync->BeforeMemoryAccess({ mPixels.get(), mPitch, mWidth, mHeight, mFormat });
        MemoryWritten();
    }
}

// The counterpart of SyncBeforeAccess: tells the sync that memory now holds newer pixels. Callers
// run it before Free, while no other thread can acquire the surface.
void DDSurface::SyncAfterWrite()
{
    DDSurfaceSync* sync;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        sync = mSync;
    }
    if (sync != nullptr)
        sync->AfterMemoryWrite();
}

void DDSurface::Record(const std::string& text)
{
    if (mCore->mState->IsRecording())
        mCore->mState->Record(text);
}

GfxResult DDSurface::CheckUsable()
{
    // If the surface was made at generation 3 and the core has moved to 4, the two differ and the
    // surface is lost until Restore copies the 4.
    if (!mCore->mAlive.load() || mGeneration.load() != mCore->mGeneration.load())
        return GFX_ERR_SURFACE_LOST;
    return GFX_OK;
}

GfxResult DDSurface::IsLost()
{
    return CheckUsable();
}

GfxResult DDSurface::Restore()
{
    if (!mCore->mAlive.load())
        return GFX_ERR_SURFACE_LOST;
    // Only the generation is renewed; the pixels are not redrawn or cleared. A surface whose
    // device is gone cannot come back.
    mGeneration = mCore->mGeneration.load();
    return GFX_OK;
}

bool DDSurface::HeldByThisThread()
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mHeld && mHolder == std::this_thread::get_id();
}

// Claims the surface for the calling thread, for a lock or for a blit or flip. Success must be
// matched by one Free.
GfxResult DDSurface::Acquire(bool wait, bool forLock)
{
    std::unique_lock<std::mutex> lock(mMutex);
    const std::thread::id self = std::this_thread::get_id();
    // A thread that waited for itself would never wake, so this fails even when wait is set.
    if (mHeld && mHolder == self)
        return GFX_ERR_SURFACE_BUSY;
    if (mHeld) {
        if (!wait)
            return GFX_ERR_WAS_STILL_DRAWING;
        // The condition is checked again at each wake-up, because another waiter may have claimed
        // the surface first.
        mFreed.wait(lock, [this]() { return !mHeld; });
    }
    mHeld = true;
    mLocked = forLock;
    mHolder = self;
    return GFX_OK;
}

// Ends the claim whoever made it: the holder is not compared, so callers must be sure that they
// own it. The argument has no effect.
void DDSurface::Free(bool)
{
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHeld = false;
        mLocked = false;
        mLockReadOnly = false;
        mHolder = std::thread::id();
    }
    mFreed.notify_all();
}

GfxResult DDSurface::Lock(const DDRect* rect, DDSurfaceDesc& desc, uint32_t flags)
{
    // Cleared before any check, so a failed lock leaves an empty description with a null pointer.
    desc = {};
    const GfxResult fault = mCore->mState->mFaults.Check(DDCALL_LOCK);
    if (GfxFailed(fault))
        return fault;
    GfxResult result = CheckUsable();
    if (GfxFailed(result))
        return result;
    DDRect area { 0, 0, mWidth, mHeight };
    if (rect != nullptr) {
        if (!RectInside(*rect, mWidth, mHeight))
            return GFX_ERR_INVALID_RECT;
        area = *rect;
    }
    result = Acquire((flags & SURFACE_LOCK_WAIT) != 0, true);
    if (GfxFailed(result))
        return result;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLockReadOnly = (flags & SURFACE_LOCK_READ_ONLY) != 0;
    }
    // Needed for read-only locks too, since the reader must see the current pixels.
    SyncBeforeAccess();
    const int bytes = mFormat.BytesPerPixel();
    desc.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT | SURFACE_DESC_PITCH
        | SURFACE_DESC_PIXEL_FORMAT | SURFACE_DESC_SURFACE;
    // Size and pointer describe the locked area, while the pitch stays that of the whole surface.
    // With pitch 224 and 2 bytes per pixel, an area at left 3, top 2 starts 2 * 224 + 3 * 2 = 454
    // bytes in.
    desc.mWidth = area.Width();
    desc.mHeight = area.Height();
    desc.mPitch = mPitch;
    desc.mPixelFormat = mFormat;
    desc.mCaps = mCaps;
    desc.mCaps2 = mCaps2;
    desc.mSurface
        = mPixels.get() + static_cast<size_t>(area.mTop) * mPitch + static_cast<size_t>(area.mLeft) * bytes;
    return GFX_OK;
}

GfxResult DDSurface::Unlock(const DDRect*)
{
    bool written = false;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // mHeld alone is not enough: a blit or flip in progress also sets it, and Unlock must not
        // end that claim.
        if (!mHeld || !mLocked)
            return GFX_ERR_NOT_LOCKED;
        written = !mLockReadOnly;
    }
    if (written) {
        MemoryWritten();
        SyncAfterWrite();
    }
    // Freed before the primary is shown, so PrimaryWritten runs without this claim. The read-only
    // flag was copied to written beforehand, because Free resets it.
    Free(true);
    if (written && IsPrimary())
        return mCore->PrimaryWritten();
    return GFX_OK;
}

// Exchanges the pixel memory of the front and back surfaces, then shows the front. The target
// argument is ignored: there is a single back buffer to flip to.
GfxResult DDSurface::Flip(DDSurface*, uint32_t flags)
{
    const GfxResult fault = mCore->mState->mFaults.Check(DDCALL_FLIP);
    if (GfxFailed(fault))
        return fault;
    if (!IsPrimary() || mBackBuffer == nullptr)
        return GFX_ERR_NOT_FLIPPABLE;
    GfxResult result = CheckUsable();
    if (GfxFailed(result))
        return result;
    DDSurface* back = mBackBuffer;
    result = back->CheckUsable();
    if (GfxFailed(result))
        return result;
    const bool wait = (flags & FLIP_WAIT) != 0;
    // Claiming both in address order, as Blt does, keeps two threads that need the same pair from
    // each holding one and waiting for the other.
    DDSurface* first = this < back ? this : back;
    DDSurface* second = this < back ? back : this;
    result = first->Acquire(wait, false);
    if (GfxFailed(result))
        return result;
    result = second->Acquire(wait, false);
    if (GfxFailed(result)) {
        first->Free(false);
        return result;
    }
    // Only storage and held frame change places; no pixels are copied. Pitch and format stay with
    // their objects, so both surfaces must agree in them. A pixel pointer kept from before the
    // flip now belongs to the other surface.
    std::swap(mPixels, back->mPixels);
    std::swap(mHeldFrame, back->mHeldFrame);
    MemoryWritten();
    back->MemoryWritten();
    second->Free(false);
    first->Free(false);
    Record("Flip");
    return mCore->PrimaryWritten();
}

GfxResult DDSurface::GetAttachedSurface(uint32_t caps, DDSurface** out)
{
    *out = nullptr;
    const GfxResult fault = mCore->mState->mFaults.Check(DDCALL_GET_ATTACHED_SURFACE);
    if (GfxFailed(fault))
        return fault;
    if (mBackBuffer == nullptr || (caps & SURFACE_CAPS_BACK_BUFFER) == 0)
        return GFX_ERR_NOT_FOUND;
    // The caller receives its own reference and must release it.
    mBackBuffer->AddRef();
    *out = mBackBuffer;
    return GFX_OK;
}

GfxResult DDSurface::GetSurfaceDesc(DDSurfaceDesc& desc)
{
    desc = {};
    desc.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT | SURFACE_DESC_PITCH
        | SURFACE_DESC_PIXEL_FORMAT;
    desc.mWidth = mWidth;
    desc.mHeight = mHeight;
    desc.mPitch = mPitch;
    desc.mPixelFormat = mFormat;
    desc.mCaps = mCaps;
    desc.mCaps2 = mCaps2;
    if (mBackBuffer != nullptr) {
        desc.mFlags |= SURFACE_DESC_BACK_BUFFER_COUNT;
        desc.mBackBufferCount = 1;
    }
    std::lock_guard<std::mutex> lock(mMutex);
    if (mHasSrcKey) {
        desc.mFlags |= SURFACE_DESC_COLOR_KEY_SRC_BLT;
        desc.mColorKeySrcBlt = mSrcKey;
    }
    return GFX_OK;
}

GfxResult DDSurface::GetPixelFormat(DDPixelFormat& format)
{
    format = mFormat;
    return GFX_OK;
}

GfxResult DDSurface::SetColorKey(uint32_t flags, const DDColorKey* key)
{
    const GfxResult fault = mCore->mState->mFaults.Check(DDCALL_SET_COLOR_KEY);
    if (GfxFailed(fault))
        return fault;
    if ((flags & COLOR_KEY_SRC_BLT) == 0)
        return GFX_ERR_INVALID_PARAMS;
    std::lock_guard<std::mutex> lock(mMutex);
    // A null key removes the colour key, after which a keyed blit from this surface does not go to
    // the device.
    mHasSrcKey = key != nullptr;
    if (key != nullptr)
        mSrcKey = *key;
    return GFX_OK;
}

GfxResult DDSurface::GetColorKey(uint32_t flags, DDColorKey& key)
{
    if ((flags & COLOR_KEY_SRC_BLT) == 0)
        return GFX_ERR_INVALID_PARAMS;
    std::lock_guard<std::mutex> lock(mMutex);
    if (!mHasSrcKey)
        return GFX_ERR_NO_COLOR_KEY;
    key = mSrcKey;
    return GFX_OK;
}

GfxResult DDSurface::SetClipper(DDClipper* clipper)
{
    const GfxResult fault = mCore->mState->mFaults.Check(DDCALL_SET_CLIPPER);
    if (GfxFailed(fault))
        return fault;
    // The new reference is taken before the old one is dropped, so setting the same clipper again
    // cannot destroy it in between.
    if (clipper != nullptr)
        clipper->AddRef();
    DDClipper* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        old = mClipper;
        mClipper = clipper;
    }
    // Released outside mMutex, because this may be the last reference and run the clipper's
    // destructor.
    ReleaseDDObject(old);
    return GFX_OK;
}

// Works out which part of the destination may be written. Without a bound window the rectangle
// must lie wholly inside the surface; with one it may reach outside and is cut down.
GfxResult DDSurface::VisiblePart(const DDRect& dest, DDRect& visible)
{
    visible = dest;
    DDClipper* clipper = nullptr;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        clipper = mClipper;
        if (clipper != nullptr)
            clipper->AddRef();
    }
    int clientWidth = 0;
    int clientHeight = 0;
    const bool bound = clipper != nullptr && clipper->GetClientSize(clientWidth, clientHeight);
    ReleaseDDObject(clipper);
    if (!bound)
        return RectInside(dest, mWidth, mHeight) ? GFX_OK : GFX_ERR_INVALID_RECT;
    // The limit keeps every edge within about a million of zero, so widths and offsets worked out
    // from the rectangle do not overflow an int.
    if (dest.mLeft >= dest.mRight || dest.mTop >= dest.mBottom || dest.mLeft < -kMaxClipSpan
        || dest.mTop < -kMaxClipSpan || dest.mRight > kMaxClipSpan || dest.mBottom > kMaxClipSpan)
        return GFX_ERR_INVALID_RECT;
    int originX = 0;
    int originY = 0;
    {
        std::lock_guard<std::mutex> lock(mCore->mMutex);
        // Called with the core's mutex held, so GetClientOrigin must not take that mutex itself.
        // Without a device the origin stays (0,0).
        if (mCore->mDevice != nullptr)
            mCore->mDevice->GetClientOrigin(nullptr, originX, originY);
    }
    // The result is the overlap of rectangle, client area and surface. Dest (600,0,900,100) with a
    // 640x480 client at (100,50) on an 800x600 surface gives (600,50,740,100). Without any overlap
    // the edges come out crossed or equal, which Blt checks for.
    visible.mLeft = std::max({ dest.mLeft, originX, 0 });
    visible.mTop = std::max({ dest.mTop, originY, 0 });
    visible.mRight = std::min({ dest.mRight, originX + clientWidth, mWidth });
    visible.mBottom = std::min({ dest.mBottom, originY + clientHeight, mHeight });
    return GFX_OK;
}

// Fills or copies a rectangle, with optional colour key. All arguments are checked before a
// surface is claimed, so these failures need no clean-up.
GfxResult DDSurface::Blt(
    const DDRect* destRect, DDSurface* source, const DDRect* sourceRect, uint32_t flags, const DDBltFx* fx)
{
    const GfxResult fault = mCore->mState->mFaults.Check(DDCALL_BLT);
    if (GfxFailed(fault))
        return fault;
    const bool fill = (flags & BLIT_COLOR_FILL) != 0;
    if (fill ? fx == nullptr : source == nullptr)
        return GFX_ERR_INVALID_PARAMS;
    // A fill ignores a given source, so that surface is neither checked nor claimed.
    if (fill)
        source = nullptr;
    GfxResult result = CheckUsable();
    if (GfxFailed(result))
        return result;
    if (source != nullptr) {
        result = source->CheckUsable();
        if (GfxFailed(result))
            return result;
        // Surfaces of another device are refused, as the two do not share a core.
        if (source->mCore != mCore)
            return GFX_ERR_INVALID_OBJECT;
        // Pixels are copied without converting, so bit count and channel masks must match: 565 to
        // 555 is refused although both have 16 bits.
        if (source->mFormat.mBitCount != mFormat.mBitCount || source->mFormat.RgbMask() != mFormat.RgbMask())
            return GFX_ERR_INVALID_PIXEL_FORMAT;
    }
    const DDRect dest = destRect != nullptr ? *destRect : DDRect { 0, 0, mWidth, mHeight };
    DDRect visible;
    result = VisiblePart(dest, visible);
    if (GfxFailed(result))
        return result;
    DDRect src;
    if (source != nullptr) {
        src = sourceRect != nullptr ? *sourceRect : DDRect { 0, 0, source->mWidth, source->mHeight };
        if (!RectInside(src, source->mWidth, source->mHeight))
            return GFX_ERR_INVALID_RECT;
    }

    if (visible.mLeft >= visible.mRight || visible.mTop >= visible.mBottom)
        return GFX_OK; // all of it clipped away

    const bool wait = (flags & BLIT_WAIT) != 0;
    DDSurface* first = this;
    DDSurface* second = nullptr;
    // A copy within one surface claims it once; a second Acquire by the same thread would fail as
    // busy.
    if (source != nullptr && source != this) {
        first = this < source ? this : source;
        second = this < source ? source : this;
    }
    result = first->Acquire(wait, false);
    if (GfxFailed(result))
        return result;
    if (second != nullptr) {
        result = second->Acquire(wait, false);
        if (GfxFailed(result)) {
            first->Free(false);
            return result;
        }
    }
    // Device first, then held frame, then memory. When either of the first two succeeds, result
    // still holds the success of Acquire and no memory sync is done.
    if (!BlitOnDevice(source, src, dest, visible, flags, fx)
        && !CopyHeld(source, src, dest, visible, flags)) {
        if (source != nullptr && source != this)
            source->SyncBeforeAccess();
        // A held frame this blit writes all over need not be read first.
        if (mHeldFrame && source != this && (flags & BLIT_KEY_SRC) == 0 && mHeldFrame->Within(visible))
            mHeldFrame.reset();
        // Still needed after the held frame was dropped, because an attached sync may have newer
        // pixels around the area written.
        SyncBeforeAccess();
        result = BlitLocked(dest, visible, source, src, flags, fx);
        if (!GfxFailed(result)) {
            MemoryWritten();
            SyncAfterWrite();
        }
    }
    // Reached on success and failure alike, so no claim outlives the call.
    if (second != nullptr)
        second->Free(false);
    first->Free(false);
    if (GfxFailed(result))
        return result;

    if (mCore->mState->IsRecording()) {
        std::string line = "Blt ";
        if (source != nullptr) {
            line += source->GetName();
            line += "->";
            line += GetName();
            line += " ";
            line += RectText(src);
            line += "->";
        } else {
            line += "Fill ";
            line += GetName();
            line += " ";
        }
        // The line shows the destination as the caller asked for it, before clipping.
        line += RectText(dest);
        if ((flags & BLIT_KEY_SRC) != 0)
            line += " KEYSRC";
        if (wait)
            line += " WAIT";
        Record(line);
    }
    if (IsPrimary())
        return mCore->PrimaryWritten(&visible);
    return GFX_OK;
}

} // namespace Kolvi
