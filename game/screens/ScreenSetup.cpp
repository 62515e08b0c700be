/*
 * Small helpers the menu screens share for looking up texts that may be missing and for placing
 * buttons that move with a sliding screen.
 */
#include "game/screens/ScreenSetup.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/screens/GameStart.h"
#include "game/screens/ScreenHost.h"

namespace Kolvi {

const char* TextOrEmpty(CBaseMenu& screen, const char* key)
{
    const char* text = screen.GetText(key);
    return text != nullptr ? text : "";
}

void PlaceMenuButton(ButtonWidget* button, const LayoutRect& rect, int slideX, const LayoutRect& buttonRect)
{
    if (button == nullptr)
        return;
    // With a shared picture 300 wide the button is 100 wide, whatever width its own rectangle has.
    if (button->mButtonImage != nullptr)
        button->Resize(rect.mX + slideX, rect.mY, buttonRect.mWidth / 3, buttonRect.mHeight);
    else
        button->Resize(rect.mX + slideX, rect.mY, rect.mWidth, rect.mHeight);
}

} // namespace Kolvi
