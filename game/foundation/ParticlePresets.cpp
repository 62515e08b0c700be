#include "game/foundation/ParticlePresets.h"

#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/ImageCels.h"
#include "game/foundation/Particles.h"

namespace Kolvi {

const Color gPieceColors[8] = { Color(255, 255, 255), Color(255, 32, 32), Color(255, 231, 24),
    Color(60, 194, 42), Color(57, 173, 255), Color(41, 72, 203), Color(255, 37, 176), Color(20, 20, 20) };

namespace {

// The spawn boxes are squares: 32 pixels for petals, 10 for a coin's puff.
constexpr int kPetalBox = 32;
constexpr int kCoinBox = 10;

// speed x, y; spreads; drag, gravity; their spreads; count, spread; fade;
// life; fade delay, spread; start ticks; frame period; state.
constexpr EmitterPreset kBurst { 0.8f, 0.1f, 0.8f, 0.1f, 0.02f, 0.01f, 0.0f, 0.0f, 2, 2, 1, 100, 14, 0, 10, 12, 1 };
constexpr EmitterPreset kBigBurst { 0.4f, 0.15f, 0.4f, 0.1f, 0.03f, 0.015f, 0.0f, 0.0f, 2, 1, 1, 140, 14, 0, 10, 12, 1 };
constexpr EmitterPreset kGoldDust { 0.4f, 0.4f, 0.4f, 0.4f, 0.02f, 0.03f, 0.02f, 0.02f, 20, 0, 1, 100, 70, 0, 6, 5, 1 };
constexpr EmitterPreset kSparks { 0.4f, 0.4f, 0.3f, 0.3f, 0.01f, 0.03f, 0.02f, 0.02f, 3, 1, 0, 150, 150, 0, 6, 5, 1 };

// The handles are the loading thread's until loading is complete.
Image* LoadedImage(Image* const& handle)
{
    return IsLoadingComplete() ? handle : nullptr;
}

// The preset with a square spawn box at (x, y).
void Emit(const EmitterPreset& preset, int box, int x, int y, const Color& color, Image* image)
{
    EmitPreset(preset, x, box, y, box, color, image);
}

Color PieceColor(int colour)
{
    return colour >= 0 && colour < 8 ? gPieceColors[colour] : Color::White;
}

} // namespace

void EmitPreset(const EmitterPreset& preset, int32_t x, int32_t width, int32_t y, int32_t height,
    const Color& colour, Image* image)
{
    ParticleEmitter* e = gParticleEffect.AddEmitter();
    e->mSpawnX = x;
    e->mSpawnWidth = width;
    e->mSpawnY = y;
    e->mSpawnHeight = height;
    e->mSpeedX = preset.mSpeedX;
    e->mSpeedY = preset.mSpeedY;
    e->mSpeedXSpread = preset.mSpeedXSpread;
    e->mSpeedYSpread = preset.mSpeedYSpread;
    e->mDrag = preset.mDrag;
    e->mGravity = preset.mGravity;
    e->mDragSpread = preset.mDragSpread;
    e->mGravitySpread = preset.mGravitySpread;
    e->mCount = preset.mCount;
    e->mCountSpread = preset.mCountSpread;
    e->mFade = preset.mFade;
    e->mLife = preset.mLife;
    e->mFadeDelay = preset.mFadeDelay;
    e->mFadeDelaySpread = preset.mFadeDelaySpread;
    e->mImage = image;
    // A missing image draws nothing and cycles no cels.
    e->mCelCount = image != nullptr ? CelRowCount(image) : 0;
    e->mAlpha = 255;
    e->mColor = colour;
    e->mStartTicks = preset.mStartTicks;
    e->mFramePeriod = preset.mFramePeriod;
    e->mRandomFrame = 1;
    e->Start(preset.mState);
}

void BurstAtPiece(float x, float y, int colour)
{
    Emit(kBurst, kPetalBox, static_cast<int>(x), static_cast<int>(y), PieceColor(colour),
        LoadedImage(gGameImages.mPatelSmall));
}

void BigBurstAtPiece(float x, float y, int colour)
{
    Emit(kBigBurst, kPetalBox, static_cast<int>(x), static_cast<int>(y), PieceColor(colour),
        LoadedImage(gGameImages.mPatelBig));
}

void CoinPuffAt(int x, int y)
{
    Emit(kGoldDust, kCoinBox, x, y, Color::White, LoadedImage(gGameImages.mGoldDust));
    Emit(kSparks, kCoinBox, x, y, Color::White, LoadedImage(gGameImages.mSparkSleif));
}

} // namespace Kolvi
