/*
 * Compares the row kernels of each available level with plain per-pixel rules that serve as the
 * reference. Expected picks the rule for a case and RunKernel the matching kernel, so the two
 * switches have to stay in step. The tests work out the wanted row first, because a kernel
 * overwrites its destination, then run it and compare whole rows exactly. Random rows cover the
 * lengths, and full tables of alpha and channel values cover the arithmetic. The last two tests
 * check how a level is chosen.
 */
#include "KernelLevels.h"
#include "PixelRules.h"

#include "framework/kernels/BlitKernels.h"

#include <gtest/gtest.h>

#include <array>

using Kolvi::Color;
using namespace DrawReference;
using namespace DrawTest;

namespace {

// The values run from 0 without gaps, as one test counts through them up to CASE_COUNT. A new case
// needs a branch in both Expected and RunKernel; otherwise their default would treat it as
// coloured and translucent.
enum KernelCase {
    CASE_OPAQUE_DEST,
    CASE_DEST_ALPHA,
    CASE_MODULATED,
    CASE_ADD_PLAIN,
    CASE_ADD_TRANSLUCENT,
    CASE_ADD_COLORED,
    CASE_ADD_COLORED_TRANSLUCENT,
    CASE_COUNT,
};

// The reference result for one source pixel s over one destination pixel d. The plain additive
// rules are the coloured ones with white, so c has no effect on them.
uint32_t Expected(KernelCase which, uint32_t s, uint32_t d, const Color& c)
{
    uint32_t sa = s >> 24;
    switch (which) {
    case CASE_OPAQUE_DEST:
        // A fully opaque source replaces the destination and a fully transparent one leaves it,
        // with no blending arithmetic in either case.
        return sa == 255 ? s : (sa == 0 ? d : OpaqueDestBlend(s, d));
    case CASE_DEST_ALPHA:
        return sa == 0 ? d : DestAlphaBlend(s, d);
    case CASE_MODULATED:
        return ModulatedBlend(s, d, c);
    case CASE_ADD_PLAIN:
        return AdditiveBlend(s, d, Color::White, false);
    case CASE_ADD_TRANSLUCENT:
        return AdditiveBlend(s, d, Color::White, true);
    case CASE_ADD_COLORED:
        return AdditiveBlend(s, d, c, false);
    default:
        return AdditiveBlend(s, d, c, true);
    }
}

void RunKernel(const Kolvi::BlitRowKernels& k, KernelCase which, uint32_t* dst, const uint32_t* src,
    int count, const Color& c)
{
    // Table and factors are prepared for all cases, though only the additive ones use them.
    const uint8_t* sat = Kolvi::DefaultSaturationTable();
    Kolvi::PixelBlend::ColorFactors f = Kolvi::PixelBlend::FactorsOf(c);
    switch (which) {
    case CASE_OPAQUE_DEST:
        return k.mOpaqueDest(dst, src, count);
    case CASE_DEST_ALPHA:
        return k.mDestAlpha(dst, src, count);
    case CASE_MODULATED:
        return k.mModulated(dst, src, count, c);
    case CASE_ADD_PLAIN:
        return k.mAddPlain(dst, src, count, sat);
    case CASE_ADD_TRANSLUCENT:
        return k.mAddTranslucent(dst, src, count, sat);
    case CASE_ADD_COLORED:
        return k.mAddColored(dst, src, count, f, sat);
    default:
        return k.mAddColoredTranslucent(dst, src, count, f, sat);
    }
}

} // namespace

// Every row loop at every level against the plain rules, over rows of every
// length up to a few vector widths (so that every tail is taken).
TEST(BlitKernels, EveryLevelMatchesThePlainRules)
{
    Material material(1234);
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        const Kolvi::BlitRowKernels& kernels = Kolvi::GetBlitRowKernels(level);
        for (int which = 0; which < CASE_COUNT; ++which) {
            for (int round = 0; round < 80; ++round) {
                // 80 rounds run each length from 0 to 39 twice per level and case. A length of 0
                // must leave the row alone.
                int count = round % 40;
                Color c = material.Colour();
                // The extra element holds the guard word, and it also keeps data() usable when
                // count is 0.
                std::vector<uint32_t> src(count + 1), dst(count + 1), want(count + 1);
                // Every other round onto opaque pixels only, which some loops
                // treat on their own.
                bool opaqueDest = round % 2 == 1;
                for (int i = 0; i < count; ++i) {
                    src[i] = material.Pixel();
                    dst[i] = material.Pixel() | (opaqueDest ? 0xFF000000u : 0u);
                    // Worked out before the kernel runs, since dst is both input and output.
                    want[i] = Expected(static_cast<KernelCase>(which), src[i], dst[i], c);
                }
                dst[count] = want[count] = 0x5A5A5A5A; // nothing past the row is written
                RunKernel(kernels, static_cast<KernelCase>(which), dst.data(), src.data(), count, c);
                ASSERT_EQ(dst, want) << LevelName(level) << " case " << which << " count " << count;
            }
        }
    }
}

