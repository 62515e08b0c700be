#pragma once

#include <functional>

namespace Kolvi {

class Image;

constexpr int kPieceColours = 8;
constexpr int kPieceIndexes = 9; // the eight colours and the final piece
constexpr int kKindImageCount = 36;
constexpr int kDiamondCount = 4;

// The images of one piece colour c, keys "vorn<c>..." of the shared layout.
struct VornColourImages {
    Image* mBody = nullptr; // "vorn%d"
    Image* mFlightLook = nullptr; // "vorn%d_g"
    Image* mGridHit = nullptr; // "vorn%d_hit"
    Image* mFlySmall = nullptr; // "vorn%d_f_sm"
    Image* mFly = nullptr; // "vorn%d_f"
    Image* mTumble = nullptr; // "vorn%d_in_f"
    Image* mYawn = nullptr; // "vorn%d_yawn"
    Image* mCheer = nullptr; // "vorn%d_happ_e"
    Image* mCheerMiddle = nullptr; // "vorn%d_happ_m"
    Image* mHappy = nullptr; // "vorn%d_happ_r"
    Image* mWalk = nullptr; // "vorn%d_move"
    Image* mSad = nullptr; // "vorn%d_sade_r"
};

// The images of piece index i (0-8).
struct VornIndexImages {
    Image* mGun = nullptr; // "gun%d"
    Image* mRolling = nullptr; // "vorn%d_a"
    Image* mTurned = nullptr; // "vorn%d_v"
    Image* mTurning = nullptr; // "vorn%d_in_a"
    Image* mSleeping = nullptr; // "vorn%d_s"
    Image* mFallingAsleep = nullptr; // "vorn%d_in_s"
};

// The images the loading thread takes by key from the shared "game" layout.
// Not owned (the shared layout owns them); a missing key leaves its handle
// null for good.
struct GameImages {
    Image* mWater0 = nullptr; // "water0"
    Image* mWater1 = nullptr; // "water1"
    Image* mWaterAlpha = nullptr; // "water_alph"
    Image* mWater2 = nullptr; // "water2"
    Image* mWater3 = nullptr; // "water3"
    Image* mWaterAlpha2 = nullptr; // "water_alph2"
    Image* mIslandLeft = nullptr; // "island_l"
    Image* mIslandRight = nullptr; // "island_r"

    VornColourImages mColours[kPieceColours];
    VornIndexImages mIndexes[kPieceIndexes];

    Image* mCrazyVorn = nullptr; // "vorn_8_crazy"
    Image* mFinalVorn = nullptr; // "final_vorn"
    Image* mMainGun = nullptr; // "main_gun"
    Image* mTileGun = nullptr; // "tile_gun"
    Image* mConnector = nullptr; // "connector"
    Image* mBlick = nullptr; // "blick"
    Image* mGoldDust = nullptr; // "gold_dust"
    Image* mDempher = nullptr; // "dempher"
    Image* mDempherArrow = nullptr; // "dempher_arr"
    Image* mSparkSleif = nullptr; // "spark_sleif"
    Image* mGlow = nullptr; // "glow"
    Image* mSplashSmall = nullptr; // "splash_small"
    Image* mSplashBig = nullptr; // "splash_big"
    Image* mPatelSmall = nullptr; // "patel_sm"
    Image* mPatelBig = nullptr; // "patel_bg"
    Image* mMainBonus = nullptr; // "main_bonus"
    Image* mClouds = nullptr; // "clouds"

    // By PieceKind: bonus trails 1-15, coin 16, runners and special shots
    // 17-27, aim-guide looks of the special shots at kind + 8; 0 and 11 none.
    Image* mKinds[kKindImageCount] = {};
    Image* mCoin = nullptr; // "monetka", also mKinds[16]
    Image* mDiamonds[kDiamondCount] = {}; // "diamond1" to "diamond4"
};

extern GameImages gGameImages;

using GameImageVisitor = std::function<void(const char* key, Image*& handle)>;

// The landscape's eight water and island handles, in loading order.
void ForEachLandscapeImage(const GameImageVisitor& visit);
// Every other handle in loading order: per index 0-8 the colour images (0-7)
// then the index images, the cursor images (into gCursorImages), the single
// images, the kind images with the coin's own handle, the diamonds.
void ForEachGameImage(const GameImageVisitor& visit);
// The first handle taken from key; null for a key the game does not take.
Image** FindGameImage(const char* key);
// Every handle of gGameImages and gCursorImages back to null.
void ClearGameImages();

} // namespace Kolvi
