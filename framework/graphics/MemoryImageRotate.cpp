/*
 * Draws a source rectangle at a fractional position, turned by any angle, by walking destination
 * rows and sampling the source backwards. BlitRotated bounds the turned rectangle, chooses a row
 * loop for the blending rule, pixel form and processor level, and passes it spans of columns in
 * batches. Source positions are 16.16 fixed point relative to the source rectangle, and each span
 * must keep its samples inside that rectangle, because the loops do not check again. BlitSubpixel
 * is the same draw at angle 0.
 */
#include "framework/graphics/BlitGeometry.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/MemoryImageRotate.h"
#include "framework/graphics/RotatedSampling.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/kernels/BlitKernels.h"
#include "framework/kernels/PixelBlend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Kolvi {

using namespace PixelBlend;
using namespace RotatedSampling;
using namespace MemoryImageRotateDetail;

namespace {

// numerator / step, truncated; a translation's step of one whole source
// pixel divides without a division instruction.
int64_t DivideByStep(int64_t numerator, int step)
{
    // Both forms truncate toward zero. The step must not be 0; ClipAxis handles that case without
    // dividing.
    return step == 65536 ? numerator / 65536 : numerator / step;
}

void RaiseFirst(int& first, int64_t numerator, int step)
{
    first = static_cast<int>(std::max<int64_t>(first, DivideByStep(numerator, step)));
}

void LowerLast(int& last, int64_t numerator, int step)
{
    last = static_cast<int>(std::min<int64_t>(last, DivideByStep(numerator, step)));
}

// Applies the clipping rules of one axis; false skips the row.
bool ClipAxis(int64_t start, int step, int size, int& first, int& last, bool negateLastOnNegative)
{
    // Column k samples at start + k * step, and each branch narrows first and last to the columns
    // that stay in range. With size 10, start -2.5 and a step of one pixel, first becomes 3 and
    // last 11, at positions 0.5 and 8.5.
    int64_t full = static_cast<int64_t>(size) << 16;
    if (step < 0) {
        // Positions only fall from here, so a row that starts below 0 never comes back in.
        if ((start >> 16) < 0)
            return false;
        RaiseFirst(first, full - start - 0x27FFF, step);
        // Here columns count down to position 0, while the other form stops at 0x7FFF, about half
        // a source pixel earlier.
        if (negateLastOnNegative)
            last = static_cast<int>(std::min<int64_t>(last, -(start / step)));
        else
            LowerLast(last, 0x7FFF - start, step);
    } else if (step > 0) {
        // The mirror case: positions only grow, so a start on the last source pixel or beyond is
        // out for good.
        if ((start >> 16) >= size - 1)
            return false;
        RaiseFirst(first, 0x10000 - start, step);
        LowerLast(last, full - start - 0x17FFF, step);
    } else if (start < 0 || start >= full - 0x10000) {
        // With no step the whole row shares one position, so it is kept or dropped as a whole and
        // the range stays as it was.
        return false;
    }
    return true;
}

// Whether column k's taps lie inside the source rectangle.
bool TapsInside(int uRow, int vRow, int cos16, int sin16, int width, int height, int k)
{
    int64_t u = uRow + static_cast<int64_t>(k) * cos16;
    int64_t v = vRow + static_cast<int64_t>(k) * sin16;
    // The limit is size - 2 because a sample also needs the next pixel along each axis: in a width
    // of 10 the highest whole position is 8. A rectangle one pixel wide or high therefore never
    // passes.
    return u >= 0 && v >= 0 && (u >> 16) <= width - 2 && (v >> 16) <= height - 2;
}

// Normal drawing of coverage h and channel values (already divided by 256).
uint32_t CoverNormal(uint32_t d, uint32_t h, uint32_t r, uint32_t g, uint32_t b)
{
    // Coverage this high counts as opaque and replaces the pixel, whatever was there.
    if (h >= 251)
        return Pack(255, r, g, b);
    uint32_t da = AlphaOf(d);
    // D is the resulting alpha plus one. The coverage must not be 0: over a clear pixel q would be
    // 256 and D 0, and mix would divide by it. The callers skip such samples.
    uint32_t q = (256 - h) * (256 - da) / 256;
    uint32_t D = 256 - q;
    uint32_t keep = 256 - h;
    auto mix = [&](uint32_t s, uint32_t dc, uint32_t divisor) {
        // The source value already carries its coverage, and dividing by D takes the combined
        // alpha out again. Coverage 128 with value 100 over a clear pixel gives D = 128, so the
        // pixel is stored as alpha 127 with channel 25600 / 128 = 200.
        return (s * 256 + dc * da / 256 * keep) / divisor;
    };
    // Onto an opaque pixel the divisor is 256, which takes no division.
    if (D == 256)
        return Pack(255, mix(r, RedOf(d), 256), mix(g, GreenOf(d), 256), mix(b, BlueOf(d), 256));
    return Pack(D - 1, mix(r, RedOf(d), D), mix(g, GreenOf(d), D), mix(b, BlueOf(d), D));
}

template <RotatedRule Rule> uint32_t ApplyRotated(const RotatedDraw& draw, const Sample& s, uint32_t d)
{
    const uint8_t* sat = draw.mSat;
    if constexpr (Rule == ROTATED_NORMAL) {
        return CoverNormal(d, s.mCoverage, s.mRed / 256, s.mGreen / 256, s.mBlue / 256);
    } else if constexpr (Rule == ROTATED_NORMAL_COLORED) {
        const Color& c = draw.mColor;
        // Adding one makes a full channel neutral, since 255 becomes 256 / 256; a colour channel
        // of 127 halves the value. The colour's alpha is not applied here.
        return CoverNormal(d, s.mCoverage, (s.mRed / 256 * static_cast<uint32_t>(c.mRed + 1)) >> 8,
            (s.mGreen / 256 * static_cast<uint32_t>(c.mGreen + 1)) >> 8,
            (s.mBlue / 256 * static_cast<uint32_t>(c.mBlue + 1)) >> 8);
    } else if constexpr (Rule == ROTATED_ADDITIVE) {
        // Additive drawing leaves the destination's alpha byte alone and changes only the colour
        // channels.
        return (d & 0xFF000000u)
            | Pack(0, sat[RedOf(d) + s.mRed / 256], sat[GreenOf(d) + s.mGreen / 256],
                sat[BlueOf(d) + s.mBlue / 256]);
    } else {
        const ColorFactors& k = draw.mFactors;
        return (d & 0xFF000000u)
            | Pack(0, sat[RedOf(d) + s.mRed / 256 * k.mRed / 256],
                sat[GreenOf(d) + s.mGreen * k.mGreen / 65536], sat[BlueOf(d) + s.mBlue * k.mBlue / 65536]);
    }
}

template <bool Palette, RotatedRule Rule>
void RotatedSpan(const RotatedDraw& draw, uint32_t* dst, int u, int v, int cos16, int sin16, int count)
{
    constexpr bool colored = Rule == ROTATED_NORMAL_COLORED;
    // The positions advance by exact integer addition, so column k lands where TapsInside computed
    // it and no rounding drift can carry the span outside.
    for (int k = 0; k < count; ++k, u += cos16, v += sin16) {
        Sample s = TakeSample<Palette, colored>(draw.mTaps, u, v);
        // Besides saving work, this keeps zero coverage away from CoverNormal's division.
        if (s.mCoverage != 0)
            dst[k] = ApplyRotated<Rule>(draw, s, dst[k]);
    }
}

// A translation's row: the same pixels with the row's weights taken once.
template <bool Palette, RotatedRule Rule>
void TranslatedSpan(const RotatedDraw& draw, uint32_t* dst, int u, int v, int count)
{
    constexpr bool colored = Rule == ROTATED_NORMAL_COLORED;
    ForTranslatedSamples<Palette, colored>(draw.mTaps, u, v, count, [&](int k, const Sample& s) {
        if (s.mCoverage != 0)
            dst[k] = ApplyRotated<Rule>(draw, s, dst[k]);
    });
}

// The palette, translation and rule choices are template arguments, so they are settled before the
// pixel loop starts instead of being tested for every pixel.
template <bool Palette, bool Translation, RotatedRule Rule>
void ScalarRows(const RotatedDraw& draw, const RowTarget& target, const RowSpan* rows, int count)
{
    for (int i = 0; i < count; ++i) {
        const RowSpan& row = rows[i];
        uint32_t* dst = SpanStart(target, row);
        if constexpr (Translation)
            TranslatedSpan<Palette, Rule>(draw, dst, row.mU, row.mV, row.mCount);
        else
            RotatedSpan<Palette, Rule>(draw, dst, row.mU, row.mV, target.mCos16, target.mSin16, row.mCount);
    }
}

template <bool Palette, bool Translation> RowsFunction ScalarRows(RotatedRule rule)
{
    switch (rule) {
    case ROTATED_NORMAL:
        return ScalarRows<Palette, Translation, ROTATED_NORMAL>;
    case ROTATED_NORMAL_COLORED:
        return ScalarRows<Palette, Translation, ROTATED_NORMAL_COLORED>;
    case ROTATED_ADDITIVE:
        return ScalarRows<Palette, Translation, ROTATED_ADDITIVE>;
    // Takes ROTATED_ADDITIVE_COLORED, so every path returns a function.
    default:
        return ScalarRows<Palette, Translation, ROTATED_ADDITIVE_COLORED>;
    }
}

} // namespace

