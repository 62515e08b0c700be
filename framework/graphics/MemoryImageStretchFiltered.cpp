#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SourcePixels.h"
#include "framework/kernels/PixelBlend.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <memory>
#include <vector>

namespace Kolvi {

using namespace PixelBlend;

namespace {

// Blue, green, red and alpha sums of one cell of the scratch grids. A source
// part narrower than a pixel makes the enlarging weights reach outside it
// (one of the two weights goes negative), so the sums are signed.
struct Cell {
    int32_t mSum[4];
};

// Where one source pixel of a shrinking pass goes: weight mFirstWeight to cell
// (or row) mFirst and mSecondWeight to the next one.
struct Spread {
    int mFirst;
    int mFirstWeight;
    int mSecondWeight;
};

// (int) v for the weights, which stay small.
int ClampToInt(double v)
{
    return static_cast<int>(std::clamp(v, -1.0e9, 1.0e9));
}

void AddWeighted(Cell& to, const Cell& from, int weight)
{
    for (int c = 0; c < 4; ++c)
        to.mSum[c] += from.mSum[c] * weight;
}

// Adds the pixel's blue, green, red and alpha times weight (|weight| < 32768)
// to the cell's sums: one multiply-add of 16-bit lanes.
void AddPixel(Cell& to, uint32_t pixel, int weight)
{
    __m128i zero = _mm_setzero_si128();
    __m128i channels
        = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(pixel)), zero), zero);
    __m128i product = _mm_madd_epi16(channels, _mm_set1_epi32(weight & 0xFFFF));
    __m128i* sums = reinterpret_cast<__m128i*>(to.mSum);
    _mm_storeu_si128(sums, _mm_add_epi32(_mm_loadu_si128(sums), product));
}

// A filtered value >> 16, held to 0..255.
uint32_t Filtered(int32_t sum)
{
    return static_cast<uint32_t>(std::clamp(sum >> 16, 0, 255));
}

// The shrinking weights of source positions 0..count-1 for scale m, first
// position offset o0 = m * (origin - start) + 1. 257 or 256 is a full weight.
std::vector<Spread> ShrinkSpreads(double m, double start, int origin, int count, int full, bool horizontal)
{
    std::vector<Spread> spreads(static_cast<size_t>(count));
    for (int t = 0; t < count; ++t) {
        double o = m * (origin - start) + 1 + m * t;
        double second = horizontal ? std::trunc(m + o) : std::floor(o + m);
        double firstCell = horizontal ? std::trunc(o) : std::floor(o);
        Spread& s = spreads[t];
        s.mFirst = ClampToInt(firstCell);
        if (firstCell == second) {
            s.mFirstWeight = ClampToInt(m * full);
            s.mSecondWeight = 0;
        } else {
            s.mFirstWeight = ClampToInt((second - o) * full);
            s.mSecondWeight = ClampToInt((m + o - second) * full);
        }
    }
    return spreads;
}

void AddSpread(Cell* line, int cells, const Spread& s, uint32_t pixel)
{
    if (s.mFirst >= 0 && s.mFirst < cells)
        AddPixel(line[s.mFirst], pixel, s.mFirstWeight);
    if (s.mSecondWeight != 0 && s.mFirst + 1 >= 0 && s.mFirst + 1 < cells)
        AddPixel(line[s.mFirst + 1], pixel, s.mSecondWeight);
}

} // namespace

