// The 16-bit loops of the gathered filtered stretch against the integer sums
// they stand for, at every kernel level and every count from one cell to
// past two vector blocks (and past four of the AVX2 form's blocks of eight),
// with the largest sums (white pixels at full weight, where the low halves
// of the products carry) as well as random ones.
#include "KernelLevels.h"
#include "PixelRules.h"

#include "framework/graphics/FilteredStretch.h"
#include "framework/graphics/FilteredStretchGather.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Kolvi::FilteredStretch::Detail;
using DrawReference::Material;

namespace {

int Channel(uint32_t pixel, int c)
{
    return static_cast<int>(pixel >> (8 * c) & 0xFF);
}

// A row of pixels: random, all white, or all clear black.
std::vector<uint32_t> PixelRow(Material& material, int count, int kind)
{
    std::vector<uint32_t> row(static_cast<size_t>(count));
    for (uint32_t& p : row)
        p = kind == 0 ? material.Pixel() : (kind == 1 ? 0xFFFFFFFFu : 0u);
    return row;
}

// Two weights that total at most full, from the extremes and at random.
std::pair<int, int> TwoWeights(Material& material, int full, int round)
{
    switch (round % 5) {
    case 0:
        return { full, 0 };
    case 1:
        return { 0, full };
    case 2:
        return { 128, 128 };
    case 3: {
        int first = material.Between(0, full);
        return { first, full - first };
    }
    default: {
        int first = material.Between(0, full);
        return { first, material.Between(0, full - first) };
    }
    }
}

uint32_t Pair(int low, int high)
{
    return static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
}

struct PairRow {
    std::vector<CellTaps> mTaps;
    std::vector<TwinWeights> mTwins;
    std::vector<uint32_t> mPixels;
};

// count cells weighing two pixels each, starting anywhere in a row with
// room for the four pixels a cell may read.
PairRow MakePairRow(Material& material, int count, int kind, int round)
{
    PairRow r;
    int width = 2 * count + 8;
    r.mPixels = PixelRow(material, width, kind);
    r.mTaps.resize(static_cast<size_t>(count));
    r.mTwins.resize(static_cast<size_t>(count + 1) / 2, TwinWeights {});
    for (int j = 0; j < count; ++j) {
        auto [first, second] = TwoWeights(material, 257, round + j);
        r.mTaps[static_cast<size_t>(j)]
            = { round % 2 == 0 ? 2 * j : material.Between(0, width - 4), Pair(first, second), 0, 0 };
        TwinWeights& twin = r.mTwins[static_cast<size_t>(j / 2)];
        for (int k = (j % 2) * 4; k < (j % 2) * 4 + 4; ++k) {
            twin.mFirst[k] = static_cast<int16_t>(first);
            twin.mSecond[k] = static_cast<int16_t>(second);
        }
    }
    return r;
}

// A cell's channel sum: its pixels times their weights.
int CellSum(const std::vector<uint32_t>& pixels, const CellTaps& tap, int c)
{
    const uint32_t weights[2] = { tap.mWeights01, tap.mWeights23 };
    int sum = 0;
    for (int k = 0; k < 4; ++k) {
        int weight = static_cast<int>(weights[k / 2] >> (16 * (k % 2)) & 0xFFFF);
        sum += weight * Channel(pixels[static_cast<size_t>(tap.mStart + k)], c);
    }
    return sum;
}

// (sum of sums[k] * weights[k]) >> 16 held to 0..255, a channel.
uint32_t Weigh(const int* sums, const int* weights, int n)
{
    int64_t total = 0;
    for (int k = 0; k < n; ++k)
        total += static_cast<int64_t>(sums[k]) * weights[k];
    return static_cast<uint32_t>(std::clamp<int64_t>(total >> 16, 0, 255));
}

const int COUNTS[] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 33 };

// Runs check at every kernel level: at the AVX2 level the loops take that
// form for their blocks of eight and the SSE2 one for the rest.
template <class Check> void AtEveryLevel(const Check& check)
{
    for (Kolvi::PixelKernelLevel level : DrawTest::KernelLevels()) {
        DrawTest::KernelLevelScope scope(level);
        SCOPED_TRACE(DrawTest::LevelName(level));
        check();
    }
}

// Runs check at every kernel level on rounds rows of each count: a pair row
// of kind round % 3 and a bottom row of the same kind beside it, drawn from
// material (seeded with seed), which check may draw more from.
template <class Check> void ForEachPairRow(uint32_t seed, int rounds, const Check& check)
{
    AtEveryLevel([&] {
        Material material(seed);
        for (int count : COUNTS) {
            for (int round = 0; round < rounds; ++round) {
                const int kind = round % 3;
                PairRow top = MakePairRow(material, count, kind, round);
                std::vector<uint32_t> bottom = PixelRow(material, static_cast<int>(top.mPixels.size()), kind);
                check(material, count, round, kind, top, bottom);
                if (::testing::Test::HasFatalFailure())
                    return;
            }
        }
    });
}

