#include "framework/graphics/BlitGeometry.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PixelBlend.h"
#include "framework/graphics/SourcePixels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Kolvi {

using namespace PixelBlend;

namespace {

// 16.16 positions are signed 32-bit: source rectangles stay below this.
constexpr int MAX_ROTATED_SOURCE = 32767;

void RaiseFirst(int& first, int64_t numerator, int step)
{
    first = static_cast<int>(std::max<int64_t>(first, numerator / step));
}

void LowerLast(int& last, int64_t numerator, int step)
{
    last = static_cast<int>(std::min<int64_t>(last, numerator / step));
}

// Applies the clipping rules of one axis; false skips the row.
bool ClipAxis(int64_t start, int step, int size, int& first, int& last, bool negateLastOnNegative)
{
    int64_t full = static_cast<int64_t>(size) << 16;
    if (step < 0) {
        if ((start >> 16) < 0)
            return false;
        RaiseFirst(first, full - start - 0x27FFF, step);
        if (negateLastOnNegative)
            last = static_cast<int>(std::min<int64_t>(last, -(start / step)));
        else
            LowerLast(last, 0x7FFF - start, step);
    } else if (step > 0) {
        if ((start >> 16) >= size - 1)
            return false;
        RaiseFirst(first, 0x10000 - start, step);
        LowerLast(last, full - start - 0x17FFF, step);
    } else if (start < 0 || start >= full - 0x10000) {
        return false;
    }
    return true;
}

// Whether column k's taps lie inside the source rectangle.
bool TapsInside(int uRow, int vRow, int cos16, int sin16, int width, int height, int k)
{
    int64_t u = uRow + static_cast<int64_t>(k) * cos16;
    int64_t v = vRow + static_cast<int64_t>(k) * sin16;
    return u >= 0 && v >= 0 && (u >> 16) <= width - 2 && (v >> 16) <= height - 2;
}

enum RotatedRule {
    ROTATED_NORMAL,
    ROTATED_NORMAL_COLORED,
    ROTATED_ADDITIVE,
    ROTATED_ADDITIVE_COLORED,
};

struct RotatedDraw {
    SourcePixels mPixels;
    int mSourceX;
    int mSourceY;
    Color mColor;
    ColorFactors mFactors;
    const uint8_t* mSat;
};

// The bilinear sample at (u, v): total coverage and coverage-weighted channel sums.
struct Sample {
    uint32_t mCoverage;
    uint32_t mRed;
    uint32_t mGreen;
    uint32_t mBlue;
};

template <bool Palette> uint32_t Tap(const RotatedDraw& draw, size_t index)
{
    if constexpr (Palette)
        return draw.mPixels.mPalette[draw.mPixels.mIndices[index]];
    else
        return draw.mPixels.mBits[index];
}

template <bool Palette, bool Colored> Sample TakeSample(const RotatedDraw& draw, int u, int v)
{
    size_t stride = static_cast<size_t>(draw.mPixels.mWidth);
    size_t index = (static_cast<size_t>(draw.mSourceY + (v >> 16))) * stride
        + static_cast<size_t>(draw.mSourceX + (u >> 16));
    uint32_t p00 = Tap<Palette>(draw, index);
    uint32_t p10 = Tap<Palette>(draw, index + 1);
    uint32_t p01 = Tap<Palette>(draw, index + stride);
    uint32_t p11 = Tap<Palette>(draw, index + stride + 1);

    uint32_t fx = (static_cast<uint32_t>(u) & 0xFFFE) + 1;
    uint32_t fy = (static_cast<uint32_t>(v) & 0xFFFE) + 1;
    uint32_t w00 = ((65536 - fx) * (65536 - fy)) >> 16;
    uint32_t w10 = (fx * (65536 - fy)) >> 16;
    uint32_t w01 = ((65536 - fx) * fy) >> 16;
    uint32_t w11 = (fx * fy) >> 16;

    uint32_t a00 = (w00 * AlphaOf(p00)) >> 16;
    uint32_t a10 = (w10 * AlphaOf(p10)) >> 16;
    uint32_t a01 = (w01 * AlphaOf(p01)) >> 16;
    uint32_t a11 = (w11 * AlphaOf(p11)) >> 16;
    if constexpr (Colored) {
        uint32_t cA = static_cast<uint32_t>(draw.mColor.mAlpha);
        a00 = (a00 * cA) >> 8;
        a10 = (a10 * cA) >> 8;
        a01 = (a01 * cA) >> 8;
        a11 = (a11 * cA) >> 8;
    }
    return { a00 + a10 + a01 + a11, a00 * RedOf(p00) + a10 * RedOf(p10) + a01 * RedOf(p01) + a11 * RedOf(p11),
        a00 * GreenOf(p00) + a10 * GreenOf(p10) + a01 * GreenOf(p01) + a11 * GreenOf(p11),
        a00 * BlueOf(p00) + a10 * BlueOf(p10) + a01 * BlueOf(p01) + a11 * BlueOf(p11) };
}

// Normal drawing of coverage h and channel values (already divided by 256).
uint32_t CoverNormal(uint32_t d, uint32_t h, uint32_t r, uint32_t g, uint32_t b)
{
    if (h >= 251)
        return Pack(255, r, g, b);
    uint32_t da = AlphaOf(d);
    uint32_t q = (256 - h) * (256 - da) / 256;
    uint32_t D = 256 - q;
    uint32_t keep = 256 - h;
    r = (r * 256 + RedOf(d) * da / 256 * keep) / D;
    g = (g * 256 + GreenOf(d) * da / 256 * keep) / D;
    b = (b * 256 + BlueOf(d) * da / 256 * keep) / D;
    return Pack(D - 1, r, g, b);
}

template <RotatedRule Rule> uint32_t ApplyRotated(const RotatedDraw& draw, const Sample& s, uint32_t d)
{
    const uint8_t* sat = draw.mSat;
    if constexpr (Rule == ROTATED_NORMAL) {
        return CoverNormal(d, s.mCoverage, s.mRed / 256, s.mGreen / 256, s.mBlue / 256);
    } else if constexpr (Rule == ROTATED_NORMAL_COLORED) {
        const Color& c = draw.mColor;
        return CoverNormal(d, s.mCoverage, (s.mRed / 256 * static_cast<uint32_t>(c.mRed + 1)) >> 8,
            (s.mGreen / 256 * static_cast<uint32_t>(c.mGreen + 1)) >> 8,
            (s.mBlue / 256 * static_cast<uint32_t>(c.mBlue + 1)) >> 8);
    } else if constexpr (Rule == ROTATED_ADDITIVE) {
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
    for (int k = 0; k < count; ++k, u += cos16, v += sin16) {
        Sample s = TakeSample<Palette, colored>(draw, u, v);
        if (s.mCoverage != 0)
            dst[k] = ApplyRotated<Rule>(draw, s, dst[k]);
    }
}

using SpanFunction = void (*)(const RotatedDraw&, uint32_t*, int, int, int, int, int);

template <bool Palette> SpanFunction PickSpan(RotatedRule rule)
{
    switch (rule) {
    case ROTATED_NORMAL:
        return RotatedSpan<Palette, ROTATED_NORMAL>;
    case ROTATED_NORMAL_COLORED:
        return RotatedSpan<Palette, ROTATED_NORMAL_COLORED>;
    case ROTATED_ADDITIVE:
        return RotatedSpan<Palette, ROTATED_ADDITIVE>;
    default:
        return RotatedSpan<Palette, ROTATED_ADDITIVE_COLORED>;
    }
}

// A double that fits a signed 32-bit integer once truncated.
bool FitsInt(double v)
{
    return v > -2147483648.0 && v < 2147483648.0;
}

} // namespace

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
        float X = x + centerX + du * c + dv * s;
        float Y = y + centerY + dv * c - du * s;
        minX = std::min(minX, X);
        minY = std::min(minY, Y);
        maxX = std::max(maxX, X);
        maxY = std::max(maxY, Y);
    }
    RectD box(minX, minY, static_cast<double>(maxX) - minX, static_cast<double>(maxY) - minY);
    bounds = box.Intersection(RectD(clip.mX, clip.mY, clip.mWidth, clip.mHeight));
    return bounds.mWidth > 0 && bounds.mHeight > 0;
}

