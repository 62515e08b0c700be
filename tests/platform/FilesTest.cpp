/*
 * Tests file access on real temporary folders. The FilesOnDisk tests run once for PosixFiles and
 * once for FakeFiles, which holds the fake to the same behaviour on disk as the system back end.
 * Separate tests then cover what only one of them has: pipes and the hook into the tree walk for
 * PosixFiles, chosen failures and the call record for FakeFiles. The last group reaches files
 * through the installed platform with GetFiles and OpenFileToRead.
 */
#include "platform/Files.h"
#include "platform/fake/FakePlatform.h"
#include "platform/posix/PosixFiles.h"
#include "platform/system/headless/HeadlessPlatform.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <type_traits>

using namespace Kolvi;
using KolviTest::ReadFileBytes;
using KolviTest::TempDir;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

// The kinds of the entries by name, in name order.
std::vector<std::pair<std::string, FileStatus::Kind>> Sorted(const std::vector<FolderEntry>& entries)
{
    // A folder gives its entries in no fixed order, so they are sorted before they are compared.
    std::vector<std::pair<std::string, FileStatus::Kind>> out;
    for (const FolderEntry& entry : entries)
        out.emplace_back(entry.mName, entry.mKind);
    std::sort(out.begin(), out.end());
    return out;
}

