#include "game/screens/ScreenSetup.h"

#include "framework/graphics/Image.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/Profiles.h"
#include "game/foundation/ResourceHandles.h"
#include "game/screens/ScreenHost.h"

namespace Kolvi {

void StartScreenSlide(CBaseMenu& screen, ScreenHost* host, int slide)
{
    screen.mApp = host;
    screen.mSlideWidth = host != nullptr ? host->GetWindowWidth() : 0;
    screen.mSlideMode = static_cast<SlideMode>(slide);
    screen.mStopAtZero = true;
    if (slide == SLIDE_LEFT)
        screen.mSlideX = 2 * screen.mSlideWidth;
    else if (slide == SLIDE_RIGHT)
        screen.mSlideX = -2 * screen.mSlideWidth;
}

int ScreenPolePass(CBaseMenu& screen)
{
    if (screen.mApp == nullptr)
        return 0;
    PlayerProfile* profile = screen.mApp->GetCurrentProfile();
    const int mode = screen.mApp->GetGameMode();
    if (profile == nullptr || mode < 0 || mode >= kModeCount)
        return 0;
    return profile->mPass[mode];
}

void LoadScreenPoles(CBaseMenu& screen)
{
    screen.GetRect(screen.mPoleLeft, "stolb_left");
    screen.GetRect(screen.mPoleRight, "stolb_right");
    if (screen.mApp == nullptr)
        return;
    const int stage = screen.mApp->mStage;
    const int pass = ScreenPolePass(screen);
    // A pass read from a damaged profile names no image.
    if (stage < 0 || stage >= kStageSlots || pass < 0 || pass >= kPoleSlots)
        return;
    Image* pole = screen.mApp->mStagePoles[stage][pass];
    if (pole == nullptr)
        return;
    for (LayoutRect* rect : { &screen.mPoleLeft, &screen.mPoleRight }) {
        rect->mWidth = pole->GetWidth();
        rect->mHeight = pole->GetHeight();
    }
}

const char* TextOrEmpty(CBaseMenu& screen, const char* key)
{
    const char* text = screen.GetText(key);
    return text != nullptr ? text : "";
}

ButtonWidget* MakeMenuButton(int id, ButtonListener* listener, Image* face)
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

} // namespace Kolvi
