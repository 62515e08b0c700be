#include "framework/display/DDImage.h"
#include "framework/display/DDImageSurfaceTarget.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/graphics/SurfaceDraw.h"

// The surface drawing operations of a DDImage: fills, lines and blits in
// normal and additive mode, and the mirrored blits, each drawn by the surface
// loops straight onto the locked surface in its own format.

namespace Kolvi {

namespace {

bool IsWhite(const Color& color)
{
    return color == Color::White;
}

} // namespace

bool SurfaceStandardTables(const DDInterface& display)
{
    // The display builds its tables at Init; checking them is worth doing
    // once per Init, not once per drawing call.
    struct Checked {
        const DDInterface* mDisplay = nullptr;
        int mInitCount = -1;
        const int* mTables[3] = { nullptr, nullptr, nullptr };
        bool mStandard = false;
    };
    thread_local Checked checked;
    const int* tables[3]
        = { display.mRedAddTable.get(), display.mGreenAddTable.get(), display.mBlueAddTable.get() };
    if (checked.mDisplay != &display || checked.mInitCount != display.mInitCount
        || checked.mTables[0] != tables[0] || checked.mTables[1] != tables[1]
        || checked.mTables[2] != tables[2]) {
        checked.mDisplay = &display;
        checked.mInitCount = display.mInitCount;
        for (int ch = 0; ch < 3; ++ch)
            checked.mTables[ch] = tables[ch];
        checked.mStandard = IsStandardAddTable(tables[0], display.mRedBits)
            && IsStandardAddTable(tables[1], display.mGreenBits)
            && IsStandardAddTable(tables[2], display.mBlueBits);
    }
    return checked.mStandard;
}

SurfaceTarget LockedSurfaceTarget(const DDImage& image)
{
    const DDInterface& display = *image.mDDInterface;
    SurfaceTarget target = MakeSurfaceTarget(image.mLockedSurfaceDesc, display, display.mRedAddTable.get(),
        display.mGreenAddTable.get(), display.mBlueAddTable.get(), SurfaceStandardTables(display));
    return target;
}

SurfaceLock::SurfaceLock(DDImage& image)
    : mImage(image)
{
    if (image.mVideoMemoryOnly || image.mDDInterface == nullptr || image.GetSurface() == nullptr)
        return;
    mLocked = image.LockSurface();
}

SurfaceLock::~SurfaceLock()
{
    if (mLocked)
        mImage.UnlockSurface();
}

NativeSource NativeSourceOf(MemoryImage& source, const NativeDisplay& display, bool additiveRuns)
{
    NativeSource native;
    native.mWords = source.GetNativeAlphaData(&display);
    native.mRuns = additiveRuns ? source.GetRLAdditiveData(&display) : source.GetRLAlphaData();
    if (source.mPalette) {
        native.mIndices = source.mPaletteIndices.get();
        if (!native.mIndices)
            native.mWords = nullptr; // a palette without indices names no pixels
    }
    native.mWidth = source.mWidth;
    native.mHeight = source.mHeight;
    return native;
}

namespace {

// Runs draw(target) on the image's locked surface; nothing when it cannot
// be locked.
template <typename Draw>
void DrawLocked(DDImage& image, Draw draw)
{
    SurfaceLock lock(image);
    if (lock.Locked())
        draw(LockedSurfaceTarget(image));
}

// The preamble of the run blits: a memory-image source, the surface locked,
// then the source's alpha analysed; draw(target, native) gets the locked
// target and the source's native pixels (additive runs or alpha runs).
template <typename Draw>
void BlitLockedRuns(DDImage& image, Image* source, bool additiveRuns, Draw draw)
{
    auto* memory = dynamic_cast<MemoryImage*>(source);
    if (memory == nullptr)
        return;
    SurfaceLock lock(image);
    if (!lock.Locked())
        return;
    memory->AnalyzeAlpha();
    draw(LockedSurfaceTarget(image), NativeSourceOf(*memory, *image.mDDInterface, additiveRuns));
}

} // namespace

void DDImage::SurfaceFillRect(const Rect& rect, const Color& color)
{
    DrawLocked(*this, [&](const SurfaceTarget& target) { Kolvi::SurfaceFillRect(target, rect, color); });
}

void DDImage::SurfaceFillRectAdditive(const Rect& rect, const Color& color)
{
    DrawLocked(*this, [&](const SurfaceTarget& target) { Kolvi::SurfaceFillRectAdditive(target, rect, color); });
}

void DDImage::SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    DrawLocked(
        *this, [&](const SurfaceTarget& target) { Kolvi::SurfaceDrawLine(target, x1, y1, x2, y2, color, false); });
}

void DDImage::SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    DrawLocked(
        *this, [&](const SurfaceTarget& target) { Kolvi::SurfaceDrawLine(target, x1, y1, x2, y2, color, true); });
}

void DDImage::SurfaceBlit(Image* source, int x, int y, const Rect& sourceRect, const Color& color)
{
    auto* memory = dynamic_cast<MemoryImage*>(source);
    if (memory == nullptr || mDDInterface == nullptr)
        return;
    memory->AnalyzeAlpha();
    auto* surfaceSource = dynamic_cast<DDImage*>(source);
    bool sourceHasSurface = surfaceSource != nullptr && surfaceSource->mSurface != nullptr;
    bool white = IsWhite(color);

    // A volatile source is drawn straight from its pixels, every one blended.
    if (memory->mVolatile && !sourceHasSurface && !mVideoMemoryOnly && white) {
        DrawLocked(*this, [&](const SurfaceTarget& target) {
            SurfaceBlitPixels(target, SourcePixels::Of(*memory), x, y, sourceRect);
        });
        return;
    }
    if (!memory->mHasAlpha && white) {
        // Surface to surface in one hardware blit; its colour key leaves out
        // the transparent pixels. No lock is needed.
        if (sourceHasSurface && (mVideoMemory || !surfaceSource->mVideoMemory)) {
            if (GetSurface() != nullptr)
                HardwareBlit(surfaceSource, x, y, sourceRect);
            return;
        }
        DrawLocked(*this, [&](const SurfaceTarget& target) {
            SurfaceBlitCopy(
                target, NativeSourceOf(*memory, *mDDInterface, false), x, y, sourceRect, memory->mHasTrans);
        });
        return;
    }
    DrawLocked(*this, [&](const SurfaceTarget& target) {
        SurfaceBlitRuns(target, NativeSourceOf(*memory, *mDDInterface, false), x, y, sourceRect, color, false);
    });
}

void DDImage::SurfaceBlitAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color)
{
    BlitLockedRuns(*this, source, true, [&](const SurfaceTarget& target, const NativeSource& native) {
        SurfaceBlitAdditiveRuns(target, native, x, y, sourceRect, color, false);
    });
}

void DDImage::SurfaceBlitMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color)
{
    BlitLockedRuns(*this, source, false, [&](const SurfaceTarget& target, const NativeSource& native) {
        SurfaceBlitRuns(target, native, x, y, sourceRect, color, true);
    });
}

void DDImage::SurfaceBlitMirroredAdditive(
    Image* source, int x, int y, const Rect& sourceRect, const Color& color)
{
    BlitLockedRuns(*this, source, true, [&](const SurfaceTarget& target, const NativeSource& native) {
        SurfaceBlitAdditiveRuns(target, native, x, y, sourceRect, color, true);
    });
}

} // namespace Kolvi
