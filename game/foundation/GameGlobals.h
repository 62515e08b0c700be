#pragma once

#include <atomic>
#include <cstdint>

namespace Kolvi {

class Image;
struct PlayerProfile;

constexpr int kCursorKinds = 14; // 0-7 piece colours, 8 bomb ... 13 triple rocket

// Set once, last, by the loading thread when everything it loads is ready.
// The shared layout, the game's image table, the cursor images and the font
// and sound handles are written by that thread: the main thread reads none
// of them before IsLoadingComplete() is true.
extern std::atomic<bool> gLoadingComplete;

// Acquire load of gLoadingComplete.
inline bool IsLoadingComplete()
{
    return gLoadingComplete.load(std::memory_order_acquire);
}
// Release store: publishes everything written before it.
inline void MarkLoadingComplete()
{
    gLoadingComplete.store(true, std::memory_order_release);
}

// The current GameMode.
extern int gGameMode;
// The current profile (gCurrentProfile); null while there is none.
PlayerProfile* CurrentProfile();
// The current profile while gGameMode is a mode its per-mode arrays hold;
// null otherwise.
PlayerProfile* CurrentModeProfile();
// The current cursor kind, 0 to 13 (3 at start).
extern int gCursorKind;
// The software cursor's image per kind, from the shared layout; null when
// missing.
extern Image* gCursorImages[kCursorKinds];
// Set while the mouse is outside the client area.
extern uint8_t gCursorOutside;

} // namespace Kolvi
