/*
 * Keeps an image's 32-bit pixels and its display surface in step, so that memory drawing and
 * surface drawing can each find current pixels. BuildSurface carries pixels to the surface and
 * GetBits carries them back, the colour key standing for transparency on the way. Both run on
 * demand: LockSurface builds a missing surface through GetSurface, and GetBits locks the surface
 * when there is no pixel copy. mLockCount is shared by the paths that let the surface go, which
 * close an open lock before giving up the reference. An attached surface is exempt from the purge
 * and delete operations, since its pixels belong to whoever supplied it.
 */
#include "framework/display/DDImage.h"

#include "framework/display/DDImagePixels.h"
#include "framework/display/DDInterface.h"
#include "framework/display/DisplayHost.h"
#include "framework/graphics/ImageHost.h"
#include "platform/gfx/DDSurface.h"

#include <algorithm>
#include <vector>

// The two homes of a DDImage's pixels and the moves between them: building
// the surface from the pixel copy (with a colour key for transparent pixels),
// reading the surface back, locking, and the storage operations that drop or
// rebuild either home.

namespace Kolvi {

namespace {

// A host given by the caller wins over the display's own. The result may be null, when there is
// neither a host nor a display with an application.
ImageHost* HostFor(DDInterface* display, ImageHost* host)
{
    if (host != nullptr)
        return host;
    return display != nullptr && display->mApp != nullptr ? display->mApp->GetDisplayImageHost() : nullptr;
}

// Every value a pixel of the image takes on the surface, marked in a bit set:
// a key no visible pixel uses.
uint32_t FindUnusedKey(
    const uint32_t* bits, size_t count, bool wide, const SurfacePixels& surface, const NativeDisplay& display)
{
    // One bit per possible value: 65536 values take 1024 words for a 16-bit surface, and 2^24
    // values take 262144 words (2 MB) for a 32-bit one. BuildSurface therefore comes here only
    // after a clash.
    const size_t values = wide ? (size_t { 1 } << 24) : (size_t { 1 } << 16);
    std::vector<uint64_t> used(values / 64, 0);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = bits[i];
        if ((p >> 24) == 0)
            continue;
        const uint32_t value = wide ? (p & 0xFFFFFFu) : ConvertToSurface(p, surface, display);
        // Value 130, for example, marks bit 2 of word 2, and the search below turns that place
        // back into 2 * 64 + 2 = 130.
        used[value / 64] |= uint64_t { 1 } << (value % 64);
    }
    for (size_t word = 0; word < used.size(); ++word) {
        // A word with all bits set holds no free value, so 64 values are passed over at once. The
        // result is the lowest free value.
        if (used[word] != ~uint64_t { 0 }) {
            for (uint32_t bit = 0; bit < 64; ++bit) {
                if ((used[word] & (uint64_t { 1 } << bit)) == 0)
                    return static_cast<uint32_t>(word * 64 + bit);
            }
        }
    }
    return 0; // every value taken: cannot happen below 2^16 pixels of a 16-bit image
}

} // namespace

// The image registers itself with the display and the destructor takes it off again, so the
// display must outlive the image.
DDImage::DDImage(DDInterface* display, ImageHost* host)
    : MemoryImage(HostFor(display, host))
    , mDDInterface(display)
{
    if (mDDInterface != nullptr)
        mDDInterface->AddDDImage(this);
}

DDImage::~DDImage()
{
    if (mSurface != nullptr) {
        if (mLockCount > 0)
            mSurface->Unlock(nullptr);
        mLockCount = 0;
        ReleaseDDObject(mSurface);
    }
    if (mDDInterface != nullptr)
        mDDInterface->RemoveDDImage(this);
}

bool DDImage::Check3D()
{
    // The null test on mSurface keeps an image without a surface from matching a display whose
    // draw surface is null as well.
    return mDDInterface != nullptr && mDDInterface->mIs3D && mSurface != nullptr
        && mSurface == mDDInterface->mDrawSurface;
}

bool IsDDImage3D(Image* image)
{
    // The cast gives null for a null image and for other image classes, so callers may pass any
    // image pointer.
    auto* ddImage = dynamic_cast<DDImage*>(image);
    return ddImage != nullptr && ddImage->Check3D();
}

// The caller owns the new image. The image takes its own reference on the surface, so the caller's
// reference stays the caller's to release.
DDImage* MakeAttachedDDImage(DDInterface* display, DDSurface* surface)
{
    auto* image = new DDImage(display);
    image->SetSurface(surface);
    return image;
}