namespace MemoryImageRotateDetail {

// The scalar loops serve palette sources, lower processor levels and additive draws with a table
// of their own. Normal drawing adds nothing through the table, so a different table does not rule
// out the vector loops there.
RowsFunction PickRotatedRows(
    RotatedRule rule, bool palette, bool translation, PixelKernelLevel level, bool standardTable)
{
    bool additive = rule == ROTATED_ADDITIVE || rule == ROTATED_ADDITIVE_COLORED;
    // The vector loops read 32-bit taps and add through the standard table.
    if (!palette && level == PIXELKERNEL_AVX2 && (!additive || standardTable))
        return Avx2Rows(rule, translation);
    if (palette)
        return translation ? ScalarRows<true, true>(rule) : ScalarRows<true, false>(rule);
    return translation ? ScalarRows<false, true>(rule) : ScalarRows<false, false>(rule);
}

} // namespace MemoryImageRotateDetail

bool ComputeRotatedBounds(float x, float y, const Rect& sourceRect, const Rect& clip, double angle,
    RectD& bounds, float centerX, float centerY)
{
    float narrowed = static_cast<float>(angle);
    float c = std::cos(narrowed);
    float s = std::sin(narrowed);
    float w = static_cast<float>(sourceRect.mWidth);
    float h = static_cast<float>(sourceRect.mHeight);
    const float corners[4][2] = { { 0, 0 }, { w, 0 }, { w, h }, { 0, h } };
    float minX = 10000000.0f, minY = 10000000.0f;
    float maxX = -10000000.0f, maxY = -10000000.0f;
    for (const auto& corner : corners) {
        float du = corner[0] - centerX;
        float dv = corner[1] - centerY;
        // A positive angle, in radians, turns counter-clockwise on screen, where y points down. A
        // 10 x 4 part turned by a quarter about its top left corner at (0, 0) covers roughly x 0
        // to 4 and y -10 to 0.
        float X = x + centerX + du * c + dv * s;
        float Y = y + centerY + dv * c - du * s;
        minX = std::min(minX, X);
        minY = std::min(minY, Y);
        maxX = std::max(maxX, X);
        maxY = std::max(maxY, Y);
    }
    RectD box(minX, minY, static_cast<double>(maxX) - minX, static_cast<double>(maxY) - minY);
    // The box is cut to the clip, so an empty result means that nothing of the turned part is
    // visible.
    bounds = box.Intersection(RectD(clip.mX, clip.mY, clip.mWidth, clip.mHeight));
    return bounds.mWidth > 0 && bounds.mHeight > 0;
}

