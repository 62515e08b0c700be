#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kolvi {
class Font;
struct DecodedSound;
}

namespace Kolvi::Datagen {

// What a check of a data set found: one line per problem.
class CheckReport {
public:
    void Problem(const std::string& text) { mProblems.push_back(text); }
    bool Ok() const { return mProblems.empty(); }
    const std::vector<std::string>& Problems() const { return mProblems; }
    // "area: n checked" lines for the summary.
    void Checked(const std::string& area, int count) { mChecked.push_back(area + ": " + std::to_string(count)); }
    const std::vector<std::string>& Summary() const { return mChecked; }

private:
    std::vector<std::string> mProblems;
    std::vector<std::string> mChecked;
};

// The parts of a check. Each reads the data set through the game's own
// readers, relative to the working folder, which must be the program folder
// (CheckDataSet makes it so).

// Every file of the data set is there, nothing unknown under data/, and no
// "play.url".
void CheckTree(const std::string& folder, CheckReport& report);
// The main data file and the text table.
void CheckTexts(CheckReport& report);
// The 16 layout tables and the images they name.
void CheckLayouts(CheckReport& report);
// The fonts the manifest loaded, by id; empty when it could not be read.
using LoadedFonts = std::map<std::string, Font*>;
class ManifestLoad;
// Reads the manifest, loads "Loading" whole and "Game" item by item, and
// takes every font and sound of the game by id.
std::unique_ptr<ManifestLoad> CheckManifest(CheckReport& report);
const LoadedFonts& FontsOf(const ManifestLoad& load);
// Every text has glyphs in the fonts that draw it and fits where it is drawn.
void CheckFonts(const LoadedFonts& fonts, CheckReport& report);
// Every text lettered on a picture lies whole in its box, measured with the
// face and the lettering that paint it: none is cut.
struct CatalogueEntry;
std::vector<std::string> PictureTextProblems(const CatalogueEntry& entry);
void CheckPictureTexts(CheckReport& report);
// The 150 level files in all their variants, and the five maps.
void CheckLevels(CheckReport& report);
void CheckMaps(CheckReport& report);
// The 57 required and 4 optional images of each stage.
void CheckStageArt(CheckReport& report);

// Every sound id in exactly one file, read as the game reads it: short,
// peaks at or below -1 dBFS, no offset.
void CheckSounds(CheckReport& report);
// The six music loops: Ogg Vorbis at 44100 Hz stereo, 30 to 60 seconds, no
// step where the end joins the start.
void CheckMusic(CheckReport& report);
// The 14 cursor files parse as 32 x 32 cursors with the software cursor's
// hot spot, and in them and in every cel of the software cursor's images
// the arrow's point is the hot spot.
void CheckCursors(CheckReport& report);

// The sound name + ".wav", ".ogg" or ".au", tried in the game's order; the
// file read in file.
bool ReadGameSound(const std::string& name, DecodedSound& sound, std::string* file = nullptr);
// The samples from -1 to 1, interleaved.
std::vector<float> SoundSamples(const DecodedSound& sound);
double SoundSeconds(const DecodedSound& sound);

// All of the above on the program folder; the working folder is changed for
// the time of the check and set back.
void CheckDataSet(const std::string& folder, CheckReport& report);

// Runs body with the working folder changed to folder; false (and a problem)
// when the folder cannot be entered.
bool InFolder(const std::string& folder, CheckReport& report, const std::function<void()>& body);

} // namespace Kolvi::Datagen
