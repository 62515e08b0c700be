/*
 * Relays mouse positions and cursor drawing to the game through global function pointers.
 */
#include "framework/app/GameCursor.h"

namespace Kolvi {

GameCursorPosFunc gSetGameCursorPos = nullptr;

void SetGameCursorPos(int x, int y)
{
    if (gSetGameCursorPos != nullptr)
        gSetGameCursorPos(x, y);
}

void DrawGameCursor(Graphics* g)
{
    // Unlike gSetGameCursorPos, this pointer is not defined here.
    if (gDrawGameCursor != nullptr)
        gDrawGameCursor(g);
}

} // namespace Kolvi