bool DDImage::SurfaceDrawingAllowed()
{
    // Brings mHasTrans and mHasAlpha up to date before they are read. Once a surface exists this
    // changes nothing, and the flags found earlier stand.
    AnalyzeAlpha();
    // Without a display there is no surface to draw on.
    return mDDInterface != nullptr && !mHasTrans && !mHasAlpha && !mDDInterface->mIs3D;
}

void DDImage::SetSurface(DDSurface* surface)
{
    // The new reference is taken before the old one is released, so attaching the surface already
    // held cannot destroy it in between.
    if (surface != nullptr)
        surface->AddRef();
    if (mSurface != nullptr) {
        if (mLockCount > 0)
            mSurface->Unlock(nullptr);
        mLockCount = 0;
        mSurface->Release();
    }
    mSurfaceAttached = true;
    mSurface = surface;
    if (surface != nullptr) {
        DDSurfaceDesc desc;
        // The image takes on the surface's size; if the description cannot be had, the old size
        // stays.
        if (!GfxFailed(surface->GetSurfaceDesc(desc))) {
            mWidth = desc.mWidth;
            mHeight = desc.mHeight;
        }
    }
    // Attaching clears this flag, so a caller that wants it set must do so after SetSurface.
    mVideoMemoryOnly = false;
}

DDSurface* DDImage::GetSurface()
{
    if (mSurface == nullptr)
        BuildSurface();
    return mSurface;
}

bool DDImage::CreateSurface()
{
    return BuildSurface();
}

bool DDImage::BuildSurface()
{
    if (mSurface != nullptr)
        return true;
    // Must come before the test of mHasAlpha. There is no surface at this point, so the analysis
    // really runs.
    AnalyzeAlpha();
    if (mHasAlpha)
        return false;
    // Set before the steps that can fail, so ReInit and PurgeBits try again after a failed
    // creation. A translucent image has returned already and leaves the flag as it was.
    mWantSurface = true;
    // A palette image, or one purged to its native data or texture, gets its
    // pixels back first: the surface is made from them.
    if (!mBits && (mPalette || mNativeAlphaData || mD3DData != nullptr))
        MemoryImage::GetBits();
    if (mDDInterface == nullptr)
        return false;

    DDInterface& display = *mDDInterface;
    ScopedLock lock(display.mCritSect);
    DDSurfaceDesc desc;
    desc.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_HEIGHT | SURFACE_DESC_WIDTH;
    desc.mWidth = mWidth;
    desc.mHeight = mHeight;
    desc.mCaps = mVideoMemory ? SURFACE_CAPS_VIDEO_MEMORY : SURFACE_CAPS_SYSTEM_MEMORY;
    DDSurface* surface = nullptr;
    if (GfxFailed(display.CreateSurface(&desc, &surface)) || surface == nullptr)
        return false;
    DDSurfaceDesc locked;
    if (GfxFailed(surface->Lock(nullptr, locked, SURFACE_LOCK_WAIT))) {
        // The surface is not in mSurface yet, so this local reference must be released here or it
        // would leak.
        surface->Release();
        return false;
    }
    SurfacePixels pixels = PixelsOf(locked);

    const uint32_t* bits = mBits.get();
    const bool wide = pixels.mBitsPerPixel == 32;
    const bool known = wide || pixels.mBitsPerPixel == 16;
    if (bits != nullptr && known) {
        // The surface may differ in size from the image, so only the part they share is copied.
        // The row step in the pixel copy stays mWidth: with an image 100 wide on a surface 64
        // wide, columns 64 to 99 are skipped.
        const int width = std::min(mWidth, pixels.mWidth);
        const int height = std::min(mHeight, pixels.mHeight);
        if (!mHasTrans) {
            for (int y = 0; y < height; ++y) {
                const uint32_t* row = bits + static_cast<size_t>(y) * mWidth;
                for (int x = 0; x < width; ++x)
                    StoreSurfacePixel(pixels, x, y, ConvertToSurface(row[x], pixels, display));
            }
        } else {
            // Transparent pixels get a key: the first non-opaque pixel's
            // value, unless a visible pixel has that value too.
            const size_t count = GetPixelCount();
            uint32_t key = 0;
            for (size_t i = 0; i < count; ++i) {
                if ((bits[i] >> 24) < 255) {
                    key = wide ? bits[i] : ConvertToSurface(bits[i], pixels, display);
                    break;
                }
            }
            bool clash = false;
            // A visible pixel equal to the key would turn transparent. On a 32-bit surface,
            // 0x00000000 gives key 0 and opaque black 0xFF000000 also gives 0, so they clash; if
            // no visible pixel has value 1, FindUnusedKey then returns 1.
            for (size_t i = 0; i < count && !clash; ++i) {
                if ((bits[i] >> 24) == 255) {
                    const uint32_t value
                        = wide ? (bits[i] & 0xFFFFFFu) : ConvertToSurface(bits[i], pixels, display);
                    clash = value == key;
                }
            }
            if (clash)
                key = FindUnusedKey(bits, count, wide, pixels, display);
            for (int y = 0; y < height; ++y) {
                const uint32_t* row = bits + static_cast<size_t>(y) * mWidth;
                for (int x = 0; x < width; ++x) {
                    const uint32_t value
                        = (row[x] >> 24) < 255 ? key : ConvertToSurface(row[x], pixels, display);
                    StoreSurfacePixel(pixels, x, y, value);
                }
            }
            // Low and high are the same, so the key covers a single value. GetBits reads it back
            // to find the transparent pixels.
            DDColorKey colorKey;
            colorKey.mLow = key;
            colorKey.mHigh = key;
            surface->SetColorKey(COLOR_KEY_SRC_BLT, &colorKey);
        }
    }
    surface->Unlock(nullptr);
    // Stored only once it is filled and unlocked, so the failures above leave the image without a
    // surface.
    mSurface = surface;
    return true;
}

