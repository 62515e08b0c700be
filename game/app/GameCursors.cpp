#include "game/app/GameApp.h"
#include "game/foundation/GameOptions.h"
#include "game/foundation/SoftwareCursor.h"
#include "platform/CursorFile.h"
#include "platform/Platform.h"

#include <cstdio>

// The cursor per cursor kind, which one the system shows, and the game's own
// cursor drawn over the frame.

namespace Kolvi {

Cursor* gWindowsCursors[kCursorKinds] = {};

namespace {

constexpr int kColourCursors = 8; // kinds 0-7 fall back to the arrow
constexpr const char* kNamedCursorFiles[kCursorKinds - kColourCursors] = { "cur_bomb", "cur_ninja", "cur_rainbow",
    "cur_rock", "cur_rock_b", "cur_tripple" };

std::string CursorPath(int kind)
{
    char path[80];
    if (kind < kColourCursors)
        std::snprintf(path, sizeof(path), "data/images/interface/cursors/%d.cur", kind);
    else
        std::snprintf(
            path, sizeof(path), "data/images/interface/cursors/%s.cur", kNamedCursorFiles[kind - kColourCursors]);
    return path;
}

} // namespace

void GameApp::LoadCursors()
{
    WindowSystem& windows = GetPlatform().GetWindows();
    for (int kind = 0; kind < kCursorKinds; ++kind) {
        // A missing or unusable file, or one the system cannot show, counts
        // as missing.
        mCursorFiles[kind] = CreateCursorFromFile(windows, CursorPath(kind));
        gWindowsCursors[kind] = mCursorFiles[kind].get();
        if (gWindowsCursors[kind] == nullptr && kind < kColourCursors)
            gWindowsCursors[kind] = GetSystemCursor(SYSTEM_CURSOR_ARROW);
    }
}

void GameApp::ApplyCursor()
{
    WindowSystem& windows = GetPlatform().GetWindows();
    Cursor* kindCursor = gCursorKind >= 0 && gCursorKind < kCursorKinds ? gWindowsCursors[gCursorKind] : nullptr;
    // The cursor numbers widgets ask for (hand, text) are not consulted.
    const PlatformPoint mouse = windows.GetLastMousePosition();
    const bool inside = mMouseIn && mouse.mX >= 0 && mouse.mY >= 0 && mouse.mX < mWidth && mouse.mY < mHeight;
    if (inside) {
        gCursorOutside = 0;
        // With the custom cursor on the game draws its own.
        windows.SetCursor(gOptionCustomCursor != 0 ? nullptr : kindCursor);
    } else {
        windows.SetCursor(kindCursor);
        gCursorOutside = 1;
    }
}

void GameApp::SetGameCursorPos(int x, int y)
{
    if (mGameCursorOn)
        SetSoftwareCursorPos(x, y);
}

void GameApp::DrawGameCursor(Graphics* g)
{
    if (mGameCursorOn)
        DrawSoftwareCursor(g);
}

} // namespace Kolvi
