/*
 * Software drawing worked out one pixel at a time: fills, copies, bilinear rotation, and
 * nearest-pixel and filtered stretching. Each routine finds a source colour, then blends it
 * according to the draw mode and whether the tint is white. Integer divisions and shifts truncate
 * at set points, so rearranging an expression into an algebraically equal one can change the
 * pixels. Fills, copies and stretches do not clip the destination, so their callers must pass
 * rectangles that fit the buffer.
 */
#include "DrawReference.h"

#include "framework/graphics/BlitGeometry.h"

#include <algorithm>
#include <cmath>

using Kolvi::Color;
using Kolvi::Rect;
using Kolvi::RectD;

namespace DrawReference {

// Alpha 255 overwrites the pixel, its alpha included, while other alphas blend. A zero or negative
// size draws nothing.
void Fill(Pixels& dest, const Rect& rect, const Color& c)
{
    uint32_t packed = c.ToInt();
    for (int y = rect.mY; y < rect.mY + rect.mHeight; ++y) {
        for (int x = rect.mX; x < rect.mX + rect.mWidth; ++x)
            dest.At(x, y) = c.mAlpha == 255 ? packed : DestAlphaBlend(packed, dest.At(x, y));
    }
}

// Additive mode is tested first, so destOpaque has no effect there. It has none for a tinted draw
// either, which goes to ModulatedBlend for both kinds of destination.
void Blit(Pixels& dest, bool destOpaque, const Pixels& source, bool translucentSource, int x, int y,
    const Rect& sourceRect, const Color& c, int drawMode)
{
    bool white = c == Color::White;
    for (int j = 0; j < sourceRect.mHeight; ++j) {
        for (int i = 0; i < sourceRect.mWidth; ++i) {
            uint32_t s = source.At(sourceRect.mX + i, sourceRect.mY + j);
            uint32_t& d = dest.At(x + i, y + j);
            int sa = static_cast<int>(s >> 24);
            if (drawMode == 1) {
                d = AdditiveBlend(s, d, c, translucentSource);
            } else if (destOpaque && white) {
                if (sa == 255)
                    d = s;
                else if (sa != 0)
                    d = OpaqueDestBlend(s, d);
            } else if (white) {
                if (sa != 0)
                    d = DestAlphaBlend(s, d);
            } else {
                d = ModulatedBlend(s, d, c);
            }
        }
    }
}

// The per-row column range of a rotated draw, restated per pixel.
bool RotatedColumnVisited(
    long long uRow, long long vRow, int cos16, int sin16, int w, int h, int lastColumn, int k)
{
    // Both axes narrow this one range, so a column must suit u and v together. If first ends up
    // above last, no column passes.
    long long first = 0, last = lastColumn;
    auto axis = [&](long long start, int step, int size, bool negateLast) {
        // Coordinates are 16.16 fixed point: 65536 is one source pixel.
        long long full = static_cast<long long>(size) * 65536;
        if (step < 0) {
            // The coordinate only falls from here, so a row starting below zero never enters the
            // source.
            if (start < 0)
                return false;
            // Skips columns still past the far edge. With size 10, start at pixel 10 and a step of
            // -1 pixel, this is 163839 / 65536 = 2, where the coordinate is 8, the last with a
            // neighbour after it.
            first = std::max(first, (full - start - 0x27FFF) / step);
            // The axes end differently: from pixel 3 at -1 pixel a step, v runs to column 3, but u
            // stops at 163841 / 65536 = 2.
            last = std::min(last, negateLast ? -(start / step) : (0x7FFF - start) / step);
        } else if (step > 0) {
            if (start >= (static_cast<long long>(size) - 1) * 65536)
                return false;
            // From pixel -2.5 at one pixel a step this gives 3, where the coordinate is 0.5.
            first = std::max(first, (0x10000 - start) / step);
            // With size 10, start 0 and one pixel a step this gives 8, leaving pixel 9 as the
            // neighbour.
            last = std::min(last, (full - start - 0x17FFF) / step);
        } else if (start < 0 || start >= full - 0x10000) {
            return false;
        }
        return true;
    };
    if (!axis(uRow, cos16, w, false) || !axis(vRow, sin16, h, true))
        return false;
    return k >= first && k <= last;
}

// Returns false if a visited column samples outside the source. Such pixels are skipped and
// drawing goes on. Empty bounds return true with nothing drawn.
bool Rotated(Pixels& dest, const Pixels& source, float x, float y, const Rect& sourceRect, const Rect& clip,
    const Color& c, int drawMode, double angle, float centerX, float centerY)
{
    RectD bounds;
    if (!Kolvi::ComputeRotatedBounds(x, y, sourceRect, clip, angle, bounds, centerX, centerY))
        return true;
    double cosA = std::cos(angle), sinA = std::sin(angle);
    int cos16 = static_cast<int>(cosA * 65536), sin16 = static_cast<int>(sinA * 65536);
    int startRow = static_cast<int>(bounds.mY), startCol = static_cast<int>(bounds.mX);
    int lastColumn = static_cast<int>(bounds.mWidth - 1);
    float dx0 = startCol - centerX - x;
    bool white = c == Color::White;
    int W = sourceRect.mWidth, H = sourceRect.mHeight;
    bool inside = true;
    for (int i = 0; i < bounds.mHeight; ++i) {
        int Y = startRow + i;
        float dy = Y - centerY - y;
        // Turns the destination pixel back into source coordinates around the pivot at x +
        // centerX, y + centerY.
        int uRow = static_cast<int>((dx0 * cosA - dy * sinA + centerX) * 65536);
        int vRow = static_cast<int>((dx0 * sinA + dy * cosA + centerY) * 65536);
        for (int k = 0; k <= lastColumn; ++k) {
            if (!RotatedColumnVisited(uRow, vRow, cos16, sin16, W, H, lastColumn, k))
                continue;
            // Steps in integers from the row start instead of recomputing in floating point, so
            // the truncation of cos16 and sin16 grows with k.
            long long u = uRow + static_cast<long long>(k) * cos16;
            long long v = vRow + static_cast<long long>(k) * sin16;
            int tx = static_cast<int>(u >> 16), ty = static_cast<int>(v >> 16);
            // The limits are W - 2 and H - 2 because the taps also read one pixel to the right and
            // one below.
            if (u < 0 || v < 0 || tx > W - 2 || ty > H - 2) {
                inside = false;
                continue;
            }
            uint32_t taps[4] = { source.At(sourceRect.mX + tx, sourceRect.mY + ty),
                source.At(sourceRect.mX + tx + 1, sourceRect.mY + ty),
                source.At(sourceRect.mX + tx, sourceRect.mY + ty + 1),
                source.At(sourceRect.mX + tx + 1, sourceRect.mY + ty + 1) };
            // Forcing the low bit keeps each fraction in 1..65535, so neither it nor its
            // complement is ever zero.
            long long fx = (u & 0xFFFE) + 1, fy = (v & 0xFFFE) + 1;
            long long weights[4] = { ((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16,
                ((65536 - fx) * fy) >> 16, (fx * fy) >> 16 };
            long long h = 0, sr = 0, sg = 0, sb = 0;
            for (int t = 0; t < 4; ++t) {
                Argb p = Split(taps[t]);
                // Colours are summed multiplied by this weighted alpha, so a clear tap adds no
                // colour.
                long long A = (weights[t] * p.a) >> 16;
                if (drawMode == 0 && !white)
                    A = (A * c.mAlpha) >> 8;
                h += A;
                sr += A * p.r;
                sg += A * p.g;
                sb += A * p.b;
            }
            // Also guards the division below: with h and the destination alpha both 0, q would be
            // 256 and D 0.
            if (h == 0)
                continue;
            uint32_t& dp = dest.At(startCol + k, Y);
            Argb d = Split(dp);
            if (drawMode == 0) {
                long long r = sr / 256, g = sg / 256, b = sb / 256;
                if (!white) {
                    // Adding 1 makes a channel of 255 neutral: r * 256 >> 8 is r.
                    r = (r * (c.mRed + 1)) >> 8;
                    g = (g * (c.mGreen + 1)) >> 8;
                    b = (b * (c.mBlue + 1)) >> 8;
                }
                // Under a white tint, four opaque taps lose a little to truncation and sum to
                // 251..254, so this treats them as fully opaque.
                if (h >= 251) {
                    dp = Join(255, static_cast<int>(r), static_cast<int>(g), static_cast<int>(b));
                } else {
                    // q is the transparency left after both layers, out of 256. For h = 128 over
                    // alpha 255 it is 128 * 1 / 256 = 0, so D is 256 and the stored alpha 255.
                    // Dividing by D turns the premultiplied sum back into a plain colour.
                    long long q = (256 - h) * (256 - d.a) / 256;
                    long long D = 256 - q;
                    auto mix = [&](long long s, int dc) {
                        return static_cast<int>((s * 256 + (dc * d.a / 256) * (256 - h)) / D);
                    };
                    dp = Join(static_cast<int>(D - 1), mix(r, d.r), mix(g, d.g), mix(b, d.b));
                }
            } else if (white) {
                dp = Join(d.a, Sat(static_cast<int>(d.r + sr / 256)), Sat(static_cast<int>(d.g + sg / 256)),
                    Sat(static_cast<int>(d.b + sb / 256)));
            } else {
                long long kR = c.mAlpha * c.mRed / 255, kG = c.mAlpha * c.mGreen / 255,
                          kB = c.mAlpha * c.mBlue / 255;
                // Red truncates before the multiply, green and blue after it: a sum of 767 with
                // factor 255 adds 1 to red but 2 to green.
                dp = Join(d.a, Sat(static_cast<int>(d.r + (sr / 256) * kR / 256)),
                    Sat(static_cast<int>(d.g + sg * kG / 65536)),
                    Sat(static_cast<int>(d.b + sb * kB / 65536)));
            }
        }
    }
    return inside;
}

void StretchFast(
    Pixels& dest, const Pixels& source, const Rect& destClip, const RectD& srcPart, const Color& c)
{
    double stepX = srcPart.mWidth / destClip.mWidth;
    double stepY = srcPart.mHeight / destClip.mHeight;
    double sy = srcPart.mY;
    for (int i = 0; i < destClip.mHeight; ++i) {
        double sx = srcPart.mX;
        for (int j = 0; j < destClip.mWidth; ++j) {
            uint32_t s = source.At(static_cast<int>(sx), static_cast<int>(sy));
            uint32_t& d = dest.At(destClip.mX + j, destClip.mY + i);
            if (c == Color::White) {
                if ((s >> 24) != 0)
                    d = DestAlphaBlend(s, d);
            } else {
                d = ModulatedBlend(s, d, c);
            }
            // Positions build up by repeated addition, so rounding can decide which pixel is read;
            // multiplying by j could pick another.
            sx += stepX;
        }
        sy += stepY;
    }
}

namespace {

struct Sums {
    long long c[4] = { 0, 0, 0, 0 }; // blue, green, red, alpha
};

void AddScaled(Sums& to, uint32_t pixel, long long weight)
{
    Argb p = Split(pixel);
    to.c[0] += p.b * weight;
    to.c[1] += p.g * weight;
    to.c[2] += p.r * weight;
    to.c[3] += p.a * weight;
}

} // namespace

// Works in two passes: source rows are resampled across into H, then vCell combines rows of H
// downwards. Each axis chooses for itself: shares of covered area when shrinking or keeping size,
// linear interpolation when enlarging. Output pixel (j, i) sits in cell (j + 1, i + 1), which
// leaves a margin for shares falling just outside.
void StretchFiltered(Pixels& dest, const Pixels& source, const Rect& destClip, const RectD& srcPart,
    const Color& c, int drawMode)
{
    int gx = static_cast<int>(std::floor(srcPart.mX)), gy = static_cast<int>(std::floor(srcPart.mY));
    int nx = static_cast<int>(std::ceil(srcPart.mX - gx + srcPart.mWidth));
    int ny = static_cast<int>(std::ceil(srcPart.mY - gy + srcPart.mHeight));
    gx = std::max(gx, 0);
    gy = std::max(gy, 0);
    nx = std::min(nx, source.mWidth - gx);
    ny = std::min(ny, source.mHeight - gy);
    if (nx < 1 || ny < 1)
        return;
    int dw = destClip.mWidth, dh = destClip.mHeight, cells = dw + 4;

    // Each cell of H gathers what the source pixels of its row give it.
    std::vector<Sums> H(static_cast<size_t>(ny) * cells);
    for (int r = 0; r < ny; ++r) {
        for (int cell = 0; cell < cells; ++cell) {
            Sums& sum = H[static_cast<size_t>(r) * cells + cell];
            if (dw <= srcPart.mWidth) {
                double m = dw / srcPart.mWidth;
                for (int t = 0; t < nx; ++t) {
                    // The pixel covers o to o + m in cell units. Shrinking 4 pixels to 2 gives m =
                    // 0.5: pixel 0 starts at 1 and pixel 1 at 1.5, and each gives cell 1 a weight
                    // of 128.
                    double o = m * (gx - srcPart.mX) + 1 + m * t;
                    int a = static_cast<int>(o), b = static_cast<int>(m + o);
                    uint32_t pixel = source.At(gx + t, gy + r);
                    if (a == b) {
                        if (cell == a)
                            AddScaled(sum, pixel, static_cast<int>(m * 257));
                    } else {
                        if (cell == a)
                            AddScaled(sum, pixel, static_cast<int>((b - o) * 257));
                        if (cell == a + 1)
                            AddScaled(sum, pixel, static_cast<int>((m + o - b) * 257));
                    }
                }
            } else if (cell >= 1 && cell <= dw + 2) {
                // Maps the first and last output pixels onto the first and last source pixels:
                // width 3 over 5 columns steps by 0.5 and reads 0, 0.5, 1, 1.5, 2. A single column
                // would divide by zero.
                double ratio = dw == 1 ? 0 : (srcPart.mWidth - 1) / (dw - 1);
                double p = ratio * (cell - 1) + srcPart.mX;
                int q = static_cast<int>(p);
                int wl = static_cast<int>((1 - (p - q)) * 257);
                int last = source.mWidth - 1;
                AddScaled(sum, source.At(std::clamp(q, 0, last), gy + r), wl);
                // Taking the remainder keeps the pair at 257 whatever was truncated; clamping
                // repeats the edge pixel.
                AddScaled(sum, source.At(std::clamp(q + 1, 0, last), gy + r), 257 - wl);
            }
        }
    }

    // Each cell of V gathers from the rows of H.
    auto vCell = [&](int row, int cell) {
        Sums sum;
        if (dh <= srcPart.mHeight) {
            double m = dh / srcPart.mHeight;
            for (int r = 0; r < ny; ++r) {
                double o = m * (gy - srcPart.mY) + 1 + m * r;
                int a = static_cast<int>(std::floor(o)), b = static_cast<int>(std::floor(o + m));
                long long weight = 0;
                if (a == b)
                    weight = row == a ? static_cast<int>(m * 256) : 0;
                else if (row == a)
                    weight = static_cast<int>((b - o) * 256);
                else if (row == b)
                    weight = static_cast<int>((o + m - b) * 256);
                for (int k = 0; k < 4; ++k)
                    sum.c[k] += H[static_cast<size_t>(r) * cells + cell].c[k] * weight;
            }
        } else if (row >= 1 && row <= dh && cell >= 1 && cell <= dw + 2) {
            double ratio = dh == 1 ? 0 : (srcPart.mHeight - 1) / (dh - 1);
            // Row 0 of H is already the first source row, so only the fraction of mY counts here,
            // while the horizontal pass uses absolute columns.
            double p = (srcPart.mY - static_cast<int>(srcPart.mY)) + ratio * (row - 1);
            int q = static_cast<int>(p);
            int n = static_cast<int>((1 - (p - q)) * 256);
            // The last row has no successor and is blended with itself.
            int q1 = std::clamp(q + 1 == ny ? q : q + 1, 0, ny - 1);
            q = std::clamp(q, 0, ny - 1);
            for (int k = 0; k < 4; ++k) {
                sum.c[k] = n * H[static_cast<size_t>(q) * cells + cell].c[k]
                    + (256 - n) * H[static_cast<size_t>(q1) * cells + cell].c[k];
            }
        }
        return sum;
    };

    for (int i = 0; i < dh; ++i) {
        for (int j = 0; j < dw; ++j) {
            Sums s = vCell(1 + i, 1 + j);
            // Weights reaching outside a source part narrower than a pixel
            // can take a value past either end: it is held to 0..255.
            auto value = [](long long sum) { return static_cast<int>(std::clamp(sum >> 16, 0LL, 255LL)); };
            int sa = value(s.c[3]);
            // Leaving here also keeps outA above zero for the division below, even over a clear
            // destination.
            if (sa == 0)
                continue;
            int sr = value(s.c[2]), sg = value(s.c[1]), sb = value(s.c[0]);
            uint32_t& dp = dest.At(destClip.mX + j, destClip.mY + i);
            uint32_t filtered = Join(sa, sr, sg, sb);
            if (drawMode != 0) {
                dp = AdditiveBlend(filtered, dp, c, true);
            } else if (c != Color::White) {
                dp = ModulatedBlend(filtered, dp, c);
            } else {
                Argb d = Split(dp);
                // With sa = 128, an opaque destination gives outA 255 and w 128, about half of
                // each colour; a clear one gives outA 128 and w 255, nearly all source.
                int outA = d.a + (255 - d.a) * sa / 255;
                int w = sa * 255 / outA;
                dp = Join(outA, d.r * (256 - w) / 256 + sr * w / 256, d.g * (256 - w) / 256 + sg * w / 256,
                    d.b * (256 - w) / 256 + sb * w / 256);
            }
        }
    }
}

} // namespace DrawReference
