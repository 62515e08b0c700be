#include "game/app/GameApp.h"

// The screen-table rows of the difficulty, continue, map and help screens.

namespace Kolvi {

void GameApp::FillStartRows() { }

void GameApp::StartFromMap() { }

} // namespace Kolvi
