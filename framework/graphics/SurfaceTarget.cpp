/*
 * Describes a drawing surface and decides how its pixels may be handled. MakeSurfaceTarget gathers
 * the pixels, channel positions and add tables without judging them; IsDrawable does the judging
 * and has to pass before anything is drawn. ClassifyLayout then matches the target against the
 * fixed layouts, falling back to a general one for its pixel size.
 */
#include "framework/graphics/NativeDisplay.h"
#include "framework/graphics/SurfaceDraw.h"
#include "framework/graphics/SurfaceLayout.h"

namespace Kolvi {

namespace {

bool ChannelUsable(const SurfaceTarget& target, int channel)
{
    // The bit count is checked before it is used as a shift below. The mask must be one solid run
    // at the stated place: 5 bits at shift 11 must give 31 << 11 = 0xF800.
    int bits = target.mBits[channel];
    int shift = target.mShift[channel];
    if (bits < 1 || bits > 8 || shift < 0 || shift + bits > target.mPixels.mBitsPerPixel)
        return false;
    uint32_t expected = ((1u << bits) - 1) << shift;
    return target.Mask(channel) == expected && target.mAddTable[channel] != nullptr;
}

} // namespace

bool SurfaceTarget::IsDrawable() const
{
    int bpp = mPixels.mBitsPerPixel;
    if (!mPixels.mBits || (bpp != 16 && bpp != 32) || mPixels.mWidth <= 0 || mPixels.mHeight <= 0)
        return false;
    // The pitch is in bytes. A negative one fails here too, and the 64-bit product keeps a very
    // wide surface from overflowing.
    if (static_cast<int64_t>(mPixels.mPitch) < static_cast<int64_t>(mPixels.mWidth) * (bpp / 8))
        return false;
    for (int channel = 0; channel < 3; ++channel) {
        if (!ChannelUsable(*this, channel))
            return false;
    }
    // Channels sharing a bit would spill into each other when written.
    return (Mask(0) & Mask(1)) == 0 && (Mask(0) & Mask(2)) == 0 && (Mask(1) & Mask(2)) == 0;
}

bool IsStandardAddTable(const int* table, int bits)
{
    if (!table || bits < 1 || bits > 8)
        return false;
    int top = (1 << bits) - 1;
    // One entry for each sum of two channel values: 5 bits give 63 entries, as 31 + 31 = 62 is the
    // highest index. Entries equal their index up to 31 and stay at 31 after that. The table must
    // really be this long, since its length cannot be checked.
    int entries = (2 << bits) - 1;
    for (int i = 0; i < entries; ++i) {
        if (table[i] != (i < top ? i : top))
            return false;
    }
    return true;
}

SurfaceTarget MakeSurfaceTarget(const SurfacePixels& pixels, const NativeDisplay& display,
    const int* redAddTable, const int* greenAddTable, const int* blueAddTable)
{
    bool standard = IsStandardAddTable(redAddTable, display.mRedBits)
        && IsStandardAddTable(greenAddTable, display.mGreenBits)
        && IsStandardAddTable(blueAddTable, display.mBlueBits);
    return MakeSurfaceTarget(pixels, display, redAddTable, greenAddTable, blueAddTable, standard);
}

// Takes the caller's word for standardTables without reading the tables. Only the table pointers
// are kept, so the tables must outlive the target.
SurfaceTarget MakeSurfaceTarget(const SurfacePixels& pixels, const NativeDisplay& display,
    const int* redAddTable, const int* greenAddTable, const int* blueAddTable, bool standardTables)
{
    SurfaceTarget target;
    target.mPixels = pixels;
    target.mShift[SURFACE_RED] = display.mRedShift;
    target.mShift[SURFACE_GREEN] = display.mGreenShift;
    target.mShift[SURFACE_BLUE] = display.mBlueShift;
    target.mBits[SURFACE_RED] = display.mRedBits;
    target.mBits[SURFACE_GREEN] = display.mGreenBits;
    target.mBits[SURFACE_BLUE] = display.mBlueBits;
    target.mAddTable[SURFACE_RED] = redAddTable;
    target.mAddTable[SURFACE_GREEN] = greenAddTable;
    target.mAddTable[SURFACE_BLUE] = blueAddTable;
    target.mStandardTables = standardTables;
    return target;
}

namespace SurfaceLayouts {

namespace {

template <class L> bool Matches(const SurfaceTarget& target)
{
    if (target.mPixels.mBitsPerPixel != static_cast<int>(sizeof(typename L::Pixel) * 8))
        return false;
    for (int channel = 0; channel < 3; ++channel) {
        if (target.Mask(channel) != L::MASK[channel] || target.mShift[channel] != L::SHIFT[channel]
            || target.mBits[channel] != L::BITS[channel])
            return false;
    }
    return true;
}

} // namespace

LayoutKind ClassifyLayout(const SurfaceTarget& target)
{
    if (Matches<Layout565>(target))
        return LAYOUT_565;
    if (Matches<Layout555>(target))
        return LAYOUT_555;
    if (Matches<Layout888>(target))
        return LAYOUT_888;
    // Any size other than 16 counts as 32 here, so the target should have passed IsDrawable first.
    return target.mPixels.mBitsPerPixel == 16 ? LAYOUT_ANY16 : LAYOUT_ANY32;
}

} // namespace SurfaceLayouts

} // namespace Kolvi
