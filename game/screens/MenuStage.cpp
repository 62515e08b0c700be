/*
 * Celebrates a finished stage, pass or game and then sends the player on. The constructor picks
 * the texts for the kind and lays them out as bobbing lines. Each Update moves the petals and
 * lines and counts down to the next firework burst, and Draw paints the result shifted by the
 * slide. For a won game the button also enters the high score and resets the mode's progress
 * before leaving.
 */
#include "game/screens/MenuStage.h"

#include "framework/graphics/Graphics.h"
#include "framework/util/Random.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/GameImages.h"
#include "game/foundation/HighScores.h"
#include "game/foundation/ImageCels.h"
#include "game/foundation/ParticlePresets.h"
#include "game/foundation/Particles.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/MenuCommon.h"
#include "game/screens/ScreenHost.h"

#include <cmath>
#include <cstdio>

namespace Kolvi {

namespace {

constexpr int32_t kPetalStartY = -160;
constexpr int32_t kPetalFloor = 600;
// In updates: the petals change cel on every tenth one.
constexpr int kPetalCelPeriod = 10;

} // namespace

CMenuStage::CMenuStage(ScreenHost* host, int slide, const char* tableName, int kind)
{
    BeginMenuScreen(*this, host, slide, tableName);
    mKind = kind;
    mButtonImage = GetSharedImage("btn_small");
    GetSharedRect(mButtonRect, "btn_small");

    // The list is first filled with copies of one petal, then each is rolled again; without the
    // second pass all the petals would fall as one.
    Petal first;
    ResetPetal(first);
    mPetals.assign(kPetalCount, first);
    for (Petal& petal : mPetals)
        ResetPetal(petal);

    mTitle = GetRectAndText(mTitleRect, "stage_complete");
    mSubtitle = GetRectAndText(mSubtitleRect, "you_are_now");
    mCongraText = GetRectAndText(mCongraRect, "congra");
    // The title takes its own rectangle here, while the subtitle changes only its text and keeps
    // the "you_are_now" rectangle.
    if (mKind == 3) {
        mTitle = GetText("winner");
        GetRect(mTitleRect, "winner1");
        mSubtitle = GetText("the_winner");
    }

    const int mode = gGameMode;
    const PlayerProfile* profile = CurrentModeProfile();
    if (profile != nullptr) {
        char key[32];
        // Pass 2, for example, looks up "prol2".
        std::snprintf(key, sizeof(key), "prol%d", profile->mPass[mode]);
        mPassText = GetText(key);
    }

    switch (mKind) {
    case 1:
        LayoutLine(mLineA, mCongraText, mCongraRect.mY, FONT_STAGE);
        LayoutLine(mLineB, mTitle, mTitleRect.mY, FONT_STAGE);
        break;
    // Three lines need more room than two: the title moves up 60 and the subtitle down 30, which
    // leaves the pass text 70 below the subtitle.
    case 2:
        LayoutLine(mLineC, mPassText, mSubtitleRect.mY + 100, FONT_STAGE);
        LayoutLine(mLineA, mTitle, mTitleRect.mY - 60, FONT_STAGE);
        LayoutLine(mLineB, mSubtitle, mSubtitleRect.mY + 30, FONT_STAGE);
        break;
    case 3:
        LayoutLine(mLineB, mSubtitle, mSubtitleRect.mY, FONT_STAGE);
        break;
    default:
        break;
    }
    // Starts with zero ticks remaining; SpawnBurst is what refills it.
    mBurstTimer = { kBurstTicks, 0 };
}

CMenuStage::~CMenuStage()
{
    delete mOkButton;
    mOkButton = nullptr;
    mButtonImage = nullptr;
    mBurstTimer = { 0, 0 };
}

// The phase starts between 0.00 and 2.99 instead of at 0, so petals begin at different heights.
// Speed 100 with phase 2 starts at 100 * 2 - 160 = 40.
void CMenuStage::ResetPetal(Petal& petal)
{
    petal.mColor = Rand() % 8;
    petal.mBaseY = kPetalStartY;
    petal.mBaseX = Rand() % 800;
    petal.mBig = Rand() % 3 == 2;
    // Both petal sizes take their row from the big image's count, so the small image needs the
    // same rows.
    petal.mCelRow = Rand() % CelRowCount(gGameImages.mPatelBig);
    petal.mSway = Rand() % 40;
    // From 10 to 149, never zero, so every petal reaches the floor in the end. The slowest needs
    // 76 units of phase for the 760 px, about 7600 updates.
    petal.mSpeed = Rand() % 140 + 10;
    petal.mT = static_cast<float>(Rand() % 300) / 100.0f;
}

void CMenuStage::SpawnBurst()
{
    ParticleEmitter* e = gParticleEffect.AddEmitter();
    e->mSpawnX = Rand() % 800;
    e->mSpawnWidth = 10;
    e->mSpawnY = Rand() % 250;
    e->mSpawnHeight = 10;
    e->mSpeedX = e->mSpeedY = e->mSpeedXSpread = e->mSpeedYSpread = 0.4f;
    e->mDrag = e->mGravity = e->mDragSpread = e->mGravitySpread = 0.011f;
    e->mCount = 30;
    e->mCountSpread = 3;
    e->mFade = 1;
    e->mLife = 220;
    e->mFadeDelay = 100;
    e->mImage = gGameImages.mSparkSleif;
    e->mCelCount = CelRowCount(e->mImage);
    e->mAlpha = 155;
    e->mAlphaSpread = 100;
    // A roll of 5 is turned into 2, so colour 5 is never used and colour 2 comes up twice as often
    // as the others.
    const int color = Rand() % 7;
    e->mColor = gPieceColors[color == 5 ? 2 : color];
    e->mStartTicks = 60;
    e->mFramePeriod = 5;
    e->mRandomFrame = 1;
    // Started last, once all the fields above are set.
    e->Start(1);
    mBurstTimer.mRemaining = kBurstTicks;
}

void CMenuStage::AttachedToManager(WidgetManager* manager)
{
    CBaseMenu::AttachedToManager(manager);
    mOkButton = MakeScreenButton(1, this, mButtonImage);
    manager->AddWidget(mOkButton);
    SetupButton(mOkButton, mOkRect, "ok", FONT_GENERAL, "ok");
}

void CMenuStage::DetachedFromManager(WidgetManager* manager)
{
    DetachScreenAndButton(*this, manager, mOkButton);
}

void CMenuStage::Update()
{
    CBaseMenu::Update();
    const int32_t tick = mUpdateCount;
    // The button is a third as wide as mButtonRect: a width of 300 gives 100.
    if (mOkButton != nullptr)
        mOkButton->Resize(mOkRect.mX + mSlideX, mOkRect.mY, mButtonRect.mWidth / 3, mButtonRect.mHeight);

    const int celRows = CelRowCount(gGameImages.mPatelBig);
    for (Petal& petal : mPetals) {
        // Swings at most mSway pixels to either side of mBaseX while the phase carries the petal
        // down.
        petal.mX = static_cast<int32_t>(petal.mSway * std::sin(static_cast<double>(petal.mT)) + petal.mBaseX);
        petal.mY = static_cast<int32_t>(static_cast<float>(petal.mSpeed) * petal.mT + static_cast<float>(petal.mBaseY));
        // A hundred updates add one unit of phase, so mSpeed is the distance fallen in a hundred
        // updates.
        petal.mT = static_cast<float>(static_cast<double>(petal.mT) + 0.01);
        // Only the starting values are renewed; mX and mY keep the old position until the next
        // update.
        if (petal.mY > kPetalFloor)
            ResetPetal(petal);
        // All petals turn on the same tick, but from random rows, so they do not look alike.
        if (tick % kPetalCelPeriod == 0 && ++petal.mCelRow >= celRows)
            petal.mCelRow = 0;
    }

    AnimateLine(mLineA, tick);
    AnimateLine(mLineB, tick);
    if (mKind == 2)
        AnimateLine(mLineC, tick);

    if (!mBurstTimer.IsRunning())
        SpawnBurst();
    mBurstTimer.CountDown();
    MarkDirty();
}

void CMenuStage::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    DrawLine(mLineA, g, mSlideX);
    DrawLine(mLineB, g, mSlideX);
    if (mKind == 2)
        DrawLine(mLineC, g, mSlideX);

