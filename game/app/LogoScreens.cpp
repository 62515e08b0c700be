/*
 * Runs the two start-up logo screens as countdowns driven by Update. The company logo waits for
 * the loading flag, lifts the shared fade veil and changes to the game logo, which in turn changes
 * to the main menu.
 */
#include "game/app/LogoScreens.h"

#include "framework/graphics/Graphics.h"
#include "framework/sound/MusicInterface.h"
#include "game/app/GameApp.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/ResourceHandles.h"
#include "game/foundation/ScreenFade.h"

namespace Kolvi {

int32_t gLogoHoldTicks = 100;
uint8_t gMenuMusicStarted = 0;

namespace {

constexpr int32_t kLogoHold = 100;
constexpr double kMenuMusicFadeIn = 0.02;

void AnimateLayout(CBaseMenu& screen)
{
    if (screen.mLayout != nullptr)
        screen.mLayout->Animate(&screen);
}

} // namespace

CLoadingMenu::CLoadingMenu(GameApp* app, const char* tableName)
    : mGameApp(app)
{
    mApp = app;
    mSlideMode = SLIDE_NONE;
    mSlideX = 0;
    mSlideWidth = app->mWidth;
    // The window starts black; the logo fades in over the veil.
    gFadeAlpha = 255;
    gFadeState = FADE_HOLD;
    CreateLayout(tableName);
    mLogoImage = GetImage("comp_logo");
    GetRect(mLogoRect, "comp_logo");
    mLogoAlpha = 0;
}

CLoadingMenu::~CLoadingMenu()
{
    mLogoImage = nullptr;
}

void CLoadingMenu::Update()
{
    AnimateLayout(*this);
    const bool loaded = IsLoadingCompleteLogo();
    // With loading already complete this takes 255 updates of fade-in, 100 of hold, one that
    // starts lifting the veil and refills the hold, 100 more, and one that changes the screen: 457
    // in all. The second hold is told from the first by gFadeState having left FADE_HOLD.
    if (mLogoAlpha < 255 && !mDone) {
        ++mLogoAlpha;
    } else if (gLogoHoldTicks > 0) {
        // Before loading is complete the logo simply stays.
        if (loaded && !mDone)
            --gLogoHoldTicks;
    } else if (gFadeState == FADE_HOLD && loaded && !mDone) {
        gFadeState = FADE_LIGHTEN;
        gFadeAlpha = 255;
        gLogoHoldTicks = kLogoHold;
    } else if (loaded && !mDone) {
        // Set before the change, so that a further update of this screen cannot request it again.
        mDone = true;
        mGameApp->ChangeScreen(SLIDE_LEFT, SCREEN_GAME_LOGO, SCREEN_COMPANY_LOGO, -1);
    }
    CBaseMenu::Update();
    MarkDirty();
}

void CLoadingMenu::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    if (mLogoImage == nullptr)
        return;
    g->SetColor(Color(255, 255, 255, mLogoAlpha));
    g->SetColorizeImages(true);
    g->DrawImage(mLogoImage, mLogoRect.mX + mSlideX, mLogoRect.mY);
    // Left on, the colouring would carry over to later images drawn with the same Graphics.
    g->SetColorizeImages(false);
}

CLoadingMenuGame::CLoadingMenuGame(GameApp* app, int slide, const char* tableName)
    : mGameApp(app)
{
    mApp = app;
    mSlideMode = static_cast<SlideMode>(slide);
    mStopAtZero = true;
    mSlideWidth = app->mWidth;
    // At a width of 800 the screen starts at 1600 or -1600; Update holds the countdown until
    // mSlideX is 0.
    if (slide == SLIDE_LEFT)
        mSlideX = 2 * mSlideWidth;
    else if (slide == SLIDE_RIGHT)
        mSlideX = -2 * mSlideWidth;
    CreateLayout(tableName);
    mLogoImage = GetImage("logo_game");
    GetRect(mLogoRect, "logo_game");
    mDone = false;
    mCountdown = 200;
}

CLoadingMenuGame::~CLoadingMenuGame()
{
    mLogoImage = nullptr;
}

void CLoadingMenuGame::Update()
{
    AnimateLayout(*this);
    if (mSlideX == 0 && mCountdown > 0 && !mDone) {
        --mCountdown;
    } else if (mSlideX == 0 && IsLoadingComplete() && mCountdown == 0 && !mDone) {
        mDone = true;
        mGameApp->ChangeScreen(SLIDE_LEFT, SCREEN_MAIN_MENU, SCREEN_GAME_LOGO, -1);
    }
    // Independent of the countdown, so the music can start while the logo is still sliding.
    if (gMenuMusicStarted == 0 && !mGameApp->IsSoundPlaying(SOUND_START_GAME)) {
        gMenuMusicStarted = 1;
        // The last argument turns looping off, so false repeats the track.
        mGameApp->mMusicInterface->FadeIn(0, 0, kMenuMusicFadeIn, false);
    }
    CBaseMenu::Update();
    MarkDirty();
}

void CLoadingMenuGame::Draw(Graphics* g)
{
    CBaseMenu::Draw(g);
    if (mLogoImage != nullptr)
        g->DrawImage(mLogoImage, mLogoRect.mX + mSlideX, mLogoRect.mY);
}

} // namespace Kolvi