// Every source alpha against every destination alpha, for the rules whose
// vector form divides.
TEST(BlitKernels, AllAlphaPairs)
{
    std::vector<uint32_t> src, dstStart;
    for (uint32_t sa = 0; sa < 256; ++sa) {
        for (uint32_t da = 0; da < 256; ++da) {
            // Multiplying by 0x010101 copies the alpha into all three channels, and the XOR then
            // makes them differ, so swapped channels are noticed.
            src.push_back((sa << 24) | (sa * 0x010101u ^ 0x3C5A96u));
            // The mask is needed because 255 * 0x010203 is 16843005, more than 0xFFFFFF, and would
            // spill into the alpha.
            dstStart.push_back((da << 24) | (da * 0x010203u & 0xFFFFFF));
        }
    }
    // Only the modulated rule uses these; the other two cases give the same result for all three.
    const Color colours[] = { Color(255, 255, 255, 128), Color(10, 200, 255, 255), Color(255, 0, 77, 1) };
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        const Kolvi::BlitRowKernels& kernels = Kolvi::GetBlitRowKernels(level);
        for (KernelCase which : { CASE_OPAQUE_DEST, CASE_DEST_ALPHA, CASE_MODULATED }) {
            for (const Color& c : colours) {
                // A fresh copy for each run, as the kernel changes it. One row holds all 65536
                // pairs.
                std::vector<uint32_t> dst = dstStart, want(dst.size());
                for (size_t i = 0; i < dst.size(); ++i)
                    want[i] = Expected(which, src[i], dst[i], c);
                RunKernel(kernels, which, dst.data(), src.data(), static_cast<int>(dst.size()), c);
                ASSERT_EQ(dst, want) << LevelName(level) << " case " << which;
            }
        }
    }
}

// Every source channel value against every source alpha for the additive
// rules that scale by alpha, onto dark, middle and bright destinations (so
// that sums saturate and do not).
TEST(BlitKernels, AdditiveAllChannelAlphaPairs)
{
    // For each alpha, red, green and blue all pass through the 256 values, in different orders: v
    // = 0 gives 00 FF A5 and v = 255 gives FF 00 5A.
    std::vector<uint32_t> src;
    for (uint32_t sa = 0; sa < 256; ++sa)
        for (uint32_t v = 0; v < 256; ++v)
            src.push_back((sa << 24) | (v << 16) | ((255 - v) << 8) | (v ^ 0xA5));
    // The coloured rule is drawn with colours other than white only.
    const Color colours[] = { Color(255, 255, 254, 255), Color(10, 200, 255, 255), Color(255, 0, 77, 1) };
    for (Kolvi::PixelKernelLevel level : KernelLevels()) {
        const Kolvi::BlitRowKernels& kernels = Kolvi::GetBlitRowKernels(level);
        for (KernelCase which : { CASE_ADD_TRANSLUCENT, CASE_ADD_COLORED_TRANSLUCENT }) {
            // The base is the same along the whole row, so a wrong pixel depends on the source
            // alone.
            for (uint32_t base : { 0x00000000u, 0x80406080u, 0xFFF0E0D0u }) {
                for (const Color& c : colours) {
                    std::vector<uint32_t> dst(src.size(), base), want(src.size());
                    for (size_t i = 0; i < dst.size(); ++i)
                        want[i] = Expected(which, src[i], dst[i], c);
                    RunKernel(kernels, which, dst.data(), src.data(), static_cast<int>(dst.size()), c);
                    ASSERT_EQ(dst, want) << LevelName(level) << " case " << which << " onto " << base;
                }
            }
        }
    }
}

TEST(BlitKernels, LevelIsHeldToWhatTheCpuRuns)
{
    KernelLevelScope scope(Kolvi::PIXELKERNEL_SCALAR);
    EXPECT_EQ(Kolvi::GetPixelKernelLevel(), Kolvi::PIXELKERNEL_SCALAR);
    // Asking for AVX2 returns the best level of this machine, which is a lower one if the CPU
    // lacks AVX2.
    EXPECT_EQ(Kolvi::SetPixelKernelLevel(Kolvi::PIXELKERNEL_AVX2), Kolvi::BestPixelKernelLevel());
}

TEST(BlitKernels, AnUnusualSaturationTableTakesTheScalarLoops)
{
    // The index is the sum of two channels, at most 255 + 255 = 510, and the standard table holds
    // such sums to 255.
    std::array<uint8_t, 512> table {};
    for (int i = 0; i < 512; ++i)
        table[i] = static_cast<uint8_t>(i < 256 ? i : 255);
    EXPECT_TRUE(Kolvi::IsStandardSaturationTable(table.data()));
    // 300 should give 255, so this one entry makes the table unusual.
    table[300] = 7;
    EXPECT_FALSE(Kolvi::IsStandardSaturationTable(table.data()));
    // Addresses are compared: the overload that takes a table must return the scalar set itself,
    // not a copy.
    EXPECT_EQ(&Kolvi::GetBlitRowKernels(table.data()), &Kolvi::GetBlitRowKernels(Kolvi::PIXELKERNEL_SCALAR));
}
