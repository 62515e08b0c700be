#pragma once

#include "framework/widgets/GameCursorHook.h"

namespace Kolvi {

class Graphics;

// The game keeps its own record of the mouse position. The framework cannot
// see the game, so the game installs its function at start (and its cursor
// drawing in gDrawGameCursor); until then the calls do nothing.
using GameCursorPosFunc = void (*)(int x, int y);
extern GameCursorPosFunc gSetGameCursorPos;

// Called for every queued mouse message, right after the widget manager's
// MouseMove, with the position in client coordinates of the main window.
void SetGameCursorPos(int x, int y);
// Draws the game's software cursor into g (a copy of the screen Graphics);
// the widget manager calls it once per drawn frame.
void DrawGameCursor(Graphics* g);

} // namespace Kolvi
