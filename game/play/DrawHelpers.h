#pragma once

#include "framework/graphics/Graphics.h"
#include "game/foundation/GameImages.h"
#include "game/play/PlayGlobals.h"

#include <cstdint>

namespace Kolvi {

struct Piece;

// The running screen's slide offset, 0 without a running screen.
int32_t DrawSlideX();
// The kind image of a PieceKind (or of kind + 8 for a special's gun look);
// null outside the table.
Image* KindImage(int32_t kind);
// One look of a colour's images (colours 0-7) or of an index's (0-8, the
// final piece included); null outside.
Image* ColourImage(Image* VornColourImages::*look, uint32_t colour);
Image* IndexImage(Image* VornIndexImages::*look, uint32_t index);
// The track point under the piece when its integer position is an index
// below the track's point count minus 1; null otherwise.
const TrackPointAngle* PiecePoint(const Piece& piece);
// Cel row row of a one-column strip with its centre at (cx, cy), unrotated,
// on whole pixels.
void DrawCelCentred(Graphics& g, Image* image, float cx, float cy, int32_t row);
// The row when the strip has it, else 0 (a kind image drawn with another
// kind's animation frame).
int32_t RowIn(const Image* image, int32_t row);
// Images drawn modulated by the colour between the two calls.
void BeginColourised(Graphics& g, const Color& colour);
void EndColourised(Graphics& g);

} // namespace Kolvi
