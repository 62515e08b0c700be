#pragma once

#include <functional>

namespace Kolvi {

class Graphics;

// The game keeps its own record of the mouse and draws its own software
// cursor on top of every frame. The framework cannot see the game, so the
// game installs the two functions at start; until then both calls do nothing.
struct GameCursorHooks {
    // The mouse position in client coordinates of the main window.
    std::function<void(int x, int y)> mSetPos;
    // Draws the cursor into a copy of the screen Graphics.
    std::function<void(Graphics* g)> mDraw;
};

void InstallGameCursorHooks(GameCursorHooks hooks);
void RemoveGameCursorHooks();

// Called for every queued mouse message, right after the widget manager's
// MouseMove.
void SetGameCursorPos(int x, int y);
// Called once per drawn frame, after the dirty top-level widgets and before
// the queued overlays.
void DrawGameCursor(Graphics* g);

} // namespace Kolvi
