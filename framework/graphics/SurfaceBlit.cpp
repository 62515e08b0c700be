/*
 * Copies pictures onto a locked surface in several ways: blending by pixel alpha, plain copying,
 * and run-length drawing that is normal or additive, tinted or mirrored. Each entry point checks
 * target and source, lets PlaceBlit cut the source rectangle to the surface, then uses WithLayout
 * to pick the loop written for the surface's pixel format. The loops do no bounds checks of their
 * own and rely on that placement. In the run-length paths ForEachRow supplies a row's words and
 * run bytes, and WalkRuns or WalkSpans splits the row into stretches for the row kernels or the
 * per-pixel mirrored loops.
 */
#include "framework/graphics/SourcePixels.h"
#include "framework/graphics/SurfaceBlitPlace.h"
#include "framework/graphics/SurfaceDraw.h"
#include "framework/graphics/SurfaceKernels.h"
#include "framework/graphics/SurfaceLayout.h"
#include "framework/graphics/SurfaceRules.h"
#include "framework/kernels/PixelBlend.h"

#include <algorithm>
#include <vector>

namespace Kolvi {

using namespace SurfaceLayouts;
using namespace SurfaceRules;
using namespace SurfaceBlitDetail;

namespace SurfaceBlitDetail {

bool PlaceBlit(const SurfaceTarget& target, int sourceWidth, int sourceHeight, int x, int y,
    const Rect& sourceRect, bool mirrored, BlitPlacement& placement)
{
    // A source rectangle that sticks out of the source is refused, not trimmed; only the surface
    // side is clipped below.
    if (sourceRect.mWidth <= 0 || sourceRect.mHeight <= 0
        || !RectInsideImage(sourceRect, sourceWidth, sourceHeight))
        return false;
    // The sums are made in 64 bits because x plus the width can pass the int range.
    int64_t left = std::max<int64_t>(x, 0);
    int64_t top = std::max<int64_t>(y, 0);
    int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + sourceRect.mWidth, target.mPixels.mWidth);
    int64_t bottom = std::min<int64_t>(static_cast<int64_t>(y) + sourceRect.mHeight, target.mPixels.mHeight);
    if (right <= left || bottom <= top)
        return false;
    // The source column of the leftmost visible destination column.
    int64_t sourceLeft = mirrored ? static_cast<int64_t>(x) + sourceRect.mWidth - right : left - x;
    // With x = -3 and a width of 10 on a wide surface, 7 columns stay visible. Unmirrored they are
    // source columns 3 to 9; mirrored they are 0 to 6, because the cut left end of the destination
    // holds the source's right end.
    placement.mDestX = static_cast<int>(left);
    placement.mDestY = static_cast<int>(top);
    placement.mSource
        = Rect(static_cast<int>(sourceRect.mX + sourceLeft), static_cast<int>(sourceRect.mY + (top - y)),
            static_cast<int>(right - left), static_cast<int>(bottom - top));
    return true;
}

} // namespace SurfaceBlitDetail

