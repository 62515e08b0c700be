/*
 * Checks the container that holds landscape decorations and the shared byte that holds their
 * state. One test pins the byte's type, start value and state numbers. The other fills two layers
 * by hand, swaps them and clears one, checking that images, entries and shifts stay parallel
 * throughout.
 */
#include "game/foundation/DecorLayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

using namespace Kolvi;

namespace {

// gDecorState is constant-initialised, so this sees its start value whatever
// other tests in the program do later.
const uint8_t kStartDecorState = gDecorState.load();

DecorEntry Entry(const char* key, int32_t x, int32_t y, uint8_t mirrored)
{
    DecorEntry e;
    // At most size - 1 characters are copied and a shorter key is padded with zeros, so the last
    // byte keeps whatever DecorEntry gave it.
    std::strncpy(e.mImageKey, key, sizeof e.mImageKey - 1);
    e.mX = x;
    e.mY = y;
    e.mMirrored = mirrored;
    return e;
}

} // namespace

TEST(DecorLayer, StateIsAnAtomicByteStartingAt255)
{
    static_assert(std::is_same_v<decltype(gDecorState)::value_type, uint8_t>);
    EXPECT_TRUE(gDecorState.is_always_lock_free);
    EXPECT_EQ(kStartDecorState, 255);
    EXPECT_EQ(DECOR_UNSET, 255);
    EXPECT_EQ(DECOR_HIDDEN, 0);
    EXPECT_EQ(DECOR_IN_PLACE, 1);
    EXPECT_EQ(DECOR_ARRIVING, 3);
}

TEST(DecorLayer, KeepsTheThreeListsParallelThroughSwapAndClear)
{
    DecorLayer current;
    DecorLayer previous;
    // A made-up address that is only stored and compared, so adding, swapping or clearing must not
    // dereference an image.
    auto* image = reinterpret_cast<Image*>(0x10);
    current.Add(image, Entry("dekor1_2", 120, 340, 1), &gMiddleLayerShift);
    current.Add(nullptr, Entry("stone", -5, 500, 0), &gFrontLayerShift);
    previous.Add(nullptr, Entry("old", 1, 2, 0), &gFrontLayerShift);

    ASSERT_EQ(current.Size(), 2u);
    EXPECT_EQ(current.mImages[0], image);
    EXPECT_STREQ(current.mEntries[0].mImageKey, "dekor1_2");
    EXPECT_EQ(current.mEntries[0].mX, 120);
    EXPECT_EQ(current.mEntries[0].mMirrored, 1);
    EXPECT_EQ(current.mShifts[0], &gMiddleLayerShift);
    EXPECT_EQ(current.mImages[1], nullptr);
    EXPECT_EQ(current.mShifts[1], &gFrontLayerShift);

    current.Swap(previous);
    ASSERT_EQ(current.Size(), 1u);
    EXPECT_STREQ(current.mEntries[0].mImageKey, "old");
    ASSERT_EQ(previous.Size(), 2u);
    EXPECT_EQ(previous.mImages.size(), 2u);
    EXPECT_EQ(previous.mShifts.size(), 2u);
    EXPECT_EQ(previous.mEntries[1].mY, 500);

    previous.Clear();
    EXPECT_TRUE(previous.Empty());
    EXPECT_TRUE(previous.mImages.empty());
    EXPECT_TRUE(previous.mShifts.empty());
    EXPECT_FALSE(current.Empty());
}
