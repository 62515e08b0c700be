#include "KernelLevels.h"
#include "PixelRules.h"

#include "framework/kernels/BlitKernels.h"

#include <gtest/gtest.h>

#include <vector>

using Kolvi::Color;
using namespace DrawReference;
using namespace DrawTest;

namespace {

constexpr uint32_t GAP = 0x5A5A5A5A; // between rows and past them: never written

enum RectCase {
    RECT_OPAQUE_DEST,
    RECT_ADD_PLAIN,
    RECT_MODULATED,
    RECT_COUNT,
};

uint32_t RectRule(RectCase which, uint32_t s, uint32_t d, const Color& c)
{
    switch (which) {
    case RECT_OPAQUE_DEST: {
        uint32_t sa = s >> 24;
        return sa == 255 ? s : (sa == 0 ? d : OpaqueDestBlend(s, d));
    }
    case RECT_ADD_PLAIN:
        return AdditiveBlend(s, d, Color::White, false);
    default:
        return ModulatedBlend(s, d, c);
    }
}

void RunRect(const Kolvi::BlitRowKernels& k, RectCase which, uint32_t* dst, ptrdiff_t dstStride,
    const uint32_t* src, ptrdiff_t srcStride, int width, int height, const Color& c)
{
    switch (which) {
    case RECT_OPAQUE_DEST:
        return k.mOpaqueDestRect(dst, dstStride, src, srcStride, width, height);
    case RECT_ADD_PLAIN:
        return k.mAddPlainRect(
            dst, dstStride, src, srcStride, width, height, Kolvi::DefaultSaturationTable());
    default:
        return k.mModulatedRect(dst, dstStride, src, srcStride, width, height, c);
    }
}

// Kinds of vectors the opaque-destination loop tells apart.
enum VectorKind {
    KIND_OPAQUE,
    KIND_CLEAR,
    KIND_TRANSLUCENT, // every alpha in 1..254
    KIND_MIXED,
    KIND_COUNT,
};

uint32_t PixelOfKind(VectorKind kind, int i, Material& material)
{
    uint32_t rgb = material.Pixel() & 0xFFFFFF;
    static const uint32_t edgeAlphas[] = { 1, 254, 128, 2, 253, 127, 64, 200 };
    switch (kind) {
    case KIND_OPAQUE:
        return 0xFF000000u | rgb;
    case KIND_CLEAR:
        return i % 2 ? rgb : 0; // colour left in some clear pixels
    case KIND_TRANSLUCENT:
        return edgeAlphas[i % 8] << 24 | rgb;
    default: {
        static const uint32_t mixedAlphas[] = { 0, 255, 1, 254, 255, 0, 128, 255 };
        return mixedAlphas[i % 8] << 24 | rgb;
    }
    }
}

} // namespace

// The whole-rectangle forms at every level against the plain rules, over
// widths around the vector sizes (every tail and overlap), several rows and
// strides wider than the rows; the words between rows stay as they were.
TEST(BlitRectKernels, MatchThePlainRulesRowByRow)
{
    Material material(77);
    const int widths[] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 15, 16, 17, 20, 23, 24, 25, 31, 33, 64 };
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        const Kolvi::BlitRowKernels& kernels = Kolvi::GetBlitRowKernels(level);
        for (int which = 0; which < RECT_COUNT; ++which) {
            for (int width : widths) {
                for (bool opaqueDest : { true, false }) {
                    const int height = 4, dstStride = width + 3, srcStride = width + 2;
                    Color c = material.Colour();
                    std::vector<uint32_t> src(static_cast<size_t>(srcStride) * height, GAP);
                    std::vector<uint32_t> dst(static_cast<size_t>(dstStride) * height + 1, GAP);
                    std::vector<uint32_t> want;
                    for (int y = 0; y < height; ++y) {
                        for (int x = 0; x < width; ++x) {
                            src[y * srcStride + x] = material.Pixel();
                            dst[y * dstStride + x] = material.Pixel() | (opaqueDest ? 0xFF000000u : 0u);
                        }
                    }
                    want = dst;
                    for (int y = 0; y < height; ++y) {
                        for (int x = 0; x < width; ++x) {
                            uint32_t& d = want[y * dstStride + x];
                            d = RectRule(static_cast<RectCase>(which), src[y * srcStride + x], d, c);
                        }
                    }
                    RunRect(kernels, static_cast<RectCase>(which), dst.data(), dstStride, src.data(),
                        srcStride, width, height, c);
                    ASSERT_EQ(dst, want) << LevelName(level) << " case " << which << " width " << width;
                }
            }
        }
    }
}

