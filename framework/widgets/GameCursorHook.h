#pragma once

namespace Kolvi {

class Graphics;

// The game draws its own software cursor on top of every frame in which some
// top-level widget was drawn. The game installs its drawing function here at
// start; until then nothing is drawn.
using GameCursorDrawFunc = void (*)(Graphics* g);
extern GameCursorDrawFunc gDrawGameCursor;

} // namespace Kolvi