// How one test feeds the three loops: the pair rows' weights, where the
// halves start, which row the cells are gathered from and the weighted
// rows' weights (each of the gathered cells).
struct LoopFeed {
    int mUpper;
    int mLower;
    int mHalvesFrom;
    bool mCellsFromBottom;
    std::vector<int> mRowWeights;
};

// The pair rows, the halves and the weighted rows drawn in their finishing
// form onto start, against want(start pixel, plain pixel) of the pixels the
// same loop gives plain.
template <class Want>
void ExpectFinishedLoops(const PairRow& top, const std::vector<uint32_t>& bottom,
    const std::vector<uint32_t>& start, int count, int round, Finish finish, const LoopFeed& feed,
    const Want& want)
{
    std::vector<uint32_t> plain(static_cast<size_t>(count));
    std::vector<uint32_t> drawn;
    auto expectDrawn = [&](const char* loop) {
        for (int j = 0; j < count; ++j)
            ASSERT_EQ(drawn[static_cast<size_t>(j)],
                want(start[static_cast<size_t>(j)], plain[static_cast<size_t>(j)]))
                << loop << " count " << count << " round " << round << " pixel " << j;
    };
    WeighPairRowsShort(top.mPixels.data(), bottom.data(), top.mTaps.data(), top.mTwins.data(), feed.mUpper,
        feed.mLower, count, plain.data());
    drawn = start;
    WeighPairRowsShort(top.mPixels.data(), bottom.data(), top.mTaps.data(), top.mTwins.data(), feed.mUpper,
        feed.mLower, count, drawn.data(), finish);
    expectDrawn("pair rows");
    const int from = feed.mHalvesFrom;
    HalveRows(top.mPixels.data() + from, bottom.data() + from, count, plain.data());
    drawn = start;
    HalveRows(top.mPixels.data() + from, bottom.data() + from, count, drawn.data(), finish);
    expectDrawn("halves");
    std::vector<uint16_t> cells(static_cast<size_t>(count) * 4);
    GatherPairsShort(feed.mCellsFromBottom ? bottom.data() : top.mPixels.data(), top.mTaps.data(),
        top.mTwins.data(), count, cells.data());
    const int n = static_cast<int>(feed.mRowWeights.size());
    std::vector<const uint16_t*> rows(feed.mRowWeights.size(), cells.data());
    WeightRowsShort(rows.data(), feed.mRowWeights.data(), n, count, plain.data());
    drawn = start;
    WeightRowsShort(rows.data(), feed.mRowWeights.data(), n, count, drawn.data(), finish);
    expectDrawn("weighted rows");
}

} // namespace

TEST(FilteredStretchGatherShort, CellsAreTheirPixelsTimesTheirWeights)
{
    AtEveryLevel([&] {
        Material material(911);
        for (int count : COUNTS) {
            for (int round = 0; round < 6; ++round) {
                int kind = round % 3;
                PairRow pairs = MakePairRow(material, count, kind, round);
                std::vector<uint16_t> got(static_cast<size_t>(count) * 4, 0xBEEF);
                GatherPairsShort(
                    pairs.mPixels.data(), pairs.mTaps.data(), pairs.mTwins.data(), count, got.data());
                for (int j = 0; j < count; ++j)
                    for (int c = 0; c < 4; ++c)
                        ASSERT_EQ(
                            got[static_cast<size_t>(j * 4 + c)], CellSum(pairs.mPixels, pairs.mTaps[j], c))
                            << "pairs, count " << count << " round " << round << " cell " << j;

                // Four taps whose weights total at most 257.
                std::vector<CellTaps> taps(pairs.mTaps);
                for (CellTaps& tap : taps) {
                    auto [a, b] = TwoWeights(material, 257, round + tap.mStart);
                    auto [c, d] = TwoWeights(material, 257 - a - b, round);
                    tap.mWeights01 = Pair(a, b);
                    tap.mWeights23 = Pair(c, d);
                    tap.mStart = std::min(tap.mStart, 2 * count + 4);
                }
                std::fill(got.begin(), got.end(), 0xBEEF);
                GatherCellsShort(pairs.mPixels.data(), taps.data(), count, got.data());
                for (int j = 0; j < count; ++j)
                    for (int c = 0; c < 4; ++c)
                        ASSERT_EQ(got[static_cast<size_t>(j * 4 + c)], CellSum(pairs.mPixels, taps[j], c))
                            << "four taps, count " << count << " round " << round << " cell " << j;
            }
        }
    });
}

