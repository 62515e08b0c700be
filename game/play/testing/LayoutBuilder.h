#pragma once

#include "game/foundation/EngineImageBase.h"

namespace Kolvi {

class GameContext;
class Image;

// A shared layout built in memory and installed as the context's: entries of
// images with a number of cel rows (36 x 36 each) and a frame period. Every
// game-image handle taken from a key points at its image, as after loading.
class LayoutBuilder {
public:
    explicit LayoutBuilder(GameContext* app);
    ~LayoutBuilder();
    LayoutBuilder(const LayoutBuilder&) = delete;
    LayoutBuilder& operator=(const LayoutBuilder&) = delete;

    Image* Add(const char* key, int rows, int framePeriod = 0);
    // The images the play logic counts cels or frame periods of, with the
    // cel rows of the game's own art.
    void AddPlayImages();
    // The looks only drawing reads; none of them changes play.
    void AddDrawingImages();

    CEngineImageBase mLayout;
};

} // namespace Kolvi
