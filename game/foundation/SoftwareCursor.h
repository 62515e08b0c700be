#pragma once

#include <cstdint>

namespace Kolvi {

class Graphics;

// The game's own cursor, drawn over every frame while the custom-cursor
// option is on. The application calls the two functions below when the
// framework asks it to move or draw the game's cursor.

// The last mouse position in client coordinates.
extern int32_t gMouseX;
extern int32_t gMouseY;
// The cel of an animated cursor (kinds 8 and above).
extern int32_t gCursorFrame;

// Stores the mouse position.
void SetSoftwareCursorPos(int x, int y);
// The image of gCursorKind with its hot spot at the mouse: kinds 0-7 whole,
// kinds 8 and above cel gCursorFrame. Nothing with the option off, the mouse
// outside, before loading is complete or without an image.
void DrawSoftwareCursor(Graphics* g);
// One tick of the animated cursor on the caller's update count: the next cel
// every 20 ticks, back to 0 after the image's last row.
void StepCursorFrame(int updateCount);

} // namespace Kolvi
