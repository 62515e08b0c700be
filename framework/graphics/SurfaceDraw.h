#pragma once

#include "framework/geometry/Color.h"
#include "framework/geometry/Rect.h"
#include "framework/graphics/DisplayTarget.h"
#include "framework/graphics/SourcePixels.h"

#include <cstddef>
#include <cstdint>

// Software drawing straight onto a locked 16-bit (565, 555) or 32-bit
// surface, in the surface's own pixel format. Each colour channel is worked on
// in place inside the packed pixel with the surface's mask and the display's
// shift, width and saturation table. The loops are specialised per format,
// source kind, draw mode and colour; nothing but the transparency test is
// decided per pixel.
namespace Kolvi {

class MemoryImage;
class NativeDisplay;

enum SurfaceChannelIndex {
    SURFACE_RED = 0,
    SURFACE_GREEN = 1,
    SURFACE_BLUE = 2,
};

// A locked surface as the loops see it: its pixels (first pixel, pitch,
// size, depth, masks) and, per channel, the display's shift, width and
// saturation table (2^(width+1) - 1 entries, entry i = min(i, 2^width - 1)).
struct SurfaceTarget {
    SurfacePixels mPixels;
    int mShift[3] = { 0, 0, 0 };
    int mBits[3] = { 0, 0, 0 };
    const int* mAddTable[3] = { nullptr, nullptr, nullptr };
    // Whether every table holds exactly min(i, 2^width - 1): the vector loops
    // of additive drawing rely on it.
    bool mStandardTables = false;

    uint32_t Mask(int channel) const
    {
        return channel == SURFACE_RED ? mPixels.mRedMask
                                      : (channel == SURFACE_GREEN ? mPixels.mGreenMask : mPixels.mBlueMask);
    }

    // Something the loops can draw on: pixels present, 16 or 32 bits deep,
    // rows that do not overlap, and every channel mask one run of bits that
    // agrees with the display's shift and width (1 to 8 bits), with a table.
    bool IsDrawable() const;
};

// The target for pixels locked from a surface of this display. The first form
// checks the tables; the second takes the caller's word for them.
SurfaceTarget MakeSurfaceTarget(const SurfacePixels& pixels, const NativeDisplay& display,
    const int* redAddTable, const int* greenAddTable, const int* blueAddTable);
SurfaceTarget MakeSurfaceTarget(const SurfacePixels& pixels, const NativeDisplay& display,
    const int* redAddTable, const int* greenAddTable, const int* blueAddTable, bool standardTables);

// Whether a table of 2^(bits+1) - 1 entries holds min(i, 2^bits - 1).
bool IsStandardAddTable(const int* table, int bits);

// A source in the display's premultiplied native form: one word per pixel, or
// 256 native palette words read through one index byte per pixel; and the
// source's run lengths (alpha classes or additive classes, one byte per pixel)
// where the operation walks runs. Rows are mWidth long.
struct NativeSource {
    const uint32_t* mWords = nullptr;
    const uint8_t* mIndices = nullptr;
    const uint8_t* mRuns = nullptr;
    int mWidth = 0;
    int mHeight = 0;

    bool IsPalette() const { return mIndices != nullptr; }
    uint32_t At(size_t index) const { return mIndices ? mWords[mIndices[index]] : mWords[index]; }
};

// Every operation draws nothing on a target that is not drawable. Rectangles,
// end points and positions are expected inside the surface and the source
// (the drawing interface clips); whatever lies outside is left alone, never
// touched: fills and blits are cut to the surface, a source rectangle that
// leaves the source draws nothing.

// Normal (alpha-blended) and additive rectangle fills.
void SurfaceFillRect(const SurfaceTarget& target, const Rect& rect, const Color& color);
void SurfaceFillRectAdditive(const SurfaceTarget& target, const Rect& rect, const Color& color);

// A line that is neither horizontal nor vertical (those are fills).
void SurfaceDrawLine(const SurfaceTarget& target, double x1, double y1, double x2, double y2,
    const Color& color, bool additive);

// The blit of a volatile source straight from its 0xAARRGGBB pixels, every
// pixel blended by its own alpha.
void SurfaceBlitPixels(
    const SurfaceTarget& target, const SourcePixels& source, int x, int y, const Rect& sourceRect);
// The copy of a source without translucent pixels from its native words;
// skipTransparent leaves out the words of alpha 0.
void SurfaceBlitCopy(const SurfaceTarget& target, const NativeSource& source, int x, int y,
    const Rect& sourceRect, bool skipTransparent);
// The run-length blit of the native words (mRuns: alpha classes), white or
// coloured; mirrored writes each row from its right end.
void SurfaceBlitRuns(const SurfaceTarget& target, const NativeSource& source, int x, int y,
    const Rect& sourceRect, const Color& color, bool mirrored);
// The additive run-length blit (mRuns: additive classes).
void SurfaceBlitAdditiveRuns(const SurfaceTarget& target, const NativeSource& source, int x, int y,
    const Rect& sourceRect, const Color& color, bool mirrored);

// The point-sampled stretch of srcPart (source pixels, as ClipStretchRects or
// ClipStretchRectsMirrored give it) onto destClip in 16.16 fixed point.
void SurfaceStretch(const SurfaceTarget& target, const NativeSource& source, const Rect& destClip,
    const RectD& srcPart, const Color& color, bool additive, bool mirrored);

// The filtered stretch of srcPart of source onto destClip, a row at a time:
// each row drawn as the row of a temporary image holding the filtered
// picture (drawn onto clear pixels) would be by SurfaceBlitRuns, or by
// SurfaceBlitAdditiveRuns for drawMode other than 0.
void SurfaceStretchFiltered(const SurfaceTarget& target, const NativeDisplay& display, MemoryImage& source,
    const RectD& srcPart, const Rect& destClip, const Color& color, int drawMode);

// The bilinear rotated blit (drawMode 0 normal, anything else additive).
void SurfaceBlitRotated(const SurfaceTarget& target, const SourcePixels& source, float x, float y,
    const Rect& sourceRect, const Rect& clip, const Color& color, int drawMode, double angle, float centerX,
    float centerY);

} // namespace Kolvi
