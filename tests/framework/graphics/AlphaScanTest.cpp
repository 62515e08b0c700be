#include "framework/graphics/AlphaScan.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using Kolvi::AlphaKinds;
using Kolvi::ScanAlphaKinds;
using Kolvi::ScanAlphaKindsReference;

namespace {

// An opaque run of count words with the given alphas at the given places.
std::vector<uint32_t> Opaque(size_t count, std::vector<std::pair<size_t, uint32_t>> alphas)
{
    std::vector<uint32_t> words(count, 0xFF123456u);
    for (const auto& [at, alpha] : alphas)
        words[at] = (alpha << 24) | 0x123456u;
    return words;
}

} // namespace

// The kinds found anywhere in a run: in its first or last word, on either
// side of the scan's block edges (512 words), one kind long after the other.
TEST(AlphaScan, FindsEachKindWhereverItStands)
{
    struct Case {
        size_t mCount;
        std::vector<std::pair<size_t, uint32_t>> mAlphas;
        bool mClear;
        bool mPartial;
    };
    const Case cases[] = {
        { 0, {}, false, false },
        { 1, {}, false, false },
        { 1, { { 0, 0 } }, true, false },
        { 1, { { 0, 1 } }, false, true },
        { 1, { { 0, 254 } }, false, true },
        { 3000, {}, false, false },
        { 3000, { { 2999, 0 } }, true, false },
        { 3000, { { 2999, 128 } }, false, true },
        { 3000, { { 511, 0 }, { 512, 7 } }, true, true },
        { 3000, { { 0, 0 }, { 2999, 200 } }, true, true },
        { 3000, { { 0, 200 }, { 1024, 0 } }, true, true },
        { 513, { { 512, 0 } }, true, false },
        { 1025, { { 3, 0 }, { 3, 0 } }, true, false },
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> words = Opaque(c.mCount, c.mAlphas);
        const AlphaKinds kinds = ScanAlphaKinds(words.data(), words.size());
        EXPECT_EQ(kinds.mClear, c.mClear) << c.mCount;
        EXPECT_EQ(kinds.mPartial, c.mPartial) << c.mCount;
    }
}

TEST(AlphaScan, AgreesWithTheWordByWordRule)
{
    std::mt19937 random(17);
    for (int round = 0; round < 400; ++round) {
        const size_t count = random() % 2100;
        // Mostly opaque, with a few other alphas now and then.
        std::vector<uint32_t> words(count);
        const unsigned rarity = 1 + random() % 4000;
        for (uint32_t& word : words) {
            const uint32_t alpha = random() % rarity == 0 ? random() % 256 : 255;
            word = (alpha << 24) | (random() & 0xFFFFFFu);
        }
        const AlphaKinds fast = ScanAlphaKinds(words.data(), words.size());
        const AlphaKinds reference = ScanAlphaKindsReference(words.data(), words.size());
        EXPECT_EQ(fast.mClear, reference.mClear) << round;
        EXPECT_EQ(fast.mPartial, reference.mPartial) << round;
    }
}
