/*
 * Sets up and tears down the level screen and decides when it takes input. The constructor
 * collects rectangles, images and texts and resets the level statistics; the menu button exists
 * only once the screen is attached to a widget manager. Leaving for the menu or the next level
 * turns input off before asking the application to change screens, and IsPlaying reports that to
 * the play code.
 */
#include "game/play/Game.h"

#include "framework/graphics/Image.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/PlayGlobals.h"

namespace Kolvi {

CGame::CGame(GameContext* app, int32_t, const char* tableName)
    : mGun(*this)
{
    mApp = app;
    mSlideWidth = app != nullptr ? app->GetWindowWidth() : 0;
    mSlideX = mSlideWidth * 2;
    mStopAtZero = true;
    mInputOn = false;
    gGameMouseX = 400;
    gGameMouseY = 300;

    CreateLayout(tableName);

    GetRect(mPoleLeft, "stolb_left");
    GetRect(mPoleRight, "stolb_right");
    GetSharedRect(mStatLeftRect, "stat_left");
    GetSharedRect(mStatRightRect, "stat_right");
    GetSharedRect(mProgressRect, "progr_game");
    GetSharedRect(mProgressFullRect, "progr_final");
    mStatLeftImage = GetSharedImage("stat_left");
    mStatRightImage = GetSharedImage("stat_right");
    mProgressImage = GetSharedImage("progr_game");
    mProgressFullImage = GetSharedImage("progr_final");
    mFinalTargetImage = GetSharedImage("final_target");
    mFinalEyeImage = GetSharedImage("final_eye");
    mEyeAlarmImage = GetSharedImage("eye_alarm");
    mMenuButtonImage = GetSharedImage("btn_menu");
    GetRect(mMenuRect, "menu");

    // These sizes replace whatever the layout gave. The height comes from the pole image for the
    // stage and the profile's pass, and stays 0 without an application, with an index out of range
    // or with no image in that place.
    mPoleLeft.mWidth = 101;
    mPoleRight.mWidth = 101;
    int32_t poleHeight = 0;
    if (app != nullptr) {
        const PlayerProfile* profile = CurrentModeProfile();
        const int stage = app->mStage;
        const int pass = profile != nullptr ? profile->mPass[gGameMode] : 0;
        if (stage >= 0 && stage < kStageSlots && pass >= 0 && pass < kPoleSlots
            && app->mStagePoles[stage][pass] != nullptr)
            poleHeight = app->mStagePoles[stage][pass]->GetHeight();
    }
    mPoleLeft.mHeight = poleHeight;
    mPoleRight.mHeight = poleHeight;

    gTotalScore = gStatShots = gStatCoins = gStatGems = 0;
    gStatBestCombo = gStatChainRecord = gStatLostShots = gStatLongestRun = 0;

    mPauseText = GetText("pause");
    GetRect(mStageRect, "stage");
    GetRect(mGoldRect, "gold");
    GetRect(mLivesRect, "lives");
    GetRect(mScoresRect, "scores");
    mOverlayAlpha = 0;
}

CGame::~CGame()
{
    // The images belong to the shared layout, so their pointers are only dropped; the button is
    // owned and deleted.
    mStatLeftImage = mStatRightImage = mProgressImage = mProgressFullImage = mMenuButtonImage = nullptr;
    delete mMenuButton;
    mMenuButton = nullptr;
    // Another game may already be the current one, and its pointer must stay.
    if (gCurrentGame == this)
        gCurrentGame = nullptr;
}

void CGame::AttachedToManager(WidgetManager* manager)
{
    CBaseMenu::AttachedToManager(manager);
    // Id 0 is the one ButtonReleased acts on, and this screen is the listener.
    mMenuButton = new ButtonWidget(0, this);
    mMenuButton->SetFont(FONT_GENERAL);
    mMenuButton->SetColor(0, Color(255, 255, 255, 215));
    mMenuButton->SetColor(1, Color(255, 255, 255));
    mMenuButton->SetColor(2, Color(245, 245, 245));
    mMenuButton->mFrameNoDraw = true;
    mMenuButton->mButtonImage = mMenuButtonImage;
    mMenuButton->mTextOffsetY = -3;
    mMenuButton->mDoFinger = true;
    manager->AddWidget(mMenuButton);
    SetupButton(mMenuButton, mMenuRect, "menu", FONT_GENERAL, "menu");
    mFrozen = false;
}

void CGame::DetachedFromManager(WidgetManager* manager)
{
    CBaseMenu::DetachedFromManager(manager);
    // The manager only lets go of the button here; the destructor deletes it, so detaching has to
    // come first.
    if (mMenuButton != nullptr)
        manager->RemoveWidget(mMenuButton);
}

void CGame::ButtonReleased(int id)
{
    // During the intro, win and lose phases a click is ignored, without even the button sound.
    if (mLoseTimer.IsRunning() || mIntroTimer.IsRunning() || mWinTimer.IsRunning())
        return;
    if (mApp != nullptr)
        mApp->PlaySoundEffect(SOUND_BUTTON);
    if (id != 0)
        return;
    gCursorKind = 3;
    mInputOn = false;
    mSlideMode = SLIDE_RIGHT;
    mStopAtFar = true;
    if (mApp == nullptr)
        return;
    mApp->ChangeScreen(2, SCREEN_GAME_MENU, SCREEN_NONE, -1);
    // A landscape pan is started only when the landscape is not already busy.
    if (!mApp->IsLandscapeBusy())
        mApp->StartLandscapePan(2, 2);
}

void CGame::GoToNextLevel()
{
    gCursorKind = 3;
    mInputOn = false;
    if (mApp != nullptr)
        mApp->ChangeScreen(1, SCREEN_NEXT_LEVEL, SCREEN_GAME, -1);
}

bool CGame::IntroRan(uint32_t ticks) const
{
    // Elapsed time is duration minus remaining: 1000 with 700 left gives 300, which passes a test
    // for 250. A timer with both at 0 has run 0 ticks and fails it.
    return static_cast<uint32_t>(mIntroTimer.mDuration - mIntroTimer.mRemaining) >= ticks;
}

bool CGame::IsPlaying() const
{
    return !mLost && mInputOn && IntroRan(250);
}

} // namespace Kolvi