bool ClipRotatedRow(
    int uRow, int vRow, int cos16, int sin16, int width, int height, int lastColumn, int& first, int& last)
{
    first = 0;
    last = lastColumn;
    if (!ClipAxis(uRow, cos16, width, first, last, false)
        || !ClipAxis(vRow, sin16, height, first, last, true))
        return false;
    // The rules above keep every tap inside; the position is linear in the
    // column, so checking the two ends makes sure of it.
    while (first <= last && !TapsInside(uRow, vRow, cos16, sin16, width, height, first))
        ++first;
    while (first <= last && !TapsInside(uRow, vRow, cos16, sin16, width, height, last))
        --last;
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
    Rect inside = ClipToImage(clip, mWidth, mHeight);
    if (!ComputeRotatedBounds(x, y, sourceRect, inside, angle, bounds, centerX, centerY))
        return;
    MemoryImage* src = dynamic_cast<MemoryImage*>(source);
    if (!src || !RectInsideImage(sourceRect, src->mWidth, src->mHeight)
        || sourceRect.mWidth > MAX_ROTATED_SOURCE || sourceRect.mHeight > MAX_ROTATED_SOURCE)
        return;
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    std::unique_ptr<MemoryImage> selfCopy;
    if (src == this) {
        selfCopy = std::make_unique<MemoryImage>(*this);
        src = selfCopy.get();
    }

    RotatedDraw draw { SourcePixels::Of(*src), sourceRect.mX, sourceRect.mY, Clamped(color), {},
        mApp->GetSaturationTable() };
    if (draw.mPixels.IsEmpty())
        return;
    draw.mFactors = FactorsOf(draw.mColor);
    bool white = draw.mColor == Color::White;
    RotatedRule rule = drawMode == DRAWMODE_NORMAL ? (white ? ROTATED_NORMAL : ROTATED_NORMAL_COLORED)
                                                   : (white ? ROTATED_ADDITIVE : ROTATED_ADDITIVE_COLORED);
    SpanFunction span = draw.mPixels.mBits ? PickSpan<false>(rule) : PickSpan<true>(rule);

    double cosA = std::cos(angle);
    double sinA = std::sin(angle);
    int cos16 = static_cast<int>(cosA * 65536);
    int sin16 = static_cast<int>(sinA * 65536);
    int startRow = static_cast<int>(bounds.mY);
    int startCol = static_cast<int>(bounds.mX);
    int lastColumn = std::min(static_cast<int>(bounds.mWidth - 1), mWidth - 1 - startCol);
    float dx0 = static_cast<float>(startCol) - centerX - x;
    for (int i = 0; i < bounds.mHeight; ++i) {
        int destY = startRow + i;
        if (destY >= mHeight)
            break;
        float dy = static_cast<float>(destY) - centerY - y;
        double uStart = (dx0 * cosA - dy * sinA + centerX) * 65536;
        double vStart = (dx0 * sinA + dy * cosA + centerY) * 65536;
        if (!FitsInt(uStart) || !FitsInt(vStart))
            continue;
        int uRow = static_cast<int>(uStart);
        int vRow = static_cast<int>(vStart);
        int first, last;
        if (!ClipRotatedRow(
                uRow, vRow, cos16, sin16, sourceRect.mWidth, sourceRect.mHeight, lastColumn, first, last))
            continue;
        uint32_t* row = bits + static_cast<size_t>(destY) * mWidth + startCol;
        int u = static_cast<int>(uRow + static_cast<int64_t>(first) * cos16);
        int v = static_cast<int>(vRow + static_cast<int64_t>(first) * sin16);
        span(draw, row + first, u, v, cos16, sin16, last - first + 1);
    }
    BitsChanged();
}

} // namespace Kolvi
