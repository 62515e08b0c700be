#include "game/foundation/ParticlePresets.h"

#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/ImageCels.h"
#include "game/foundation/Particles.h"

namespace Kolvi {

const Color gPieceColors[8] = { Color(255, 255, 255), Color(255, 32, 32), Color(255, 231, 24),
    Color(60, 194, 42), Color(57, 173, 255), Color(41, 72, 203), Color(255, 37, 176), Color(20, 20, 20) };

namespace {

// One row of the preset table.
struct Preset {
    int mBoxSize;
    float mSpeedX, mSpeedXSpread;
    float mSpeedY, mSpeedYSpread;
    float mDrag, mDragSpread;
    float mGravity, mGravitySpread;
    int mFade;
    int mCount, mCountSpread;
    int mLife;
    int mFadeDelay;
    int mStartTicks;
    int mFramePeriod;
};

constexpr Preset kBurst { 32, 0.8f, 0.8f, 0.1f, 0.1f, 0.02f, 0.0f, 0.01f, 0.0f, 1, 2, 2, 100, 14, 10, 12 };
constexpr Preset kBigBurst { 32, 0.4f, 0.4f, 0.15f, 0.1f, 0.03f, 0.0f, 0.015f, 0.0f, 1, 2, 1, 140, 14, 10, 12 };
constexpr Preset kGoldDust { 10, 0.4f, 0.4f, 0.4f, 0.4f, 0.02f, 0.02f, 0.03f, 0.02f, 1, 20, 0, 100, 70, 6, 5 };
constexpr Preset kSparks { 10, 0.4f, 0.3f, 0.4f, 0.3f, 0.01f, 0.02f, 0.03f, 0.02f, 0, 3, 1, 150, 150, 6, 5 };

// The handles are the loading thread's until loading is complete.
Image* LoadedImage(Image* const& handle)
{
    return IsLoadingComplete() ? handle : nullptr;
}

void Emit(const Preset& preset, int x, int y, const Color& color, Image* image)
{
    ParticleEmitter* e = gParticleEffect.AddEmitter();
    e->mSpawnX = x;
    e->mSpawnY = y;
    e->mSpawnWidth = preset.mBoxSize;
    e->mSpawnHeight = preset.mBoxSize;
    e->mSpeedX = preset.mSpeedX;
    e->mSpeedXSpread = preset.mSpeedXSpread;
    e->mSpeedY = preset.mSpeedY;
    e->mSpeedYSpread = preset.mSpeedYSpread;
    e->mDrag = preset.mDrag;
    e->mDragSpread = preset.mDragSpread;
    e->mGravity = preset.mGravity;
    e->mGravitySpread = preset.mGravitySpread;
    e->mColor = color;
    e->mFade = preset.mFade;
    e->mCount = preset.mCount;
    e->mCountSpread = preset.mCountSpread;
    e->mLife = preset.mLife;
    e->mFadeDelay = preset.mFadeDelay;
    e->mAlpha = 255;
    e->mStartTicks = preset.mStartTicks;
    e->mImage = image;
    // A missing image draws nothing and cycles no cels.
    e->mCelCount = image != nullptr ? CelRowCount(image) : 0;
    e->mFramePeriod = preset.mFramePeriod;
    e->mRandomFrame = 1;
    e->Start(1);
}

Color PieceColor(int colour)
{
    return colour >= 0 && colour < 8 ? gPieceColors[colour] : Color::White;
}

} // namespace

void BurstAtPiece(float x, float y, int colour)
{
    Emit(kBurst, static_cast<int>(x), static_cast<int>(y), PieceColor(colour), LoadedImage(gGameImages.mPatelSmall));
}

void BigBurstAtPiece(float x, float y, int colour)
{
    Emit(kBigBurst, static_cast<int>(x), static_cast<int>(y), PieceColor(colour), LoadedImage(gGameImages.mPatelBig));
}

void CoinPuffAt(int x, int y)
{
    Emit(kGoldDust, x, y, Color::White, LoadedImage(gGameImages.mGoldDust));
    Emit(kSparks, x, y, Color::White, LoadedImage(gGameImages.mSparkSleif));
}

} // namespace Kolvi
