#include "framework/widgets/GameCursor.h"

namespace Kolvi {

namespace {
// Main thread only, like the calls that use it.
GameCursorHooks& Hooks()
{
    static GameCursorHooks hooks;
    return hooks;
}
} // namespace

void InstallGameCursorHooks(GameCursorHooks hooks)
{
    Hooks() = std::move(hooks);
}

void RemoveGameCursorHooks()
{
    Hooks() = GameCursorHooks();
}

void SetGameCursorPos(int x, int y)
{
    if (Hooks().mSetPos)
        Hooks().mSetPos(x, y);
}

void DrawGameCursor(Graphics* g)
{
    if (Hooks().mDraw)
        Hooks().mDraw(g);
}

} // namespace Kolvi
