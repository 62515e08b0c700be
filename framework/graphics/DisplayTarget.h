#pragma once

#include <cstdint>

namespace Kolvi {

// The pixels a destination opens for operating-system text: 16-bit (565 or
// 555) or 32-bit words, each colour channel found by its mask.
struct SurfacePixels {
    void* mBits = nullptr;
    int mPitch = 0; // bytes from one row to the next
    int mWidth = 0;
    int mHeight = 0;
    int mBitsPerPixel = 32;
    uint32_t mRedMask = 0xFF0000;
    uint32_t mGreenMask = 0xFF00;
    uint32_t mBlueMask = 0xFF;
};

// What an image kept on a display surface offers beyond the drawing slots.
// Graphics and the system fonts look for it with dynamic_cast; plain memory
// images do not have it, so system text never lands on them.
class DisplayTarget {
public:
    virtual ~DisplayTarget() = default;

    // True when drawing onto this image goes to Direct3D.
    virtual bool Check3D() = 0;

    // Opens the surface's pixels for system text: makes the surface when
    // missing, lets go of a held lock and ends a 3D scene in progress. False
    // when there is nothing to draw into (then EndSystemText is not called).
    virtual bool BeginSystemText(SurfacePixels& pixels) = 0;
    // The text is in: the surface becomes the master copy and a lock held
    // before BeginSystemText is taken again.
    virtual void EndSystemText() = 0;

    // Nested locks of the surface for software drawing; false when there is
    // no surface to lock (then no unlock is owed).
    virtual bool LockSurface() { return false; }
    virtual bool UnlockSurface() { return false; }
};

// Holds a display image's surface locked for a stretch of drawing, so that
// the drawing calls inside find it locked instead of locking it each; any
// other image is left as it is.
class SurfaceLockScope {
public:
    explicit SurfaceLockScope(DisplayTarget* target)
        : mTarget(target != nullptr && target->LockSurface() ? target : nullptr)
    {
    }
    ~SurfaceLockScope()
    {
        if (mTarget != nullptr)
            mTarget->UnlockSurface();
    }
    SurfaceLockScope(const SurfaceLockScope&) = delete;
    SurfaceLockScope& operator=(const SurfaceLockScope&) = delete;

private:
    DisplayTarget* mTarget;
};

} // namespace Kolvi