// Rows built of whole vectors of each kind (opaque, clear, translucent,
// mixed) in every order of four (so that runs of translucent vectors start,
// last and end anywhere), then a tail of every shorter length, for both
// vector sizes; onto opaque and onto translucent destinations.
TEST(BlitRectKernels, OpaqueDestinationVectorKinds)
{
    Material material(31);
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        const Kolvi::BlitRowKernels& kernels = Kolvi::GetBlitRowKernels(level);
        for (int lanes : { 4, 8 }) {
            for (int kinds = 0; kinds < KIND_COUNT * KIND_COUNT * KIND_COUNT * KIND_COUNT; ++kinds) {
                for (int tail = 0; tail < lanes; ++tail) {
                    std::vector<uint32_t> src;
                    int k = kinds;
                    for (int v = 0; v < 4; ++v, k /= KIND_COUNT) {
                        for (int i = 0; i < lanes; ++i)
                            src.push_back(PixelOfKind(static_cast<VectorKind>(k % KIND_COUNT), i, material));
                    }
                    for (int i = 0; i < tail; ++i)
                        src.push_back(PixelOfKind(KIND_MIXED, i + kinds, material));
                    int count = static_cast<int>(src.size());
                    for (bool opaqueDest : { true, false }) {
                        std::vector<uint32_t> dst(count + 1, GAP), want;
                        for (int i = 0; i < count; ++i)
                            dst[i] = material.Pixel() | (opaqueDest ? 0xFF000000u : 0u);
                        want = dst;
                        for (int i = 0; i < count; ++i)
                            want[i] = RectRule(RECT_OPAQUE_DEST, src[i], dst[i], Color::White);
                        std::vector<uint32_t> byRow = dst;
                        kernels.mOpaqueDest(byRow.data(), src.data(), count);
                        ASSERT_EQ(byRow, want) << LevelName(level) << " kinds " << kinds << " tail " << tail;
                        kernels.mOpaqueDestRect(dst.data(), 0, src.data(), 0, count, 1);
                        ASSERT_EQ(dst, want) << LevelName(level) << " kinds " << kinds << " tail " << tail;
                    }
                }
            }
        }
    }
}

// Every source alpha against every colour alpha onto opaque destinations,
// where the modulated blend weighs by the product alone; dark, middle and
// bright channels on both sides, after vectors of clear pixels, which leave
// the destination as it is.
TEST(BlitRectKernels, ModulatedOntoOpaqueEveryAlphaPair)
{
    const Color tints[] = { Color(255, 255, 255, 0), Color(10, 200, 255, 0), Color(0, 1, 77, 0) };
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        const Kolvi::BlitRowKernels& kernels = Kolvi::GetBlitRowKernels(level);
        for (const Color& tint : tints) {
            for (int ca = 0; ca < 256; ++ca) {
                Color c(tint.mRed, tint.mGreen, tint.mBlue, ca);
                std::vector<uint32_t> src, dst, want;
                // First whole vectors of clear pixels with colour left in.
                for (uint32_t i = 0; i < 16; ++i) {
                    src.push_back(0x00FFFFFFu - i * 0x010203u);
                    dst.push_back(0xFF000000u | i * 0x0F0E0Du);
                    want.push_back(dst.back());
                }
                for (uint32_t sa = 0; sa < 256; ++sa) {
                    for (uint32_t v : { 0u, 1u, 128u, 254u, 255u }) {
                        src.push_back(sa << 24 | v << 16 | (255 - v) << 8 | (v ^ 0x5A));
                        dst.push_back(0xFF000000u | (v ^ 0xA5) << 16 | v << 8 | (255 - v));
                        want.push_back(ModulatedBlend(src.back(), dst.back(), c));
                    }
                }
                kernels.mModulated(dst.data(), src.data(), static_cast<int>(dst.size()), c);
                ASSERT_EQ(dst, want) << LevelName(level) << " colour alpha " << ca;
            }
        }
    }
}

