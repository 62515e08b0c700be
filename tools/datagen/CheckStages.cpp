/*
 * Loads each stage's pictures through the game's loader context, palettizes them and compares
 * their size with the expected one.
 */
#include "tools/datagen/Check.h"

#include "framework/graphics/MemoryImage.h"
#include "tools/datagen/DataSet.h"
#include "tools/datagen/LoaderContext.h"
#include "tools/datagen/StageArt.h"

#include <memory>

namespace Kolvi::Datagen {

void CheckStageArt(CheckReport& report)
{
    LoaderContext context;
    int checked = 0;
    for (int stage = 0; stage < kStageCount; ++stage)
        for (const StageImage& image : StageImages()) {
            // Loaded through the game's context and palettized at once, as
            // the application loads a stage's art.
            const std::string path = StageImagePath(stage, image.mName);
            // The loader hands over a plain pointer; holding it here frees each picture before the
            // next is loaded.
            std::unique_ptr<MemoryImage> loaded(context.LoadImageFile(path, true));
            // Counted before the test for null, so pictures that fail to load are part of the
            // total.
            ++checked;
            if (loaded == nullptr) {
                report.Problem(path + ": cannot be loaded");
                continue;
            }
            loaded->Palettize();
            // The expected size depends on the stage as well as on the picture, so it is asked for
            // anew each time.
            const StageImage size = StageImageSize(stage, image);
            if (loaded->mWidth != size.mWidth || loaded->mHeight != size.mHeight)
                report.Problem(path + ": not " + std::to_string(size.mWidth) + " x " + std::to_string(size.mHeight));
        }
    report.Checked("stage images", checked);
}

} // namespace Kolvi::Datagen
