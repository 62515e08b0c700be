#include "game/app/GameApp.h"

// The screen-table rows of the level statistics and stage complete screens.

namespace Kolvi {

void GameApp::FillResultRows() { }

} // namespace Kolvi
