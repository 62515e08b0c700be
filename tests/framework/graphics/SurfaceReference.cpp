/*
 * Works out the result of each drawing operation pixel by pixel on a surface held in memory, using
 * plain integer arithmetic on masks read from a Format. A Surface owns its bytes and its
 * saturating tables; the drawing functions read the old pixel with Get, combine it with a colour
 * or source pixel, and write it back with Set. Most blits first turn the source into a
 * premultiplied native word with Native, while additive drawing sends its sums through Table.
 * Target and Display describe the same surface to the Kolvi code, and FirstDifference compares two
 * surfaces afterwards. Rounding terms, shift order and integer widths are part of the result, so
 * rearranging a formula into a mathematically equal one can change pixels.
 */
#include "SurfaceReference.h"

#include "framework/graphics/BlitGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

using DrawReference::Pixels;
using Kolvi::Color;
using Kolvi::Rect;
using Kolvi::RectD;

namespace SurfaceReference {

// In each format a mask must equal its bit count of ones moved up by its shift, as the code uses
// all three together. Green here is ((1 << 6) - 1) << 5 = 0x07E0.
Format Format565()
{
    return { "565", 16, { 0xF800, 0x07E0, 0x001F }, { 11, 5, 0 }, { 5, 6, 5 } };
}

Format Format555()
{
    return { "555", 16, { 0x7C00, 0x03E0, 0x001F }, { 10, 5, 0 }, { 5, 5, 5 } };
}

Format Format888()
{
    return { "888", 32, { 0xFF0000, 0xFF00, 0xFF }, { 16, 8, 0 }, { 8, 8, 8 } };
}

// Red sits in the low byte here, so Native turns opaque red 0xFFFF0000 into 0xFF0000FF.
Format FormatBgr32()
{
    return { "bgr32", 32, { 0xFF, 0xFF00, 0xFF0000 }, { 0, 8, 16 }, { 8, 8, 8 } };
}

Format FormatBgr565()
{
    return { "bgr565", 16, { 0x001F, 0x07E0, 0xF800 }, { 0, 5, 11 }, { 5, 6, 5 } };
}

Surface::Surface(const Format& format, int width, int height, int padPixels)
    : mFormat(format)
    , mWidth(width)
    , mHeight(height)
{
    int n = format.mBitsPerPixel / 8;
    mPitch = (width + padPixels) * n;
    // The whole buffer, padding included, starts at one known value, so a stray write past a row's
    // end shows up when FirstDifference compares the bytes.
    mBytes.assign(static_cast<size_t>(mPitch) * height, 0xA5);
    for (int ch = 0; ch < 3; ++ch) {
        // Two channel values of at most top add up to at most 2 * top, hence 2 * top + 1 entries.
        // For 5 bits, top is 31 and the table has 63 entries: index 20 gives 20, and index 35
        // gives 31.
        int top = (1 << format.mBits[ch]) - 1;
        mTables[ch].resize(static_cast<size_t>(2 * top + 1));
        for (int i = 0; i < 2 * top + 1; ++i)
            mTables[ch][static_cast<size_t>(i)] = std::min(i, top);
    }
}

// Reads the pixel in the machine's byte order through memcpy, which avoids alignment and aliasing
// trouble. A 16-bit pixel comes back with its upper half zero. The coordinates are not checked, so
// callers must stay inside the surface.
uint32_t Surface::Get(int x, int y) const
{
    size_t at = static_cast<size_t>(y) * mPitch + static_cast<size_t>(x) * (mFormat.mBitsPerPixel / 8);
    if (mFormat.mBitsPerPixel == 16) {
        uint16_t v;
        std::memcpy(&v, &mBytes[at], 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, &mBytes[at], 4);
    return v;
}

void Surface::Set(int x, int y, uint32_t v)
{
    size_t at = static_cast<size_t>(y) * mPitch + static_cast<size_t>(x) * (mFormat.mBitsPerPixel / 8);
    if (mFormat.mBitsPerPixel == 16) {
        uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(&mBytes[at], &w, 2);
    } else {
        std::memcpy(&mBytes[at], &v, 4);
    }
}

void Surface::Randomise(DrawReference::Material& random)
{
    // About one pixel in eight takes an extreme value, so that saturation and carries between
    // channels are met often. Set cuts these to the surface's width, which makes 0x00FFFFFF all
    // ones and 0xFF000000 zero on a 16-bit surface.
    static const uint32_t edges[] = { 0, 0xFFFFFFFF, 0x00FFFFFF, 0xFF000000 };
    for (int y = 0; y < mHeight; ++y) {
        for (int x = 0; x < mWidth; ++x) {
            uint32_t v = random.Next(8) == 0 ? edges[random.Next(4)]
                                             : static_cast<uint32_t>(random.Next(1 << 16))
                    | (static_cast<uint32_t>(random.Next(1 << 16)) << 16);
            Set(x, y, v);
        }
    }
}

void Surface::FillWith(uint32_t v)
{
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x)
            Set(x, y, v);
}

// The target borrows pointers into mBytes and mTables. It must not outlive this Surface, nor be
// used after either vector has been reallocated.
Kolvi::SurfaceTarget Surface::Target()
{
    Kolvi::SurfaceTarget t;
    t.mPixels.mBits = mBytes.data();
    t.mPixels.mPitch = mPitch;
    t.mPixels.mWidth = mWidth;
    t.mPixels.mHeight = mHeight;
    t.mPixels.mBitsPerPixel = mFormat.mBitsPerPixel;
    t.mPixels.mRedMask = mFormat.mMask[0];
    t.mPixels.mGreenMask = mFormat.mMask[1];
    t.mPixels.mBlueMask = mFormat.mMask[2];
    for (int ch = 0; ch < 3; ++ch) {
        t.mShift[ch] = mFormat.mShift[ch];
        t.mBits[ch] = mFormat.mBits[ch];
        t.mAddTable[ch] = mTables[ch].data();
    }
    // This flag is worked out from the tables as they are now, and one non-standard channel is
    // enough to clear it. After changing a table, call Target again.
    t.mStandardTables = Kolvi::IsStandardAddTable(t.mAddTable[0], t.mBits[0])
        && Kolvi::IsStandardAddTable(t.mAddTable[1], t.mBits[1])
        && Kolvi::IsStandardAddTable(t.mAddTable[2], t.mBits[2]);
    return t;
}

Kolvi::NativeDisplay Surface::Display() const
{
    Kolvi::NativeDisplay d;
    d.SetPixelFormat(
        static_cast<uint32_t>(mFormat.mBitsPerPixel), mFormat.mMask[0], mFormat.mMask[1], mFormat.mMask[2]);
    return d;
}

// Walks the size of want, so got must be at least as large. Pixels are compared first, row by row,
// so that the message can name a position.
std::string FirstDifference(const Surface& got, const Surface& want)
{
    for (int y = 0; y < want.mHeight; ++y) {
        for (int x = 0; x < want.mWidth; ++x) {
            if (got.Get(x, y) != want.Get(x, y)) {
                char text[128];
                snprintf(text, sizeof(text), "%s pixel (%d, %d): got %08X, want %08X", want.mFormat.mName, x,
                    y, got.Get(x, y), want.Get(x, y));
                return text;
            }
        }
    }
    // All visible pixels have matched by now, so for surfaces of the same shape any byte that
    // still differs lies in the padding.
    if (got.mBytes != want.mBytes)
        return std::string(want.mFormat.mName) + ": the padding between rows changed";
    return "";
}

// Premultiplies each channel by alpha, cuts it to the format's width and moves it into place.
// Alpha stays in bits 24 to 31 even for 16-bit formats, so callers can still test w >> 24; Set
// drops it there.
uint32_t Native(uint32_t pixel, const Format& f)
{
    uint32_t a = pixel >> 24;
    uint32_t v = a << 24;
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t c = (pixel >> (16 - 8 * ch)) & 0xFF;
        // Using a + 1 keeps opaque colours exact (255 * 256 / 256 = 255) and turns alpha 0 into 0
        // for any colour. With c = 255 and a = 128 the result is 128, which becomes 16 in a 5-bit
        // channel.
        uint32_t premultiplied = c * (a + 1) / 256;
        v |= ((premultiplied >> (8 - f.mBits[ch])) << f.mShift[ch]) & f.mMask[ch];
    }
    return v;
}

