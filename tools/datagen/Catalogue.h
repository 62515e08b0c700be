#pragma once

#include "game/foundation/DataRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kolvi::Datagen {

// How an image of the catalogue is painted; Param and Text refine it.
enum class Art : uint8_t {
    NONE,
    // The vorns; param is the colour 0 to 7, 8 for the final piece.
    VORN_BODY, VORN_ROLL, VORN_CRAZY, VORN_FLIGHT, VORN_TURN, VORN_TURNED, VORN_DOZE, VORN_SLEEP, VORN_HIT,
    VORN_FLY_SMALL, VORN_FLY, VORN_TUMBLE, VORN_YAWN, VORN_CHEER, VORN_SWAY, VORN_HAPPY, VORN_WALK, VORN_SAD,
    VORN_FINAL,
    // Piece kinds; param is the kind.
    KIND_BADGE, KIND_SHOT, KIND_GUN_LOOK, BONUS_RING, AIM_DOT,
    // Play objects.
    COIN, GEM, GLOW, SPARK, DUST, SPLASH, PETAL, CLOUDS, GUN, GUN_CARRIAGE, RACK_TILE, RACK_LINK, GLOSS,
    DEFLECTOR, DEFLECTOR_ARROW, EYE_MARKER, EYE_BLINK, PUPIL, CURSOR, WATER_SPRITE, WATER_BAND, ISLAND,
    PROGRESS, HUD_PANEL,
    // Screens; text, when given, is written on the image.
    BUTTON, PANEL, DIALOG, CHECKBOX, SLIDER_TRACK, SLIDER_THUMB, SELECT_BAR, ARROW_BUTTON, NAME_FIELD, WIRES,
    LOGO, LABEL, MAP_FRAME, MAP_PIECE, MAP_MARKER, PICTURE, DECOR,
};

// One entry of a layout table and what its image looks like.
struct CatalogueEntry {
    const char* mKey;
    int32_t mMode = LAYOUT_ANIM_STILL;
    LayoutRect mRect; // x, width, y, height
    const char* mPath = ""; // image path without extension; empty: no image
    int32_t mFrames = 0; // cel rows of an animated entry's image; 0 for still ones
    int32_t mPeriod = 0; // ticks per frame of an animated entry
    int32_t mImageWidth = 0;
    int32_t mImageHeight = 0;
    int32_t mCelColumns = 1; // side-by-side cels of a still image
    Art mArt = Art::NONE;
    int32_t mParam = 0;
    const char* mText = nullptr;

    bool HasImage() const { return mPath[0] != 0; }
    int32_t CelRows() const { return mMode == LAYOUT_ANIM_STILL ? 1 : mFrames; }
    int32_t CelWidth() const { return mImageWidth / mCelColumns; }
    int32_t CelHeight() const { return mImageHeight / CelRows(); }
    // The stored record.
    LayoutEntry Record() const;
};

struct LayoutTable {
    const char* mName; // the table's file name without extension
    std::vector<CatalogueEntry> mEntries;
};

// Entry makers, rectangles in layout order (x, width, y, height).
// A rectangle without an image.
CatalogueEntry Place(const char* key, int x, int width, int y, int height);
// A still image of the rectangle's size.
CatalogueEntry Picture(const char* key, int x, int width, int y, int height, const char* path, Art art,
    int param = 0, const char* text = nullptr);
// A still image of the rectangle's size cut into side-by-side cels.
CatalogueEntry Sheet(const char* key, int x, int width, int y, int height, const char* path, int columns, Art art,
    int param = 0, const char* text = nullptr);
// A vertical strip of frames, each celWidth x celHeight; the rectangle is
// one frame at (x, y).
CatalogueEntry Strip(const char* key, int x, int y, int celWidth, int celHeight, const char* path, int frames,
    int period, Art art, int param = 0);
// A still image whose size differs from its rectangle.
CatalogueEntry Sized(const char* key, int x, int width, int y, int height, const char* path, int imageWidth,
    int imageHeight, Art art, int param = 0, const char* text = nullptr);

// A copy of text that lives as long as the program, for keys and paths made
// by the tables' loops.
const char* Intern(const std::string& text);

// The 16 layout tables: "game" (shared by all screens) first, then one per
// screen.
const std::vector<LayoutTable>& Catalogue();
const LayoutTable* FindTable(const std::string& name);
const CatalogueEntry* FindEntry(const LayoutTable& table, const std::string& key);

// Parts of the catalogue, one per table.
LayoutTable SharedTable();
std::vector<LayoutTable> ScreenTables();

// The keys the game's loading thread takes from the shared table (227).
std::vector<std::string> GameImageKeys();

} // namespace Kolvi::Datagen
