#pragma once

#include <string>
#include <vector>

namespace Kolvi {

class AtomicFileOps;

namespace Datagen {

class OutputTree;

// The parts of the data set, written independently of each other.
enum Family : unsigned {
    FAMILY_MAIN = 1u << 0, // main data file, text table, manifest, internet shortcuts
    FAMILY_TABLES = 1u << 1, // the 16 layout tables
    FAMILY_ART = 1u << 2, // every image the layout tables name
    FAMILY_STAGES = 1u << 3, // the images of the stages' folders
    FAMILY_LEVELS = 1u << 4, // level files and maps
    FAMILY_FONTS = 1u << 5, // font descriptors and glyph images
    FAMILY_SOUNDS = 1u << 6, // sound effects
    FAMILY_MUSIC = 1u << 7, // the six music loops
    FAMILY_CURSORS = 1u << 8, // the cursor files
    FAMILY_ALL = (1u << 9) - 1,
};

// Writes the families into out; false (the message in out) at the first
// failure.
bool GenerateFamilies(OutputTree& out, unsigned families);

// Writes the families into folder, the program folder: data/ and the
// internet shortcuts. False with the reason in error.
bool Generate(const std::string& folder, unsigned families, std::string* error = nullptr,
    AtomicFileOps* ops = nullptr);

// A partial tree: one layout table (by name) and its images.
bool GenerateTable(const std::string& folder, const std::string& tableName, std::string* error = nullptr);

// Every file the families write, relative to the program folder, sorted.
std::vector<std::string> ExpectedFiles(unsigned families);

} // namespace Datagen
} // namespace Kolvi
