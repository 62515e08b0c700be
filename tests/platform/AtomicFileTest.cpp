/*
 * Checks that a save replaces a file whole or leaves the old one untouched. A writer puts its
 * bytes in a temporary beside the target, and Commit moves it over the target with a rename. The
 * tests drive this path with real files in a temporary folder, with file operations that fail at a
 * chosen step, and with child processes that die or pause midway. Besides the content, they
 * compare the folder's entries, so a temporary left behind shows up as an extra name.
 */
#include "platform/AtomicFile.h"
#include "platform/fake/FaultyFileOps.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Kolvi;
using KolviTest::ReadFileBytes;
using KolviTest::ScopedWorkingFolder;
using KolviTest::TempDir;

namespace {

// Sorted, because a directory iterator gives entries in no set order and the tests compare whole
// lists.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Gives only the permission bits. A failed stat gives 0xFFFF, which no masked mode can equal since
// 0777 is 0x1FF, so a missing file fails the comparison.
unsigned ModeOf(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0xFFFF;
}

// Writes the new content in two pieces, as the game's saves write records.
bool WriteInTwoPieces(const std::string& path, AtomicFileOps* ops)
{
    AtomicFileWriter writer(path, 0666, ops);
    // The results of both writes are dropped on purpose: Commit has to report a failure that came
    // earlier.
    writer.Write("new ", 4);
    writer.Write("content", 7);
    return writer.Commit();
}

// The temporaries in the folder: the entries that begin with ".name.".
std::vector<std::string> TempsOf(const std::string& folder, const std::string& name)
{
    std::vector<std::string> temps;
    for (const std::string& entry : FolderEntries(folder)) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. For "data.bin" it takes ".data.bin.0kv4xz" but not "data.bin.bak".
        if (entry.rfind("." + name + ".", 0) == 0)
            temps.push_back(entry);
    }
    return temps;
}

// Starts a save of path in a child process that dies midway, by its own
// signal or its own exit, before the save is done; false when the child did
// not die as meant.
bool KilledSave(const std::string& path, bool bySignal)
{
    const pid_t child = fork();
    if (child == 0) {
        AtomicFileWriter writer(path);
        writer.Write("half a sa", 9);
        // SIGKILL cannot be caught, so no cleanup code runs in the child.
        if (bySignal)
            raise(SIGKILL);
        // _exit skips the writer's destructor, which would remove the temporary, and keeps the
        // child from returning into the test.
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    return bySignal ? WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL : WIFEXITED(status);
}

} // namespace

TEST(AtomicFile, ReplacesTheFileWholeAndLeavesOnlyIt)
{
    TempDir temp;
    // The old content is 26 bytes and the new 11, so overwriting in place without truncation would
    // leave a tail.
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
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string at once.
    const bool ok = ReplaceFile("plain.dat", std::string("\0\1\2", 3));
    // The old folder comes back before the result is asserted, so a failed save cannot leave later
    // tests inside a deleted folder.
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
    // Two write cases, since WriteInTwoPieces writes twice: the second fails with "new " already
    // in the temporary.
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
        // The count stops at the failing call. With write 1 failing, the second piece must not
        // reach the operations.
        EXPECT_EQ(ops.Calls(c.mStep), c.mOccurrence);
        // Armed again for a target that does not exist yet: the failed save must not create it.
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
    // The folder is synced after the rename, so here a false result does not mean that the old
    // content is still there.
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
        // The old file and the temporary. The inner block ends the writer's life before the folder
        // is checked again.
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
    // Still one call: the second write was refused by the writer itself, without reaching the
    // operations.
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
    // The rename puts a new file in place, so the old one's mode has to be carried over to it.
    ASSERT_TRUE(ReplaceFile(kept, "new"));
    EXPECT_EQ(ModeOf(kept), 0640u);
    // The mode argument also caps an existing file: 0640 limited by 0600 gives 0600.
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
    // An EXPECT, not an ASSERT: returning here would leave the process-wide pointer aimed at the
    // destroyed ops.
    EXPECT_FALSE(ReplaceFile(path, "new"));
    SetAtomicFileOps(nullptr);
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_TRUE(ReplaceFile(path, "new"));
    EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST(AtomicFile, TheTemporariesOfKilledSavesGoWhenTheFileIsNextSaved)
{
    TempDir temp;
    const std::string path = temp.Write("data.bin", "old");
    ASSERT_TRUE(KilledSave(path, true));
    ASSERT_EQ(TempsOf(temp.Path(), "data.bin").size(), 1u);
    // Each save sweeps what the saves before it left.
    ASSERT_TRUE(KilledSave(path, false));
    // One, not two: the second save removed the first one's temporary and then left its own.
    ASSERT_EQ(TempsOf(temp.Path(), "data.bin").size(), 1u);
    // As do earlier builds' temporaries, which no writer locked.
    for (const char* name : { ".data.bin.0kv4xz", ".data.bin.zzzzzz" })
        temp.Write(name, "half a sa");
    // Files of other names, and names not of the temporaries' form, stay.
    const std::vector<std::string> others
        = { ".data.bin.ABCDEF", ".data.bin.abc12", ".data.bin.bak", ".other.bin.abc123", "data.bin.bak" };
    // The names swept above end in six lowercase letters or digits. These differ by capitals, by
    // five or three characters, by another file's name, or by having no leading dot.
    for (const std::string& name : others)
        temp.Write(name, "keep");
    ASSERT_TRUE(ReplaceFile(path, "new"));
    EXPECT_EQ(ReadFileBytes(path), "new");
    std::vector<std::string> expected = others;
    expected.push_back("data.bin");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderEntries(temp.Path()), expected);

    // In the working folder too, for a path without a folder.
    ASSERT_TRUE(KilledSave(path, true));
    // Declared after temp, so it is destroyed before the folder is.
    ScopedWorkingFolder inside(temp.Path());
    ASSERT_TRUE(ReplaceFile("data.bin", "newer"));
    EXPECT_EQ(FolderEntries(temp.Path()), expected);
}

TEST(AtomicFile, ASaveStillRunningKeepsItsTemporary)
{
    TempDir temp;
    const std::string path = temp.Write("data.bin", "old");
    // In this process: a second save of the same file does not take the
    // first one's temporary.
    {
        AtomicFileWriter first(path);
        ASSERT_TRUE(first.Write("first", 5));
        ASSERT_TRUE(ReplaceFile(path, "second"));
        // The one left belongs to first; the second save's own was renamed away.
        EXPECT_EQ(TempsOf(temp.Path(), "data.bin").size(), 1u);
        EXPECT_TRUE(first.Commit());
        EXPECT_EQ(ReadFileBytes(path), "first");
    }
    // In another process, which saves once this one has saved meanwhile.
    int ready[2];
    // The child reports on ready that its temporary is written, then blocks on go until the parent
    // has saved.
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFileWriter writer(path);
        writer.Write("child's", 7);
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1)
            _exit(2);
        // The exit code tells the parent what happened: 0 committed, 1 commit failed, 2 pipe
        // trouble. _exit also keeps the child's copy of temp from deleting the shared folder.
        _exit(writer.Commit() ? 0 : 1);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_TRUE(ReplaceFile(path, "parent's"));
    EXPECT_EQ(TempsOf(temp.Path(), "data.bin").size(), 1u);
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The later commit wins, though the child began its save first.
    EXPECT_EQ(ReadFileBytes(path), "child's");
    EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string> { "data.bin" });
    for (int fd : { ready[0], ready[1], go[0], go[1] })
        close(fd);
}