// The checked at() throws on an index beyond the table, so a sum that leaves the 2 * top range
// stops the test instead of reading stray memory.
int Table(const Surface& s, int channel, uint32_t index)
{
    return s.mTables[channel].at(index);
}

namespace {

uint32_t ColorChannel(const Color& c, int ch)
{
    return static_cast<uint32_t>(ch == 0 ? c.mRed : (ch == 1 ? c.mGreen : c.mBlue));
}

bool Wide(const Surface& s)
{
    return s.mFormat.mBitsPerPixel == 32;
}

// T[index] << s for every channel, summed.
uint32_t AddK(const Surface& s, uint32_t d, const uint32_t k[3])
{
    uint32_t v = 0;
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t M = s.mFormat.mMask[ch];
        int sh = s.mFormat.mShift[ch];
        // k must already be cut to the channel's width, or the index can run past the table. Only
        // channel bits are gathered, so the old top byte of a 32-bit pixel is not carried over.
        v += static_cast<uint32_t>(Table(s, ch, ((d & M) >> sh) + k[ch])) << sh;
    }
    return v;
}

} // namespace

// Does not clip: rect must lie inside the surface. The two pixel widths round differently, so
// their formulas cannot be merged.
void Fill(Surface& s, const Rect& rect, const Color& c)
{
    uint32_t a = static_cast<uint32_t>(c.mAlpha);
    for (int y = rect.mY; y < rect.mY + rect.mHeight; ++y) {
        for (int x = rect.mX; x < rect.mX + rect.mWidth; ++x) {
            uint32_t d = s.Get(x, y);
            uint32_t v = 0;
            if (a == 255) {
                for (int ch = 0; ch < 3; ++ch) {
                    uint32_t M = s.mFormat.mMask[ch], cc = ColorChannel(c, ch);
                    // For opaque white, 32-bit surfaces get 0xFF * 255 >> 8 = 254 in each channel,
                    // while 16-bit ones use cc + 1 and reach the full mask.
                    v += Wide(s) ? ((M * cc >> 8) & M) : (((cc + 1) * M >> 8) & M);
                }
            } else {
                uint32_t S = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    uint32_t M = s.mFormat.mMask[ch], cc = ColorChannel(c, ch);
                    S += Wide(s) ? ((M * (((cc * a + 127) >> 8) + 1) >> 8) & M)
                                 : ((M * (((cc * a + 128) >> 8) + 1) >> 8) & M);
                }
                // The source and destination shares are shifted and masked separately before being
                // added. White at alpha 128 over a full 5-bit blue on a 16-bit surface gives 15 +
                // 15 = 30, not 31.
                v = S;
                for (int ch = 0; ch < 3; ++ch) {
                    uint32_t M = s.mFormat.mMask[ch];
                    v += Wide(s) ? (((d & M) * (256 - a) >> 8) & M) : ((((d & M) * (256 - a) + M) >> 8) & M);
                }
            }
            s.Set(x, y, v);
        }
    }
}