// Rows that begin and end with clear pixels (some with colour left in), as a
// sprite's do, in every split of lengths around both vector sizes: the runs
// of clear pixels at the ends, the pixels between and the tail after the
// whole vectors. Onto opaque and onto translucent destinations, one row at a
// time and as rectangles.
TEST(BlitRectKernels, RowsWithClearEnds)
{
    Material material(505);
    const int widths[] = { 1, 3, 4, 5, 8, 9, 12, 16, 17, 20, 23, 24, 33 };
    const int clearRuns[] = { 0, 1, 3, 4, 5, 7, 8, 9, 12, 16, 17 };
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        const Kolvi::BlitRowKernels& kernels = Kolvi::GetBlitRowKernels(level);
        for (int which = 0; which < RECT_COUNT; ++which) {
            for (int width : widths) {
                for (int lead : clearRuns) {
                    for (int trail : clearRuns) {
                        if (lead + trail > width)
                            continue;
                        const int height = 3, dstStride = width + 1, srcStride = width + 2;
                        Color c = material.Colour();
                        bool opaqueDest = (lead + trail) % 2 == 0;
                        std::vector<uint32_t> src(static_cast<size_t>(srcStride) * height, GAP);
                        std::vector<uint32_t> dst(static_cast<size_t>(dstStride) * height + 1, GAP);
                        for (int y = 0; y < height; ++y) {
                            for (int x = 0; x < width; ++x) {
                                bool clear = x < lead || x >= width - trail;
                                uint32_t s = material.Pixel();
                                src[y * srcStride + x] = clear ? s & (y == 1 ? 0xFFFFFFu : 0) : s;
                                dst[y * dstStride + x] = material.Pixel() | (opaqueDest ? 0xFF000000u : 0u);
                            }
                        }
                        std::vector<uint32_t> want = dst;
                        for (int y = 0; y < height; ++y) {
                            for (int x = 0; x < width; ++x) {
                                uint32_t& d = want[y * dstStride + x];
                                d = RectRule(static_cast<RectCase>(which), src[y * srcStride + x], d, c);
                            }
                        }
                        std::vector<uint32_t> byRow = dst;
                        for (int y = 0; y < height; ++y) {
                            uint32_t* rowDst = byRow.data() + y * dstStride;
                            const uint32_t* rowSrc = src.data() + y * srcStride;
                            if (which == RECT_OPAQUE_DEST)
                                kernels.mOpaqueDest(rowDst, rowSrc, width);
                            else if (which == RECT_MODULATED)
                                kernels.mModulated(rowDst, rowSrc, width, c);
                            else
                                kernels.mAddPlain(rowDst, rowSrc, width, Kolvi::DefaultSaturationTable());
                        }
                        RunRect(kernels, static_cast<RectCase>(which), dst.data(), dstStride, src.data(),
                            srcStride, width, height, c);
                        ASSERT_EQ(byRow, want) << LevelName(level) << " case " << which << " width " << width
                                               << " clear " << lead << "+" << trail;
                        ASSERT_EQ(dst, want) << LevelName(level) << " case " << which << " width " << width
                                             << " clear " << lead << "+" << trail;
                    }
                }
            }
        }
    }
}