bool DDImage::LockWhole()
{
    if (mSurface == nullptr)
        return false;
    DDSurfaceDesc desc;
    if (GfxFailed(mSurface->Lock(nullptr, desc, SURFACE_LOCK_WAIT)))
        return false;
    mLockedSurfaceDesc = PixelsOf(desc);
    return true;
}

// Locks nest: the outermost call locks the surface and fills mLockedSurfaceDesc, and inner calls
// just raise the count. A failed call leaves the count alone and must not be paired with
// UnlockSurface.
bool DDImage::LockSurface()
{
    if (Check3D())
        return false;
    if (mLockCount == 0) {
        mLockedSurfaceDesc = SurfacePixels();
        if (GetSurface() == nullptr || !LockWhole())
            return false;
    }
    ++mLockCount;
    return true;
}

bool DDImage::UnlockSurface()
{
    if (Check3D())
        return false;
    // An unlock without a lock is refused rather than counted below zero.
    if (mLockCount <= 0)
        return false;
    --mLockCount;
    // Two locks need two unlocks, and the surface is unlocked at the second. Where BitsChanged or
    // SetSurface has reset the count in between, the late unlock is refused above.
    if (mLockCount == 0 && mSurface != nullptr)
        mSurface->Unlock(nullptr);
    return true;
}

void DDImage::ReleaseSurface()
{
    if (mSurface == nullptr)
        return;
    // Must run while the surface is still held. Under an open lock the read-back nests inside it,
    // so the count is unchanged afterwards and one Unlock below is enough.
    if (!mBits && !mPalette && mD3DData == nullptr)
        GetBits();
    if (mLockCount > 0)
        mSurface->Unlock(nullptr);
    mLockCount = 0;
    ReleaseDDObject(mSurface);
}

void DDImage::DeleteAllNonSurfaceData()
{
    // Only a surface that holds the pixels may become their only copy.
    if (mSurface == nullptr)
        return;
    mBits.reset();
    mNativeAlphaData.reset();
    mRLAdditiveData.reset();
    mRLAlphaData.reset();
    mPalette.reset();
    mPaletteIndices.reset();
    // The surface was drawn on: copies made of the pixels before (a texture)
    // are old.
    ++mChangeCount;
}

void DDImage::SetVideoMemory(bool videoMemory)
{
    if (videoMemory == mVideoMemory)
        return;
    mVideoMemory = videoMemory;
    // The pixels must be in memory before the surface goes, because the next surface, in the other
    // kind of memory, is built from them.
    GetBits();
    ReleaseSurface();
}

