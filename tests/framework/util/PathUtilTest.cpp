/*
 * Checks the path helpers in two groups: pure text functions that split and join paths, and
 * functions that make or delete folders on disk. The text functions accept both slash kinds, even
 * mixed in one path. The disk tests work in temporary folders with real files and links, and much
 * of their weight is on what DeleteTree must refuse: short names, the root, links, the home folder
 * and its parents. The last test swaps in its own fake platform to see which calls reach the file
 * layer and what happens when one of them fails.
 */
#include "framework/util/PathUtil.h"
#include "platform/fake/FakePlatform.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace Kolvi;
namespace fs = std::filesystem;

TEST(PathParts, FileNameAndBaseName)
{
    EXPECT_EQ(GetFileName("data\\img/x.png"), "x.png");
    EXPECT_EQ(GetFileName("x.png"), "x.png");
    EXPECT_EQ(GetFileName("dir/"), "");
    // Just the last extension is removed, so an earlier dot stays in the name.
    EXPECT_EQ(GetFileBaseName("title.old.png", true), "title.old");
    // The dot belongs to a folder. The extension search must not reach back past the last
    // separator, or the name would be lost.
    EXPECT_EQ(GetFileBaseName("data/images.hd/title", true), "title");
    EXPECT_EQ(GetFileBaseName("data\\images.hd\\title.png", true), "title");
    EXPECT_EQ(GetFileBaseName("data/title.png", false), "title.png");
}

TEST(PathParts, DirectoryPartUsesTheLaterSeparator)
{
    EXPECT_EQ(GetDirectoryPart("data\\img/x.png", false), "data\\img");
    EXPECT_EQ(GetDirectoryPart("data\\img/x.png", true), "data\\img/");
    EXPECT_EQ(GetDirectoryPart("data/img\\x.png", false), "data/img");
    EXPECT_EQ(GetDirectoryPart("x.png", true), "");
}

TEST(PathParts, TrailingSlashes)
{
    EXPECT_EQ(AddTrailingSlash("", false), "");
    // An empty path stays empty, since adding a slash would turn "the current folder" into the
    // root.
    EXPECT_EQ(AddTrailingSlash("", true), "");
    // An existing separator of either kind is kept as it is; the flag picks the kind just when one
    // has to be added.
    EXPECT_EQ(AddTrailingSlash("dir/", true), "dir/");
    EXPECT_EQ(AddTrailingSlash("dir\\", false), "dir\\");
    EXPECT_EQ(AddTrailingSlash("dir", true), "dir\\");
    EXPECT_EQ(AddTrailingSlash("dir", false), "dir/");
    EXPECT_EQ(RemoveTrailingSlash("dir/"), "dir");
    EXPECT_EQ(RemoveTrailingSlash("dir\\"), "dir");
    // One separator is removed, not the whole run.
    EXPECT_EQ(RemoveTrailingSlash("dir//"), "dir/");
    EXPECT_EQ(RemoveTrailingSlash("dir"), "dir");
    EXPECT_EQ(RemoveTrailingSlash(""), "");
}

