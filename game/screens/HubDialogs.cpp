#include "game/screens/HubDialogs.h"

#include "game/foundation/BaseMenu.h"
#include "game/screens/ScreenHost.h"
#include "game/screens/ScreenSetup.h"

namespace Kolvi {

// The game's dialogs are not built yet: nothing opens.

void OpenNameDialog(CBaseMenu&, ScreenHost&) { }

void OpenExitDialog(CBaseMenu&, ScreenHost&) { }

void OpenQuitDialog(CBaseMenu&, ScreenHost&) { }

void OpenClearScoreDialog(CBaseMenu&, ScreenHost&, int) { }

void OpenDeleteDialog(CBaseMenu&, ScreenHost&) { }

} // namespace Kolvi
