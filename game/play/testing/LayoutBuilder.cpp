/*
 * Builds an image layout in memory: each added key takes the next layout slot, gets a blank
 * MemoryImage sized by its cel rows, and has the game-image handles of that key pointed at it. The
 * layout is a member of the builder but is installed in the context by pointer, so the builder
 * must outlive the context's use of it. The two lists of keys both go through Add, so slots fill
 * in call order.
 */
#include "game/play/testing/LayoutBuilder.h"

#include "framework/graphics/MemoryImage.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameImages.h"

#include <cstdio>
#include <cstring>

namespace Kolvi {

LayoutBuilder::LayoutBuilder(GameContext* app)
    : mLayout(nullptr, app)
{
    app->mSharedLayout = &mLayout;
}

LayoutBuilder::~LayoutBuilder()
{
    // Handles first, images second: the other order would leave handles on deleted images for a
    // moment.
    ClearGameImages();
    mLayout.ReleaseImages();
}

Image* LayoutBuilder::Add(const char* key, int rows, int framePeriod)
{
    // With every slot taken, nothing is written and the caller gets null.
    if (mLayout.mCount >= static_cast<int32_t>(mLayout.mEntries.size()))
        return nullptr;
    const int i = mLayout.mCount++;
    LayoutEntry& entry = mLayout.mEntries[static_cast<size_t>(i)];
    // At most size - 1 characters are copied, so a longer key is cut and the closing zero is the
    // one already in the entry.
    std::strncpy(entry.mKey, key, sizeof(entry.mKey) - 1);
    // A path of its own, so that releasing deletes the image.
    std::strncpy(entry.mImagePath, key, sizeof(entry.mImagePath) - 1);
    entry.mFrameCount = rows;
    entry.mFramePeriod = framePeriod;
    auto* image = new MemoryImage();
    image->mWidth = 36;
    image->mHeight = 36 * rows;
    image->mRows = rows;
    mLayout.mImages[static_cast<size_t>(i)] = image;
    // The handle comes by reference, so the assignment changes the game's own variable. The walk
    // does not stop at a match, so handles sharing a key all get the image.
    ForEachGameImage([&](const char* k, Image*& handle) {
        if (std::strcmp(k, key) == 0)
            handle = image;
    });
    return image;
}

void LayoutBuilder::AddPlayImages()
{
    Add("gun0", 6, 4);
    char key[32];
    for (int i = 0; i < 9; ++i) {
        std::snprintf(key, sizeof(key), "vorn%d_in_a", i);
        Add(key, 8);
        std::snprintf(key, sizeof(key), "vorn%d_in_s", i);
        Add(key, 6);
        std::snprintf(key, sizeof(key), "vorn%d_s", i);
        Add(key, 4);
    }
    Add("dempher_arr", 5);
    Add("eye_alarm", 6);
    Add("final_target", 6);
    Add("monetka", 10);
    Add("gold_dust", 4);
    Add("spark_sleif", 4);
    Add("splash_small", 5);
    Add("patel_sm", 4);
    Add("patel_bg", 4);
    for (int i = 1; i <= 4; ++i) {
        std::snprintf(key, sizeof(key), "diamond%d", i);
        Add(key, 8);
    }
}

void LayoutBuilder::AddDrawingImages()
{
    char key[32];
    for (int i = 0; i < 9; ++i) {
        std::snprintf(key, sizeof(key), "vorn%d_a", i);
        Add(key, 40);
        std::snprintf(key, sizeof(key), "vorn%d_v", i);
        Add(key, 4);
        // gun0 came with the play images and a frame period of 4; adding it again would move its
        // handle to a second image with period 0.
        if (i > 0) {
            std::snprintf(key, sizeof(key), "gun%d", i);
            Add(key, 6);
        }
        // The four looks below are made for 0 to 7 only.
        if (i == 8)
            continue;
        std::snprintf(key, sizeof(key), "vorn%d", i);
        Add(key, 1);
        std::snprintf(key, sizeof(key), "vorn%d_g", i);
        Add(key, 3);
        std::snprintf(key, sizeof(key), "vorn%d_hit", i);
        Add(key, 4);
        std::snprintf(key, sizeof(key), "vorn%d_f", i);
        Add(key, 4);
    }
    for (const char* single : { "vorn_8_crazy", "final_vorn", "main_gun", "tile_gun", "connector", "blick", "glow",
             "main_bonus", "dempher", "final_eye", "stat_left", "stat_right", "progr_game", "progr_final" })
        Add(single, std::strcmp(single, "vorn_8_crazy") == 0 ? 20 : 1);
}

} // namespace Kolvi