namespace {

uint32_t ChannelOf(const Color& c, int channel)
{
    return static_cast<uint32_t>(channel == 0 ? c.mRed : (channel == 1 ? c.mGreen : c.mBlue));
}

// The source's 8-bit value of a channel in an 0xAARRGGBB word.
uint32_t Channel8(uint32_t p, int channel)
{
    // Channels 0, 1 and 2 are shifted down by 16, 8 and 0 bits.
    return (p >> (16 - 8 * channel)) & 0xFF;
}

// ---- Volatile source: every pixel blended by its own alpha ----

template <class L>
void BlitPixelsOn(
    const L& l, const SurfaceTarget& target, const SourcePixels& source, const BlitPlacement& place)
{
    using Pixel = typename L::Pixel;
    const Rect& sr = place.mSource;
    // Only a palettized source needs the lookup row; with 32-bit pixels Row points straight into
    // them and leaves scratch alone.
    std::vector<uint32_t> scratch(source.mBits ? 0 : static_cast<size_t>(sr.mWidth));
    for (int j = 0; j < sr.mHeight; ++j) {
        const uint32_t* row = source.Row(sr.mX, sr.mY + j, sr.mWidth, scratch.data());
        Pixel* dst = RowOf<L>(target, place.mDestY + j) + place.mDestX;
        for (int i = 0; i < sr.mWidth; ++i) {
            uint32_t p = row[i];
            uint32_t alpha = p >> 24;
            uint32_t d = dst[i];
            uint32_t v = 0;
            for (int ch = 0; ch < 3; ++ch) {
                uint32_t m = l.MASK[ch];
                uint32_t p8 = Channel8(p, ch);
                // With a high mask such as 0xFF0000, m * p8 * alpha would pass 32 bits, so the
                // wide form cuts the colour product back to 8 bits before the mask multiplies it.
                uint32_t source8 = IsWide<L>() ? m * ((p8 * alpha) >> 8) : (m * p8 * alpha) >> 8;
                // The channel is blended where it lies in the pixel, with half a step (m >> 1) for
                // rounding, and the final mask drops the fraction. For m = 0x1F and d = 31, alpha
                // 0 gives (31 * 256 + 15) >> 8 = 31, unchanged; black at alpha 128 gives (31 * 128
                // + 15) >> 8 = 15.
                v += (((d & m) * (256 - alpha) + source8 + (m >> 1)) >> 8) & m;
            }
            // The value is built from the three channels alone, so destination bits outside the
            // masks are written as 0.
            dst[i] = static_cast<Pixel>(v);
        }
    }
}

// ---- Native copy ----

template <class L>
void BlitCopyOn(const L& l, const SurfaceTarget& target, const NativeSource& source,
    const BlitPlacement& place, bool skipTransparent)
{
    using Pixel = typename L::Pixel;
    const Rect& sr = place.mSource;
    auto kernels = SurfaceKernelsFor(l);
    std::vector<uint32_t> scratch;
    for (int j = 0; j < sr.mHeight; ++j) {
        const uint32_t* words = NativeRow(source, sr.mX, sr.mY + j, sr.mWidth, scratch);
        Pixel* dst = RowOf<L>(target, place.mDestY + j) + place.mDestX;
        if (!skipTransparent) {
            kernels.mCopyRow(dst, words, sr.mWidth);
        } else if (source.mRuns) {
            // Runs of alpha 0 are left out, every other run copied.
            const uint8_t* runs
                = source.mRuns + static_cast<size_t>(sr.mY + j) * static_cast<size_t>(source.mWidth) + sr.mX;
            for (int i = 0; i < sr.mWidth;) {
                // At least 1, so that a run byte of 0 cannot stall the loop, and at most the rest
                // of the row, since a run may reach past the right edge of the source rectangle.
                // With runs[i] = 40 and 12 pixels left, 12 are taken.
                int run = std::clamp<int>(runs[i], 1, sr.mWidth - i);
                // The first word answers for the whole run, so a run must not mix clear pixels
                // with others.
                if ((words[i] >> 24) != 0)
                    kernels.mCopyRow(dst + i, words + i, run);
                i += run;
            }
        } else {
            // Without run bytes each word is tested by itself.
            for (int i = 0; i < sr.mWidth; ++i) {
                if ((words[i] >> 24) != 0)
                    dst[i] = static_cast<Pixel>(words[i]);
            }
        }
    }
}

// ---- Run-length blits ----

// Walks one row run by run; each run is handed to fn(i, count, firstWord)
// with i its offset in the row.
template <class Fn> void WalkRuns(const uint8_t* runs, const uint32_t* words, int width, const Fn& fn)
{
    for (int i = 0; i < width;) {
        // The same limits as in BlitRunsOn's sibling loop for copies: at least one pixel, never
        // past the row's end.
        int run = std::clamp<int>(runs[i], 1, width - i);
        fn(i, run, words[i]);
        i += run;
    }
}

// Opaque runs at least this long are copied rather than blended.
constexpr int COPY_RUN = 64;

// Clear (or black) runs shorter than this inside a span stay in it: the row
// loops leave their pixels alone anyway, and one longer span is cheaper than
// two short ones.
constexpr int GAP_RUN = 16;

// Walks one row and hands on what is not skipped: drawn runs, with the short
// skipped runs between them, as one span to span(i, count) (the row loops
// decide each pixel by its own word), and, with copyOpaque, long opaque runs
// alone to copy(i, count).
//
// Vector row loops take the whole row after its first run when that is
// skipped: they pass over vectors of skipped words, and a walk would cost
// more than it saves.
template <class Skip, class SpanFn, class CopyFn>
void WalkSpans(const uint8_t* runs, const uint32_t* words, int width, const Skip& skip, bool copyOpaque,
    bool vector, const SpanFn& span, const CopyFn& copy)
{
    if (vector) {
        // The width is at least 1 here, because PlaceBlit refuses empty placements, so words[0]
        // exists. In this mode copy is not called: long opaque runs go to span with the rest.
        int first = skip(words[0]) ? std::clamp<int>(runs[0], 1, width) : 0;
        if (first < width)
            span(first, width - first);
        return;
    }
    // A start of -1 means no span is open. The end moves only when a run is drawn, so a skipped
    // run at the tail of a span is not part of it.
    int start = -1;
    int end = 0;
    auto flush = [&] {
        if (start >= 0)
            span(start, end - start);
        start = -1;
    };
    // Runs of 5 drawn, 10 skipped and 7 drawn pixels become one span (0, 22). Were the skipped run
    // 16 long, the spans would be (0, 5) and (21, 7).
    WalkRuns(runs, words, width, [&](int i, int count, uint32_t first) {
        if (skip(first)) {
            if (count >= GAP_RUN)
                flush();
        } else if (copyOpaque && (first >> 24) == 255 && count >= COPY_RUN) {
            // The open span must be closed first, or it would grow over the copied run when the
            // next drawn run extends it.
            flush();
            copy(i, count);
        } else {
            if (start < 0)
                start = i;
            end = i + count;
        }
    });
    // Hands on the span still open when the row ends.
    flush();
}

// Maps source offsets to destination pixels, so that the mirrored loops can read forwards and
// write backwards. In a row 10 wide, mirrored offset 0 is mDst[9] and offset 9 is mDst[0].
template <class L, bool Mirrored> struct RunWriter {
    using Pixel = typename L::Pixel;
    // The leftmost destination pixel of the row, in the mirrored case too.
    Pixel* mDst;
    int mWidth;
    // The destination pixel of source offset i.
    Pixel& At(int i) const { return Mirrored ? mDst[mWidth - 1 - i] : mDst[i]; }
};

// The words and run bytes of one row, both starting at the placement's first source column. For a
// palettized source the words lie in a buffer that the next row overwrites, so they must not be
// kept.
struct RowSource {
    const uint32_t* mWords;
    const uint8_t* mRuns;
};

// Each row of the placement: its native words, its run bytes and where it lands.
template <class L, class Fn>
void ForEachRow(
    const SurfaceTarget& target, const NativeSource& source, const BlitPlacement& place, const Fn& fn)
{
    const Rect& sr = place.mSource;
    std::vector<uint32_t> scratch;
    for (int j = 0; j < sr.mHeight; ++j) {
        const uint32_t* words = NativeRow(source, sr.mX, sr.mY + j, sr.mWidth, scratch);
        // Needs run bytes; the entry points that lead here ask NativeSourceUsable for them.
        const uint8_t* runs
            = source.mRuns + static_cast<size_t>(sr.mY + j) * static_cast<size_t>(source.mWidth) + sr.mX;
        fn(RowSource { words, runs }, RowOf<L>(target, place.mDestY + j) + place.mDestX);
    }
}

// The skip test for normal drawing, where a word of alpha 0 changes nothing.
struct IsClearWord {
    bool operator()(uint32_t w) const { return (w >> 24) == 0; }
};

// The skip test for additive drawing. It looks at the colour bits alone: a black word adds
// nothing, whatever its alpha.
struct IsBlackWord {
    bool operator()(uint32_t w) const { return (w & 0xFFFFFF) == 0; }
};

constexpr IsClearWord IsClear;
constexpr IsBlackWord IsBlack;

// The untinted blit. The mirrored form writes pixel by pixel through RunWriter, as the row kernels
// take source and destination in the same direction; the other form leaves the pixels to the
// kernels.
template <class L, bool Mirrored>
void BlitRunsWhite(
    const L& l, const SurfaceTarget& target, const NativeSource& source, const BlitPlacement& place)
{
    using Pixel = typename L::Pixel;
    int width = place.mSource.mWidth;
    auto kernels = SurfaceKernelsFor(l);
    auto layout = AnyOf(l);
    ForEachRow<L>(target, source, place, [&](const RowSource& row, Pixel* dst) {
        const uint32_t* words = row.mWords;
        if constexpr (Mirrored) {
            RunWriter<L, true> out { dst, width };
            WalkRuns(row.mRuns, words, width, [&](int i, int count, uint32_t first) {
                // Alpha is read once per run, so opaque, clear and translucent pixels must lie in
                // separate runs. Within a translucent run OverNative still gets each pixel's own
                // word.
                uint32_t alpha = first >> 24;
                if (alpha == 0)
                    return;
                for (int n = 0; n < count; ++n) {
                    Pixel& d = out.At(i + n);
                    d = static_cast<Pixel>(alpha == 255 ? words[i + n] : OverNative(l, d, words[i + n]));
                }
            });
        } else {
            // Opaque runs may be copied here because without a tint their native words are already
            // the finished pixels.
            WalkSpans(
                row.mRuns, words, width, IsClear, true, kernels.mVector,
                [&](int i, int count) { kernels.mOverRow(dst + i, words + i, count, layout); },
                [&](int i, int count) { kernels.mCopyRow(dst + i, words + i, count); });
        }
    });
}

// The tinted blit, laid out like BlitRunsWhite but with the colour and its alpha worked into each
// word.
template <class L, bool Mirrored>
void BlitRunsColored(const L& l, const SurfaceTarget& target, const NativeSource& source,
    const BlitPlacement& place, const Color& c)
{
    using Pixel = typename L::Pixel;
    int width = place.mSource.mWidth;
    SurfaceColorParams color { { 0, 0, 0 }, static_cast<uint32_t>(c.mAlpha) };
    // Each factor carries the tint's alpha already: alpha 128 with a channel of 100 gives 128 *
    // 100 / 255 = 50.
    for (int ch = 0; ch < 3; ++ch)
        color.mK[ch] = color.mAlpha * ChannelOf(c, ch) / 255;
    auto kernels = SurfaceKernelsFor(l);
    auto layout = AnyOf(l);
    ForEachRow<L>(target, source, place, [&](const RowSource& row, Pixel* dst) {
        const uint32_t* words = row.mWords;
        if constexpr (Mirrored) {
            RunWriter<L, true> out { dst, width };
            WalkRuns(row.mRuns, words, width, [&](int i, int count, uint32_t first) {
                uint32_t alpha = first >> 24;
                if (alpha == 0)
                    return;
                for (int n = 0; n < count; ++n) {
                    uint32_t w = words[i + n];
                    Pixel& d = out.At(i + n);
                    // The destination drops out only when both the run and the tint are opaque.
                    // Otherwise it keeps a weight out of 256: a pixel of alpha 100 under a tint of
                    // alpha 128 covers 100 * 128 / 255 = 50 and leaves 206.
                    if (alpha == 255 && color.mAlpha == 255)
                        d = static_cast<Pixel>(ScaledNative(l, w, color.mK));
                    else
                        d = static_cast<Pixel>(
                            ColoredNative(l, d, w, color.mK, 256 - (w >> 24) * color.mAlpha / 255));
                }
            });
        } else {
            // No plain copies here, since even opaque pixels have to be tinted; the copy callback
            // is empty because copyOpaque is false.
            WalkSpans(
                row.mRuns, words, width, IsClear, false, kernels.mVector,
                [&](int i, int count) { kernels.mColoredRow(dst + i, words + i, count, color, layout); },
                [](int, int) {});
        }
    });
}

// The additive blit. Its runs are classed by black and not black rather than by alpha, and its
// sums go through the target's saturation tables.
template <class L, bool Mirrored>
void BlitAdditiveOn(const L& l, const SurfaceTarget& target, const NativeSource& source,
    const BlitPlacement& place, const Color& c)
{
    using Pixel = typename L::Pixel;
    int width = place.mSource.mWidth;
    bool white = c == Color::White;
    SurfaceColorParams color { { 0, 0, 0 }, static_cast<uint32_t>(c.mAlpha) };
    for (int ch = 0; ch < 3; ++ch)
        color.mK[ch] = color.mAlpha * ChannelOf(c, ch) / 255;
    Tables tables = TablesOf(target);
    // The kernels are chosen knowing whether the tables are the standard ones, because the vector
    // loops for adding rely on that.
    auto kernels = SurfaceKernelsFor(l, target.mStandardTables);
    auto layout = AnyOf(l);
    // The block call reads the words directly and from left to right, with no tint, so mirrored,
    // coloured and palettized blits take the row loops below.
    if (!Mirrored && white && kernels.mVector && !source.mIndices) {
        // Straight from the words: the whole placement in one call.
        const Rect& sr = place.mSource;
        // One offset serves both arrays, as a source without indices has one word and one run byte
        // per pixel.
        size_t start
            = static_cast<size_t>(sr.mY) * static_cast<size_t>(source.mWidth) + static_cast<size_t>(sr.mX);
        kernels.mAddBlock(SpanStart<L>(target, place.mDestY, place.mDestX), RowStride<L>(target),
            source.mWords + start, source.mRuns + start, source.mWidth, sr.mWidth, sr.mHeight, tables,
            layout);
        return;
    }
    ForEachRow<L>(target, source, place, [&](const RowSource& row, Pixel* dst) {
        const uint32_t* words = row.mWords;
        if constexpr (Mirrored) {
            RunWriter<L, true> out { dst, width };
            WalkRuns(row.mRuns, words, width, [&](int i, int count, uint32_t first) {
                if (IsBlack(first))
                    return;
                for (int n = 0; n < count; ++n) {
                    Pixel& d = out.At(i + n);
                    uint32_t w = words[i + n];
                    d = static_cast<Pixel>(
                        white ? AddNative(l, d, w, tables) : AddNativeColored(l, d, w, color.mK, tables));
                }
            });
        } else {
            // Black words inside a span need no special care: adding them leaves the pixel as it
            // is.
            WalkSpans(
                row.mRuns, words, width, IsBlack, false, kernels.mVector,
                [&](int i, int count) {
                    if (white)
                        kernels.mAddRow(dst + i, words + i, count, tables, layout);
                    else
                        kernels.mAddColoredRow(dst + i, words + i, count, color, tables, layout);
                },
                [](int, int) {});
        }
    });
}

} // namespace

