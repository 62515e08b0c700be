#pragma once

#include "tools/datagen/Canvas.h"

#include <string>
#include <vector>

namespace Kolvi::Datagen {

struct LayoutTable;
struct CatalogueEntry;
}
namespace Kolvi {
struct LevelData;
}
namespace Kolvi::Datagen {

// For review, not game data: the 800 x 600 screen of one layout table over
// the first stage's landscape, every image (its first cel) at its rectangle,
// every rectangle outlined and labelled with its key.
Canvas ContactSheet(const LayoutTable& table);

// The images of a table side by side, up to six cels each, labelled: the
// shared table's rectangles say little about its images.
Canvas ImageGallery(const LayoutTable& table);
// The images of the entries, up to maxCels cels each, on a sheet of the size.
Canvas FamilyGallery(const std::vector<const CatalogueEntry*>& entries, int maxCels, int width, int height);
// The images of one stage's folder.
Canvas StageGallery(int stage);

// A level's tracks as one variant shows them: points by the shape of their
// stretch, marker starts, thresholds, the eye markers' pictures, deflectors
// and coin places.
Canvas LevelSheet(const LevelData& level, int variant);

// "sheet_<table>.png" for every table, "gallery_game.png" and
// "gallery_stage<s>.png" into folder.
bool WriteContactSheets(const std::string& folder, std::string* error = nullptr);

} // namespace Kolvi::Datagen
