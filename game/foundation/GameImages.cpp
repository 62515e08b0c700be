/*
 * Ties each layout key to the handle that holds its image, so that filling the handles and looking
 * one up go through the same list. The two ForEach functions pass a visitor the key and a
 * reference to the handle, and a visitor may write the handle through it. FindGameImage runs both
 * with a visitor that only compares keys. The handles live in gGameImages and gCursorImages, which
 * ClearGameImages sets back to null without freeing an image.
 */
#include "game/foundation/GameImages.h"

#include "game/foundation/GameGlobals.h"

#include <cstring>
#include <string>

namespace Kolvi {

GameImages gGameImages;

namespace {

// Keys of the kind images by PieceKind; null where a kind has none.
constexpr const char* kKindKeys[kKindImageCount] = { nullptr, "vorn_pause_tr", "vorn_slow_tr", "vorn_back_tr",
    "vorn_help_tr", "vorn_up_tr", "rainbow_tr", "vorn_bomb_tr", "rock_tr", "vorn_fenix_tr", "vorn_cbomb_tr",
    nullptr, "vorn_rockb_tr", "vorn_ninja_tr", "vorn_tr_rock_tr", "vorn_cfenix_tr", "monetka", "vorn_fenix",
    "vorn_cfenix", "vorn_help", "vorn_bomb", "vorn_rock", "vorn_rainbow", "vorn_tr_rock", "vorn_ninja",
    "vorn_alco", "vorn_rockb", "vorn_c_bomb", "vorn_bomb_g", "vorn_rocket_g", "vorn_rainbow_g",
    "vorn_tr_rocket_g", "vorn_ninja_g", "vorn_alko_g", "vorn_rbomb_g", "vorn_cbomb_g" };

// The key is often a temporary string, so its characters last only for the duration of the call; a
// visitor that needs the key later must copy it. The handle is a global and may be kept by
// address.
void Visit(const GameImageVisitor& visit, const std::string& key, Image*& handle)
{
    visit(key.c_str(), handle);
}

std::string Numbered(const char* prefix, int number, const char* suffix = "")
{
    return prefix + std::to_string(number) + suffix;
}

} // namespace

void ForEachLandscapeImage(const GameImageVisitor& visit)
{
    GameImages& g = gGameImages;
    visit("water0", g.mWater0);
    visit("water1", g.mWater1);
    visit("water_alph", g.mWaterAlpha);
    visit("water2", g.mWater2);
    visit("water3", g.mWater3);
    visit("water_alph2", g.mWaterAlpha2);
    visit("island_l", g.mIslandLeft);
    visit("island_r", g.mIslandRight);
}

void ForEachGameImage(const GameImageVisitor& visit)
{
    GameImages& g = gGameImages;
    for (int c = 0; c < kPieceIndexes; ++c) {
        // Index 8 has no colour images, so "vorn7" is visited but "vorn8" is not, while "vorn8_a"
        // and "gun8" still are. Without this test mColours would be read past its end.
        if (c < kPieceColours) {
            VornColourImages& colour = g.mColours[c];
            Visit(visit, Numbered("vorn", c), colour.mBody);
            Visit(visit, Numbered("vorn", c, "_g"), colour.mFlightLook);
            Visit(visit, Numbered("vorn", c, "_hit"), colour.mGridHit);
            Visit(visit, Numbered("vorn", c, "_f_sm"), colour.mFlySmall);
            Visit(visit, Numbered("vorn", c, "_f"), colour.mFly);
            Visit(visit, Numbered("vorn", c, "_in_f"), colour.mTumble);
            Visit(visit, Numbered("vorn", c, "_yawn"), colour.mYawn);
            Visit(visit, Numbered("vorn", c, "_happ_e"), colour.mCheer);
            Visit(visit, Numbered("vorn", c, "_happ_m"), colour.mCheerMiddle);
            Visit(visit, Numbered("vorn", c, "_happ_r"), colour.mHappy);
            Visit(visit, Numbered("vorn", c, "_move"), colour.mWalk);
            Visit(visit, Numbered("vorn", c, "_sade_r"), colour.mSad);
        }
        VornIndexImages& index = g.mIndexes[c];
        Visit(visit, Numbered("gun", c), index.mGun);
        Visit(visit, Numbered("vorn", c, "_a"), index.mRolling);
        Visit(visit, Numbered("vorn", c, "_v"), index.mTurned);
        Visit(visit, Numbered("vorn", c, "_in_a"), index.mTurning);
        Visit(visit, Numbered("vorn", c, "_s"), index.mSleeping);
        Visit(visit, Numbered("vorn", c, "_in_s"), index.mFallingAsleep);
    }
    for (int kind = 0; kind < kCursorKinds; ++kind)
        Visit(visit, Numbered("cursor", kind), gCursorImages[kind]);

    visit("vorn_8_crazy", g.mCrazyVorn);
    visit("final_vorn", g.mFinalVorn);
    visit("main_gun", g.mMainGun);
    visit("tile_gun", g.mTileGun);
    visit("connector", g.mConnector);
    visit("blick", g.mBlick);
    visit("gold_dust", g.mGoldDust);
    visit("dempher", g.mDempher);
    visit("dempher_arr", g.mDempherArrow);
    visit("spark_sleif", g.mSparkSleif);
    visit("glow", g.mGlow);
    visit("splash_small", g.mSplashSmall);
    visit("splash_big", g.mSplashBig);
    visit("patel_sm", g.mPatelSmall);
    visit("patel_bg", g.mPatelBig);
    visit("main_bonus", g.mMainBonus);
    visit("clouds", g.mClouds);

    // Kinds 0 and 11 are skipped, so no visitor receives a null key, which the strcmp in
    // FindGameImage could not take.
    for (int kind = 0; kind < kKindImageCount; ++kind)
        if (kKindKeys[kind] != nullptr)
            visit(kKindKeys[kind], g.mKinds[kind]);
    // The same key was already visited for kind 16, so two handles take this image and
    // FindGameImage("monetka") returns the address of mKinds[16], not of mCoin.
    visit("monetka", g.mCoin);
    for (int i = 0; i < kDiamondCount; ++i)
        Visit(visit, Numbered("diamond", i + 1), g.mDiamonds[i]);
}

Image** FindGameImage(const char* key)
{
    if (key == nullptr)
        return nullptr;
    Image** found = nullptr;
    auto match = [&](const char* candidate, Image*& handle) {
        // The visit can't be stopped early, so the null test keeps the first match when a key
        // comes up again.
        if (found == nullptr && std::strcmp(candidate, key) == 0)
            found = &handle;
    };
    ForEachLandscapeImage(match);
    ForEachGameImage(match);
    return found;
}

void ClearGameImages()
{
    // Assigned in place, so addresses returned by FindGameImage stay valid and then point to null
    // handles.
    gGameImages = GameImages();
    for (Image*& image : gCursorImages)
        image = nullptr;
}

} // namespace Kolvi