    // Tints the petals with the colour set below. It must be switched off again after the loop, or
    // images drawn later with this Graphics would be tinted too.
    g->SetColorizeImages(true);
    for (const Petal& petal : mPetals) {
        Image* image = petal.mBig ? gGameImages.mPatelBig : gGameImages.mPatelSmall;
        if (image == nullptr)
            continue;
        g->SetColor(gPieceColors[petal.mColor & 7]);
        g->DrawImageCel(image, petal.mX + mSlideX, petal.mY, 0, petal.mCelRow);
    }
    g->SetColorizeImages(false);
}

void CMenuStage::KeyChar(char c)
{
    EnterReleasesButton(*this, c, 1);
}

void CMenuStage::ButtonReleased(int id)
{
    if (mSlideX != 0)
        return;
    if (mApp != nullptr)
        mApp->PlaySoundEffect(SOUND_BUTTON);
    if (id != 1 || mApp == nullptr)
        return;
    if (mKind != 3) {
        mApp->ChangeScreen(1, SCREEN_MAP, SCREEN_STAGE, 1);
        return;
    }
    const int mode = gGameMode;
    // Gets only the mode and no score, so it has to stay ahead of the reset below.
    const int32_t place = AddHighScore(mode);
    if (HasCurrentProfile() && IsModeIndex(mode)) {
        ResetProfileMode(gProfiles, gCurrentProfile, mode);
        gCurrentProfile->mModeStarted[mode] = 0;
    }
    // Places count from 1 and 0 means the score did not make the table: place 3 is passed on as
    // row 2 for the score screen to highlight.
    if (place != 0)
        mApp->ChangeScreen(1, SCREEN_SCORES, SCREEN_STAGE, place - 1);
    else
        mApp->ChangeScreen(1, SCREEN_MAIN_MENU, SCREEN_STAGE, -1);
}

} // namespace Kolvi
