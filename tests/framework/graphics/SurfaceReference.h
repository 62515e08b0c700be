#pragma once

// Plain per-pixel restatements of the rules of drawing on locked 16- and
// 32-bit surfaces, with every mask, shift and width read at run time. They
// decide each pixel by itself (no runs, no specialised loops); the surface
// loops must match them bit for bit.

#include "DrawReference.h"

#include "framework/geometry/Color.h"
#include "framework/geometry/Rect.h"
#include "framework/graphics/NativeDisplay.h"
#include "framework/graphics/SurfaceDraw.h"

#include <cstdint>
#include <string>
#include <vector>

namespace SurfaceReference {

struct Format {
    const char* mName;
    int mBitsPerPixel;
    uint32_t mMask[3]; // red, green, blue
    int mShift[3];
    int mBits[3];
};

Format Format565();
Format Format555();
Format Format888();
// Layouts no display format has, which take the loops' run-time path.
Format FormatBgr32();
Format FormatBgr565();

// A surface in memory with a padded pitch and the display tables of its format.
struct Surface {
    Format mFormat;
    int mWidth = 0;
    int mHeight = 0;
    int mPitch = 0; // bytes
    std::vector<uint8_t> mBytes;
    std::vector<int> mTables[3];

    Surface(const Format& format, int width, int height, int padPixels = 3);

    uint32_t Get(int x, int y) const;
    void Set(int x, int y, uint32_t v); // cut to 16 bits on a 16-bit surface
    // Every pixel a random value of the surface's width (top byte random too).
    void Randomise(DrawReference::Material& random);
    void FillWith(uint32_t v);

    Kolvi::SurfaceTarget Target();
    Kolvi::NativeDisplay Display() const;
};

// The first differing pixel (and any difference in the padding), or "".
std::string FirstDifference(const Surface& got, const Surface& want);

// The native word of an 0xAARRGGBB pixel for this format.
uint32_t Native(uint32_t pixel, const Format& format);

int Table(const Surface& s, int channel, uint32_t index);

void Fill(Surface& s, const Kolvi::Rect& rect, const Kolvi::Color& c);
void FillAdditive(Surface& s, const Kolvi::Rect& rect, const Kolvi::Color& c);
void Line(Surface& s, double x1, double y1, double x2, double y2, const Kolvi::Color& c, bool additive);

// Blits of sourceRect at (x, y), the source given as 0xAARRGGBB pixels.
void BlitVolatile(
    Surface& s, const DrawReference::Pixels& source, int x, int y, const Kolvi::Rect& sourceRect);
void BlitCopy(Surface& s, const DrawReference::Pixels& source, int x, int y, const Kolvi::Rect& sourceRect,
    bool skipTransparent);
void BlitNormal(Surface& s, const DrawReference::Pixels& source, int x, int y, const Kolvi::Rect& sourceRect,
    const Kolvi::Color& c, bool mirrored);
void BlitAdditive(Surface& s, const DrawReference::Pixels& source, int x, int y,
    const Kolvi::Rect& sourceRect, const Kolvi::Color& c, bool mirrored);

void Stretch(Surface& s, const DrawReference::Pixels& source, const Kolvi::Rect& destClip,
    const Kolvi::RectD& srcPart, const Kolvi::Color& c, bool additive, bool mirrored);

void Rotated(Surface& s, const DrawReference::Pixels& source, float x, float y, const Kolvi::Rect& sourceRect,
    const Kolvi::Rect& clip, const Kolvi::Color& c, int drawMode, double angle, float centerX, float centerY);

} // namespace SurfaceReference