TEST(ResolvePath, ResolvesLeadingDotComponents)
{
    // Leading "." and ".." parts of the relative path are worked off against the end of the base:
    // "../../a" on "x/y/z" drops z and y and gives "x/a". A base of ".." has no folder to drop, so
    // the ".." is kept. A ".." further inside, as in "a/../b", is left alone. Absolute paths
    // ignore the base. If either side holds a backslash, the joined result uses backslashes
    // throughout, so "sub\f" on "base/dir" becomes "base\dir\sub\f".
    struct Case {
        const char* relative;
        const char* base;
        const char* expected;
    } cases[] = {
        { "../sub/a.png", "E:\\game\\data", "E:\\game\\sub\\a.png" },
        { "x/y.png", "fonts", "fonts/x/y.png" },
        { "/abs/z", "dir", "/abs/z" },
        { "a/../b", "dir", "dir/a/../b" },
        { "D:\\q", "anything", "D:\\q" },
        { "D:\\q", "", "D:\\q" },
        { "./a.png", "dir/", "dir/a.png" },
        { "../../a", "x/y/z", "x/a" },
        { "../a/b", "..", "../../a/b" },
        { "a.png", "dir", "dir/a.png" },
        { "x/y.png", "", "x/y.png" },
        { "sub/f", "C:\\base", "C:\\base\\sub\\f" },
        { "sub\\f", "base/dir", "base\\dir\\sub\\f" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(c.relative, c.base), c.expected) << c.relative << " against " << c.base;
}

TEST(MakeDirectories, CreatesEveryLevel)
{
    KolviTest::TempDir temp;
    MakeDirectories(temp.Path() + "/a\\b/c");
    EXPECT_TRUE(fs::is_directory(temp.Path() + "/a/b/c"));
    // Existing folders are not an error.
    MakeDirectories(temp.Path() + "/a/b/c/");
    EXPECT_TRUE(fs::is_directory(temp.Path() + "/a/b/c"));
}

TEST(DeleteTree, RemovesARealTree)
{
    KolviTest::TempDir temp;
    temp.Write("tree/one.txt", "1");
    temp.Write("tree/sub/two.txt", "2");
    temp.Write("tree/sub/deeper/three.txt", "3");
    // An empty folder has no files to lead the deletion to it, so it is covered separately.
    fs::create_directory(temp.File("tree/empty"));
    temp.Write("keep.txt", "k");

    EXPECT_TRUE(DeleteTree(temp.File("tree")));
    EXPECT_FALSE(fs::exists(temp.File("tree")));
    EXPECT_TRUE(fs::exists(temp.File("keep.txt")));
}

TEST(DeleteTree, AcceptsBackslashesAndATrailingSeparator)
{
    KolviTest::TempDir temp;
    temp.Write("tree/sub/f.txt", "f");
    // POSIX treats a backslash as an ordinary name character, so this works just if DeleteTree
    // converts the separators itself.
    EXPECT_TRUE(DeleteTree(temp.Path() + "\\tree\\"));
    EXPECT_FALSE(fs::exists(temp.File("tree")));
}

TEST(DeleteTree, MissingFolderIsFalse)
{
    KolviTest::TempDir temp;
    EXPECT_FALSE(DeleteTree(temp.File("nothing")));
}

TEST(DeleteTree, DoesNotFollowSymbolicLinks)
{
    KolviTest::TempDir temp;
    temp.Write("outside/precious.txt", "p");
    temp.Write("tree/file.txt", "f");
    // One link to a folder and one to a file: the links have to go with the tree while their
    // targets stay.
    fs::create_directory_symlink(temp.File("outside"), temp.File("tree/linkdir"));
    fs::create_symlink(temp.File("outside/precious.txt"), temp.File("tree/linkfile"));

    EXPECT_TRUE(DeleteTree(temp.File("tree")));
    // symlink_status looks at the entry itself; a plain exists follows links and would report a
    // dangling one as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.File("tree"))));
    EXPECT_EQ(KolviTest::ReadFileBytes(temp.File("outside/precious.txt")), "p");
}

TEST(DeleteTree, RefusesAFolderThatIsALink)
{
    KolviTest::TempDir temp;
    temp.Write("outside/precious.txt", "p");
    fs::create_directory_symlink(temp.File("outside"), temp.File("link"));

    EXPECT_FALSE(DeleteTree(temp.File("link")));
    // A trailing slash makes the system resolve the link to its target, so this spelling could
    // slip past a check made on the path as given.
    EXPECT_FALSE(DeleteTree(temp.File("link/")));
    EXPECT_TRUE(fs::is_symlink(temp.File("link")));
    EXPECT_EQ(KolviTest::ReadFileBytes(temp.File("outside/precious.txt")), "p");
}

TEST(DeleteTree, RefusesShortNames)
{
    KolviTest::TempDir temp;
    const fs::path previous = fs::current_path();
    // The name under test has to be one character long, which needs a relative path and therefore
    // a change of working folder.
    fs::current_path(temp.Path());
    temp.Write("x/f.txt", "f");
    EXPECT_FALSE(DeleteTree("x"));
    EXPECT_FALSE(DeleteTree(""));
    EXPECT_TRUE(fs::exists(temp.File("x/f.txt")));
    // Restored before temp is destroyed, so the process is not left standing in a deleted folder.
    fs::current_path(previous);
}

TEST(DeleteTree, RefusesTheRoot)
{
    // Different spellings that all come down to the root or to nothing; the parent of the root is
    // the root itself.
    for (const char* root : { "", "/", "//", "\\\\", "/./", "/.." })
        EXPECT_TRUE(IsProtectedFolder(root)) << root;
    // Only reached when the guard above holds.
    ASSERT_TRUE(IsProtectedFolder("/"));
    EXPECT_FALSE(DeleteTree("/"));
    EXPECT_FALSE(DeleteTree("//"));
}

namespace {

// Points HOME somewhere harmless for one test.
class ScopedHome {
public:
    explicit ScopedHome(const std::string& home)
    {
        // The old value is copied, because the pointer from getenv may become invalid once setenv
        // runs.
        if (const char* old = std::getenv("HOME"))
            mOld = old;
        setenv("HOME", home.c_str(), 1);
    }
    ~ScopedHome()
    {
        // An unset HOME differs from an empty one, so it is removed again rather than set to "".
        if (mOld)
            setenv("HOME", mOld->c_str(), 1);
        else
            unsetenv("HOME");
    }

private:
    std::optional<std::string> mOld;
};

} // namespace

TEST(DeleteTree, RefusesTheHomeFolderAndWhatHoldsIt)
{
    KolviTest::TempDir temp;
    temp.Write("users/me/notes.txt", "n");
    temp.Write("users/other/f.txt", "o");
    // Declared after temp, so HOME is restored before the folder it points to is removed.
    ScopedHome home(temp.File("users/me"));

    EXPECT_FALSE(DeleteTree(temp.File("users/me")));
    EXPECT_FALSE(DeleteTree(temp.File("users/me/")));
    // The ".." has to be resolved before the comparison, as the text alone does not match the home
    // path.
    EXPECT_FALSE(DeleteTree(temp.File("users/other/../me")));
    // Deleting the parent would take the home folder with it.
    EXPECT_FALSE(DeleteTree(temp.File("users")));
    EXPECT_TRUE(fs::exists(temp.File("users/me/notes.txt")));

    // A sibling of the home folder is an ordinary folder.
    EXPECT_TRUE(DeleteTree(temp.File("users/other")));
    EXPECT_FALSE(fs::exists(temp.File("users/other")));
}

TEST(DeleteTree, GoesThroughThePlatformsFilesOnlyForAFolderKnownSafe)
{
    KolviTest::TempDir temp;
    // With temp as the working folder the recorded calls hold short relative paths that can be
    // compared exactly.
    KolviTest::ScopedWorkingFolder inTemp(temp.Path());
    ScopedFakePlatform platform;
    FakeFiles& files = platform->GetFakeFiles();

    MakeDirectories("a\\b/c");
    // One call per level, parents first, with the backslash already turned into a slash.
    EXPECT_THAT(files.GetCalls(),
        ::testing::ElementsAre("CreateFolder a 777", "CreateFolder a/b 777", "CreateFolder a/b/c 777"));
    EXPECT_TRUE(fs::is_directory(temp.File("a/b/c")));

    // Where the folder lies cannot be told: it is not deleted.
    files.FailAt(FakeFiles::FILES_RESOLVED_PATH);
    EXPECT_FALSE(DeleteTree("a\\b"));
    EXPECT_TRUE(fs::is_directory(temp.File("a/b/c")));
    EXPECT_FALSE(DeleteTree("/"));
    // Both refusals came before the platform's delete call, not from a failure inside it.
    EXPECT_EQ(files.Calls(FakeFiles::FILES_DELETE_TREE), 0);

    // The same folder is deleted now with nothing reset in between, so the requested failure no
    // longer applies.
    EXPECT_TRUE(DeleteTree("a\\b"));
    EXPECT_EQ(files.GetCalls().back(), "DeleteTree a/b");
    EXPECT_FALSE(fs::exists(temp.File("a/b")));
}
