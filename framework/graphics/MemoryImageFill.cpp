/*
 * Draws solid rectangles and one-pixel-wide lines straight into an image's 32-bit pixels. An
 * exactly horizontal or vertical line becomes a fill one pixel thick and so takes over the fill's
 * clipping and blending; a sloped line is stepped pixel by pixel with an integer error term. Both
 * need GetBits to deliver the pixels first, and both end with BitsChanged so that the forms
 * derived from the old pixels are dropped.
 */
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/kernels/BlitKernels.h"
#include "framework/kernels/PixelBlend.h"

#include <algorithm>
#include <cmath>

namespace Kolvi {

using namespace PixelBlend;

namespace {

// Lines further out than this are nobody's pixels and would overflow the
// integer stepping.
constexpr double LINE_COORD_LIMIT = 1 << 29;

// Also turns away NaN and infinities, whose conversion to int is undefined.
bool UsableCoordinate(double v)
{
    return std::isfinite(v) && std::fabs(v) <= LINE_COORD_LIMIT;
}

} // namespace

void MemoryImage::FillRect(const Rect& rect, const Color& color, int)
{
    // Memory fills always blend normally, whatever the draw mode.
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    uint32_t packed = Clamped(color).ToInt();
    Rect area = ClipToImage(rect, mWidth, mHeight);
    // An empty intersection writes nothing but still reaches BitsChanged.
    if (area.mWidth > 0 && area.mHeight > 0) {
        if (AlphaOf(packed) == 255) {
            for (int y = area.mY; y < area.mY + area.mHeight; ++y)
                std::fill_n(bits + static_cast<size_t>(y) * mWidth + area.mX, area.mWidth, packed);
        } else {
            // The destination-alpha blend of the colour: run the row loop over
            // a strip of colour words.
            constexpr int STRIP = 256;
            uint32_t strip[STRIP];
            std::fill_n(strip, STRIP, packed);
            const BlitRowKernels& kernels = GetBlitRowKernels();
            for (int y = area.mY; y < area.mY + area.mHeight; ++y) {
                uint32_t* row = bits + static_cast<size_t>(y) * mWidth + area.mX;
                // The last piece is cut to what is left of the row: 600 pixels go as 256, 256 and
                // 88.
                for (int done = 0; done < area.mWidth; done += STRIP)
                    kernels.mDestAlpha(row + done, strip, std::min(STRIP, area.mWidth - done));
            }
        }
    }
    BitsChanged();
}

void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    bool usable
        = UsableCoordinate(x1) && UsableCoordinate(y1) && UsableCoordinate(x2) && UsableCoordinate(y2);
    if (usable && y1 == y2) {
        int left = static_cast<int>(std::min(x1, x2));
        int right = static_cast<int>(std::max(x1, x2));
        // Both end pixels belong to the line, hence the + 1: x from 3 to 7 fills five pixels. A
        // single point also lands here, as a 1 x 1 fill. FillRect ignores the draw mode, so an
        // additive line blends normally on this path.
        FillRect(Rect(left, static_cast<int>(y1), right - left + 1, 1), color, drawMode);
        return;
    }
    if (usable && x1 == x2) {
        int top = static_cast<int>(std::min(y1, y2));
        int bottom = static_cast<int>(std::max(y1, y2));
        FillRect(Rect(static_cast<int>(x1), top, 1, bottom - top + 1), color, drawMode);
        return;
    }
    // DrawLinePixels reads mBits directly, so the 32-bit form has to exist before it is called.
    if (!GetBits())
        return;
    if (usable && (drawMode == DRAWMODE_NORMAL || drawMode == DRAWMODE_ADDITIVE))
        DrawLinePixels(x1, y1, x2, y2, Clamped(color), drawMode == DRAWMODE_ADDITIVE);
    BitsChanged();
}