bool ClipRotatedRow(
    int uRow, int vRow, int cos16, int sin16, int width, int height, int lastColumn, int& first, int& last)
{
    first = 0;
    last = lastColumn;
    // Both axes narrow the same column range, so what remains satisfies the two at once.
    if (!ClipAxis(uRow, cos16, width, first, last, false)
        || !ClipAxis(vRow, sin16, height, first, last, true))
        return false;
    // The rules above keep every tap inside; the position is linear in the
    // column, so checking the two ends makes sure of it.
    while (first <= last && !TapsInside(uRow, vRow, cos16, sin16, width, height, first))
        ++first;
    while (first <= last && !TapsInside(uRow, vRow, cos16, sin16, width, height, last))
        --last;
    // False when no column survives; first and last are then not a usable span.
    return first <= last;
}

void MemoryImage::BlitSubpixel(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
    const Color& color, int drawMode)
{
    BlitRotated(source, x, y, sourceRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

void MemoryImage::BlitRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
    const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    if (!std::isfinite(angle))
        return;
    RectD bounds;
    // Clipping to the image first keeps the bounds, and with them the rows to walk, within the
    // destination.
    Rect inside = ClipToImage(clip, mWidth, mHeight);
    if (!ComputeRotatedBounds(x, y, sourceRect, inside, angle, bounds, centerX, centerY))
        return;
    MemoryImage* src = dynamic_cast<MemoryImage*>(source);
    // Positions are carried in plain ints with 16 fraction bits, which leaves room for less than
    // 32768 source pixels, so the sides need a limit.
    if (!src || !RectInsideImage(sourceRect, src->mWidth, src->mHeight)
        || sourceRect.mWidth > MAX_ROTATED_SOURCE || sourceRect.mHeight > MAX_ROTATED_SOURCE)
        return;
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    // The copy has to outlive the last batch, since the row loops sample from it.
    std::unique_ptr<MemoryImage> selfCopy;
    if (src == this) {
        selfCopy = std::make_unique<MemoryImage>(*this);
        src = selfCopy.get();
    }

    RotatedDraw draw { { SourcePixels::Of(*src), sourceRect.mX, sourceRect.mY, 255 }, Clamped(color), {},
        mApp->GetSaturationTable() };
    if (draw.mTaps.mPixels.IsEmpty())
        return;
    // The 255 above is only a starting value; the alpha and the factors come from the clamped
    // colour, so they are set once that exists.
    draw.mTaps.mColorAlpha = static_cast<uint32_t>(draw.mColor.mAlpha);
    draw.mFactors = FactorsOf(draw.mColor);
    bool white = draw.mColor == Color::White;
    // Any mode other than normal is drawn additively here.
    RotatedRule rule = drawMode == DRAWMODE_NORMAL ? (white ? ROTATED_NORMAL : ROTATED_NORMAL_COLORED)
                                                   : (white ? ROTATED_ADDITIVE : ROTATED_ADDITIVE_COLORED);
    Steps steps = StepsOf(angle);
    // A source without 32-bit pixels is sampled through its palette.
    RowsFunction drawRows = PickRotatedRows(rule, draw.mTaps.mPixels.mBits == nullptr, IsTranslation(steps),
        GetPixelKernelLevel(), IsStandardSaturationTable(draw.mSat));
    const RowTarget target { bits, mWidth, steps.mCos16, steps.mSin16 };
    // The rows go to the loop in batches.
    constexpr int BATCH = 32;
    RowSpan batch[BATCH];
    int batched = 0;
    WalkRows(
        bounds, x, y, angle, centerX, centerY, sourceRect, mWidth, mHeight, steps, [&](const RowSpan& row) {
            batch[batched++] = row;
            if (batched == BATCH) {
                drawRows(draw, target, batch, batched);
                batched = 0;
            }
        });
    // Sends the rows that did not fill a batch: 70 rows go as 32, 32 and these 6.
    if (batched > 0)
        drawRows(draw, target, batch, batched);
    BitsChanged();
}

} // namespace Kolvi
