#pragma once

#include <string>

namespace Kolvi::Datagen {

// For review, not game data: contact sheets per family into folder (every
// vorn strip cel by cel, the play objects, the screens' pictures, each
// stage's layers, poles and a composed landscape, a track of every shape
// drawn with the game's steps and offsets, every font over the game's
// texts) and "index.html" that shows them.
bool WriteGallery(const std::string& folder, std::string* error = nullptr);

} // namespace Kolvi::Datagen