void SurfaceBlitPixels(
    const SurfaceTarget& target, const SourcePixels& source, int x, int y, const Rect& sourceRect)
{
    BlitPlacement place;
    // PlaceBlit comes last in the test: it fills the placement only when it returns true, and it
    // needs a usable target and source.
    if (!target.IsDrawable() || source.IsEmpty()
        || !PlaceBlit(target, source.mWidth, source.mHeight, x, y, sourceRect, false, place))
        return;
    WithLayout(target, [&](const auto& l) { BlitPixelsOn(l, target, source, place); });
}

void SurfaceBlitCopy(const SurfaceTarget& target, const NativeSource& source, int x, int y,
    const Rect& sourceRect, bool skipTransparent)
{
    BlitPlacement place;
    // Run bytes are optional for a copy; BlitCopyOn tests word by word when there are none.
    if (!target.IsDrawable() || !NativeSourceUsable(source, false)
        || !PlaceBlit(target, source.mWidth, source.mHeight, x, y, sourceRect, false, place))
        return;
    WithLayout(target, [&](const auto& l) { BlitCopyOn(l, target, source, place, skipTransparent); });
}

void SurfaceBlitRuns(const SurfaceTarget& target, const NativeSource& source, int x, int y,
    const Rect& sourceRect, const Color& color, bool mirrored)
{
    BlitPlacement place;
    if (!target.IsDrawable() || !NativeSourceUsable(source, true)
        || !PlaceBlit(target, source.mWidth, source.mHeight, x, y, sourceRect, mirrored, place))
        return;
    // The clamped colour, not the caller's, is compared with white and used in the tint factors,
    // which expect channels and alpha from 0 to 255.
    Color c = PixelBlend::Clamped(color);
    bool white = c == Color::White;
    // The format and the mirroring become template arguments here, so neither is decided again
    // inside the loops. The decay strips const and reference from the layout's type.
    WithLayout(target, [&](const auto& l) {
        if (white)
            (mirrored ? BlitRunsWhite<std::decay_t<decltype(l)>, true>
                      : BlitRunsWhite<std::decay_t<decltype(l)>, false>)(l, target, source, place);
        else
            (mirrored ? BlitRunsColored<std::decay_t<decltype(l)>, true>
                      : BlitRunsColored<std::decay_t<decltype(l)>, false>)(l, target, source, place, c);
    });
}

void SurfaceBlitAdditiveRuns(const SurfaceTarget& target, const NativeSource& source, int x, int y,
    const Rect& sourceRect, const Color& color, bool mirrored)
{
    BlitPlacement place;
    if (!target.IsDrawable() || !NativeSourceUsable(source, true)
        || !PlaceBlit(target, source.mWidth, source.mHeight, x, y, sourceRect, mirrored, place))
        return;
    // White needs no separate branch here, as BlitAdditiveOn makes that choice itself.
    Color c = PixelBlend::Clamped(color);
    WithLayout(target, [&](const auto& l) {
        using L = std::decay_t<decltype(l)>;
        (mirrored ? BlitAdditiveOn<L, true> : BlitAdditiveOn<L, false>)(l, target, source, place, c);
    });
}

} // namespace Kolvi