unsigned CurrentUmask()
{
    // The umask can only be read by setting it, so it is set to 0 and put straight back. It
    // belongs to the whole process: a file made by another thread in between would miss its mask.
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

void SetWriteTime(const std::string& path, int64_t seconds, long nanoseconds)
{
    // The first time is the last access and the second the last write. Both get the same value.
    const timespec times[2] = { { seconds, nanoseconds }, { seconds, nanoseconds } };
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

} // namespace

// What the system back end and the fake both do on the disk.
template <typename T> class FilesOnDisk : public ::testing::Test {
protected:
    // Each test gets a new object and a new folder. Test bodies reach both through "this->",
    // because the base class depends on the template parameter.
    T mFiles;
    TempDir mTemp;
};

// Gives the two runs readable names in the test output, where the default would be a number.
class ImplementationNames {
public:
    template <typename T> static std::string GetName(int)
    {
        // Each type other than PosixFiles is named "FakeFiles", so another type in the list below
        // needs a branch of its own here.
        return std::is_same_v<T, PosixFiles> ? "PosixFiles" : "FakeFiles";
    }
};
using Implementations = ::testing::Types<PosixFiles, FakeFiles>;
TYPED_TEST_SUITE(FilesOnDisk, Implementations, ImplementationNames);

TYPED_TEST(FilesOnDisk, StatusTellsTheKindTheSizeAndTheWriteTime)
{
    const TempDir& temp = this->mTemp;
    temp.Write("file", "12345");
    fs::create_directory(temp.File("folder"));
    fs::create_symlink(temp.File("file"), temp.File("link"));
    fs::create_symlink(temp.File("gone"), temp.File("dangling"));
    ASSERT_EQ(mkfifo(temp.File("pipe").c_str(), 0600), 0);
    SetWriteTime(temp.File("file"), 1234567890, 123456789);

    // Links are followed, so "link" has the kind and the 5 bytes of its target, and a dangling one
    // counts as missing. The size is 0 for anything but a regular file. "file/below" goes through
    // a file as if it were a folder and is missing too.
    const struct {
        const char* mName;
        FileStatus::Kind mKind;
        uint64_t mSize;
    } cases[] = {
        { "file", FileStatus::KIND_REGULAR, 5 },
        { "link", FileStatus::KIND_REGULAR, 5 },
        { "folder", FileStatus::KIND_FOLDER, 0 },
        { "pipe", FileStatus::KIND_OTHER, 0 },
        { "dangling", FileStatus::KIND_MISSING, 0 },
        { "missing", FileStatus::KIND_MISSING, 0 },
        { "file/below", FileStatus::KIND_MISSING, 0 },
    };
    for (const auto& c : cases) {
        const FileStatus status = this->mFiles.Status(temp.File(c.mName));
        EXPECT_EQ(status.mKind, c.mKind) << c.mName;
        EXPECT_EQ(status.mSize, c.mSize) << c.mName;
    }
    const FileStatus file = this->mFiles.Status(temp.File("file"));
    EXPECT_EQ(file.mWriteSeconds, 1234567890);
    EXPECT_EQ(file.mWriteNanoseconds, 123456789);
    // Before 1970 the nanoseconds still count forward from the second.
    SetWriteTime(temp.File("file"), -2, 250000000);
    // This time is 1.75 seconds before 1970, kept as -2 seconds plus 0.25. Rounding towards zero
    // would give -1 second and negative nanoseconds instead.
    EXPECT_EQ(this->mFiles.Status(temp.File("file")).mWriteSeconds, -2);
    EXPECT_EQ(this->mFiles.Status(temp.File("file")).mWriteNanoseconds, 250000000);
}

TYPED_TEST(FilesOnDisk, OpenForReadingGivesTheBytesAndWhatWasOpened)
{
    const TempDir& temp = this->mTemp;
    temp.Write("file", "bytes");
    fs::create_directory(temp.File("folder"));

    FileStatus status;
    FILE* file = this->mFiles.OpenForReading(temp.File("file"), status);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(status.mKind, FileStatus::KIND_REGULAR);
    EXPECT_EQ(status.mSize, 5u);
    char bytes[8] = {};
    EXPECT_EQ(fread(bytes, 1, sizeof(bytes), file), 5u);
    EXPECT_STREQ(bytes, "bytes");
    fclose(file);

    // A folder opens as well and is told apart only by its status. The caller has to look at the
    // kind, and must close the file in this case too.
    file = this->mFiles.OpenForReading(temp.File("folder"), status);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(status.mKind, FileStatus::KIND_FOLDER);
    fclose(file);

    // Set to another kind first, so KIND_MISSING below must have been written by the call.
    status.mKind = FileStatus::KIND_REGULAR;
    EXPECT_EQ(this->mFiles.OpenForReading(temp.File("missing"), status), nullptr);
    EXPECT_EQ(status.mKind, FileStatus::KIND_MISSING);
}

// A file of the folder itself, not what a link below it points at: each
// step is opened from the one before, without following a link.
TYPED_TEST(FilesOnDisk, OpenInFolderForReadingFollowsNoLinkBelowTheFolder)
{
    const TempDir& temp = this->mTemp;
    temp.Write("folder/file", "12345");
    temp.Write("folder/sub/file", "678");
    temp.Write("outside/file", "not the folder's");
    fs::create_symlink(temp.File("outside/file"), temp.File("folder/link"));
    fs::create_symlink(temp.File("outside"), temp.File("folder/linked"));
    // This link stays inside the folder and points at a file next to it, yet it is refused like
    // the others.
    fs::create_symlink("file", temp.File("folder/sub/near"));
    fs::create_symlink(temp.File("folder"), temp.File("folder-link"));
    // Names with "." or "..", an empty step, or a slash at either end are refused even where they
    // would end up inside: "sub/../file" is folder/file and still opens nothing.
    const struct {
        const char* mFolder;
        const char* mName;
        const char* mBytes; // null: nothing opens
    } cases[] = {
        { "folder", "file", "12345" },
        { "folder", "sub/file", "678" },
        { "folder-link", "sub/file", "678" }, // the folder itself may be reached through a link
        { "folder", "link", nullptr },
        { "folder", "linked/file", nullptr },
        { "folder", "sub/near", nullptr },
        { "folder", "../outside/file", nullptr },
        { "folder", "sub/../file", nullptr },
        { "folder", "./file", nullptr },
        { "folder", "sub//file", nullptr },
        { "folder", "/file", nullptr },
        { "folder", "sub/", nullptr },
        { "folder", "", nullptr },
        { "folder", "missing", nullptr },
        { "folder", "file/deeper", nullptr },
        { "missing", "file", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mFolder) + " " + c.mName);
        FileStatus status;
        // A kind that no row expects, so a status the call did not fill in shows up as a failure.
        status.mKind = FileStatus::KIND_OTHER;
        FILE* file = this->mFiles.OpenInFolderForReading(temp.File(c.mFolder), c.mName, status);
        if (c.mBytes == nullptr) {
            EXPECT_EQ(file, nullptr);
            EXPECT_EQ(status.mKind, FileStatus::KIND_MISSING);
            // Reached only when the check above has failed. Closing the file keeps one wrong row
            // from leaking into the next.
            if (file != nullptr)
                fclose(file);
            continue;
        }
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(status.mKind, FileStatus::KIND_REGULAR);
        EXPECT_EQ(status.mSize, std::strlen(c.mBytes));
        // Larger than the longest content and zeroed, so what is read always ends in a null for
        // the string comparison.
        char bytes[32] = {};
        EXPECT_EQ(fread(bytes, 1, sizeof(bytes), file), std::strlen(c.mBytes));
        EXPECT_STREQ(bytes, c.mBytes);
        fclose(file);
    }
    // "" is the working folder.
    KolviTest::ScopedWorkingFolder working(temp.File("folder"));
    FileStatus status;
    FILE* file = this->mFiles.OpenInFolderForReading("", "sub/file", status);
    ASSERT_NE(file, nullptr);
    // Three bytes are "678", the file in folder/sub, so the name was looked up from the working
    // folder.
    EXPECT_EQ(status.mSize, 3u);
    fclose(file);
}

