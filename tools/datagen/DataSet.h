#pragma once

#include <string>

// Names and sizes shared by every family of the generated data set.
namespace Kolvi::Datagen {

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr const char* kProductName = "Vorns";
// Also the product version that demo files store.
constexpr const char* kSubtitle = "Rolling Chains 1.0";
constexpr const char* kKeyPrefix = "Vorns Project\\";
constexpr const char* kTextTableName = "vorns";

constexpr const char* kDataFile = "data/vorns.ddm";
constexpr const char* kManifestFile = "data/data.xml";

constexpr int kStageCount = 5; // stages 1 to 5; their art folders are stage0 to stage4
constexpr int kLevelCount = 10;
constexpr int kPassCount = 5;

// The first number of a level file's name by pass x 5 + stage (adventure and
// action), or by stage (arcade): passes 0 to 3 play the stage's own file,
// pass 4 the files 3, 1, 4, 5, 2.
constexpr int kLevelFileNumbers[26] = { 0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 3, 1, 4,
    5, 2 };

// The stage (1 to 5) on which variant pass of file f is played in adventure
// and action mode.
int StageOfVariant(int file, int pass);

// "name_stage_<stage>_<level>_<pass + 1>"
std::string LevelNameKey(int stage, int level, int pass);

} // namespace Kolvi::Datagen