TEST(FilteredStretchGatherShort, WeightedRowsAreTheSumsShiftedDown)
{
    AtEveryLevel([&] {
        Material material(4711);
        // Row weights totalling at most 256, one to four rows.
        const std::vector<std::vector<int>> weightSets = { { 256 }, { 255 }, { 1 }, { 128, 128 }, { 255, 1 },
            { 1, 255 }, { 200, 56 }, { 100, 100 }, { 85, 86, 85 }, { 64, 64, 64, 64 }, { 1, 100, 150, 5 } };
        for (int count : COUNTS) {
            for (const std::vector<int>& weights : weightSets) {
                int n = static_cast<int>(weights.size());
                for (int round = 0; round < 3; ++round) {
                    std::vector<std::vector<uint16_t>> rows(static_cast<size_t>(n));
                    const uint16_t* from[GATHER_TAPS];
                    for (int k = 0; k < n; ++k) {
                        for (int i = 0; i < count * 4; ++i) {
                            int v = round == 0
                                ? 65535
                                : (round == 1 ? material.Between(0, 65535) : material.Between(65000, 65535));
                            rows[k].push_back(static_cast<uint16_t>(v));
                        }
                        from[k] = rows[k].data();
                    }
                    std::vector<uint32_t> got(static_cast<size_t>(count) + 1, 0xDEADBEEF);
                    WeightRowsShort(from, weights.data(), n, count, got.data());
                    for (int j = 0; j < count; ++j) {
                        uint32_t want = 0;
                        for (int c = 0; c < 4; ++c) {
                            int sums[GATHER_TAPS];
                            for (int k = 0; k < n; ++k)
                                sums[k] = rows[k][static_cast<size_t>(j * 4 + c)];
                            want |= Weigh(sums, weights.data(), n) << (8 * c);
                        }
                        ASSERT_EQ(got[static_cast<size_t>(j)], want)
                            << "count " << count << " rows " << n << " first weight " << weights[0]
                            << " pixel " << j;
                    }
                    EXPECT_EQ(got[static_cast<size_t>(count)], 0xDEADBEEFu) << "written past the row";
                }
            }
        }
    });
}

TEST(FilteredStretchGatherShort, PairRowsAndHalvesMatchTheirSums)
{
    const int rowWeights[][2]
        = { { 128, 128 }, { 256, 0 }, { 0, 256 }, { 255, 1 }, { 77, 179 }, { 100, 50 } };
    ForEachPairRow(1234, 6,
        [&](Material&, int count, int round, int, const PairRow& top, const std::vector<uint32_t>& bottom) {
            for (const auto& w : rowWeights) {
                std::vector<uint32_t> got(static_cast<size_t>(count) + 1, 0xDEADBEEF);
                WeighPairRowsShort(top.mPixels.data(), bottom.data(), top.mTaps.data(), top.mTwins.data(),
                    w[0], w[1], count, got.data());
                for (int j = 0; j < count; ++j) {
                    uint32_t want = 0;
                    for (int c = 0; c < 4; ++c) {
                        int sums[2]
                            = { CellSum(top.mPixels, top.mTaps[j], c), CellSum(bottom, top.mTaps[j], c) };
                        want |= Weigh(sums, w, 2) << (8 * c);
                    }
                    ASSERT_EQ(got[static_cast<size_t>(j)], want)
                        << "count " << count << " round " << round << " weights " << w[0] << " " << w[1];
                }
                EXPECT_EQ(got[static_cast<size_t>(count)], 0xDEADBEEFu);
            }

            // Halving: every weight 128, cells two pixels apart from pixel 1.
            std::vector<uint32_t> got(static_cast<size_t>(count) + 1, 0xDEADBEEF);
            HalveRows(top.mPixels.data() + 1, bottom.data() + 1, count, got.data());
            for (int j = 0; j < count; ++j) {
                uint32_t want = 0;
                for (int c = 0; c < 4; ++c) {
                    size_t x = static_cast<size_t>(1 + 2 * j);
                    int sum = Channel(top.mPixels[x], c) + Channel(top.mPixels[x + 1], c)
                        + Channel(bottom[x], c) + Channel(bottom[x + 1], c);
                    want |= static_cast<uint32_t>(sum >> 2) << (8 * c);
                }
                ASSERT_EQ(got[static_cast<size_t>(j)], want)
                    << "halving, count " << count << " round " << round;
            }
            EXPECT_EQ(got[static_cast<size_t>(count)], 0xDEADBEEFu);
        });
}

