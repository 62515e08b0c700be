#include "game/app/GameApp.h"

// The screen-table rows of the main menu, options, in-game menu, high scores, player list and credits.

namespace Kolvi {

void GameApp::FillHubRows() { }

void GameApp::RefreshPlayerList() { }

void GameApp::RefreshWelcome() { }

void GameApp::RefreshScores(int) { }

} // namespace Kolvi
