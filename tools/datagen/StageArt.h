#pragma once

#include "tools/datagen/Canvas.h"

#include <string>
#include <vector>

namespace Kolvi::Datagen {

class OutputTree;

// The images of a stage's folder, "data/images/layer/stage<s>/" for the
// stages' art 0 to 4: three landscape layers, five poles (one per pass), the
// track pieces, tubes and connectors, the danger line's pieces, and the palm
// images.
struct StageImage {
    const char* mName; // inside the stage's folder, without extension
    int mWidth;
    int mHeight;
    bool mRequired;
};
const std::vector<StageImage>& StageImages();

std::string StageImagePath(int stage, const char* name);
// The layers' sizes depend on the stage: layer 1 of stage 1 is 326 high (it
// is drawn at y 274), that of stage 3 800 wide (drawn once at y 310).
StageImage StageImageSize(int stage, const StageImage& image);
Canvas PaintStageImage(int stage, const StageImage& image);

bool WriteStageArt(OutputTree& out);

} // namespace Kolvi::Datagen
