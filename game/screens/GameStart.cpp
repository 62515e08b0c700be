/*
 * Prepares menu screens and leads from them into the game. A new screen gets its buttons, its
 * slide and its pole sizes here. To start a game, ChangeToProfileStage first asks the host for the
 * stage art, then OpenGameWhenReady is called again and again until it returns true, at which
 * point the screen has been changed and a game track that was playing is fading out.
 */
#include "game/screens/GameStart.h"

#include "framework/app/KolviAppBase.h"
#include "framework/geometry/Color.h"
#include "framework/graphics/Image.h"
#include "framework/sound/MusicInterface.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/GameGlobals.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/ScreenHost.h"

namespace Kolvi {

namespace {

constexpr int kFirstGameTrack = 1;
constexpr int kLastGameTrack = 5;
constexpr double kGameTrackFadeOut = 0.02;

} // namespace

ButtonWidget* MakeScreenButton(int id, ButtonListener* listener, Image* face)
{
    auto* button = new ButtonWidget(id, listener);
    button->SetFont(FONT_GENERAL);
    button->SetColor(0, Color(255, 255, 255, 215));
    button->SetColor(1, Color(255, 255, 255));
    button->SetColor(2, Color(245, 245, 245));
    button->mFrameNoDraw = true;
    button->mButtonImage = face;
    button->mDoFinger = true;
    return button;
}

void StartScreenSlide(CBaseMenu& screen, GameContext& host, int slide)
{
    screen.mApp = &host;
    screen.mSlideWidth = host.GetWindowWidth();
    screen.mSlideMode = static_cast<SlideMode>(slide);
    screen.mStopAtZero = true;
    // The sign gives the side: in a window 800 wide SLIDE_LEFT starts at 1600 and SLIDE_RIGHT at
    // -1600. Other values leave mSlideX as it was.
    if (slide == SLIDE_LEFT)
        screen.mSlideX = 2 * screen.mSlideWidth;
    else if (slide == SLIDE_RIGHT)
        screen.mSlideX = -2 * screen.mSlideWidth;
}

void PlacePoles(CBaseMenu& screen, ScreenHost& host)
{
    screen.GetRect(screen.mPoleLeft, "stolb_left");
    screen.GetRect(screen.mPoleRight, "stolb_right");
    // The pass picks the pole picture within the stage. A missing profile counts as pass 0, and a
    // stage or pass outside the table leaves both poles 0 x 0.
    const PlayerProfile* profile = CurrentModeProfile();
    const int pass = profile != nullptr ? profile->mPass[gGameMode] : 0;
    const int stage = host.mStage;
    const Image* pole = nullptr;
    if (stage >= 0 && stage < kStageSlots && pass >= 0 && pass < kPoleSlots)
        pole = host.mStagePoles[stage][pass];
    const int width = pole != nullptr ? pole->GetWidth() : 0;
    const int height = pole != nullptr ? pole->GetHeight() : 0;
    screen.mPoleLeft.mWidth = screen.mPoleRight.mWidth = width;
    screen.mPoleLeft.mHeight = screen.mPoleRight.mHeight = height;
}

void ChangeToProfileStage(ScreenHost& host, int stageNumber)
{
    // Profile stages count from 1 and mStage from 0, so number 3 is compared with 2.
    if (stageNumber - 1 != host.mStage)
        host.ChangeStage(stageNumber - 1);
}

bool OpenGameWhenReady(ScreenHost& host, ScreenId from)
{
    const PlayerProfile* profile = CurrentModeProfile();
    const int wanted = profile != nullptr ? profile->mStage[gGameMode] - 1 : host.mStage;
    // Settled on another stage only after the wanted art failed to load.
    if (!host.IsStageReady(wanted) && !host.IsStageReady(host.mStage))
        return false;
    host.ChangeScreen(SLIDE_LEFT, SCREEN_GAME, from, -1);
    MusicInterface* music = host.Base().mMusicInterface;
    if (music == nullptr)
        return true;
    // Stops at the first track found playing, so at most one is faded.
    for (int track = kFirstGameTrack; track <= kLastGameTrack; ++track) {
        if (music->IsPlaying(track)) {
            music->FadeOut(track, false, kGameTrackFadeOut);
            break;
        }
    }
    return true;
}

} // namespace Kolvi
