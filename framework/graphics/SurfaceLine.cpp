/*
 * Draws a line one pixel wide onto a surface of 16-bit or 32-bit pixels. SurfaceDrawLine turns
 * away unusable input, clamps the colour and hands over to DrawLineOn for the target's layout.
 * That orders the end points along the longer axis, and Walk steps along it with integer
 * arithmetic, passing each position to LinePen::Plot, which clips and blends a single pixel. The
 * pen is built once per line, before the walk, so the work per pixel depends only on the pixel
 * already there.
 */
#include "framework/graphics/SurfaceDraw.h"
#include "framework/graphics/SurfaceLayout.h"
#include "framework/graphics/SurfaceRules.h"
#include "framework/kernels/PixelBlend.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Kolvi {

using namespace SurfaceLayouts;
using namespace SurfaceRules;

namespace {

// End points further out than this belong to no surface and would overflow
// the integer stepping.
constexpr double LINE_COORD_LIMIT = 1 << 28;

// With both ends within 2^28, a difference is at most 2^29 and its double at most 2^30, so the
// casts to int in Walk stay in range.
bool UsableCoordinate(double v)
{
    return std::isfinite(v) && std::fabs(v) <= LINE_COORD_LIMIT;
}

uint32_t ChannelOf(const Color& c, int channel)
{
    return static_cast<uint32_t>(channel == 0 ? c.mRed : (channel == 1 ? c.mGreen : c.mBlue));
}

// The pixel rule of one line, everything that does not depend on d worked out once.
template <class L> class LinePen {
public:
    LinePen(const L& l, const SurfaceTarget& target, const Color& c, bool additive)
        : mLayout(l)
        , mTarget(target)
        , mTables(TablesOf(target))
        , mAdditive(additive)
        , mOpaque(c.mAlpha == 255)
    {
        uint32_t a = static_cast<uint32_t>(c.mAlpha);
        // Weight of the old pixel out of 256: alpha 0 gives 256, which leaves a channel exactly as
        // it was.
        mKeep = 256 - a;
        mValue = 0;
        for (int ch = 0; ch < 3; ++ch) {
            uint32_t m = l.MASK[ch];
            uint32_t value = ChannelOf(c, ch);
            // Alpha is applied first, then the byte is cut to the channel's width: alpha 128 and
            // value 255 give 128, which is 128 >> 3 = 16 in a 5-bit channel.
            if (additive)
                mK[ch] = ((a * value) / 255) >> (8 - l.BITS[ch]);
            else if (mOpaque)
                mValue += ((m * value + (m >> 1)) >> 8) & m;
            else
                mValue += ((m * ((value * a + 128) >> 8) + (m >> 1)) >> 8) & m;
        }
    }

    // Clipping is done here for each pixel, because Walk also passes positions before the first
    // row or column and beyond the minor edge.
    void Plot(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= mTarget.mPixels.mWidth || y >= mTarget.mPixels.mHeight)
            return;
        using Pixel = typename L::Pixel;
        Pixel* p = RowOf<L>(mTarget, y) + x;
        uint32_t d = *p;
        uint32_t v;
        if (mAdditive) {
            v = AddConstant(mLayout, d, mK, mTables);
        } else if (mOpaque) {
            v = mValue;
        } else {
            v = mValue;
            // The two rounded parts cannot carry out of a channel of up to 8 bits, since their
            // weights sum to at most 256. White at alpha 128 over a full 5-bit channel gives 15 +
            // 15 = 30.
            for (int ch = 0; ch < 3; ++ch) {
                uint32_t m = mLayout.MASK[ch];
                v += (((m >> 1) + (d & m) * mKeep) >> 8) & m;
            }
        }
        *p = static_cast<Pixel>(v);
    }

private:
    L mLayout;
    // Held by reference, so the target must outlive the pen.
    const SurfaceTarget& mTarget;
    Tables mTables;
    bool mAdditive;
    bool mOpaque;
    uint32_t mKeep = 256;
    uint32_t mValue = 0;
    uint32_t mK[3] = { 0, 0, 0 };
};

// The walk along the major axis from the end with the smaller major
// coordinate; plot(major, minor) draws a pixel. The minor coordinate steps
// when the decision value is at least 1, and the walk stops when a step
// leaves the end points' bounding box.
template <class Plot>
void Walk(double majorStart, double minorStart, double majorEnd, double minorEnd, double lowMinor,
    double highMinor, double lowMajor, double highMajor, int majorLimit, const Plot& plot)
{
    // Callers pass the ends in rising major order with the minor distance no larger than the major
    // one, so dMajor is not negative and both is at most 0.
    double dMajor = majorEnd - majorStart;
    double dMinor = minorEnd - minorStart;
    int step = dMinor >= 0 ? 1 : -1;
    dMinor = std::fabs(dMinor);
    int minor = static_cast<int>(minorStart);
    plot(static_cast<int>(majorStart), minor);
    int twoMinor = static_cast<int>(2 * dMinor);
    int both = static_cast<int>(2 * (dMinor - dMajor));
    // The fraction of the minor start moves the first step earlier. From (0, 0) to (4, 2):
    // twoMinor = 4, both = -4, e = 0, and the minor values for major 0 to 4 are 0, 0, 1, 1, 2.
    int e = static_cast<int>(
        (minorStart - static_cast<int>(minorStart)) * twoMinor + static_cast<int>(2 * dMinor - dMajor));
    for (int major = static_cast<int>(majorStart + 1); major <= majorEnd; ++major) {
        if (major >= majorLimit)
            break; // nothing further lands on the surface
        if (e < 1) {
            e += twoMinor;
        } else {
            minor += step;
            // Tested after the step and before the plot, so the pixel that would lie outside the
            // box is not drawn.
            if (minor < lowMinor || minor > highMinor || major < lowMajor || major > highMajor)
                break;
            e += both;
        }
        plot(major, minor);
    }
}

template <class L>
void DrawLineOn(const L& l, const SurfaceTarget& target, double x1, double y1, double x2, double y2,
    const Color& c, bool additive)
{
    LinePen<L> pen(l, target, c, additive);
    double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    if (std::fabs(x2 - x1) <= std::fabs(y2 - y1)) {
        // Swapping whole end points, not just one coordinate, makes a line give the same pixels
        // whichever end is named first.
        if (y2 - y1 < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        Walk(y1, x1, y2, x2, minX, maxX, minY, maxY, target.mPixels.mHeight,
            [&](int row, int column) { pen.Plot(column, row); });
    } else {
        if (x2 - x1 < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        Walk(x1, y1, x2, y2, minY, maxY, minX, maxX, target.mPixels.mWidth,
            [&](int column, int row) { pen.Plot(column, row); });
    }
}

} // namespace

void SurfaceDrawLine(const SurfaceTarget& target, double x1, double y1, double x2, double y2,
    const Color& color, bool additive)
{
    if (!target.IsDrawable())
        return;
    // One bad coordinate drops the whole line; nothing is clamped to the limit.
    if (!UsableCoordinate(x1) || !UsableCoordinate(y1) || !UsableCoordinate(x2) || !UsableCoordinate(y2))
        return;
    Color c = PixelBlend::Clamped(color);
    WithLayout(target, [&](const auto& l) { DrawLineOn(l, target, x1, y1, x2, y2, c, additive); });
}

} // namespace Kolvi
