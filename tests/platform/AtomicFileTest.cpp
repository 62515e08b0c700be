#include "platform/AtomicFile.h"
#include "platform/fake/FaultyFileOps.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace Kolvi;
using KolviTest::ReadFileBytes;
using KolviTest::TempDir;

namespace {

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

unsigned ModeOf(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0xFFFF;
}

// Writes the new content in two pieces, as the game's saves write records.
bool WriteInTwoPieces(const std::string& path, AtomicFileOps* ops)
{
    AtomicFileWriter writer(path, 0666, ops);
    writer.Write("new ", 4);
    writer.Write("content", 7);
    return writer.Commit();
}

} // namespace

TEST(AtomicFile, ReplacesTheFileWholeAndLeavesOnlyIt)
{
    TempDir temp;
    const std::string path = temp.Write("data.bin", "old content that is longer");
    ASSERT_TRUE(WriteInTwoPieces(path, nullptr));
    EXPECT_EQ(ReadFileBytes(path), "new content");
    EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string> { "data.bin" });
}

TEST(AtomicFile, CreatesAMissingFileAndWorksWithARelativePath)
{
    TempDir temp;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
    ASSERT_EQ(chdir(temp.Path().c_str()), 0);
    const bool ok = ReplaceFile("plain.dat", std::string("\0\1\2", 3));
    ASSERT_EQ(chdir(old), 0);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ReadFileBytes(temp.File("plain.dat")), std::string("\0\1\2", 3));
    EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string> { "plain.dat" });
}

TEST(AtomicFile, EveryFailureBeforeTheRenameKeepsTheOldFileAndRemovesTheTemporary)
{
    struct Case {
        FaultyFileOps::Step mStep;
        int mOccurrence;
    };
    const Case cases[] = { { FaultyFileOps::STEP_CREATE, 1 }, { FaultyFileOps::STEP_WRITE, 1 },
        { FaultyFileOps::STEP_WRITE, 2 }, { FaultyFileOps::STEP_FLUSH, 1 }, { FaultyFileOps::STEP_SYNC, 1 },
        { FaultyFileOps::STEP_CLOSE, 1 }, { FaultyFileOps::STEP_RENAME, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.mStep << " call " << c.mOccurrence);
        TempDir temp;
        const std::string path = temp.Write("data.bin", "old");
        const std::string missing = temp.File("missing.bin");
        FaultyFileOps ops;
        ops.FailAt(c.mStep, c.mOccurrence);
        EXPECT_FALSE(WriteInTwoPieces(path, &ops));
        EXPECT_EQ(ops.Calls(c.mStep), c.mOccurrence);
        ops.FailAt(c.mStep, c.mOccurrence);
        EXPECT_FALSE(WriteInTwoPieces(missing, &ops));
        EXPECT_EQ(ReadFileBytes(path), "old");
        EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string> { "data.bin" });
    }
}

TEST(AtomicFile, AFolderThatCannotBeSyncedIsReportedAfterTheFileWasReplaced)
{
    TempDir temp;
    const std::string path = temp.Write("data.bin", "old");
    FaultyFileOps ops;
    ops.FailAt(FaultyFileOps::STEP_SYNC_FOLDER);
    EXPECT_FALSE(WriteInTwoPieces(path, &ops));
    EXPECT_EQ(ReadFileBytes(path), "new content");
    EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string> { "data.bin" });
}

TEST(AtomicFile, AWriterLeftWithoutCommitRemovesItsTemporary)
{
    TempDir temp;
    const std::string path = temp.Write("data.bin", "old");
    {
        AtomicFileWriter writer(path);
        EXPECT_TRUE(writer.Write("abc", 3));
        EXPECT_EQ(FolderEntries(temp.Path()).size(), 2u);
    }
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string> { "data.bin" });
}

TEST(AtomicFile, WritesAfterAFailureAreRefused)
{
    TempDir temp;
    FaultyFileOps ops;
    ops.FailAt(FaultyFileOps::STEP_WRITE);
    AtomicFileWriter writer(temp.File("x.bin"), 0666, &ops);
    EXPECT_FALSE(writer.Write("abc", 3));
    EXPECT_FALSE(writer.IsGood());
    EXPECT_FALSE(writer.Write("def", 3));
    EXPECT_EQ(ops.Calls(FaultyFileOps::STEP_WRITE), 1);
    EXPECT_FALSE(writer.Commit());
}

TEST(AtomicFile, PermissionsAreCappedAndAnExistingFileKeepsItsOwn)
{
    TempDir temp;
    const std::string fresh = temp.File("fresh.bin");
    ASSERT_TRUE(ReplaceFile(fresh, "x", 0600));
    EXPECT_EQ(ModeOf(fresh), 0600u);

    const std::string kept = temp.Write("kept.bin", "old");
    ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
    ASSERT_TRUE(ReplaceFile(kept, "new"));
    EXPECT_EQ(ModeOf(kept), 0640u);
    ASSERT_TRUE(ReplaceFile(kept, "newer", 0600));
    EXPECT_EQ(ModeOf(kept), 0600u);
}

TEST(AtomicFile, TheDefaultOperationsCanBeReplacedAndPutBack)
{
    TempDir temp;
    const std::string path = temp.Write("data.bin", "old");
    FaultyFileOps ops;
    ops.FailAt(FaultyFileOps::STEP_RENAME);
    SetAtomicFileOps(&ops);
    EXPECT_FALSE(ReplaceFile(path, "new"));
    SetAtomicFileOps(nullptr);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_TRUE(ReplaceFile(path, "new"));
    EXPECT_EQ(ReadFileBytes(path), "new");
}
