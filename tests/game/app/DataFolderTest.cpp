#include "game/app/DataFolder.h"

#include "platform/fake/FakePlatform.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Where the program looks for its data set: beside itself (a build), else
// in an installed copy's data folder found from its own by the build's
// relative step.

namespace {

namespace fs = std::filesystem;

struct DataFolderCase {
    const char* mName;
    const char* mProgram; // below the case's folder
    std::vector<const char*> mDataFiles; // "data/vorns.ddm" files made below it
    std::vector<const char*> mFolders; // folders made below it
    const char* mStep; // from the program's folder to the installed data
    const char* mFound; // below the case's folder
};

const DataFolderCase kDataFolderCases[] = {
    { "ABuildKeepsItBesideTheProgram", "build/vorns", { "build" }, {}, "../share/vorns", "build" },
    { "Installed", "usr/bin/vorns", { "usr/share/vorns" }, {}, "../share/vorns", "usr/share/vorns" },
    { "InstalledAmongGames", "usr/games/vorns", { "usr/share/games/vorns" }, {}, "../share/games/vorns",
        "usr/share/games/vorns" },
    { "BothTheProgramsOwnFolderFirst", "usr/bin/vorns", { "usr/bin", "usr/share/vorns" }, {},
        "../share/vorns", "usr/bin" },
    { "NeitherTheProgramsOwnFolder", "usr/bin/vorns", {}, { "usr/share/vorns/data" }, "../share/vorns",
        "usr/bin" },
    { "AFolderNamedAsTheDataFileIsNone", "usr/bin/vorns", {}, { "usr/share/vorns/data/vorns.ddm" },
        "../share/vorns", "usr/bin" },
    { "NoStepTheProgramsOwnFolder", "usr/bin/vorns", { "usr/bin/share/vorns" }, {}, "", "usr/bin" },
};

class DataFolder : public ::testing::TestWithParam<DataFolderCase> { };

TEST_P(DataFolder, IsFoundBesideTheProgramOrInTheInstalledLayout)
{
    const DataFolderCase& c = GetParam();
    Kolvi::ScopedFakePlatform platform;
    KolviTest::TempDir temp;
    const fs::path root = fs::canonical(temp.Path());
    for (const char* folder : c.mFolders)
        fs::create_directories(root / folder);
    for (const char* folder : c.mDataFiles) {
        fs::create_directories(root / folder / "data");
        temp.Write((fs::path(folder) / "data/vorns.ddm").string(), "VORNS");
    }
    const std::string found = Kolvi::FindDataFolder((root / c.mProgram).string(), c.mStep);
    EXPECT_EQ(found, (root / c.mFound).string());
}

INSTANTIATE_TEST_SUITE_P(Layouts, DataFolder, ::testing::ValuesIn(kDataFolderCases),
    [](const ::testing::TestParamInfo<DataFolderCase>& info) { return std::string(info.param.mName); });

} // namespace
