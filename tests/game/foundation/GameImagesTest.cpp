/*
 * Tests the table that ties key strings to global Image pointers. The ForEach functions hand a
 * callback each key with a reference to its handle, and FindGameImage turns a key into the
 * handle's address. The handles are shared by the whole program, so the test that writes to them
 * ends with ClearGameImages.
 */
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace Kolvi;

TEST(GameImages, EveryKeyOfTheSharedTableHasOneHandle)
{
    std::vector<std::string> landscape;
    ForEachLandscapeImage([&](const char* key, Image*&) { landscape.push_back(key); });
    EXPECT_EQ(landscape,
        (std::vector<std::string> {
            "water0", "water1", "water_alph", "water2", "water3", "water_alph2", "island_l", "island_r" }));

    std::vector<std::string> keys;
    std::set<Image**> handles;
    ForEachGameImage([&](const char* key, Image*& handle) {
        keys.push_back(key);
        // Addresses are collected because the handles themselves may all be null; two keys on one
        // handle would make the set smaller than the list.
        handles.insert(&handle);
    });
    // 8 x 12 colour images, 9 x 6 index images, 14 cursors, 17 single
    // images, 34 kind images, the coin's own handle and 4 diamonds.
    EXPECT_EQ(keys.size(), 96u + 54u + 14u + 17u + 34u + 1u + 4u);
    EXPECT_EQ(handles.size(), keys.size());
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size() - 1) << "only monetka twice";
    EXPECT_EQ(keys[0], "vorn0");
    EXPECT_EQ(keys[11], "vorn0_sade_r");
    EXPECT_EQ(keys[12], "gun0");
    EXPECT_EQ(keys[17], "vorn0_in_s");
    EXPECT_EQ(keys[18], "vorn1");
    // Indexes 0 to 7 take 12 + 6 = 18 keys each, so index 8 starts at 144 and, with its 6 alone,
    // ends before 150.
    EXPECT_EQ(keys[8 * 18], "gun8") << "index 8 has no colour images";
    EXPECT_EQ(keys[8 * 18 + 6], "cursor0");
    EXPECT_EQ(keys.back(), "diamond4");
}

TEST(GameImages, HandlesAreFoundByKeyAndCleared)
{
    // The pointer is compared but not followed, so any address other than null will do.
    Image* marker = reinterpret_cast<Image*>(&gGameImages);
    *FindGameImage("patel_sm") = marker;
    *FindGameImage("vorn3_happ_e") = marker;
    *FindGameImage("cursor13") = marker;
    *FindGameImage("vorn_cbomb_g") = marker;
    *FindGameImage("island_r") = marker;
    EXPECT_EQ(gGameImages.mPatelSmall, marker);
    EXPECT_EQ(gGameImages.mColours[3].mCheer, marker);
    EXPECT_EQ(gCursorImages[13], marker);
    EXPECT_EQ(gGameImages.mKinds[35], marker);
    EXPECT_EQ(gGameImages.mIslandRight, marker);
    // Of the two handles with this key, the lookup gives the kind image's.
    EXPECT_EQ(FindGameImage("monetka"), &gGameImages.mKinds[16]);
    EXPECT_EQ(FindGameImage("vorn8_g"), nullptr);
    EXPECT_EQ(FindGameImage("cursor14"), nullptr);
    ClearGameImages();
    EXPECT_EQ(gGameImages.mPatelSmall, nullptr);
    EXPECT_EQ(gCursorImages[13], nullptr);
}