TEST(FilteredStretchGatherShort, OntoClearPixelsAreTheirWordsOnAnEightBitDisplay)
{
    using Kolvi::FilteredStretch::OntoClearPixel;
    // Alpha kept; each colour channel c - 1 (0 stays 0) times alpha + 1, / 256.
    const uint32_t cases[][2] = { { 0x00FFFFFFu, 0u }, { 0x00000000u, 0u }, { 0xFFFFFFFFu, 0xFFFEFEFEu },
        { 0x80FF4000u, 0x807F1F00u }, { 0x01010101u, 0x01000000u }, { 0xFF020100u, 0xFF010000u },
        { 0x7F808182u, 0x7F3F4040u } };
    for (const auto& c : cases)
        EXPECT_EQ(OntoClearPixel(c[0]), c[1]) << std::hex << c[0];
}

// The loops' onto-clear form, and the row loop, against OntoClearPixel of
// the filtered pixels.
TEST(FilteredStretchGatherShort, OntoClearRowsMatchTheirPixels)
{
    using Kolvi::FilteredStretch::OntoClearPixel;
    using Kolvi::FilteredStretch::OntoClearRow;
    ForEachPairRow(2024, 3,
        [&](Material& material, int count, int round, int kind, const PairRow& top,
            const std::vector<uint32_t>& bottom) {
            std::vector<uint32_t> filtered = PixelRow(material, count, kind);
            std::vector<uint32_t> got(static_cast<size_t>(count) + 1, 0xDEADBEEF);
            OntoClearRow(filtered.data(), got.data(), count);
            for (int j = 0; j < count; ++j)
                ASSERT_EQ(got[static_cast<size_t>(j)], OntoClearPixel(filtered[static_cast<size_t>(j)]))
                    << "count " << count << " pixel " << j;
            EXPECT_EQ(got[static_cast<size_t>(count)], 0xDEADBEEFu);

            ExpectFinishedLoops(top, bottom, std::vector<uint32_t>(static_cast<size_t>(count)), count, round,
                Finish::ONTO_CLEAR, { 77, 179, 0, false, { 200, 56 } },
                [](uint32_t, uint32_t plain) { return OntoClearPixel(plain); });
        });
}

// The loops drawing their pixels onto destination rows: opaque blocks of
// four, blocks with one translucent or clear pixel, and the tails, against
// BlendPixel of the filtered pixels.
TEST(FilteredStretchGatherShort, BlendedRowsMatchBlendPixel)
{
    using Kolvi::FilteredStretch::BlendPixel;
    using Kolvi::FilteredStretch::Target;
    ForEachPairRow(77, 6,
        [&](Material& material, int count, int round, int, const PairRow& top,
            const std::vector<uint32_t>& bottom) {
            // Opaque, except now and then one pixel of a block (rounds 3..5).
            std::vector<uint32_t> start = PixelRow(material, count, 0);
            for (size_t j = 0; j < start.size(); ++j) {
                if (round < 3 || j % 5 != 2)
                    start[j] |= 0xFF000000u;
            }
            ExpectFinishedLoops(top, bottom, start, count, round, Finish::BLEND,
                { 128, 128, 1, true, { 256 } }, [](uint32_t onto, uint32_t plain) {
                    BlendPixel(onto, plain, Target {});
                    return onto;
                });
        });
}

TEST(FilteredStretchGatherShort, OverWordFollowsTheSurfaceRule)
{
    // A clear word leaves d whole; else the word plus d's colours times
    // (256 - alpha) >> 8, the word's alpha on top.
    const uint32_t cases[][3]
        = { { 0x12345678u, 0x00000000u, 0x12345678u }, { 0x12345678u, 0xFF010203u, 0xFF010203u },
              { 0x00FF8040u, 0x80402010u, 0x80BF6030u }, { 0xFFFFFFFFu, 0x01000000u, 0x01FEFEFEu } };
    for (const auto& c : cases)
        EXPECT_EQ(OverWord(c[0], c[1]), c[2]) << std::hex << c[0] << " " << c[1];
}

// The loops drawing their words over 32-bit surface pixels (with any top
// byte) against OverWord of OntoClearPixel of the filtered pixels.
TEST(FilteredStretchGatherShort, RowsDrawnOverSurfacePixelsMatchTheirWords)
{
    using Kolvi::FilteredStretch::OntoClearPixel;
    ForEachPairRow(4040, 6,
        [&](Material& material, int count, int round, int, const PairRow& top,
            const std::vector<uint32_t>& bottom) {
            std::vector<uint32_t> start = PixelRow(material, count, 0);
            ExpectFinishedLoops(top, bottom, start, count, round, Finish::OVER,
                { 200, 56, 0, false, { 85, 86, 85 } },
                [](uint32_t onto, uint32_t plain) { return OverWord(onto, OntoClearPixel(plain)); });
        });
}
