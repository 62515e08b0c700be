#include "game/screens/ScreenSetup.h"

#include "game/screens/GameStart.h"
#include "game/screens/ScreenHost.h"

namespace Kolvi {

void LoadScreenPoles(CBaseMenu& screen, ScreenHost& host)
{
    screen.GetRect(screen.mPoleLeft, "stolb_left");
    screen.GetRect(screen.mPoleRight, "stolb_right");
    SizePolesToStage(screen, host);
}

const char* TextOrEmpty(CBaseMenu& screen, const char* key)
{
    const char* text = screen.GetText(key);
    return text != nullptr ? text : "";
}

} // namespace Kolvi
