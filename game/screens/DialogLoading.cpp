/*
 * Hides the start of a level behind a black veil, driven step by step from Update. The phase
 * global moves from fading in to fading out to done, and the result of StartLevel waits in
 * gLevelLoadOk until Complete chooses between the game and the main menu.
 */
#include "game/screens/DialogLoading.h"

#include "framework/app/KolviAppBase.h"
#include "framework/graphics/Graphics.h"
#include "game/foundation/EngineImageBase.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/ResourceHandles.h"
#include "game/play/Game.h"
#include "game/screens/ScreenHost.h"

namespace Kolvi {

uint8_t gLoadingDialogPhase = 2;
uint8_t gLevelLoadOk = 1;

namespace {

constexpr uint8_t kPhaseFadingIn = 1;
constexpr uint8_t kPhaseFadingOut = 0;
constexpr uint8_t kPhaseDone = 2;

Image* DialogImage(const ScreenHost* host)
{
    // Null until loading is complete; the constructor passes the result on as it is.
    if (host == nullptr || host->mSharedLayout == nullptr || !IsLoadingComplete())
        return nullptr;
    return host->mSharedLayout->GetImage("dlg");
}

} // namespace

void DrawDialogVeil(Graphics* g, ScreenHost* host, int alpha)
{
    const int width = host != nullptr ? host->Base().mWidth : 0;
    const int height = host != nullptr ? host->Base().mHeight : 0;
    g->SetColor(Color(0, 0, 0, alpha));
    // Reaches a window's size up and left of the dialog: for 640 by 480 it spans -640 to 660
    // across, enough for a dialog anywhere inside the window.
    g->FillRect(-width, -height, 2 * width + 20, 2 * height + 20);
}

CDialogLoading::CDialogLoading(const std::string& title, const std::string& message, ScreenHost* host, int oldScreen)
    : Dialog(DialogImage(host), DialogImage(host), DIALOG_LOADING, true, title, message, "", 0)
    , mOldScreen(oldScreen)
    , mHost(host)
{
    mContentInsets = Insets(24, 60, 24, 50);
    mSpaceAfterHeader = 30;
    SetHeaderFont(FONT_GENERAL_BLACK);
    SetLinesFont(FONT_GENERAL_BLACK);
    SetButtonFont(FONT_GENERAL);
    // Both globals outlive the dialog, so a new one has to set them back.
    gLoadingDialogPhase = kPhaseFadingIn;
    gLevelLoadOk = 1;
}

void CDialogLoading::Update()
{
    // At 4 a step the veil reaches 100 after 25 updates. The 26th starts the level and already
    // lightens to 96, the 50th reaches 0 and the 51st completes.
    if (mVeilAlpha < kVeilMax) {
        if (gLoadingDialogPhase == kPhaseFadingIn)
            mVeilAlpha += kVeilStep;
    } else if (gLoadingDialogPhase == kPhaseFadingIn) {
        // The window is at its darkest: the level is read now, in this tick.
        CGame* game = mHost != nullptr ? mHost->GetGame() : nullptr;
        if (game == nullptr || !game->StartLevel(gGameMode, false))
            gLevelLoadOk = 0;
        // Set after a failure too, so the veil lifts either way.
        gLoadingDialogPhase = kPhaseFadingOut;
    }

    if (gLoadingDialogPhase != kPhaseFadingOut) {
        Dialog::Update();
        return;
    }
    if (mVeilAlpha > 0) {
        mVeilAlpha -= kVeilStep;
        Dialog::Update();
        return;
    }
    Complete();
    // Later updates then pass both fading branches by, and Complete runs once.
    gLoadingDialogPhase = kPhaseDone;
    Dialog::Update();
}

void CDialogLoading::Complete()
{
    if (mHost == nullptr)
        return;
    const ScreenId old = static_cast<ScreenId>(mOldScreen);
    CGame* game = mHost->GetGame();
    if (gLevelLoadOk != 0 && game != nullptr) {
        // The game slides in from the right and stops in place.
        game->mSlideMode = SLIDE_LEFT;
        game->mStopAtZero = true;
        mHost->ChangeScreen(1, SCREEN_NONE, old, -1);
    } else {
        mHost->HideGame();
        mHost->ChangeScreen(1, SCREEN_MAIN_MENU, old, -1);
    }
    // Closes only while the application still knows this dialog under its id.
    if (mHost->Base().GetDialog(mId) == this)
        mHost->Base().CloseDialog(this);
}

void CDialogLoading::Draw(Graphics* g)
{
    // Drawn first, so the box stays bright above the veil.
    DrawDialogVeil(g, mHost, mVeilAlpha);
    Dialog::Draw(g);
}

void CDialogLoading::Resize(int x, int y, int width, int height)
{
    Dialog::Resize(x, y, width, height);
}

} // namespace Kolvi
