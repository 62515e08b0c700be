#pragma once

#include <string>

namespace Kolvi::Datagen {

class OutputTree;

// data/data.xml: the group "Loading" with the start sound only, the group
// "Game" with the 11 fonts and the 51 sounds; no images (the game takes its
// images from the layout tables).
std::string ManifestText();
bool WriteManifest(OutputTree& out);

} // namespace Kolvi::Datagen