void FillAdditive(Surface& s, const Rect& rect, const Color& c)
{
    uint32_t a = static_cast<uint32_t>(c.mAlpha);
    uint32_t k[3];
    // The colour is scaled by alpha at 8 bits and only then cut to the channel's width. With a =
    // 128 and a channel of 255, k is 128 >> 3 = 16 for 5 bits. It does not depend on the
    // destination, so one k serves the whole rect.
    for (int ch = 0; ch < 3; ++ch)
        k[ch] = ((a * ColorChannel(c, ch)) / 255) >> (8 - s.mFormat.mBits[ch]);
    for (int y = rect.mY; y < rect.mY + rect.mHeight; ++y)
        for (int x = rect.mX; x < rect.mX + rect.mWidth; ++x)
            s.Set(x, y, AddK(s, s.Get(x, y), k));
}

namespace {

// Adds half a mask before each shift, at both pixel widths, so its results differ from Fill's.
// Opaque white puts (31 * 255 + 15) >> 8 = 30 into a 5-bit blue, where Fill on a 16-bit surface
// puts 31. The additive case uses the same k as FillAdditive.
uint32_t LinePixel(const Surface& s, uint32_t d, const Color& c, bool additive)
{
    uint32_t a = static_cast<uint32_t>(c.mAlpha);
    if (additive) {
        uint32_t k[3];
        for (int ch = 0; ch < 3; ++ch)
            k[ch] = ((a * ColorChannel(c, ch)) / 255) >> (8 - s.mFormat.mBits[ch]);
        return AddK(s, d, k);
    }
    uint32_t v = 0;
    for (int ch = 0; ch < 3; ++ch) {
        uint32_t M = s.mFormat.mMask[ch], cc = ColorChannel(c, ch);
        if (a == 255)
            v += ((M * cc + M / 2) >> 8) & M;
        else
            v += ((M * ((cc * a + 128) >> 8) + M / 2) >> 8) & M;
    }
    if (a != 255) {
        for (int ch = 0; ch < 3; ++ch) {
            uint32_t M = s.mFormat.mMask[ch];
            v += ((M / 2 + (d & M) * (256 - a)) >> 8) & M;
        }
    }
    return v;
}

} // namespace

