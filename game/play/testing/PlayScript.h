#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi {

class CGame;

// One input event of a script, given to the game before the update it
// belongs to.
struct ScriptEvent {
    enum Kind { MOVE, DRAG, DOWN, UP, WHEEL, KEY, FREEZE, THAW };
    int32_t mUpdate = 0; // delivered before this update (1 is the first)
    Kind mKind = MOVE;
    int32_t mX = 0;
    int32_t mY = 0;
    int32_t mValue = 0; // click count, wheel delta or character code
};

// Reads a script: lines "update kind arguments", blank lines and lines
// starting with '#' skipped. Kinds: "move x y", "drag x y", "down x y clicks",
// "up x y clicks", "wheel delta", "key c" (one character, or "#n" for the
// code n), "freeze", "thaw". False with "line n: reason" in error on the first
// bad line.
bool ParseScript(const std::string& text, std::vector<ScriptEvent>& events, std::string& error);

// Hands the event to the game as the widget tree would.
void DeliverEvent(CGame& game, const ScriptEvent& event);

} // namespace Kolvi
