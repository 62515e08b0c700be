#pragma once

#include "game/foundation/VornPainter.h"
#include "tools/datagen/Canvas.h"

#include <string>

namespace Kolvi::Datagen {

struct CatalogueEntry;

// One cel of an image being painted: its box on the canvas and its place in
// the animation.
struct Cel {
    Canvas& mCanvas;
    int mX;
    int mY;
    int mWidth;
    int mHeight;
    int mIndex; // cel number: row of a strip, or column of a sheet
    int mCount;

    float CentreX() const { return mX + mWidth * 0.5f; }
    float CentreY() const { return mY + mHeight * 0.5f; }
    // The animation's progress, 0 for the first cel, below 1 for the last.
    float Phase() const { return mCount > 0 ? static_cast<float>(mIndex) / mCount : 0.0f; }
};

// The whole image of a catalogue entry, every cel painted.
Canvas PaintImage(const CatalogueEntry& entry);

// Painters by family; each paints one cel.
void PaintVorn(Cel& cel, const CatalogueEntry& entry);
void PaintKind(Cel& cel, const CatalogueEntry& entry);
void PaintPlay(Cel& cel, const CatalogueEntry& entry);
void PaintScreen(Cel& cel, const CatalogueEntry& entry);
void PaintPicture(Cel& cel, const CatalogueEntry& entry);

// A piece-kind symbol centred on (cx, cy) in a box of the given size; phase
// 0..1 animates it.
void DrawKindSymbol(Canvas& canvas, float cx, float cy, float size, int kind, float phase);

} // namespace Kolvi::Datagen
