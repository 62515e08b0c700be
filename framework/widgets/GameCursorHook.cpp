/*
 * Defines the one shared cursor-drawing pointer, null until a function is installed.
 */
#include "framework/widgets/GameCursorHook.h"

namespace Kolvi {

GameCursorDrawFunc gDrawGameCursor = nullptr;

} // namespace Kolvi