// Walks the longer axis one pixel at a time and lets e decide when the other axis moves. From
// (0,0) to (5,2), twoMinor is 4, stepBoth is -6 and e starts at -1, which plots (0,0), (1,0),
// (2,1), (3,1), (4,2) and (5,2). The caller has already taken out lines with equal x or equal y,
// so dMajor is above 0.
void MemoryImage::DrawLinePixels(double x1, double y1, double x2, double y2, const Color& c, bool additive)
{
    uint32_t* bits = mBits.get();
    const uint8_t* sat = mApp->GetSaturationTable();

    bool xMajor = std::fabs(x2 - x1) > std::fabs(y2 - y1);
    // Run from the end with the smaller major coordinate.
    bool swap = xMajor ? x2 < x1 : y2 < y1;
    // Ordering the ends makes the loop count upwards only; the direction of the other axis
    // survives in minorStep.
    double startX = swap ? x2 : x1, startY = swap ? y2 : y1;
    double endX = swap ? x1 : x2, endY = swap ? y1 : y2;
    double majorStart = xMajor ? startX : startY;
    double majorEnd = xMajor ? endX : endY;
    double minorStart = xMajor ? startY : startX;
    double dMajor = majorEnd - majorStart;
    double dMinor = (xMajor ? endY : endX) - minorStart;
    int minorStep = dMinor < 0 ? -1 : 1;
    double absMinor = std::fabs(dMinor);

    int twoMinor = static_cast<int>(2 * absMinor);
    int stepBoth = static_cast<int>(2 * (absMinor - dMajor));
    int e;
    if (additive) {
        e = static_cast<int>(2 * absMinor - dMajor);
    } else {
        // A start part-way into a pixel brings the first sideways step forward: with twoMinor 4
        // and dMajor 5, a start at 2.5 gives e = 1 instead of -1, so the very next pixel already
        // steps.
        double fraction = minorStart - static_cast<int>(minorStart);
        e = static_cast<int>(fraction * twoMinor + static_cast<int>(2 * absMinor - dMajor));
    }

    double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    double minY = std::min(y1, y2), maxY = std::max(y1, y2);

    // The pixel rule, with everything that does not depend on d worked out once.
    uint32_t cA = static_cast<uint32_t>(c.mAlpha);
    uint32_t channels[3]
        = { static_cast<uint32_t>(c.mRed), static_cast<uint32_t>(c.mGreen), static_cast<uint32_t>(c.mBlue) };
    // The colour's share of each result. At alpha 128 a channel of 200 gives 100, and plot adds
    // that to the destination's part: 50 becomes 25 + 100 = 125.
    uint32_t add[3];
    for (int i = 0; i < 3; ++i) {
        if (additive)
            add[i] = cA * channels[i] / 255;
        else if (cA == 255)
            add[i] = (channels[i] * 255 + 127) / 256;
        else
            add[i] = ((channels[i] * cA + 128) / 256 * 255 + 127) / 256;
    }
    auto plot = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= mWidth || py >= mHeight)
            return;
        uint32_t& d = bits[static_cast<size_t>(py) * mWidth + px];
        uint32_t dc[3] = { RedOf(d), GreenOf(d), BlueOf(d) };
        uint32_t out[3];
        for (int i = 0; i < 3; ++i) {
            // The sum can reach 510, so the table must be indexed by the sum and not by a byte.
            if (additive)
                out[i] = sat[dc[i] + add[i]];
            else if (cA == 255)
                out[i] = add[i];
            else
                out[i] = (dc[i] * (256 - cA) + 127) / 256 + add[i];
        }
        // The pixel ends up opaque in both modes, whatever alpha it had.
        d = Pack(255, out[0], out[1], out[2]);
    };

    plot(static_cast<int>(startX), static_cast<int>(startY));
    int minor = static_cast<int>(minorStart);
    // The start pixel is already plotted, so the loop begins one further along.
    for (int k = static_cast<int>(majorStart + 1); k <= majorEnd; ++k) {
        if (e <= 0) {
            e += twoMinor;
        } else {
            minor += minorStep;
            e += stepBoth;
            int px = xMajor ? k : minor, py = xMajor ? minor : k;
            // Only a sideways step can leave the box spanned by the two end points, so the test
            // sits in this branch; it ends the line before it overshoots.
            if (px < minX || px > maxX || py < minY || py > maxY)
                break;
        }
        if (xMajor)
            plot(k, minor);
        else
            plot(minor, k);
    }
}

} // namespace Kolvi
