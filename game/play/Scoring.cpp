/*
 * Keeps a level's running totals and the things that earn them: points, lives, coins and falling
 * gems. AddScore raises the level, profile and total scores together and sets where the progress
 * bar should go. StepCoins and StepGems advance the coin and the gems by one step, while
 * CollectCoin, SpawnFallingGem and CatchGem handle single events. The lasting counters live in the
 * player's profile, indexed by mode, so profile and mode are checked before they are changed, and
 * the matching text is rebuilt afterwards.
 */
#include "framework/util/Random.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameIds.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/ImageCels.h"
#include "game/foundation/ParticlePresets.h"
#include "game/foundation/Particles.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/play/GameEmitters.h"
#include "game/play/GeometryHelpers.h"
#include "game/play/PlayGlobals.h"

#include <cstdio>
#include <cstring>

namespace Kolvi {

namespace {

    constexpr int32_t kCoinsPerLife = 20;
    constexpr int32_t kGemPoints = 1000;
    constexpr float kCatchDistance = 300.0f;

    bool ModeOk(int32_t mode) { return mode >= 0 && mode < kModeCount; }

    std::string TextOf(CGame& game, const char* key)
    {
        const char* text = game.GetText(key);
        return text != nullptr ? std::string(text) : std::string();
    }

} // namespace

// Chooses by gGameMode, where ModeVariant goes by mMode. A pass outside the table falls back to
// variant 0.
LevelVariant& CGame::CurrentVariant()
{
    const PlayerProfile* profile = CurrentModeProfile();
    int pass = profile != nullptr ? profile->mPass[gGameMode] : 0;
    if (pass < 0 || pass >= kLevelVariantCount)
        pass = 0;
    return gLevelData.mVariants[pass];
}

LevelVariant& CGame::ModeVariant() const
{
    const PlayerProfile* profile = CurrentProfile();
    int pass = profile != nullptr && ModeOk(mMode) ? profile->mPass[mMode] : 0;
    if (pass < 0 || pass >= kLevelVariantCount)
        pass = 0;
    return gLevelData.mVariants[pass];
}

void CGame::AddScore(int32_t points)
{
    mLevelScore += static_cast<float>(points);
    PlayerProfile* profile = CurrentProfile();
    if (profile != nullptr && ModeOk(mMode))
        profile->mScore[mMode] += points;
    gTotalScore += points;
    UpdateScoreText();
    if (mComplete)
        return;
    // mProgressShown is only read here, so the level completes on the first score added once the
    // bar shows exactly full, not on the score that reaches the target.
    if (mProgressShown == 1.0f) {
        mComplete = true;
        if (mApp != nullptr)
            mApp->PlaySoundEffect(SOUND_FULL_BAR);
        mFullBarTimer.Start();
        StartFullBarEmitters();
    }
    const uint32_t target = static_cast<uint32_t>(CurrentVariant().mScoreTarget);
    // A level with no target is refused at its start; never divide by 0.
    float progress = target != 0 ? mLevelScore / static_cast<float>(target) : 1.0f;
    // The negated test sends NaN to 0 as well as negatives. With a target of 2000, a level score
    // of 500 gives 0.25, and 2600 gives 1.3, which is cut to 1 below.
    if (!(progress >= 0.0f))
        progress = 0.0f;
    if (progress > 1.0f)
        progress = 1.0f;
    mProgressTarget = progress;
}

void CGame::UpdateScoreText()
{
    const PlayerProfile* profile = CurrentProfile();
    char digits[20];
    std::snprintf(digits, sizeof(digits), "%d", profile != nullptr && ModeOk(mMode) ? profile->mScore[mMode] : 0);
    std::string text = digits;
    const std::string separator(gDigitSeparator, strnlen(gDigitSeparator, sizeof(gDigitSeparator)));
    // Working from the right keeps the remaining positions valid: "1234567" takes a separator at 4
    // and then at 1, which makes groups of 1, 234 and 567.
    for (int32_t at = static_cast<int32_t>(text.size()) - 3; at > 0; at -= 3)
        text.insert(static_cast<size_t>(at), separator);
    mScoreText = text;
}

void CGame::UpdateLivesText()
{
    const PlayerProfile* profile = CurrentProfile();
    std::snprintf(mLivesText, sizeof(mLivesText), "%d", profile != nullptr && ModeOk(mMode) ? profile->mLives[mMode] : 0);
}

void CGame::UpdateCoinsText()
{
    const PlayerProfile* profile = CurrentProfile();
    std::snprintf(mCoinsText, sizeof(mCoinsText), "%d", profile != nullptr && ModeOk(mMode) ? profile->mGold[mMode] : 0);
}

void CGame::EndLostLevel()
{
    PlayerProfile* profile = CurrentProfile();
    // With a life left, the saved-game names of all modes are cleared, one life is spent and the
    // level starts again. Everything after this branch ends the game for the mode.
    if (profile != nullptr && ModeOk(mMode) && profile->mLives[mMode] > 0) {
        std::memset(profile->mSavedGame, 0, sizeof(profile->mSavedGame));
        --profile->mLives[mMode];
        StartLevel(mMode, true);
        return;
    }
    delete gGreyScreen;
    gGreyScreen = nullptr;
    const int mode = gGameMode;
    // Place and score are both taken before ResetProfileMode, because the dialog below shows the
    // score the player finished with.
    const int32_t place = AddHighScore(mode);
    const int32_t score = profile != nullptr && ModeOk(mode) ? profile->mScore[mode] : 0;
    ResetProfileMode(gProfiles, gCurrentProfile, mode);
    if (profile != nullptr && ModeOk(mode))
        profile->mModeStarted[mode] = 0;
    mInputOn = false;
    if (mApp == nullptr)
        return;
    if (place > 0) {
        AddScoreDialogTexts texts;
        texts.mGreeting = TextOf(*this, "congra") + ", " + (profile != nullptr ? std::string(profile->mName, strnlen(profile->mName, sizeof(profile->mName))) : std::string());
        texts.mCaption = TextOf(*this, "you_erned");
        char grouped[20];
        FormatDigitGroups(score, grouped, sizeof(grouped));
        texts.mScore = grouped;
        texts.mVerdict = TextOf(*this, "excelent_result");
        const int width = 431;
        const int height = 249;
        // The place counts from 1 here and from 0 in the dialog call. Halving the differences
        // centres the box: in a window 600 high, (600 - 249) >> 1 puts its top at 175.
        mApp->OpenAddScoreDialog(texts, place - 1, (mSlideWidth - width) >> 1,
            (mApp->GetWindowHeight() - height) >> 1, width, height, DIALOG_MESSAGE);
    } else {
        mApp->ChangeScreen(2, SCREEN_MAIN_MENU, SCREEN_GAME, -1);
    }
}

void CGame::PuffAt(int32_t x, int32_t y)
{
    CoinPuffAt(x, y);
}

void CGame::StartFullBarEmitters()
{
    const LayoutRect& box = mProgressFullRect;
    EmitPreset(kFullBarFirst, box.mX, box.mWidth, box.mY, box.mHeight, Color::White);
    EmitPreset(kFullBarSecond, box.mX, box.mWidth, box.mY, box.mHeight, Color::White);
}

void CGame::StepCoins()
{
    const LevelVariant& variant = CurrentVariant();
    if (variant.mEventCount == 0)
        return;
    mCoinShownTimer.CountDown();
    mCoinPauseTimer.CountDown();
    // Read once before the branches change gCoinEventIndex, where -1 means that no coin is out.
    const bool shown = gCoinEventIndex != -1;
    if (!mIntroTimer.IsRunning() && !mCoinPauseTimer.IsRunning() && !shown && !variant.mEvents.empty()) {
        mCoinShownTimer.Start();
        gCoinEventIndex = Rand() % static_cast<int32_t>(variant.mEvents.size());
        gCoinFrame = 0;
    } else if (!mCoinShownTimer.IsRunning() && shown) {
        mCoinPauseTimer.Start();
        gCoinEventIndex = -1;
    } else if (!mCoinShownTimer.IsRunning() && !mCoinPauseTimer.IsRunning() && !shown) {
        // Reached only while the intro runs or the event list is empty. A pause started during the
        // intro must still run out before the first coin appears.
        mCoinPauseTimer.Start();
    }
    // The increment stands last in the condition, so the frame moves on only at every seventh
    // update and only while the coin is out.
    if (mCoinShownTimer.IsRunning() && mUpdateCount % 7 == 0 && ++gCoinFrame >= CelRowCount(gGameImages.mCoin))
        gCoinFrame = 0;
}

void CGame::CollectCoin(int32_t x, int32_t y)
{
    // Ends the showing early, so the next StepCoins hides the coin and starts the pause.
    mCoinShownTimer.mRemaining = 0;
    ++gStatCoins;
    PlayerProfile* profile = CurrentProfile();
    const bool modeOk = profile != nullptr && ModeOk(mMode);
    if (modeOk)
        ++profile->mGold[mMode];
    EmitPreset(kCoinFirst, x, 20, y, 20, Color::White);
    EmitPreset(kCoinSecond, x, 20, y, 20, Color::White);
    if (mApp != nullptr)
        mApp->PlaySoundEffect(SOUND_BRULIK);
    // Equality is enough because gold rises by one at a time here: the 20th coin gives a life and
    // the count restarts from 0.
    if (modeOk && profile->mGold[mMode] == kCoinsPerLife) {
        ++profile->mLives[mMode];
        profile->mGold[mMode] = 0;
        PuffAt(mLivesRect.mX - 4, mLivesRect.mY - 10);
        UpdateLivesText();
    }
    UpdateCoinsText();
}

void CGame::SpawnFallingGem(int32_t x, int32_t y)
{
    ++gStatGems;
    FallingGem gem;
    gem.mX = static_cast<float>(x);
    gem.mY = static_cast<float>(y);
    gem.mVelX = RandSpreadF(1.0f, 0.6f, true);
    // Turns the sideways speed towards the gun: a gem to its left with a speed of -1.1 gets 1.1.
    if ((x < mGun.mX && gem.mVelX < 0.0f) || (x > mGun.mX && gem.mVelX > 0.0f))
        gem.mVelX = -gem.mVelX;
    // A negative speed carries the gem up first. Gravity adds 0.015 a step, so a start of -1.2 is
    // used up after 80 steps and the gem then falls.
    gem.mVelY = RandSpreadF(-1.2f, 0.3f, false);
    gem.mDrag = 0.01f;
    gem.mGravity = 0.015f;
    gem.mFrame = 0;
    gem.mKind = static_cast<int8_t>(Rand() % 4);
    gem.mImage = gGameImages.mDiamonds[gem.mKind];
    mGems.push_back(gem);
}

void CGame::StepGems()
{
    const float bottom = static_cast<float>((mApp != nullptr ? mApp->GetWindowHeight() : 0) + 40);
    for (auto gem = mGems.begin(); gem != mGems.end();) {
        if (gem->mY > bottom) {
            gem = mGems.erase(gem);
            continue;
        }
        gem->mX += gem->mVelX;
        gem->mY += gem->mVelY;
        // Drag works only beyond 0.01 either way, so a gem that has almost stopped isn't pushed
        // back and forth across zero.
        if (gem->mVelX > 0.01f)
            gem->mVelX -= gem->mDrag;
        if (gem->mVelX < -0.01f)
            gem->mVelX += gem->mDrag;
        gem->mVelY += gem->mGravity;
        if (mUpdateCount % 7 == 0) {
            if (++gem->mFrame >= CelRowCount(gem->mImage))
                gem->mFrame = 0;
            EmitPreset(kGemTrail, TruncToInt(gem->mX), 0, TruncToInt(gem->mY), 0, GemSparkColor(gem->mKind));
        }
        ++gem;
    }
}

// Takes at most one gem per call. On true, a shot other than a ninja or a rocket has been erased,
// so the caller must not use its iterator again.
bool CGame::CatchGem(std::vector<Piece>::iterator shot)
{
    for (auto gem = mGems.begin(); gem != mGems.end(); ++gem) {
        if (!(SquaredDistance(shot->mX, shot->mY, gem->mX, gem->mY) < kCatchDistance))
            continue;
        // The sparks and the popup read the gem, so they come before its erase. The popup only
        // shows the points; AddScore below counts them.
        EmitPreset(kGemCaught, TruncToInt(gem->mX), 10, TruncToInt(gem->mY), 10, GemSparkColor(gem->mKind));
        mPopups.SpawnAt(kGemPoints, 0, POPUP_BONUS, TruncToInt(gem->mX - 30.0f), TruncToInt(gem->mY), 1);
        mGems.erase(gem);
        if (shot->mKind != KIND_NINJA && shot->mKind != KIND_ROCKET) {
            const int colour = static_cast<int>(shot->mColor);
            BigBurstAtPiece(shot->mX, shot->mY, colour);
            BurstAtPiece(shot->mX, shot->mY, colour);
            mShots.erase(shot);
        }
        AddScore(kGemPoints);
        if (mApp != nullptr)
            mApp->PlaySoundEffect(SOUND_BRULIK);
        return true;
    }
    return false;
}

} // namespace Kolvi
