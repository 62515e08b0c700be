/*
 * Builds a whole catalogue picture by walking its grid of cels and having each one painted in
 * place. PaintImage makes the canvas and describes each cel, then PaintCel picks the family of
 * painters by the entry's art kind. The painters draw straight into that one canvas through the
 * reference held in Cel.
 */
#include "tools/datagen/Painting.h"

#include "tools/datagen/Catalogue.h"

namespace Kolvi::Datagen {

namespace {

void PaintCel(Cel& cel, const CatalogueEntry& entry)
{
    switch (entry.mArt) {
    case Art::NONE:
        return;
    case Art::VORN_BODY:
    case Art::VORN_ROLL:
    case Art::VORN_CRAZY:
    case Art::VORN_FLIGHT:
    case Art::VORN_TURN:
    case Art::VORN_TURNED:
    case Art::VORN_DOZE:
    case Art::VORN_SLEEP:
    case Art::VORN_HIT:
    case Art::VORN_FLY_SMALL:
    case Art::VORN_FLY:
    case Art::VORN_TUMBLE:
    case Art::VORN_YAWN:
    case Art::VORN_CHEER:
    case Art::VORN_SWAY:
    case Art::VORN_HAPPY:
    case Art::VORN_WALK:
    case Art::VORN_SAD:
    case Art::VORN_FINAL:
        PaintVorn(cel, entry);
        return;
    case Art::KIND_BADGE:
    case Art::KIND_SHOT:
    case Art::KIND_GUN_LOOK:
    case Art::BONUS_RING:
    case Art::AIM_DOT:
        PaintKind(cel, entry);
        return;
    case Art::COIN:
    case Art::GEM:
    case Art::GLOW:
    case Art::SPARK:
    case Art::DUST:
    case Art::SPLASH:
    case Art::PETAL:
    case Art::CLOUDS:
    case Art::GUN:
    case Art::GUN_CARRIAGE:
    case Art::RACK_TILE:
    case Art::RACK_LINK:
    case Art::GLOSS:
    case Art::DEFLECTOR:
    case Art::DEFLECTOR_ARROW:
    case Art::EYE_MARKER:
    case Art::EYE_BLINK:
    case Art::PUPIL:
    case Art::CURSOR:
    case Art::WATER_SPRITE:
    case Art::WATER_BAND:
    case Art::ISLAND:
    case Art::PROGRESS:
    case Art::HUD_PANEL:
        PaintPlay(cel, entry);
        return;
    // Kinds not listed above go to PaintScreen, which leaves the cel untouched if it has no case
    // either, so a new kind of another family has to be listed here as well.
    default:
        PaintScreen(cel, entry);
        return;
    }
}

} // namespace

Canvas PaintImage(const CatalogueEntry& entry)
{
    Canvas canvas(entry.mImageWidth, entry.mImageHeight);
    const int rows = entry.CelRows();
    const int columns = entry.mCelColumns;
    const int width = entry.CelWidth();
    const int height = entry.CelHeight();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // With more than one row the row is the cel number, and cels side by side share it: 4
            // rows of 3 columns give indexes 0 to 3 and a count of 4. A single row counts its
            // columns instead.
            Cel cel { canvas, column * width, row * height, width, height, rows > 1 ? row : column,
                rows > 1 ? rows : columns };
            PaintCel(cel, entry);
        }
    return canvas;
}

} // namespace Kolvi::Datagen