uint32_t* DDImage::GetBits()
{
    if (mBits)
        return mBits.get();
    if (mSurface == nullptr)
        return MemoryImage::GetBits();
    // LockSurface also refuses the accelerated draw surface, so its pixels are not read back here.
    if (mVideoMemoryOnly || !LockSurface())
        return nullptr;

    const SurfacePixels& pixels = mLockedSurfaceDesc;
    if (pixels.mBitsPerPixel != 16 && pixels.mBitsPerPixel != 32) {
        UnlockSurface();
        return nullptr;
    }
    // Pixels equal to the colour key are the transparent ones.
    DDColorKey key;
    const bool keyed = !GfxFailed(mSurface->GetColorKey(COLOR_KEY_SRC_BLT, key));
    // Key and pixel are cut to the same low bits, 24 or 16, so that whatever lies above them
    // cannot spoil the comparison.
    const uint32_t keyValue = pixels.mBitsPerPixel == 32 ? (key.mLow & 0xFFFFFFu) : (key.mLow & 0xFFFFu);

    const size_t count = GetPixelCount();
    auto bits = std::make_unique<uint32_t[]>(count + 1); // rows past the surface stay 0
    // One word past the last pixel: a 4 x 3 image gets 13 words, with the guard at index 12.
    bits[count] = BITS_GUARD_WORD;
    const NativeDisplay& display = *mDDInterface;
    const int width = std::min(mWidth, pixels.mWidth);
    const int height = std::min(mHeight, pixels.mHeight);
    for (int y = 0; y < height; ++y) {
        uint32_t* row = bits.get() + static_cast<size_t>(y) * mWidth;
        for (int x = 0; x < width; ++x) {
            uint32_t value = LoadSurfacePixel(pixels, x, y);
            if (pixels.mBitsPerPixel == 32)
                value &= 0xFFFFFFu;
            // Keyed pixels come back as 0, fully transparent, so the colour they had before
            // BuildSurface is not restored.
            row[x] = keyed && value == keyValue ? 0u : ConvertFromSurface(value, display);
        }
    }
    mBits = std::move(bits);
    // Unlocking waits until the loop is done, since the loop reads through the locked surface's
    // memory.
    UnlockSurface();
    return mBits.get();
}

void DDImage::Create(int width, int height)
{
    mBits.reset();
    // A palette form of the old size would no longer match.
    FreePaletteForm();
    mWidth = std::max(width, 0);
    mHeight = std::max(height, 0);
    // Drops the surface of the old size without reading it back; the next one is built at the new
    // size.
    BitsChanged();
}

bool DDImage::Palettize()
{
    if (!MemoryImage::Palettize())
        return false;
    ReleaseSurface();
    return true;
}

// The memory pixels are now the newer ones, so the surface is dropped without a read-back, even
// while locked.
void DDImage::BitsChanged()
{
    MemoryImage::BitsChanged();
    if (mSurface != nullptr) {
        if (mLockCount > 0)
            mSurface->Unlock(nullptr);
        mLockCount = 0;
        ReleaseDDObject(mSurface);
    }
}

void DDImage::AnalyzeAlpha()
{
    // With a surface present the pixel copy may be gone, so the flags found before it was built
    // are kept.
    if (mSurface != nullptr)
        return;
    MemoryImage::AnalyzeAlpha();
}

void DDImage::DeleteNativeData()
{
    // An attached image keeps its native data too, not just its surface.
    if (mSurfaceAttached)
        return;
    MemoryImage::DeleteNativeData();
    ReleaseSurface();
}

void DDImage::DeleteExtraBuffers()
{
    if (mSurfaceAttached)
        return;
    MemoryImage::DeleteExtraBuffers();
    ReleaseSurface();
}

void DDImage::ReInit()
{
    MemoryImage::ReInit();
    if (mWantSurface)
        BuildSurface();
}

void DDImage::PurgeBits()
{
    if (mSurfaceAttached)
        return;
    mPurged = true;
    // Done while the pixels are still there to be looked at.
    AnalyzeAlpha();
    if (mApp->IsHardware3DOn()) {
        if (mSurface != nullptr) {
            // An explicit read-back, because ReleaseSurface skips its own when a palette or a
            // texture exists.
            GetBits();
            ReleaseSurface();
        }
        MemoryImage::PurgeBits();
        return;
    }
    // The surface becomes the only home, so the copies go only after BuildSurface has succeeded;
    // it returns true at once if the surface already exists. Otherwise the memory image purges in
    // its own way.
    if (mWantSurface && BuildSurface()) {
        mBits.reset();
        mPaletteIndices.reset();
        mPalette.reset();
        return;
    }
    MemoryImage::PurgeBits();
}

} // namespace Kolvi