TYPED_TEST(FilesOnDisk, CreateFolderMakesOneLevelWithThePermissions)
{
    const TempDir& temp = this->mTemp;
    EXPECT_TRUE(this->mFiles.CreateFolder(temp.File("new"), 0750));
    struct stat info { };
    ASSERT_EQ(stat(temp.File("new").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // The system takes the umask's bits away from the mode asked for: under a umask of 077, 0750
    // becomes 0700.
    EXPECT_EQ(info.st_mode & 0777, 0750 & ~CurrentUmask());

    // An existing folder counts as a failure, so a caller that only needs it to be there has to
    // check for that itself.
    EXPECT_FALSE(this->mFiles.CreateFolder(temp.File("new"), 0750)) << "it exists";
    EXPECT_FALSE(this->mFiles.CreateFolder(temp.File("no/parent"), 0777));
    // The failed call did not leave the missing parent behind.
    EXPECT_FALSE(fs::exists(temp.File("no")));
}

TYPED_TEST(FilesOnDisk, ListFolderNamesEveryEntryWithItsLinksFollowed)
{
    const TempDir& temp = this->mTemp;
    temp.Write("list/file", "f");
    fs::create_directory(temp.File("list/folder"));
    fs::create_symlink(temp.File("list/file"), temp.File("list/to-file"));
    fs::create_symlink(temp.File("list/folder"), temp.File("list/to-folder"));
    fs::create_symlink(temp.File("list/gone"), temp.File("list/dangling"));

    std::vector<FolderEntry> entries;
    EXPECT_TRUE(this->mFiles.ListFolder(temp.File("list"), entries));
    using Entry = std::pair<std::string, FileStatus::Kind>;
    // The folder's own "." and ".." are not listed. A dangling link is listed, as missing, instead
    // of being dropped.
    EXPECT_THAT(Sorted(entries),
        ElementsAre(Entry { "dangling", FileStatus::KIND_MISSING },
            Entry { "file", FileStatus::KIND_REGULAR }, Entry { "folder", FileStatus::KIND_FOLDER },
            Entry { "to-file", FileStatus::KIND_REGULAR }, Entry { "to-folder", FileStatus::KIND_FOLDER }));

    // Emptied first, so the last check shows that the failed listings added nothing.
    entries.clear();
    EXPECT_FALSE(this->mFiles.ListFolder(temp.File("missing"), entries));
    EXPECT_FALSE(this->mFiles.ListFolder(temp.File("list/file"), entries));
    EXPECT_TRUE(entries.empty());
}

TYPED_TEST(FilesOnDisk, FindFileEndingInNamesARegularFileWithItsLinksFollowed)
{
    struct Case {
        const char* mWhat;
        // A name ending in "/" is a folder, "name>target" a link.
        std::vector<std::string> mEntries;
        // The size of the caller's buffer, including the terminating null: "program.map" has 11
        // characters, so 12 fits and 11 is refused instead of cut short.
        size_t mNameSize;
        const char* mFound; // null: none
    };
    const Case cases[] = {
        { "a file", { "other.txt", "program.map" }, 64, "program.map" },
        { "only the suffix", { ".map" }, 64, ".map" },
        { "none", { "program.txt", "map" }, 64, nullptr },
        { "a folder", { "a.map/" }, 64, nullptr },
        { "a link to a file", { "symbols", "b.map>symbols" }, 64, "b.map" },
        { "a link to a folder", { "c/", "c.map>c" }, 64, nullptr },
        { "a dangling link", { "d.map>gone" }, 64, nullptr },
        { "a name that does not fit", { "program.map" }, 11, nullptr },
        { "a name that just fits", { "program.map" }, 12, "program.map" },
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that a file from one row cannot satisfy the search of the
        // next.
        TempDir temp;
        fs::create_directory(temp.File("list"));
        for (const std::string& entry : c.mEntries) {
            // "b.map>symbols" makes a link b.map to symbols, a relative target that is looked up
            // within the list folder. Without a ">" find gives npos, and substr takes the whole
            // entry.
            const std::string path = temp.File("list/" + entry.substr(0, entry.find('>')));
            if (entry.find('>') != std::string::npos)
                fs::create_symlink(entry.substr(entry.find('>') + 1), path);
            else if (entry.back() == '/')
                fs::create_directory(path);
            else
                temp.Write("list/" + entry, "m");
        }
        char name[64] = "untouched";
        // Only mNameSize is passed on, so the function sees a smaller buffer than the 64 bytes
        // that are really there.
        const bool found = this->mFiles.FindFileEndingIn(temp.File("list").c_str(), ".map", name, c.mNameSize);
        EXPECT_EQ(found, c.mFound != nullptr) << c.mWhat;
        if (found && c.mFound != nullptr) {
            EXPECT_STREQ(name, c.mFound) << c.mWhat;
        }
    }
    char name[64];
    TempDir temp;
    EXPECT_FALSE(this->mFiles.FindFileEndingIn(temp.File("missing").c_str(), ".map", name, sizeof(name)));
}

TYPED_TEST(FilesOnDisk, RenameReplacesAndTellsAMissingSourceFromAFailure)
{
    const TempDir& temp = this->mTemp;
    temp.Write("old", "new bytes");
    temp.Write("target", "old bytes");
    // An existing target is replaced in the same call, with no need to remove it first.
    EXPECT_EQ(this->mFiles.Rename(temp.File("old"), temp.File("target")), RENAME_DONE);
    EXPECT_FALSE(fs::exists(temp.File("old")));
    EXPECT_EQ(ReadFileBytes(temp.File("target")), "new bytes");

    // The first rename used the source up, so the same call now reports RENAME_NO_SOURCE and must
    // leave the target as it is.
    EXPECT_EQ(this->mFiles.Rename(temp.File("old"), temp.File("target")), RENAME_NO_SOURCE);
    EXPECT_EQ(ReadFileBytes(temp.File("target")), "new bytes");

    // A file cannot take the name of a folder that holds something.
    temp.Write("full/inside", "i");
    // The source exists here, so the answer is RENAME_FAILED, and both sides keep their content.
    EXPECT_EQ(this->mFiles.Rename(temp.File("target"), temp.File("full")), RENAME_FAILED);
    EXPECT_EQ(ReadFileBytes(temp.File("target")), "new bytes");
    EXPECT_EQ(ReadFileBytes(temp.File("full/inside")), "i");
}

TYPED_TEST(FilesOnDisk, RemoveFileRemovesFilesAndLinksButNoFolder)
{
    const TempDir& temp = this->mTemp;
    temp.Write("file", "f");
    temp.Write("kept", "k");
    fs::create_directory(temp.File("folder"));
    fs::create_symlink(temp.File("kept"), temp.File("link"));

    EXPECT_TRUE(this->mFiles.RemoveFile(temp.File("file")));
    EXPECT_FALSE(fs::exists(temp.File("file")));
    EXPECT_TRUE(this->mFiles.RemoveFile(temp.File("link")));
    // symlink_status looks at the link itself, while a plain exists would ask about its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.File("link"))));
    EXPECT_EQ(ReadFileBytes(temp.File("kept")), "k");
    // The folder is empty, so it is refused for being a folder and not for holding something.
    EXPECT_FALSE(this->mFiles.RemoveFile(temp.File("folder")));
    EXPECT_TRUE(fs::is_directory(temp.File("folder")));
    EXPECT_FALSE(this->mFiles.RemoveFile(temp.File("missing")));
}

TYPED_TEST(FilesOnDisk, DeleteTreeRemovesAFolderWithoutFollowingLinks)
{
    const TempDir& temp = this->mTemp;
    temp.Write("outside/precious.txt", "p");
    temp.Write("tree/one.txt", "1");
    temp.Write("tree/sub/deeper/two.txt", "2");
    fs::create_directory(temp.File("tree/empty"));
    // Links to a folder and to a file inside the tree. They must be removed as entries while what
    // they point at stays.
    fs::create_directory_symlink(temp.File("outside"), temp.File("tree/linkdir"));
    fs::create_symlink(temp.File("outside/precious.txt"), temp.File("tree/linkfile"));
    fs::create_directory_symlink(temp.File("outside"), temp.File("link"));
    temp.Write("file", "f");

    // A slash at the end of the folder's name is accepted.
    EXPECT_TRUE(this->mFiles.DeleteTree(temp.File("tree/")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.File("tree"))));
    EXPECT_EQ(ReadFileBytes(temp.File("outside/precious.txt")), "p");

    // What is no folder is left alone: a link to one, a file, nothing.
    for (const char* name : { "link", "link/", "file", "missing" })
        EXPECT_FALSE(this->mFiles.DeleteTree(temp.File(name))) << name;
    // For "link/" the system itself would go through the link to the folder behind it, so that
    // spelling needs its own row to show that the link is recognised.
    EXPECT_TRUE(fs::is_symlink(temp.File("link")));
    EXPECT_EQ(ReadFileBytes(temp.File("outside/precious.txt")), "p");
    EXPECT_EQ(ReadFileBytes(temp.File("file")), "f");
}

TYPED_TEST(FilesOnDisk, ResolvedPathIsAbsoluteWithItsLinksResolved)
{
    const TempDir& temp = this->mTemp;
    // The temporary folder may itself be reached through a link, so the expected paths are built
    // on its resolved form.
    const std::string real = fs::canonical(temp.Path()).string();
    fs::create_directories(temp.File("a/b"));
    fs::create_directory_symlink(temp.File("a/b"), temp.File("link"));
    KolviTest::ScopedWorkingFolder inTemp(temp.Path());

    // ".." is applied after the link before it is followed: "link/../x" goes to a/b, up to a, and
    // gives a/x, where working on the text alone would give x. Parts that do not exist are kept as
    // written, as in "missing/deeper".
    const struct {
        const char* mPath;
        std::string mResolved;
    } cases[] = {
        { "a/b", real + "/a/b" },
        { "a/b/", real + "/a/b" },
        { "link", real + "/a/b" },
        { "link/../x", real + "/a/x" },
        { "./a/./b/../missing/deeper", real + "/a/missing/deeper" },
        { "/", "/" },
        { "//", "/" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(this->mFiles.ResolvedPath(c.mPath), c.mResolved) << c.mPath;
}

// The system back end alone.

TEST(PosixFiles, APipeWithoutAWriterOpensAtOnce)
{
    TempDir temp;
    ASSERT_EQ(mkfifo(temp.File("pipe").c_str(), 0600), 0);
    PosixFiles files;
    FileStatus status;
    // Opening a pipe for reading normally waits for a writer. If either way of opening did that,
    // this test would hang.
    for (const bool inFolder : { false, true }) {
        FILE* file = inFolder ? files.OpenInFolderForReading(temp.Path(), "pipe", status)
                              : files.OpenForReading(temp.File("pipe"), status);
        ASSERT_NE(file, nullptr) << inFolder;
        EXPECT_EQ(status.mKind, FileStatus::KIND_OTHER);
        char byte = 0;
        EXPECT_EQ(fread(&byte, 1, 1, file), 0u) << "no writer: the end at once";
        fclose(file);
    }
}

TEST(PosixFiles, DeleteTreeDoesNotFollowAFolderSwappedForALinkDuringTheWalk)
{
    TempDir temp;
    temp.Write("outside/precious.txt", "p");
    temp.Write("tree/sub/file.txt", "f");
    temp.Write("tree/other.txt", "o");
    // Declared after temp, so the hook, which refers to temp, is gone before the folder is.
    PosixFiles files;
    // Swaps tree/sub for a link to another folder after the walk has seen a
    // folder there and before it goes in, as someone racing the walk would.
    files.SetDeleteTreeStepHook([&](const std::string& folder, const std::string& name) {
        // The hook is called with the folder being walked and the name of an entry in it. Only
        // tree/sub is swapped, and other entries pass through untouched.
        if (folder != temp.File("tree") || name != "sub")
            return;
        // The real folder is moved out of the tree, not deleted, so its content can be checked
        // afterwards.
        fs::rename(folder + "/sub", temp.File("moved"));
        fs::create_directory_symlink(temp.File("outside"), folder + "/sub");
    });

    // The walk still succeeds: it removes the link that now stands in place of the folder.
    EXPECT_TRUE(files.DeleteTree(temp.File("tree")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.File("tree"))));
    EXPECT_EQ(ReadFileBytes(temp.File("outside/precious.txt")), "p");
    // Neither the folder behind the link nor the one moved away lost its file, so nothing was
    // deleted through the old name.
    EXPECT_EQ(ReadFileBytes(temp.File("moved/file.txt")), "f");
}

TEST(SystemFiles, IsOnePosixObjectForTheWholeProcess)
{
    EXPECT_EQ(&SystemFiles(), &SystemFiles());
    EXPECT_NE(dynamic_cast<PosixFiles*>(&SystemFiles()), nullptr);
}

// The fake alone.

TEST(FakeFiles, AChosenCallFailsTouchingNothingAndTheNextOneWorks)
{
    TempDir temp;
    temp.Write("file", "f");
    FakeFiles files;
    // Arms a failure for the next call of one operation, then runs the same call twice. Each call
    // passed in must use its operation exactly once and must be able to succeed on the second run.
    const auto failsOnce = [&](FakeFiles::Operation operation, const std::function<bool()>& call) {
        files.FailAt(operation);
        EXPECT_FALSE(call()) << operation << ": the chosen call fails";
        EXPECT_TRUE(call()) << operation << ": the next one works";
        // Two for each use, though FILES_LIST_FOLDER is armed twice below, so the count starts
        // again when a failure is armed.
        EXPECT_EQ(files.Calls(operation), 2) << operation;
    };
    failsOnce(FakeFiles::FILES_STATUS,
        [&] { return files.Status(temp.File("file")).mKind == FileStatus::KIND_REGULAR; });
    // The file is closed inside the call, because only the yes or no answer goes back to
    // failsOnce.
    failsOnce(FakeFiles::FILES_OPEN_FOR_READING, [&] {
        FileStatus status;
        FILE* file = files.OpenForReading(temp.File("file"), status);
        if (file != nullptr)
            fclose(file);
        return file != nullptr;
    });
    failsOnce(FakeFiles::FILES_OPEN_IN_FOLDER_FOR_READING, [&] {
        FileStatus status;
        FILE* file = files.OpenInFolderForReading(temp.Path(), "file", status);
        if (file != nullptr)
            fclose(file);
        return file != nullptr;
    });
    // CreateFolder refuses a folder that exists, so the second call could not succeed if the
    // failing one had made it.
    failsOnce(FakeFiles::FILES_CREATE_FOLDER, [&] { return files.CreateFolder(temp.File("made"), 0777); });
    failsOnce(FakeFiles::FILES_LIST_FOLDER, [&] {
        std::vector<FolderEntry> entries;
        return files.ListFolder(temp.Path(), entries) && !entries.empty();
    });
    // The search for a file by its name's end fails as a listing.
    failsOnce(FakeFiles::FILES_LIST_FOLDER, [&] {
        char name[16];
        return files.FindFileEndingIn(temp.Path().c_str(), "file", name, sizeof(name));
    });
    failsOnce(FakeFiles::FILES_RENAME, [&] {
        const bool renamed = files.Rename(temp.File("file"), temp.File("renamed")) == RENAME_DONE;
        // Moved back by the standard library and not by the fake, so the count stays right and
        // "file" is there for the removal below.
        if (renamed)
            fs::rename(temp.File("renamed"), temp.File("file"));
        return renamed && fs::exists(temp.File("file"));
    });
    // This deletes "file", so it has to come after the steps that read or rename it.
    failsOnce(FakeFiles::FILES_REMOVE_FILE, [&] { return files.RemoveFile(temp.File("file")); });
    // Deletes the folder that the FILES_CREATE_FOLDER step made, so the order of these two
    // matters.
    failsOnce(FakeFiles::FILES_DELETE_TREE, [&] { return files.DeleteTree(temp.File("made")); });
    // This operation shows its failure as an empty path.
    failsOnce(FakeFiles::FILES_RESOLVED_PATH, [&] { return !files.ResolvedPath(temp.Path()).empty(); });
}

TEST(FakeFiles, RecordsEveryCall)
{
    TempDir temp;
    FakeFiles files;
    // The 2 picks the second Rename from here, so the first one goes to the disk.
    files.FailAt(FakeFiles::FILES_RENAME, 2);
    files.CreateFolder(temp.File("save"), 0755);
    // The source does not exist, so this rename achieves nothing, but it still counts as the first
    // and is recorded.
    files.Rename(temp.File("a"), temp.File("b"));
    EXPECT_EQ(files.Rename(temp.File("save"), temp.File("kept")), RENAME_FAILED);
    // The chosen failure left the disk alone: the folder still has its old name.
    EXPECT_TRUE(fs::is_directory(temp.File("save")));
    files.Status("profile.dat");
    // Failed calls are recorded like the others, and the permissions appear in octal: 0755 is
    // written as "755".
    EXPECT_THAT(files.GetCalls(),
        ElementsAre("CreateFolder " + temp.File("save") + " 755",
            "Rename " + temp.File("a") + " " + temp.File("b"),
            "Rename " + temp.File("save") + " " + temp.File("kept"), "Status profile.dat"));
}

// The axis as code reaches it.

TEST(GetFiles, IsTheInstalledPlatforms)
{
    ScopedFakePlatform fake;
    // The same object, not merely an equal one: GetFiles looks up the installed platform at each
    // call, so it follows the nested scope below and comes back afterwards.
    EXPECT_EQ(&GetFiles(), &fake->GetFakeFiles());
    {
        ScopedFakePlatform inner;
        EXPECT_EQ(&GetFiles(), &inner->GetFakeFiles());
    }
    EXPECT_EQ(&GetFiles(), &fake->GetFakeFiles());
}

TEST(GetFilesDeathTest, WithoutAPlatformSaysNoneIsInstalled)
{
    // No fallback to the system's files: a program that reads files installs
    // a platform first.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so removing the platform there does not affect the tests
    // that follow in this one.
    EXPECT_DEATH(
        {
            InstallPlatform(nullptr);
            GetFiles();
        },
        "GetPlatform: no platform is installed");
    // /dev/null can be opened on any POSIX system, so the program ends for want of a platform and
    // not because of the path.
    EXPECT_DEATH(
        {
            InstallPlatform(nullptr);
            OpenFileToRead("/dev/null", READ_ALL_BUT_FOLDERS);
        },
        "GetPlatform: no platform is installed");
}

TEST(OpenFileToRead, KeepsOnlyTheKindsAsked)
{
    TempDir temp;
    temp.Write("file", "f");
    fs::create_directory(temp.File("folder"));
    ASSERT_EQ(mkfifo(temp.File("pipe").c_str(), 0600), 0);
    // The system's files, which open a pipe too.
    Platform* before = GetInstalledPlatform();
    // This changes the platform for the whole process, and no scope object undoes it. The checks
    // from here on are EXPECTs, which do not leave the test early, so the last line is reached and
    // puts the old platform back.
    InstallHeadlessPlatform();
    // The status tells what was found even where nothing is opened: a folder gives null and
    // KIND_FOLDER, so a caller can tell it from a missing file. A pipe opens unless only regular
    // files are asked for.
    const struct {
        const char* mName;
        ReadableKinds mKinds;
        bool mOpens;
        FileStatus::Kind mStatus;
    } cases[] = {
        { "file", READ_ALL_BUT_FOLDERS, true, FileStatus::KIND_REGULAR },
        { "file", READ_REGULAR_ONLY, true, FileStatus::KIND_REGULAR },
        { "folder", READ_ALL_BUT_FOLDERS, false, FileStatus::KIND_FOLDER },
        { "folder", READ_REGULAR_ONLY, false, FileStatus::KIND_FOLDER },
        { "pipe", READ_ALL_BUT_FOLDERS, true, FileStatus::KIND_OTHER },
        { "pipe", READ_REGULAR_ONLY, false, FileStatus::KIND_OTHER },
        { "missing", READ_ALL_BUT_FOLDERS, false, FileStatus::KIND_MISSING },
    };
    for (const auto& c : cases) {
        // By path, and as a file of its folder.
        for (const bool inFolder : { false, true }) {
            FileStatus status;
            // Both functions take the same kinds and must agree in every row.
            FILE* file = inFolder ? OpenFileInFolderToRead(temp.Path(), c.mName, c.mKinds, &status)
                                  : OpenFileToRead(temp.File(c.mName), c.mKinds, &status);
            EXPECT_EQ(file != nullptr, c.mOpens) << c.mName << " " << c.mKinds << " " << inFolder;
            EXPECT_EQ(status.mKind, c.mStatus) << c.mName << " " << c.mKinds << " " << inFolder;
            if (file != nullptr)
                fclose(file);
        }
    }
    InstallPlatform(before);
}
