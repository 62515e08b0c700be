#pragma once

#include "tools/datagen/Canvas.h"

namespace Kolvi::Datagen {

// The landscape of each stage, one theme apiece: 0 meadow, 1 lake, 2 forest,
// 3 beach, 4 snowy mountains.

// Layer 0: the sky with its clouds and light, and the far shapes.
Canvas PaintSky(int stage, int width, int height);
// Layer 1: the middle distance, a tile that joins its copies (hills and
// trees), or the water of the lake and beach stages.
Canvas PaintMiddle(int stage, int width, int height);
// Layer 2: the near ground and foliage, a tile that joins its copies.
Canvas PaintFront(int stage, int width, int height);
// The pole of a pass (0 to 4), its post between x 25 and 75; later passes
// carry more ornament.
Canvas PaintPole(int stage, int pass, int width, int height);
// The palm images; the rotated ones turn about their centre.
Canvas PaintPalm(int stage, const char* name, int width, int height);

// The stage's accent colour (its sun, its track's second colour).
uint32_t StageAccent(int stage);

} // namespace Kolvi::Datagen
