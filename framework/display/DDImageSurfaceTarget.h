#pragma once

#include "framework/graphics/SurfaceDraw.h"

// What the surface drawing of a DDImage needs around the loops: a lock held
// for one operation and the target of the locked pixels.

namespace Kolvi {

class DDImage;
class DDInterface;
class MemoryImage;
class NativeDisplay;

// Locks the image's surface for one drawing operation (making the surface
// when it has none) and unlocks it at the end. Not locked for an image marked
// video memory only, one without a display, or when the surface cannot be
// made or locked: then nothing is drawn.
class SurfaceLock {
public:
    explicit SurfaceLock(DDImage& image);
    ~SurfaceLock();
    SurfaceLock(const SurfaceLock&) = delete;
    SurfaceLock& operator=(const SurfaceLock&) = delete;

    bool Locked() const { return mLocked; }

private:
    DDImage& mImage;
    bool mLocked = false;
};

// The locked surface of the image (which must hold a lock and have a display)
// with the display's shifts, widths and saturation tables.
SurfaceTarget LockedSurfaceTarget(const DDImage& image);

// Whether the display's saturation tables are the standard ones; checked
// once for each Init of the display.
bool SurfaceStandardTables(const DDInterface& display);

// The source in the display's native form: its native words (through the
// indices for a palette image) and its alpha or additive run lengths.
NativeSource NativeSourceOf(MemoryImage& source, const NativeDisplay& display, bool additiveRuns);

} // namespace Kolvi