void MemoryImage::StretchBlitFiltered(
    Image* source, const Rect& destClip, const RectD& srcPart, const Color& color, int drawMode)
{
    MemoryImage* src = dynamic_cast<MemoryImage*>(source);
    if (!src || destClip.mWidth <= 0 || destClip.mHeight <= 0)
        return;
    if (!std::isfinite(srcPart.mX) || !std::isfinite(srcPart.mY) || !std::isfinite(srcPart.mWidth)
        || !std::isfinite(srcPart.mHeight) || srcPart.mWidth <= 0 || srcPart.mHeight <= 0)
        return;
    Rect visible = ClipToImage(destClip, mWidth, mHeight);
    if (visible.mWidth <= 0 || visible.mHeight <= 0)
        return;
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    std::unique_ptr<MemoryImage> selfCopy;
    if (src == this) {
        selfCopy = std::make_unique<MemoryImage>(*this);
        src = selfCopy.get();
    }
    SourcePixels pixels = SourcePixels::Of(*src);
    if (pixels.IsEmpty())
        return;

    // The source window: whole pixels covering srcPart, inside the image.
    double gxFloor = std::floor(srcPart.mX);
    double gyFloor = std::floor(srcPart.mY);
    int nx = ClampToInt(std::ceil(srcPart.mX - gxFloor + srcPart.mWidth));
    int ny = ClampToInt(std::ceil(srcPart.mY - gyFloor + srcPart.mHeight));
    int gx = std::max(ClampToInt(gxFloor), 0);
    int gy = std::max(ClampToInt(gyFloor), 0);
    nx = std::min(nx, pixels.mWidth - gx);
    ny = std::min(ny, pixels.mHeight - gy);
    if (nx < 1 || ny < 1)
        return;

    const int destW = destClip.mWidth;
    const int destH = destClip.mHeight;
    const int cells = destW + 4;
    // A pass that sums into its grid needs it cleared; one that assigns every
    // cell later read does not.
    bool shrinkX = destW <= srcPart.mWidth;
    bool shrinkY = destH <= srcPart.mHeight;
    size_t hCount = static_cast<size_t>(ny) * cells;
    size_t vCount = static_cast<size_t>(destH + 4) * cells;
    std::unique_ptr<Cell[]> hGrid(shrinkX ? new Cell[hCount]() : new Cell[hCount]);
    std::unique_ptr<Cell[]> vGrid(shrinkY ? new Cell[vCount]() : new Cell[vCount]);
    std::vector<uint32_t> scratch(pixels.mBits ? 0 : static_cast<size_t>(pixels.mWidth));

    // Horizontal pass: each window row into a row of H.
    if (shrinkX) {
        double m = destW / srcPart.mWidth;
        std::vector<Spread> spreads = ShrinkSpreads(m, srcPart.mX, gx, nx, 257, true);
        for (int r = 0; r < ny; ++r) {
            const uint32_t* row = pixels.Row(gx, gy + r, nx, scratch.data());
            Cell* line = hGrid.get() + static_cast<size_t>(r) * cells;
            for (int t = 0; t < nx; ++t)
                AddSpread(line, cells, spreads[t], row[t]);
        }
    } else {
        double ratio = destW == 1 ? 0.0 : (srcPart.mWidth - 1) / (destW - 1);
        int lastColumn = pixels.mWidth - 1;
        // The two taps and weights of each cell are the same in every row.
        struct Taps {
            int mLeft, mRight, mLeftWeight, mRightWeight;
        };
        std::vector<Taps> taps(static_cast<size_t>(cells));
        for (int t = 1; t <= destW + 2; ++t) {
            double p = ratio * (t - 1) + srcPart.mX;
            int q = ClampToInt(p);
            int left = ClampToInt((1 - (p - q)) * 257);
            // Both taps stay in the row: past its end the last column repeats.
            taps[t] = { std::clamp(q, 0, lastColumn), std::clamp(q + 1, 0, lastColumn), left, 257 - left };
        }
        for (int r = 0; r < ny; ++r) {
            const uint32_t* row = pixels.Row(0, gy + r, pixels.mWidth, scratch.data());
            Cell* line = hGrid.get() + static_cast<size_t>(r) * cells;
            for (int t = 1; t <= destW + 2; ++t) {
                const Taps& tap = taps[t];
                Cell& cell = line[t];
                cell = Cell {};
                AddPixel(cell, row[tap.mLeft], tap.mLeftWeight);
                AddPixel(cell, row[tap.mRight], tap.mRightWeight);
            }
        }
    }

    // Vertical pass: rows of H into rows of V.
    if (shrinkY) {
        double m = destH / srcPart.mHeight;
        std::vector<Spread> spreads = ShrinkSpreads(m, srcPart.mY, gy, ny, 256, false);
        for (int r = 0; r < ny; ++r) {
            const Spread& s = spreads[r];
            const Cell* from = hGrid.get() + static_cast<size_t>(r) * cells;
            for (int k = 0; k < 2; ++k) {
                int to = s.mFirst + k;
                int weight = k == 0 ? s.mFirstWeight : s.mSecondWeight;
                if ((k == 1 && weight == 0) || to < 0 || to >= destH + 4)
                    continue;
                // Only the cells of destination pixels are ever read back.
                Cell* line = vGrid.get() + static_cast<size_t>(to) * cells;
                for (int c = 1; c <= destW; ++c)
                    AddWeighted(line[c], from[c], weight);
            }
        }
    } else {
        double ratio = destH == 1 ? 0.0 : (srcPart.mHeight - 1) / (destH - 1);
        double offset = srcPart.mY - static_cast<int>(srcPart.mY);
        for (int t = 1; t <= destH; ++t) {
            double p = offset + ratio * (t - 1);
            int q = ClampToInt(p);
            int upper = ClampToInt((1 - (p - q)) * 256);
            int q1 = std::clamp(q + 1 == ny ? q : q + 1, 0, ny - 1);
            q = std::clamp(q, 0, ny - 1);
            const Cell* top = hGrid.get() + static_cast<size_t>(q) * cells;
            const Cell* bottom = hGrid.get() + static_cast<size_t>(q1) * cells;
            Cell* line = vGrid.get() + static_cast<size_t>(t) * cells;
            for (int c = 1; c <= destW; ++c) {
                line[c] = Cell {};
                AddWeighted(line[c], top[c], upper);
                AddWeighted(line[c], bottom[c], 256 - upper);
            }
        }
    }

    // Result: blend each filtered pixel onto the destination.
    Color c = Clamped(color);
    bool white = c == Color::White;
    ColorFactors k = FactorsOf(c);
    const uint8_t* sat = mApp->GetSaturationTable();
    for (int i = 0; i < destH; ++i) {
        int64_t destY = static_cast<int64_t>(destClip.mY) + i;
        if (destY < 0 || destY >= mHeight)
            continue;
        const Cell* line = vGrid.get() + static_cast<size_t>(i + 1) * cells;
        for (int j = 0; j < destW; ++j) {
            int64_t destX = static_cast<int64_t>(destClip.mX) + j;
            if (destX < 0 || destX >= mWidth)
                continue;
            const Cell& cell = line[j + 1];
            uint32_t sa = Filtered(cell.mSum[3]);
            if (sa == 0)
                continue;
            uint32_t sR = Filtered(cell.mSum[2]);
            uint32_t sG = Filtered(cell.mSum[1]);
            uint32_t sB = Filtered(cell.mSum[0]);
            uint32_t& d = bits[destY * mWidth + destX];
            if (drawMode != DRAWMODE_NORMAL) {
                uint32_t s = Pack(sa, sR, sG, sB);
                d = white ? AddTranslucent(s, d, sat) : AddColoredTranslucent(s, d, k, sat);
            } else if (!white) {
                d = BlendModulated(Pack(sa, sR, sG, sB), d, c);
            } else {
                uint32_t da = AlphaOf(d);
                // Onto an opaque pixel outA is 255 and w is sa.
                uint32_t outA = da == 255 ? 255 : da + (255 - da) * sa / 255;
                uint32_t w = da == 255 ? sa : sa * 255 / outA;
                d = Pack(outA, RedOf(d) * (256 - w) / 256 + sR * w / 256,
                    GreenOf(d) * (256 - w) / 256 + sG * w / 256, BlueOf(d) * (256 - w) / 256 + sB * w / 256);
            }
        }
    }
    BitsChanged();
}

} // namespace Kolvi
