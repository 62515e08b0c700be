/*
 * Checks how generated files reach the disk, using a real temporary folder for each case. Some
 * tests drive OutputTree directly, while others run the whole generator, once with file operations
 * that fail at a chosen step. Each failure is judged both by the returned result or message and by
 * what is left in the folder.
 */
#include "platform/fake/FaultyFileOps.h"
#include "TreeFiles.h"
#include "support/TempDir.h"
#include "tools/datagen/Canvas.h"
#include "tools/datagen/Generator.h"
#include "tools/datagen/Output.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Kolvi;
using namespace Kolvi::Datagen;
using KolviTest::ReadFileBytes;
using KolviTest::FilesIn;
using KolviTest::TempDir;

TEST(OutputTree, WritesFilesUnderTheirExactNamesAndMakesTheFolders)
{
    TempDir temp;
    OutputTree out(temp.Path() + "/");
    EXPECT_TRUE(out.WriteBytes("data/levels/Map0.lev", "abc"));
    Canvas canvas(3, 2);
    canvas.Set(1, 1, Argb(128, 1, 2, 3));
    EXPECT_TRUE(out.WritePng("data/images/Pic", canvas));
    // The list is in name order, not in the order of writing, and the picture's ".png" was added
    // by WritePng.
    EXPECT_EQ(FilesIn(temp.Path()), (std::vector<std::string> { "data/images/Pic.png", "data/levels/Map0.lev" }));
    EXPECT_EQ(ReadFileBytes(temp.File("data/levels/Map0.lev")), "abc");
    EXPECT_EQ(out.FileCount(), 2);
}

TEST(OutputTree, AFolderThatIsAFileFailsWithAMessageAndWritesNothing)
{
    TempDir temp;
    const std::string blocked = temp.Write("blocked", "x");
    std::string error;
    EXPECT_FALSE(Generate(blocked, FAMILY_MAIN, &error));
    EXPECT_NE(error.find("cannot create the folder"), std::string::npos) << error;
    EXPECT_NE(error.find(blocked), std::string::npos) << error;
    EXPECT_EQ(FilesIn(temp.Path()), std::vector<std::string> { "blocked" });
}

// A write, a close or a rename that fails part-way leaves no file under its
// final name (only whole files from before), and no temporary behind.
TEST(OutputTree, AFailedStepLeavesNoHalfWrittenFile)
{
    // An undisturbed run gives the reference bytes, so the comparison below relies on the
    // generator writing the same content on every run.
    TempDir good;
    ASSERT_TRUE(Generate(good.Path(), FAMILY_MAIN));
    for (FaultyFileOps::Step step : { FaultyFileOps::STEP_CREATE, FaultyFileOps::STEP_WRITE, FaultyFileOps::STEP_CLOSE,
             FaultyFileOps::STEP_RENAME }) {
        TempDir temp;
        // A fresh folder and fresh operations for each step keep one failure's files and counts
        // out of the next.
        FaultyFileOps ops;
        // The third use of the step fails, so two files are already complete and a leftover
        // temporary would show up as an extra name.
        ops.FailAt(step, 3);
        std::string error;
        EXPECT_FALSE(Generate(temp.Path(), FAMILY_MAIN, &error, &ops)) << step;
        EXPECT_NE(error.find("cannot"), std::string::npos) << error;
        const std::vector<std::string> files = FilesIn(temp.Path());
        EXPECT_EQ(files.size(), 2u) << step; // the two files before the failing one
        for (const std::string& file : files)
            EXPECT_EQ(ReadFileBytes(temp.File(file)), ReadFileBytes(good.File(file))) << file;
    }
}

// Fail returns false and records its message; the refused write after it must neither replace that
// message nor create a file.
TEST(OutputTree, TheFirstFailureStopsEveryLaterWrite)
{
    TempDir temp;
    OutputTree out(temp.Path());
    EXPECT_FALSE(out.Fail("bad content"));
    EXPECT_FALSE(out.WriteBytes("later", "x"));
    EXPECT_EQ(out.Error(), "bad content");
    EXPECT_TRUE(FilesIn(temp.Path()).empty());
}