// An error-term line walk that moves one pixel at a time along the longer axis and sometimes one
// along the other. Exact diagonals take the row branch. A line of zero length plots one pixel.
void Line(Surface& s, double x1, double y1, double x2, double y2, const Color& c, bool additive)
{
    // Clipping is done per pixel: points off the surface are skipped but the walk goes on, so a
    // line that starts outside still enters at the right place.
    auto plot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < s.mWidth && y < s.mHeight)
            s.Set(x, y, LinePixel(s, s.Get(x, y), c, additive));
    };
    double minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2), maxY = std::max(y1, y2);
    double dx = x2 - x1, dy = y2 - y1;
    if (std::fabs(dx) <= std::fabs(dy)) {
        // Swapping the ends makes the walk run downwards, so a line gives the same pixels
        // whichever end is named first.
        if (dy < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        int step = dx >= 0 ? 1 : -1;
        dx = std::fabs(dx);
        int x = static_cast<int>(x1);
        plot(x, static_cast<int>(y1));
        // The fraction of x1 shifts the first sideways step, and each part is truncated to int by
        // itself. From (0, 0) to (2, 4), e starts at 0 and goes 4, 0, 4, 0, plotting x = 0, 0, 1,
        // 1, 2 for rows 0 to 4.
        int e = static_cast<int>(
            (x1 - static_cast<int>(x1)) * static_cast<int>(2 * dx) + static_cast<int>(2 * dx - dy));
        for (int row = static_cast<int>(y1 + 1); static_cast<double>(row) <= y2; ++row) {
            if (e < 1) {
                e += static_cast<int>(2 * dx);
            } else {
                x += step;
                // A step past the range of the end points ends the line; it does not merely skip
                // that pixel.
                if (x < minX || x > maxX || row < minY || row > maxY)
                    break;
                e += static_cast<int>(2 * (dx - dy));
            }
            plot(x, row);
        }
    } else {
        // The same walk with the axes exchanged: columns run from left to right and y takes the
        // occasional steps.
        if (dx < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        int step = dy >= 0 ? 1 : -1;
        dy = std::fabs(dy);
        int y = static_cast<int>(y1);
        plot(static_cast<int>(x1), y);
        int e = static_cast<int>(
            (y1 - static_cast<int>(y1)) * static_cast<int>(2 * dy) + static_cast<int>(2 * dy - dx));
        for (int col = static_cast<int>(x1 + 1); static_cast<double>(col) <= x2; ++col) {
            if (e < 1) {
                e += static_cast<int>(2 * dy);
            } else {
                y += step;
                if (y < minY || y > maxY || col < minX || col > maxX)
                    break;
                e += static_cast<int>(2 * (dy - dx));
            }
            plot(col, y);
        }
    }
}

// Blends the raw source pixel, which is not premultiplied, so alpha is applied to the colour here.
// No pixel is skipped: at alpha 0 the channels keep their values but the top byte of a 32-bit
// pixel becomes 0.
void BlitVolatile(Surface& s, const Pixels& source, int x, int y, const Rect& sr)
{
    for (int j = 0; j < sr.mHeight; ++j) {
        for (int i = 0; i < sr.mWidth; ++i) {
            uint32_t p = source.At(sr.mX + i, sr.mY + j);
            uint32_t alpha = p >> 24;
            uint32_t d = s.Get(x + i, y + j);
            uint32_t v = 0;
            for (int ch = 0; ch < 3; ++ch) {
                uint32_t M = s.mFormat.mMask[ch];
                uint32_t p8 = (p >> (16 - 8 * ch)) & 0xFF;
                // On 32-bit surfaces p8 * alpha has to be reduced first, since 0xFF0000 * 255 *
                // 255 does not fit in 32 bits. On 16-bit ones 0xF800 * 255 * 255 does fit, so the
                // full product is kept and rounds differently.
                if (Wide(s))
                    v += ((((d & M) * (256 - alpha)) + M * ((p8 * alpha) >> 8) + M / 2) >> 8) & M;
                else
                    v += ((((d & M) * (256 - alpha)) + ((M * p8 * alpha) >> 8) + M / 2) >> 8) & M;
            }
            s.Set(x + i, y + j, v);
        }
    }
}

// Overwrites without blending, so half-transparent pixels land as their darkened, premultiplied
// colour. Without skipTransparent, a pixel of alpha 0 writes 0.
void BlitCopy(Surface& s, const Pixels& source, int x, int y, const Rect& sr, bool skipTransparent)
{
    for (int j = 0; j < sr.mHeight; ++j) {
        for (int i = 0; i < sr.mWidth; ++i) {
            uint32_t w = Native(source.At(sr.mX + i, sr.mY + j), s.mFormat);
            if (skipTransparent && (w >> 24) == 0)
                continue;
            s.Set(x + i, y + j, w);
        }
    }
}

void BlitNormal(Surface& s, const Pixels& source, int x, int y, const Rect& sr, const Color& c, bool mirrored)
{
    bool white = c == Color::White;
    uint32_t a = static_cast<uint32_t>(c.mAlpha);
    for (int j = 0; j < sr.mHeight; ++j) {
        for (int i = 0; i < sr.mWidth; ++i) {
            uint32_t w = Native(source.At(sr.mX + i, sr.mY + j), s.mFormat);
            uint32_t alpha = w >> 24;
            // Mirroring flips the destination column while the source is still read from left to
            // right: for a width of 4, column 0 lands at x + 3.
            int dx = mirrored ? x + sr.mWidth - 1 - i : x + i;
            uint32_t d = s.Get(dx, y + j);
            if (alpha == 0)
                continue;
            uint32_t v = 0;
            if (white) {
                if (alpha == 255) {
                    v = w;
                } else {
                    // The word is already premultiplied, so only the destination needs a weight.
                    // On a 32-bit surface the source alpha remains in the top byte, unlike in the
                    // tinted branch, which leaves it 0.
                    v = w;
                    for (int ch = 0; ch < 3; ++ch) {
                        uint32_t M = s.mFormat.mMask[ch];
                        v += ((d & M) * (256 - alpha) >> 8) & M;
                    }
                }
            } else {
                for (int ch = 0; ch < 3; ++ch) {
                    uint32_t M = s.mFormat.mMask[ch];
                    uint32_t k = a * ColorChannel(c, ch) / 255;
                    // The opaque case must stay apart: the general formula would give the
                    // destination a weight of 256 - 255 = 1, which can carry into the result. With
                    // both alphas at 128 the weight is 256 - 64 = 192.
                    if (alpha == 255 && a == 255)
                        v += ((w & M) * k >> 8) & M;
                    else
                        v += (((d & M) * (256 - alpha * a / 255) + (w & M) * k) >> 8) & M;
                }
            }
            s.Set(dx, y + j, v);
        }
    }
}

void BlitAdditive(
    Surface& s, const Pixels& source, int x, int y, const Rect& sr, const Color& c, bool mirrored)
{
    bool white = c == Color::White;
    uint32_t a = static_cast<uint32_t>(c.mAlpha);
    for (int j = 0; j < sr.mHeight; ++j) {
        for (int i = 0; i < sr.mWidth; ++i) {
            uint32_t w = Native(source.At(sr.mX + i, sr.mY + j), s.mFormat);
            // Only the colour bits decide here; alpha is ignored. Skipping leaves the whole pixel
            // alone, including the top byte that a write would clear.
            if ((w & 0xFFFFFF) == 0)
                continue;
            int dx = mirrored ? x + sr.mWidth - 1 - i : x + i;
            uint32_t d = s.Get(dx, y + j);
            uint32_t v = 0;
            for (int ch = 0; ch < 3; ++ch) {
                uint32_t M = s.mFormat.mMask[ch];
                int sh = s.mFormat.mShift[ch];
                uint32_t k = a * ColorChannel(c, ch) / 255;
                // In white the sum is formed in place and may spill one bit above the mask; the
                // shift brings it down to an index of at most 2 * top, which the table saturates.
                uint32_t index
                    = white ? ((d & M) + (w & M)) >> sh : ((d & M) >> sh) + k * ((w & M) >> sh) / 256;
                v |= static_cast<uint32_t>(Table(s, ch, index)) << sh;
            }
            s.Set(dx, y + j, v);
        }
    }
}

void Stretch(Surface& s, const Pixels& source, const Rect& destClip, const RectD& srcPart, const Color& c,
    bool additive, bool mirrored)
{
    // Source positions are 16.16 fixed point, truncated to int, so source coordinates must stay
    // below 32768. Stretching 3 columns over 6 gives a step of 32768, and column 3 reads 98304 >>
    // 16 = source column 1. destClip must not be empty, because the steps divide by its size.
    int y0 = static_cast<int>(srcPart.mY * 65536);
    int stepX = static_cast<int>(srcPart.mWidth * 65536 / destClip.mWidth);
    int stepY = static_cast<int>(srcPart.mHeight * 65536 / destClip.mHeight);
    int x0 = static_cast<int>(srcPart.mX * 65536);
    bool white = c == Color::White;
    uint32_t ca = static_cast<uint32_t>(c.mAlpha);
    for (int i = 0; i < destClip.mHeight; ++i) {
        long long fy = y0 + static_cast<long long>(i) * stepY;
        for (int j = 0; j < destClip.mWidth; ++j) {
            long long fx = x0 + static_cast<long long>(j) * stepX;
            uint32_t sw
                = Native(source.At(static_cast<int>(fx >> 16), static_cast<int>(fy >> 16)), s.mFormat);
            int dx = mirrored ? destClip.mX + destClip.mWidth - 1 - j : destClip.mX + j;
            int dy = destClip.mY + i;
            uint32_t d = s.Get(dx, dy);
            uint32_t v = 0;
            if (!additive && white) {
                uint32_t a = sw >> 24;
                if (a == 0)
                    continue;
                // No opaque case is needed: at alpha 255 the destination's weight is 1, and a
                // channel shifted down by 8 falls wholly outside its own mask.
                v = sw;
                for (int ch = 0; ch < 3; ++ch) {
                    uint32_t M = s.mFormat.mMask[ch];
                    v += (((d & M) * (256 - a)) >> 8) & M;
                }
            } else if (!additive) {
                uint32_t a2 = ((sw >> 24) * ca) / 255;
                if (a2 == 0)
                    continue;
                for (int ch = 0; ch < 3; ++ch) {
                    uint32_t M = s.mFormat.mMask[ch];
                    uint32_t k = ColorChannel(c, ch) * ca / 255;
                    v += (((sw & M) * k + (d & M) * (256 - a2)) >> 8) & M;
                }
            } else {
                // Tests the whole word, alpha included, unlike BlitAdditive. A black pixel with
                // some alpha is therefore written, which clears the top byte on a 32-bit surface.
                if (sw == 0)
                    continue;
                for (int ch = 0; ch < 3; ++ch) {
                    uint32_t M = s.mFormat.mMask[ch];
                    int S = s.mFormat.mShift[ch];
                    uint32_t k = ColorChannel(c, ch) * ca / 255;
                    uint32_t index
                        = white ? ((d & M) + (sw & M)) >> S : ((((sw & M) >> S) * k) >> 8) + ((d & M) >> S);
                    v |= static_cast<uint32_t>(Table(s, ch, index)) << S;
                }
            }
            s.Set(dx, dy, v);
        }
    }
}

// Goes over the destination pixels inside the computed bounds, turns each back into a source
// position and blends the four source pixels around it. Draw mode 0 blends by alpha; any other
// mode adds through the tables.
void Rotated(Surface& s, const Pixels& source, float x, float y, const Rect& sourceRect, const Rect& clip,
    const Color& c, int drawMode, double angle, float centerX, float centerY)
{
    RectD bounds;
    if (!Kolvi::ComputeRotatedBounds(x, y, sourceRect, clip, angle, bounds, centerX, centerY))
        return;
    double cosA = std::cos(angle), sinA = std::sin(angle);
    int cos16 = static_cast<int>(cosA * 65536), sin16 = static_cast<int>(sinA * 65536);
    int startRow = static_cast<int>(bounds.mY), startCol = static_cast<int>(bounds.mX);
    int lastColumn = static_cast<int>(bounds.mWidth - 1);
    float dx0 = startCol - centerX - x;
    bool white = c == Color::White;
    int W = sourceRect.mWidth, H = sourceRect.mHeight;
    static const uint32_t E[3] = { 0xFF0000, 0xFF00, 0xFF };
    static const int P[3] = { 32, 24, 16 };
    uint32_t cc[3]
        = { static_cast<uint32_t>(c.mRed), static_cast<uint32_t>(c.mGreen), static_cast<uint32_t>(c.mBlue) };
    for (int i = 0; i < bounds.mHeight; ++i) {
        int Y = startRow + i;
        float dy = Y - centerY - y;
        // Each row's start is computed afresh and only the columns step by the truncated cos16 and
        // sin16, so the step error does not build up from row to row. The float and double mix
        // affects the last bits.
        int uRow = static_cast<int>((dx0 * cosA - dy * sinA + centerX) * 65536);
        int vRow = static_cast<int>((dx0 * sinA + dy * cosA + centerY) * 65536);
        for (int k = 0; k <= lastColumn; ++k) {
            if (!DrawReference::RotatedColumnVisited(uRow, vRow, cos16, sin16, W, H, lastColumn, k))
                continue;
            long long u = uRow + static_cast<long long>(k) * cos16;
            long long v = vRow + static_cast<long long>(k) * sin16;
            int tx = static_cast<int>(u >> 16), ty = static_cast<int>(v >> 16);
            // The taps also read tx + 1 and ty + 1, so the last source column and row can only be
            // the far neighbours. A source one pixel wide or high draws nothing.
            if (u < 0 || v < 0 || tx > W - 2 || ty > H - 2)
                continue;
            uint32_t taps[4] = { source.At(sourceRect.mX + tx, sourceRect.mY + ty),
                source.At(sourceRect.mX + tx + 1, sourceRect.mY + ty),
                source.At(sourceRect.mX + tx, sourceRect.mY + ty + 1),
                source.At(sourceRect.mX + tx + 1, sourceRect.mY + ty + 1) };
            // Forcing the fraction to be odd keeps it within 1 to 65535. At 0, the product 65536 *
            // 65536 would overflow 32 bits and the nearest pixel would lose all its weight.
            uint32_t fx = (static_cast<uint32_t>(u) & 0xFFFE) + 1,
                     fy = (static_cast<uint32_t>(v) & 0xFFFE) + 1;
            uint32_t w[4] = { ((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16,
                ((65536 - fx) * fy) >> 16, (fx * fy) >> 16 };
            uint32_t A[4];
            uint32_t total = 0;
            for (int t = 0; t < 4; ++t) {
                A[t] = (w[t] * (taps[t] >> 24)) >> 16;
                if (drawMode == 0 && !white)
                    A[t] = (A[t] * static_cast<uint32_t>(c.mAlpha)) >> 8;
                total += A[t];
            }
            // The four weights sum to at most 65536, so total is at most 255 and inv at least 1.
            // Midway between four opaque pixels each A is 63, total is 252 and the destination
            // keeps 4 parts in 256.
            uint32_t inv = 256 - total;
            int X = startCol + k;
            uint32_t d = s.Get(X, Y);
            uint32_t out = 0;
            for (int ch = 0; ch < 3; ++ch) {
                uint32_t sigma = 0;
                // The source channel is weighted where it stands, so its top bit ends just below
                // bit P[ch]: 32, 24 or 16. Shifting by P[ch] - b then leaves the upper b bits.
                for (int t = 0; t < 4; ++t)
                    sigma += (taps[t] & E[ch]) * A[t];
                uint32_t M = s.mFormat.mMask[ch];
                int b = s.mFormat.mBits[ch], S = s.mFormat.mShift[ch];
                if (drawMode == 0) {
                    uint32_t part
                        = white ? (sigma >> (P[ch] - b)) : (((sigma >> 8) * (cc[ch] + 1)) >> (P[ch] - b));
                    out |= (part << S) + ((((d & M) * inv) >> 8) & M);
                } else {
                    uint32_t k2 = cc[ch] * static_cast<uint32_t>(c.mAlpha) / 255;
                    uint32_t t;
                    // Red is cut to b bits before the multiplication because sigma already fills
                    // 32 bits. Green and blue have room for the product, so they are shifted once
                    // afterwards, with 8 more bits for k2, and round differently.
                    if (ch == 0)
                        t = ((sigma >> (32 - b)) * k2) >> 8;
                    else if (ch == 1)
                        t = (sigma * k2) >> (24 - b + 8);
                    else
                        t = (sigma * k2) >> (16 - b + 8);
                    out |= static_cast<uint32_t>(Table(s, ch, t + ((d & M) >> S))) << S;
                }
            }
            s.Set(X, Y, out);
        }
    }
}

} // namespace SurfaceReference
