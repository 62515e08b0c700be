/*
 * Holds steps the menu screens share: starting the slide and layout, sizing the poles, detaching a
 * single button and mapping Enter to it.
 */
#include "game/screens/MenuCommon.h"

#include "framework/geometry/Color.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/graphics/Image.h"
#include "game/foundation/BaseMenu.h"
#include "game/foundation/GameContext.h"
#include "game/foundation/ResourceHandles.h"

namespace Kolvi {

void BeginMenuScreen(CBaseMenu& screen, GameContext* app, int slide, const char* tableName)
{
    if (app != nullptr) {
        StartScreenSlide(screen, *app, slide);
    } else {
        // Without an application there is no width to slide over.
        screen.mApp = nullptr;
        screen.mSlideMode = static_cast<SlideMode>(slide);
        screen.mStopAtZero = true;
    }
    screen.CreateLayout(tableName);
}

void PlacePassPoles(CBaseMenu& screen, int pass)
{
    screen.GetRect(screen.mPoleLeft, "stolb_left");
    screen.GetRect(screen.mPoleRight, "stolb_right");
    GameContext* app = screen.mApp;
    // Both indexes into mStagePoles are checked before use, as is the application, which
    // BeginMenuScreen may have left null.
    if (app == nullptr || pass < 0 || pass >= kPoleSlots || app->mStage < 0 || app->mStage >= kStageSlots)
        return;
    const Image* pole = app->mStagePoles[app->mStage][pass];
    if (pole == nullptr)
        return;
    for (LayoutRect* rect : { &screen.mPoleLeft, &screen.mPoleRight }) {
        rect->mWidth = pole->GetWidth();
        rect->mHeight = pole->GetHeight();
    }
}

void DetachScreenAndButton(CBaseMenu& screen, WidgetManager* manager, ButtonWidget* button)
{
    // The qualified name bypasses virtual dispatch. Screens call this from their own
    // DetachedFromManager, so a virtual call would come straight back here and never end.
    screen.CBaseMenu::DetachedFromManager(manager);
    if (button != nullptr && manager != nullptr)
        manager->RemoveWidget(button);
}

bool EnterReleasesButton(ButtonListener& listener, char c, int buttonId)
{
    if (c != 13)
        return false;
    // Calls the listener directly, so the button's own disabled state isn't consulted; the
    // listener must do its own checks.
    listener.ButtonReleased(buttonId);
    return true;
}

} // namespace Kolvi
